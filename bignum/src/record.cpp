// The number record: buffer management, recounting, resizing, copying,
// exchanging, and the reduction-table ownership.
#include <sys/mman.h>

#include <cstdlib>

#include "common/secure_mem.h"
#include "lonu_internal.h"

using namespace lonu;

namespace {

constexpr u32 kOverflowUsed = 0x7FFFFE;    // recount warns above this many bytes
constexpr u32 kOverflowIndex = 0x800000;   // bit queries warn above this
// Lets a 64-bit read that starts inside the capacity end inside the block. A capacity of 5 takes
// (5 + 8 + 7) & ~7 = 16 bytes, one of 9 takes 24.
constexpr u32 kSlack = 8;                  // zero bytes kept behind the capacity
constexpr u64 kMaxCapacity = 0xFFFFFF00u;

// Physical size for a capacity: the capacity plus the zero slack, in whole
// 64-bit words.
u64 physical_for(u64 cap) { return (cap + kSlack + 7) & ~u64(7); }

// The limit keeps the size within 32 bits, which matters because callers store it in the u32
// alloc_. calloc supplies the zeros that the slack of a fresh number relies on.
u8* block_alloc(u64 n, bool secure) {
  if (n > kMaxCapacity + 16) return nullptr;
  void* p = secure ? secure_alloc(std::size_t(n)) : std::calloc(1, std::size_t(n));
  return static_cast<u8*>(p);
}

// n has to be the physical size and locked the way the block is to be released. Ordinary memory is
// wiped first, since free would leave the digits in place.
void block_free(u8* p, u64 n, bool locked) {
  if (p == nullptr) return;
  if (locked) {
    secure_free(p, std::size_t(n));
  } else {
    secure_wipe(p, std::size_t(n));
    std::free(p);
  }
}

// A table is a count byte followed by that many (index, value) pairs, so three entries take 2 * 3
// + 1 = 7 bytes. Null comes back for a null table as well as for failed memory.
u8* table_dup(const u8* t) {
  if (t == nullptr) return nullptr;
  const std::size_t n = 2 * std::size_t(t[0]) + 1;
  u8* c = static_cast<u8*>(std::malloc(n));
  if (c != nullptr) std::memcpy(c, t, n);
  return c;
}

}  // namespace

limbs::~limbs() {
  wipe_words(p_, n_);
  if (heap_ != nullptr) {
    secure_wipe(heap_, std::size_t(heap_n_) * 8);
    std::free(heap_);
  }
}

// Old contents are lost: the n words come back zeroed. The heap block is kept for later calls, and
// a larger one is obtained before the old one is released, so a failure leaves the object as it
// was.
bool limbs::reset(u32 n) {
  if (n > kInline) {
    if (n > heap_n_) {
      u64* q = static_cast<u64*>(std::malloc(std::size_t(n) * 8));
      if (q == nullptr) return false;
      if (heap_ != nullptr) {
        secure_wipe(heap_, std::size_t(heap_n_) * 8);
        std::free(heap_);
      }
      heap_ = q;
      heap_n_ = n;
    }
    p_ = heap_;
  } else {
    p_ = inl_;
  }
  n_ = n;
  std::memset(p_, 0, std::size_t(n) * 8);
  return true;
}

// `locked_` travels with the buffer (it tells how the block is released);
// `secure_` belongs to the number (how its next blocks are made).
longnumber::longnumber(u32 n, bool secure)
    : buf(nullptr),
      capacity(0),
      used(0),
      topbit(-1),
      counted(0),
      has_redtab(0),
      redtab_plus(nullptr),
      redtab_minus(nullptr),
      secure_(secure) {
  const u64 phys = physical_for(n);
  buf = block_alloc(phys, secure);
  if (buf == nullptr) {
    say("Error creating\n longnumber");
    used = 0;
    topbit = -1;
    counted = 1;
    return;
  }
  alloc_ = u32(phys);
  locked_ = secure;
  capacity = n;
  setsize(false);
}

longnumber::~longnumber() {
  if (buf == nullptr) {
    say("Error destructing\n longnumber");
  } else {
    block_free(buf, alloc_, locked_);
    buf = nullptr;
  }
  capacity = 0;
  alloc_ = 0;
  if (has_redtab) {
    std::free(redtab_plus);
    std::free(redtab_minus);
    redtab_plus = redtab_minus = nullptr;
    has_redtab = 0;
  }
}

// Moves the digits to a block of the wanted kind unless the present one already fits. On 0 the old
// block stays in use, while secure_ already holds the new choice.
int longnumber::set_secure(bool on) {
  secure_ = on;
  if (on == locked_ && buf != nullptr) return 1;
  const u64 phys = alloc_ ? alloc_ : physical_for(capacity);
  u8* q = block_alloc(phys, on);
  if (q == nullptr) return 0;
  if (buf != nullptr) {
    std::memcpy(q, buf, alloc_);
    block_free(buf, alloc_, locked_);
  }
  buf = q;
  alloc_ = u32(phys);
  locked_ = on;
  return 1;
}

