// The fixed Gruvs file hashes: one frame (blocks of L bytes, the first one
// short and padded, each further block folded into a chain value C under C)
// and six members that differ in their one-way functions, round counts and
// reports.
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/secure_mem.h"
#include "engine/file_hash.h"
#include "engine_report.h"
#include "file_in.h"
#include "hash_common.h"
#include "primitives/gruvs_develop.h"

using namespace eng;

namespace {

constexpr std::uint32_t s65_bytes = 65;

// Reports of one member. `*_always` marks the reports shown whatever the
// reporting flag; the others are shown only when reporting.
struct member {
  const char* not_open_text;
  bool not_open_always;
  bool has_offset;
  bool empty_test;
  int small_seconds;  // the one-block warning: 0 news_message, else throw_msg seconds
  bool small_always;
  bool short_one_always;
  bool short_first_always;
  bool short_further_always;
  const char* step_text[3];  // one block, first of several, further block
  bool step_always;
  const char* progress_message;  // null: no progress display
};

// With reporting off, this member still reports one thing: a short read of a lone block. The
// entries are positional, so their order must follow the fields of member.
const member yeffg_member = {"plainfile \n not opened error", false, true, true, 0, false,
                             true, false, false,
                             {"Unknown Error in Hashing", "Unknown Error in Hashing",
                              "Unknown Error in Hashing"},
                             false, nullptr};
const member gruvs3_member = {"plainfile \n not opened error", false, true, true, 3, false,
                              true, false, false,
                              {"Unknown Error 1 in Hashing Gruvs_3",
                               "Unknown Error 2 in Hashing Gruvs_3",
                               "Unknown Error 3 in Hashing Gruvs_3"},
                              false, nullptr};
const member gruvs4_member = {"plainfile \n not opened error", false, true, true, 3, false,
                              false, false, false,
                              {"Unknown Error 1 in Hashing Gruvs_4",
                               "Unknown Error 2 in Hashing Gruvs_4",
                               "Unknown Error 3 in Hashing Gruvs_4"},
                              false, nullptr};
const member gruvs5_member = {"plainfile \n not opened error", true, true, true, 0, true,
                              true, true, false,
                              {"Unknown Error 1 in Hashing Gruvs_5",
                               "Unknown Error 2 in Hashing Gruvs_5",
                               "Unknown Error 3 in Hashing Gruvs_5"},
                              false, "Hashing time is the bottleneck :-)"};
// With empty_test false an empty document ends as outcome::failed without a report, and with
// has_offset false the offset argument is ignored.
const member doc_member = {"Document \n not opened error", true, false, false, 4, true,
                           true, true, true,
                           {"Unknown Error in Hashing", "Unknown Error in Hashing",
                            "Unknown Error in Hashing"},
                           true, nullptr};
const member s65_member = {"plainfile \n not opened error", false, false, true, 0, false,
                           false, false, false,
                           {"Unknown Error in Hashing", "Unknown Error in Hashing",
                            "Unknown Error in Hashing"},
                           false, nullptr};

// The one-way functions of a member. Compressor members (Yeffg_7_1 and the
// two uncalled ones) write each output beside its input, the two blocks
// taking turns; develop members work on A in place.
using compressor = std::uint8_t (*)(int, const std::uint8_t*, std::uint8_t*, int);
// first_fn serves only the first block. Further blocks go through kbytmixx_2 with the chain value
// as key, and both kinds of call take `a` as their last argument.
struct compress_ops {
  compressor first_fn;
  int a;             // rounds argument of every call
  int one_count;     // calls on a lone block
  int first_count;   // calls on the first of several blocks
  int chain_rounds;  // calls per further block (one more for the last)
};
// A lone block gets 3 calls. A file of three blocks gets 2 on the first, 2 on the second and 2 + 1
// = 3 on the last.
const compress_ops yeffg_ops = {bytmix_oneway, 1, 3, 2, 2};
const compress_ops doc_ops = {bytmix_rounds, 1, 4, 3, 3};
const compress_ops s65_ops = {bytmix_rounds, 2, 4, 3, 3};

enum class develop_kind { gruvs_3, gruvs_4, gruvs_5 };

std::uint8_t develop_first(develop_kind k, std::uint8_t* A, int len) {
  switch (k) {
    case develop_kind::gruvs_3: return develop_b(A, len, 2);
    case develop_kind::gruvs_4: return develop_e(A, len, 2);
    default: return develop_x2(A, len, 2, 5);
  }
}

// Leaves the result in A, which the caller then copies to C as the new chain value. gruvs_4 and
// gruvs_5 share k_develop_f4 and differ in the argument 0 or 1 before the null pointer.
std::uint8_t develop_chain(develop_kind k, std::uint8_t* A, std::uint8_t* C, int len, int r) {
  switch (k) {
    case develop_kind::gruvs_3: return k_develop_b(A, len, C, len, r);
    case develop_kind::gruvs_4: return k_develop_f4(len, A, len, C, len, C, r, 0, nullptr);
    default: return k_develop_f4(len, A, len, C, len, C, r, 1, nullptr);
  }
}

enum class outcome { digest, empty, failed };

// Three blocks of L bytes, wiped when freed.
class blocks3 {
public:
  // With nothrow a failed allocation shows as a null pointer, so ok() must be checked before a
  // block is used.
  explicit blocks3(std::uint32_t L) : L_(L), p_(new (std::nothrow) std::uint8_t[3 * std::size_t(L)]) {}
  ~blocks3() {
    if (p_) secure_wipe(p_, 3 * std::size_t(L_));
    delete[] p_;
  }
  blocks3(const blocks3&) = delete;
  blocks3& operator=(const blocks3&) = delete;
  bool ok() const { return p_ != nullptr; }
  std::uint8_t* operator[](int i) const { return p_ + std::size_t(i) * L_; }

private:
  std::uint32_t L_;
  std::uint8_t* p_;
};

// The frame. `digest` receives L bytes on outcome::digest. Either `cops` or
// `dkind` picks the one-way functions.
outcome run_member(const member& m, const compress_ops* cops, develop_kind dkind,
                   const wxString& path, std::uint32_t L, bool reporting, std::int32_t offset,
                   std::uint8_t* digest) {
  // The upper bound is 2147483647 / 3 = 715827882, so len and the size of the three blocks
  // together fit a signed 32-bit integer.
  if (L < 1 || L > std::uint32_t(std::numeric_limits<std::int32_t>::max() / 3))
    return outcome::failed;
  const int len = int(L);
  file_in in(path);
  if (!in.is_open()) {
    report_news(reporting || m.not_open_always, wxGetTranslation(m.not_open_text));
    return outcome::failed;
  }
  const std::int64_t flen = in.length();
  if (m.has_offset) {
    // An offset equal to the length passes this test but leaves nothing to hash, which the
    // signed_R check below turns into the empty outcome.
    if (flen < std::int64_t(offset)) {
      report_news(true, _("error!\nplainfile too short."));
      return outcome::failed;
    }
    if (offset > 0 && !in.skip(std::uint64_t(offset))) {
      report_news(true, _("cipher file read error\ncannot continue"));
      return outcome::failed;
    }
  }
  const std::int64_t signed_R = flen - (m.has_offset ? std::int64_t(offset) : 0);
  // This must come before the unsigned arithmetic: with R = 0, R - 1 would wrap around and give a
  // huge block count.
  if (signed_R <= 0) {
    if (m.empty_test)
      report_thrown(reporting,
                    _("Warning:\nCannot determine hash of empty (or near empty) file\nreturning dummy!"),
                    10);
    return m.empty_test ? outcome::empty : outcome::failed;
  }
  const std::uint64_t R = std::uint64_t(signed_R);
  // Division rounded up; P is what the file lacks to fill n whole blocks. For L = 64 and R = 150,
  // n = 149 / 64 + 1 = 3 and P = 192 - 150 = 42, so the first block takes 22 file bytes and the
  // other two take 64 each. P stays below L, so the first block holds at least one file byte.
  const std::uint64_t n = (R - 1) / L + 1;
  const std::uint32_t P = std::uint32_t(std::uint64_t(L) * n - R);

  blocks3 b(L);
  if (!b.ok()) return outcome::failed;
  std::uint8_t* X = b[0];  // work block (A of the develop members)
  std::uint8_t* Y = b[1];  // second block of the compressor members
  std::uint8_t* C = b[2];  // chain value

  std::unique_ptr<progress_gauge> gauge;
  if (m.progress_message != nullptr)
    gauge = std::make_unique<progress_gauge>(reporting, _("Hashing Progress"),
                                             wxGetTranslation(m.progress_message));

  auto step_failed = [&](int which) {
    report_news(reporting || m.step_always, wxGetTranslation(m.step_text[which]));
    return outcome::failed;
  };
  auto short_read = [&](bool always) {
    report_news(reporting || always, _("Error reading File 8-O"));
    return outcome::failed;
  };
  // Runs `count` compressor calls from X, the blocks taking turns; returns
  // the block holding the last output.
  auto compress_chain = [&](int count, compressor f, bool keyed) -> std::uint8_t* {
    // The swap after each call makes the output the next input, so in_b ends on the newest result.
    // Three calls go X to Y, Y to X, X to Y and return Y; two calls return X. The next read
    // overwrites X, so the result has to be copied to C before it.
    std::uint8_t* in_b = X;
    std::uint8_t* out_b = Y;
    for (int i = 0; i < count; ++i) {
      // Keyed calls ignore f, which is why the loop over further blocks can pass nullptr. The
      // chain value is replaced only after the whole chain has succeeded.
      const std::uint8_t ok = keyed ? kbytmixx_2(len, in_b, out_b, len, C, cops->a)
                                    : f(len, in_b, out_b, cops->a);
      if (!ok) return nullptr;
      std::swap(in_b, out_b);
    }
    return in_b;
  };

  const bool one_block = n == 1;
  if (one_block) {
    const wxString warn = _("warning!!\n File is too small!!\npadding necessary");
    if (m.small_seconds > 0)
      report_thrown(reporting || m.small_always, warn, m.small_seconds);
    else
      report_news(reporting || m.small_always, warn);
  }
  // Because the first block is the short one, the reads after it are whole blocks, and a smaller
  // count there is an error, not the end of the file.
  const std::uint32_t first_len = L - P;
  if (in.read(X, first_len) != first_len)
    return short_read(one_block ? m.short_one_always : m.short_first_always);
  pad_block(X, first_len, L);

  if (cops != nullptr) {
    const std::uint8_t* out =
        compress_chain(one_block ? cops->one_count : cops->first_count, cops->first_fn, false);
    if (out == nullptr) return step_failed(one_block ? 0 : 1);
    std::memcpy(C, out, L);
  } else {
    // A lone block goes through develop_first three times, each call working on the output of the
    // one before; the first of several goes through once.
    for (int i = 0; i < (one_block ? 3 : 1); ++i)
      if (!develop_first(dkind, X, len)) return step_failed(one_block ? 0 : 1);
    std::memcpy(C, X, L);
  }

  // With one block the loop does not run, so the division by n - 1 cannot be a division by zero.
  // For n = 3 the gauge is offered 50 and then 100.
  for (std::uint64_t i = 1; i < n; ++i) {
    if (gauge) gauge->offer(int(i * 100 / (n - 1)));
    if (in.read(X, L) != L) return short_read(m.short_further_always);
    // The last block is worked harder: one more call for compressor members, 3 instead of 2 as the
    // final argument for develop members.
    const bool last = i == n - 1;
    if (cops != nullptr) {
      const std::uint8_t* out = compress_chain(cops->chain_rounds + (last ? 1 : 0), nullptr, true);
      if (out == nullptr) return step_failed(2);
      std::memcpy(C, out, L);
    } else {
      if (!develop_chain(dkind, X, C, len, last ? 3 : 2)) return step_failed(2);
      std::memcpy(C, X, L);
    }
  }
  // The caller's buffer is written only here, so a failed or empty run leaves it untouched.
  std::memcpy(digest, C, L);
  return outcome::digest;
}

bool set_digest_number(longnumber& result, const std::uint8_t* digest, std::uint32_t L) {
  if (!result.set_bytes(digest, std::int32_t(L))) return false;
  result.setsize(true);
  result.grow(4);
  return true;
}

bool hash_member(longnumber& result, const member& m, const compress_ops* cops,
                 develop_kind dkind, const wxString& path, std::uint32_t L, bool reporting,
                 std::int32_t offset) {
  // L = 0 still asks for one byte, so an empty buffer means that the allocation failed; run_member
  // then rejects the zero length itself.
  secure_bytes digest(L > 0 ? L : 1);
  if (digest.empty()) return false;
  switch (run_member(m, cops, dkind, path, L, reporting, offset, digest.data())) {
    case outcome::digest: return set_digest_number(result, digest.data(), L);
    // The empty case fills result with the dummy and still returns false, so false does not mean
    // that result is unchanged.
    case outcome::empty: set_empty_dummy(result); return false;
    default: return false;
  }
}

}  // namespace