// Makes room for a capacity of n bytes behind buf, keeping the first
// min(capacity, n) bytes and the zero invariant above n. 1, or 0 when out of
// memory (nothing changed).
int longnumber::set_physical(u32 n) {
  // capacity keeps its old value throughout and is left for the caller to update.
  const u64 need = physical_for(n);
  if (buf != nullptr && need <= alloc_) {
    // Shrinking a large block a lot gives memory back; otherwise keep it.
    if (alloc_ > 4096 && need * 4 < alloc_) {
      // With 8208 bytes allocated, a request for 1000 needs 1008 and moves to a smaller block, as
      // 4 * 1008 < 8208; one for 3000 stays. If memory fails, the code below keeps the large
      // block.
      u8* q = block_alloc(need, secure_);
      if (q != nullptr) {
        std::memcpy(q, buf, n < capacity ? n : capacity);
        block_free(buf, alloc_, locked_);
        buf = q;
        alloc_ = u32(need);
        locked_ = secure_;
        return 1;
      }
    }
    // A later growth inside the block hands these bytes back without clearing them, so they must
    // be zero now.
    if (n < capacity) std::memset(buf + n, 0, capacity - n);
    return 1;
  }
  u64 want = need;
  if (buf != nullptr && n > capacity) {
    // Growth by small steps is common (carries, shifts): grow geometrically.
    const u64 geo = (u64(alloc_) + alloc_ / 2 + 7) & ~u64(7);
    // A 64-byte block asked for capacity 57 needs 72 bytes but gets 96.
    if (geo > want && geo <= kMaxCapacity) want = geo;
  }
  u8* q = block_alloc(want, secure_);
  if (q == nullptr) return 0;
  if (buf != nullptr) {
    std::memcpy(q, buf, n < capacity ? n : capacity);
    block_free(buf, alloc_, locked_);
  }
  buf = q;
  alloc_ = u32(want);
  locked_ = secure_;
  return 1;
}

int longnumber::ensure_capacity(u32 n) {
  if (n <= capacity) return 1;
  return resize(n, false);
}

int longnumber::setzero() {
  free_redtab();
  if (capacity > 0) std::memset(buf, 0, capacity);
  used = 0;
  topbit = -1;
  counted = 1;
  return 1;
}

// counted = 0 marks used and topbit as stale until the next count. The tables go too, as they
// describe the old value.
int longnumber::fillbytes(u8 v) {
  free_redtab();
  if (capacity > 0) std::memset(buf, v, capacity);
  counted = 0;
  return 1;
}

u32 longnumber::recount() {
  if (capacity == 0) {
    used = 0;
    topbit = -1;
    counted = 1;
    return 0;
  }
  // Whole words first: the bytes behind the capacity are zero.
  u32 i = (capacity + 7) & ~u32(7);
  while (i >= 8 && ld64(buf + i - 8) == 0) i -= 8;
  // With capacity 5 the word scan starts at 8 and may stop there; the clamp returns to the last
  // real byte.
  if (i > capacity) i = capacity;
  while (i > 0 && buf[i - 1] == 0) --i;
  if (i == 0) {
    used = 0;
    topbit = -1;
    counted = 1;
    return 0;
  }
  used = i;
  if (used > kOverflowUsed)
    say("warning: overflow in bitcounting possible!!!\n arithmetic errors in divisions possible");
  topbit = topbit_in(used);
  counted = 1;
  return used;
}

// -1 stands for all zero and also for an n beyond the capacity.
s32 longnumber::topbit_in(u32 n) {
  if (n == 0) return -1;
  if (n > kOverflowIndex) say("error, overflow in return value possible");
  if (n > capacity) {
    say("can't be serious!! \n index out of bounds");
    return -1;
  }
  for (u32 i = n; i-- > 0;)
    if (buf[i] != 0) return s32(8 * i) + top_bit_of_byte(buf[i]);
  return -1;
}

// The byte holding bit b is examined whole, so the answer can lie above b: from b = 9, a second
// byte of 0x80 gives 15.
s32 longnumber::topbit_from(u32 b) {
  if (b > kOverflowIndex) say("error, overflow in return value possible");
  if (b / 8 >= capacity) {
    say("can't be serious!! \n index out of bounds");
    return -1;
  }
  for (u32 i = b / 8 + 1; i-- > 0;)
    if (buf[i] != 0) return s32(8 * i) + top_bit_of_byte(buf[i]);
  return -1;
}

// A recount for callers who know an upper bound: bytes above the one holding bit b are not looked
// at and must be zero, or used comes out too small.
u32 longnumber::recount_from(u32 b) {
  if (capacity == 0) {
    used = 0;
    topbit = -1;
    counted = 1;
    return 0;
  }
  u32 i = b / 8;
  if (i >= capacity) i = capacity - 1;
  ++i;
  while (i > 0 && buf[i - 1] == 0) --i;
  if (i == 0) {
    used = 0;
    topbit = -1;
    counted = 1;
    return 0;
  }
  used = i;
  if (used > kOverflowUsed)
    say("warning: overflow in bitcounting possible!!!\n arithmetic errors in divisions possible");
  topbit = s32(8 * (i - 1)) + top_bit_of_byte(buf[i - 1]);
  counted = 1;
  return used;
}