bool hash_file_yeffg_7_1(longnumber& result, const wxString& path, std::uint32_t L,
                         bool reporting, std::int32_t offset) {
  // Since compress_ops are given, run_member ignores the develop kind; gruvs_3 only fills the
  // parameter. The three develop members below pass nullptr instead, which makes the kind count.
  return hash_member(result, yeffg_member, &yeffg_ops, develop_kind::gruvs_3, path, L, reporting,
                     offset);
}

bool hash_file_gruvs_3(longnumber& result, const wxString& path, std::uint32_t L, bool reporting,
                       std::int32_t offset) {
  return hash_member(result, gruvs3_member, nullptr, develop_kind::gruvs_3, path, L, reporting,
                     offset);
}

bool hash_file_gruvs_4(longnumber& result, const wxString& path, std::uint32_t L, bool reporting,
                       std::int32_t offset) {
  return hash_member(result, gruvs4_member, nullptr, develop_kind::gruvs_4, path, L, reporting,
                     offset);
}

bool hash_file_gruvs_5(longnumber& result, const wxString& path, std::uint32_t L, bool reporting,
                       std::int32_t offset) {
  return hash_member(result, gruvs5_member, nullptr, develop_kind::gruvs_5, path, L, reporting,
                     offset);
}

bool hash_doc_gruvs(const wxString& path, longnumber& result, std::uint32_t L) {
  secure_bytes digest(L > 0 ? L : 1);
  if (digest.empty()) return false;
  // Reports are switched on and the offset is 0. Unlike hash_member, this takes the number
  // straight from set_bytes, without setsize and grow. outcome::empty cannot occur, because
  // doc_member has empty_test false.
  if (run_member(doc_member, &doc_ops, develop_kind::gruvs_3, path, L, true, 0, digest.data()) !=
      outcome::digest)
    return false;
  return result.set_bytes(digest.data(), std::int32_t(L)) == 1;
}

bool hash_file_s65(wxString& out, const wxString& path, int prefix, bool reporting) {
  std::uint8_t digest[s65_bytes];
  switch (run_member(s65_member, &s65_ops, develop_kind::gruvs_3, path, s65_bytes, reporting, 0,
                     digest)) {
    case outcome::digest: break;
    // An empty file puts the dummy text into out although the call returns false; the other
    // failures leave out as it was.
    case outcome::empty: out = wxString::FromUTF8(empty_file_dummy); return false;
    default: return false;
  }
  longnumber number(8);
  if (!set_digest_number(number, digest, s65_bytes)) return false;
  wxString dec;
  number.to_dec(dec);
  out = prefix == 1 ? _("s_65: ") + dec : dec;
  return true;
}