int longnumber::resize(u32 n, bool warn) {
  if (warn && used > n) say("warning: longnum truncated");
  if (n == 0) {
    say("warning: longnum of length 0 \ndoes not make sense!");
    return 0;
  }
  if (!set_physical(n)) {
    say("resize error");
    return 0;
  }
  // A cut at or below used may have removed the top digits, so the count is redone; a larger n
  // leaves it valid.
  if (n <= used) counted = 0;
  capacity = n;
  setsize(false);
  return 1;
}

int longnumber::resize_quiet(u32 n) { return resize(n, false); }

// Room is measured from used, not from capacity, so this can also shrink: 10 used bytes of 40 and
// n = 4 give a capacity of 14.
int longnumber::grow(u8 n) {
  setsize(false);
  return resize(used + n, false);
}

int longnumber::copy(longnumber& src, bool with_tables) {
  if (!src.counted) src.setsize(false);
  if (&src == this) return 1;
  // Up to 8 spare bytes are tolerated to save reallocations: for a source capacity of 32, anything
  // from 32 to 40 stays.
  if (src.capacity > capacity || capacity > src.capacity + 8) {
    if (!resize(src.capacity, false)) return 0;
  }
  if (src.used > 0) std::memcpy(buf, src.buf, src.used);
  if (capacity > src.used) std::memset(buf + src.used, 0, capacity - src.used);
  used = src.used;
  counted = src.counted;
  topbit = src.topbit;
  // Must precede the assignments below, which would otherwise leak the old tables.
  free_redtab();
  if (with_tables && src.has_redtab) {
    redtab_plus = table_dup(src.redtab_plus);
    redtab_minus = table_dup(src.redtab_minus);
    if (redtab_plus != nullptr && redtab_minus != nullptr) {
      has_redtab = 1;
    } else {
      // The tables only speed up reductions: go on without them.
      std::free(redtab_plus);
      std::free(redtab_minus);
      redtab_plus = redtab_minus = nullptr;
    }
  }
  return 1;
}

// src must lie outside buf, since the resize can release that block. n is cut to the capacity
// without a message, and 0 means the resize failed.
int longnumber::assign_bytes(const u8* src, u32 n, u32 src_cap) {
  if (src_cap > capacity || capacity > src_cap + 8) {
    if (!resize(src_cap, false)) return 0;
  }
  if (n > capacity) n = capacity;
  if (n > 0) std::memcpy(buf, src, n);
  if (capacity > n) std::memset(buf + n, 0, capacity - n);
  free_redtab();
  u32 i = n;
  while (i > 0 && buf[i - 1] == 0) --i;
  used = i;
  topbit = i ? s32(8 * (i - 1)) + top_bit_of_byte(buf[i - 1]) : -1;
  counted = 1;
  return 1;
}

// Unlike copy, this makes the capacity equal to the source's and brings the tables along unasked.
int longnumber::copy_full(longnumber& src) {
  if (&src == this) return 1;
  if (!src.counted) src.setsize(false);
  if (src.capacity != capacity) {
    if (!resize(src.capacity, false)) return 0;
  }
  if (capacity > 0) std::memcpy(buf, src.buf, capacity);
  used = src.used;
  counted = src.counted;
  topbit = src.topbit;
  free_redtab();
  if (src.has_redtab) {
    redtab_plus = table_dup(src.redtab_plus);
    redtab_minus = table_dup(src.redtab_minus);
    if (redtab_plus != nullptr && redtab_minus != nullptr) {
      has_redtab = 1;
    } else {
      std::free(redtab_plus);
      std::free(redtab_minus);
      redtab_plus = redtab_minus = nullptr;
    }
  }
  return 1;
}

// Values change places by exchanging pointers and counts; no digits move. secure_ stays behind
// because it belongs to the number.
void longnumber::swap_lonu(longnumber& o) {
  std::swap(buf, o.buf);
  std::swap(capacity, o.capacity);
  std::swap(used, o.used);
  std::swap(counted, o.counted);
  std::swap(topbit, o.topbit);
  std::swap(alloc_, o.alloc_);
  std::swap(locked_, o.locked_);
  if (has_redtab || o.has_redtab) {
    std::swap(redtab_plus, o.redtab_plus);
    std::swap(redtab_minus, o.redtab_minus);
    std::swap(has_redtab, o.has_redtab);
  }
  // A secret number keeps its value in locked memory whatever buffer it got.
  if (secure_ && !locked_ && buf != nullptr && mlock(buf, alloc_) == 0) locked_ = true;
  if (o.secure_ && !o.locked_ && o.buf != nullptr && mlock(o.buf, o.alloc_) == 0)
    o.locked_ = true;
}

int longnumber::free_redtab() {
  if (has_redtab) {
    std::free(redtab_plus);
    std::free(redtab_minus);
    redtab_plus = redtab_minus = nullptr;
    has_redtab = 0;
  }
  return 1;
}
