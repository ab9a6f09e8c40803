// longnumber: the program's one big-integer type.
//
// Contract, fixed once for the whole class:
//
// Value and record. A non-negative integer held in `buf`, least significant
// byte first; `capacity` bytes belong to the value (bytes above the value are
// zero), `used` is the index of the top non-zero byte plus one (0 for zero),
// `topbit` the index of the top set bit (-1 for zero). `counted` is 1 while
// `used`/`topbit` are current. Operations that write bytes either keep the two
// fields right or clear `counted`; setsize(false) recounts only then. Stored
// formats, scramblers and key derivations run over `capacity` (not `used`), so
// every capacity an operation leaves is part of its behaviour and is kept
// exactly as documented per operation in the sources.
//
// Sparse form. A modulus may carry two tables (`has_redtab`, `redtab_plus`,
// `redtab_minus`, built by prep_redtab): count byte c, then c (position,
// value) byte pairs in ascending position; value(plus) - value(minus) = m.
//
// Copies. Never implicit (no copy constructor, no assignment): use copy() or
// swap_lonu(). copy(src, false) drops this number's own tables.
//
// Arguments. The number an operation is called on ("x") is the target and is
// changed in place; other numbers are operands passed by reference. Operands
// may be recounted (their `counted`/`used`/`topbit` refreshed) and some have
// documented side effects: addmod/mulmod/mulmod_bits with reduce = 1 replace b
// by b mod m; multmod enlarges b to at least used + 12 bytes; multself enlarges
// b to used + 4; scratch numbers passed to multnum/quadnum/multmod are
// overwritten. Units: byte counts and byte offsets are `u32` bytes; shifts and
// bit positions are bits (signed where a negative shift means "right").
//
// Results. Unless stated otherwise: 1 success, 0 failure. Additions and
// products: 0 success, -1 failure. Reductions: 1 reduced, 0 nothing to do.
// Comparisons: 1, 0, -1. Queries return their value. Every failure is
// reported by the operation itself through news_message / throw_msg
// (common/report.h); nothing is thrown and the program never stops.
//
// Moduli. A zero modulus is refused by lonumod and by every operation that
// reduces through it (report "Division by 0 in lonumod", x unchanged, result
// -1, or 0 where success is 1); lonumodulo_q/_qqq, divnum_qqq_e, divnum and
// cheapmod keep their own zero-modulus results. powmod reduces the exponent
// modulo m - 1 once it reaches m - 1 (Fermat: meant for prime moduli, or
// exponents below m - 1, as the callers use it).
//
// Buffer. buf always has at least capacity + 8 bytes behind it and every byte
// from capacity on is zero, so word loads near the top stay inside the block.
// Code that writes raw bytes into buf stays below capacity and then recounts
// (setsize(true)).
//
// Secrets. A number made with `secure` (or switched by set_secure) keeps its
// buffer in locked memory; every buffer this class frees or moves away from is
// wiped first, secure or not.
//
// Threads. No operation keeps static state or takes a lock; one number is
// used by one thread at a time.
#pragma once

#include <cstdint>

#include <wx/string.h>

struct rand_pool;

class longnumber {
public:
  // ---- The record, in this order ------------------------------------------
  std::uint8_t* buf;           // value, least significant byte first
  std::uint32_t capacity;      // bytes in buf that belong to the value
  std::uint32_t used;          // significant bytes (0 for zero)
  std::int32_t topbit;         // index of the top set bit (-1 for zero)
  std::uint8_t counted;        // 1 while used/topbit are current
  std::uint8_t has_redtab;     // 1 while the two tables below exist
  std::uint8_t* redtab_plus;   // additive sparse table (2c+1 bytes)
  std::uint8_t* redtab_minus;  // subtractive sparse table (2c+1 bytes)

  // ---- Life cycle and bookkeeping -----------------------------------------
  // Zero of n bytes' capacity (recounted: used 0, topbit -1, counted 1).
  explicit longnumber(std::uint32_t n = 8, bool secure = false);
  ~longnumber();
  longnumber(const longnumber&) = delete;
  longnumber& operator=(const longnumber&) = delete;

  // Keeps the buffer in locked, wiped-on-free memory from now on (on = true)
  // or in ordinary memory (still wiped on free). Moves the buffer, so owners
  // take its address afterwards. Returns 1, or 0 when out of memory.
  int set_secure(bool on);
  bool is_secure() const { return secure_; }

  int setzero();                                // drops tables, zero bytes, 1
  int fillbytes(std::uint8_t v);                // drops tables, all bytes = v, counted 0
  // Recount; the new used, or 0 when skipped (counted and not forced).
  std::uint32_t setsize(bool force) { return (counted && !force) ? 0 : recount(); }
  std::uint32_t recount_from(std::uint32_t b);  // recount from the byte holding bit b
  std::int32_t topbit_in(std::uint32_t n);      // top set bit within the first n bytes
  std::int32_t topbit_from(std::uint32_t b);    // top set bit at or below bit b's byte
  int resize(std::uint32_t n, bool warn);       // capacity := n (0 refused)
  int resize_quiet(std::uint32_t n);            // resize(n, false)
  int grow(std::uint8_t n);                     // recount, capacity := used + n
  int copy(longnumber& src, bool with_tables);  // this := src (capacity rule of 8)
  int copy_full(longnumber& src);               // takes src's capacity and tables
  void swap_lonu(longnumber& other);            // exchanges values (and tables)
  int free_redtab();                            // 1

  // ---- Bits, shifts and comparison ------------------------------------------
  int getbit(std::uint32_t n) const;  // no recount; 0 when used is 0
  int is_3mod4() const;               // no recount
  // The recounting query of the top bit. (The field is `topbit`; a member
  // function cannot share its name.) Same value as bitlength().
  std::int32_t get_topbit();
  std::int32_t bitlength();  // index of the top set bit, -1 for zero
  std::int32_t lowbit();     // index of the lowest set bit, -1 for zero
  std::uint32_t top16();     // top 16 bits (32768..65535), the value when short
  int compare(longnumber& b);
  int compare_aligned(std::uint32_t a, longnumber& m, std::uint32_t b, std::int32_t c);
  int restcompare(longnumber& other, std::uint32_t pos);  // -2 on misuse
  std::uint32_t count_lower_bits();
  std::uint32_t count_equal_bytes(const longnumber& other) const;
  std::int32_t top31(std::uint32_t& out);    // out * 2^e <= x < (out+1) * 2^e; returns e
  std::int32_t top16_exp(std::uint16_t& out);
  void setbit(std::int32_t n, bool v);
  int shift_bytes(std::int32_t n);  // n > 0: * 256^n; n < 0: / 256^-n; 0 for n = 0
  void shl1();
  void shr1();
  void shift_bits(std::int32_t n);  // n > 0 left, n < 0 right
  void shr_bits(std::uint32_t n);
  void shr_bitwise(std::uint32_t n);  // leaves counted 0
  void shl_bitwise(std::uint32_t n);
  int append_bytes(const longnumber& other);  // this + other * 256^capacity
  // k = plus - minus with disjoint masks; runs of three or more ones are
  // recoded (not the strict non-adjacent form). 0, or -1 for k = 0.
  int naf_split(longnumber& plus, longnumber& minus);

  // ---- Conversions -------------------------------------------------------------
  int to_hex(wxString& out, bool reversed);  // "0a", "0100", "0"; 0 at >= 16384 bytes
  int from_hex(const wxString& text);        // skips non-hex characters; drops tables
  int to_bin_string(wxString& out);
  int to_text(wxString& out, bool show);
  int set_text(const wxString& text);         // one byte per character; 0 for ""
  int set_utf8(const wxString& text);         // UTF-8 bytes; 0 (and zero) for "" or unconvertible
  int set_bytes(const void* src, std::int32_t n);  // capacity n, recounted
  int set_int(std::uint32_t v);               // drops tables; capacity at least 6
  std::uint32_t low_u32() const;              // bytes 0..3, no recount
  int to_float(long double& out);             // 0 when above double range
  int set_float(long double x);               // integer part; 0 for x < 0
  double to_double();

  // ---- Number file ("lonufil": used bytes, then 4 zero bytes) -----------------
  static constexpr std::uint32_t lonufil_tail_bytes = 4;
  static constexpr std::uint32_t lonufil_max_bytes = 60000;
  int write_lonufil(const wxString& path);  // leaves capacity = used + 4
  int read_lonufil(const wxString& path);   // 0 for missing, empty or > 60000 bytes

  // ---- Decimal text --------------------------------------------------------------
  int to_dec(wxString& out);
  int from_dec(const wxString& text);

  // ---- Addition, subtraction, increment, decrement ------------------------------
  int addnum(longnumber& b, int mode = 1);  // x += b, grows x; 0 or -1
  int increment();                          // modulo 256^capacity; 0 when it wrapped
  int decrement();                          // 0 when x was 0
  int incr_at(std::uint32_t pos);
  int decr_at(std::uint32_t pos);
  int pushlong(std::uint32_t pos, std::uint32_t v);  // x += v * 256^pos
  int decrpos(std::uint32_t pos, std::uint32_t v);   // x -= v * 256^pos
  int subtrnum(longnumber& b, std::int32_t low);     // x -= b (refused when x < b)
  int subtrnum_q(longnumber& b, std::uint32_t offset, bool recount);  // x -= b * 256^offset
  int subtrnum_q_b(longnumber& b, std::uint32_t shift, bool recount); // x -= b * 2^shift
  int addnum_bytes(longnumber& b);
  int subtrnum_bytes(longnumber& b);
  int subtr_top_aligned(longnumber& b);

  // ---- Shifted multiples -----------------------------------------------------------
  int addnum_om(longnumber& b, std::uint32_t offset, std::uint16_t f, int mode);  // x += f*b*256^offset
  int subtrnum_om(longnumber& b, std::uint32_t shift, std::uint16_t f, int mode); // x -= f*b*2^shift
  int subtr_om_bit_rare(longnumber& b, std::uint32_t shift, std::uint16_t f, int mode);
  int addnum_om_bit(longnumber& b, std::uint32_t shift, std::uint16_t f, int mode);
  int subtrnum_om_byte(longnumber& b, std::uint32_t offset, std::uint16_t f, int mode);

  // ---- Sparse operands -----------------------------------------------------------
  int addrare(longnumber& b, int mode = 1);                     // 0 or -1
  int subtr_rare(longnumber& b, std::uint32_t offset);          // 1 or 0
  int subtr_rare_b(longnumber& b, std::uint32_t shift, int unused = 0);
  int check_redtab();

  // ---- Products ------------------------------------------------------------------------
  int multself(longnumber& b);                                   // x *= b
  int multnum(longnumber& m, longnumber* scratch = nullptr);     // x := x^2 mod m
  int quadnum(longnumber& m, longnumber* scratch = nullptr);     // x := x^2 mod m
  int mult_bits(longnumber& b);                                  // x *= b; bits of b
  int multmod_twin(longnumber& b, longnumber& m, longnumber* scratch = nullptr);
  int multmod_rows(longnumber& b, longnumber& m, longnumber* scratch = nullptr);
  int multnum_lb(longnumber& b);

  // ---- Division and reduction ------------------------------------------------------
  int cheapmod(longnumber& m);                      // at most one subtraction of m
  int lonumod(longnumber& m);                       // x := x mod m
  int divnum_qqq_e(longnumber& m, longnumber& rest);  // x := x / m, rest := x mod m
  int lonumodulo_qqq(longnumber& m);
  int lonumodulo_q(longnumber& m);                  // returns the subtractions made
  int overnum(longnumber& m, longnumber& out);

  // ---- Modular arithmetic -----------------------------------------------------------
  int addmod(longnumber& b, longnumber& m, std::uint8_t reduce);
  int submod(longnumber& b, longnumber& m);
  int multmod(longnumber& b, longnumber& m, longnumber* scratch = nullptr);
  int mulmod(longnumber& b, longnumber& m, std::uint8_t reduce);
  int mulmod_bits(longnumber& b, longnumber& m, std::uint8_t reduce);
  int quadmodul_b(longnumber& m, std::uint8_t reduce);
  int quadmodul_qqq(longnumber& m, std::uint8_t reduce);
  int triplemod(longnumber& m);                     // x := 3x mod m
  int quadmod_om(longnumber& m) { return triplemod(m); }  // older name of triplemod
  int multnum_qqq(longnumber& b, longnumber& m, std::uint8_t reduce);
  int multnum_qqqq(longnumber& b, longnumber& m, std::uint8_t reduce);
  int multnum_qqq_f(longnumber& b, longnumber& m, std::uint8_t reduce);
  int mulmod_gaps(longnumber& b, longnumber& m);
  int quadmodul_qqqq(longnumber& m, std::uint8_t reduce);
  int quadmodul_qq(longnumber& m);
  int mult_karatsuba(longnumber& b, std::uint32_t threshold);
  int mult_gaps(longnumber& b);

  // ---- Sparse moduli -------------------------------------------------------------------
  int prep_redtab();                                // 1 when m carries tables afterwards
  int split_sparse(longnumber& plus, longnumber& minus);

  // ---- Number theory ----------------------------------------------------------------------
  int ext_gcd(longnumber& b, longnumber& g, longnumber& s, longnumber& t);
  // out := x^-1 mod m: 1; 0 when x = 0 (out 0), m = 0 (out 1) or gcd(x, m) != 1
  // (out 0). out is left as a copy from a number of used(m) + 4 bytes would.
  int mod_inverse(longnumber& out, longnumber& m);
  int powmod(longnumber& e, longnumber& m);         // x := x^e mod m; x^0 = 1
  int sqrtmod(longnumber& p, longnumber& out, std::uint8_t low);  // p = 3 mod 4 only
  int small_prime_test(std::uint32_t bound);        // 1: no factor found
  int gcd(longnumber& b, longnumber& out);
  int ext_gcd_copying(longnumber& b, longnumber& g, longnumber& s, longnumber& t);
  int get_mod_inv(longnumber& out, longnumber& m);
  int powmod_sized_base(longnumber& out, longnumber& e, longnumber& m, std::uint32_t k);
  int powmod_sized_result(longnumber& x0, longnumber& e, longnumber& m, std::uint32_t k);
  int lonu_sqrt(longnumber* start);                 // 1 for a perfect square
  int sqrt_test();

  // ---- Byte-digit arithmetic -----------------------------------------------------------
  int sqeeze(std::uint8_t digit, std::uint8_t* buffer, std::uint32_t start, std::uint32_t length);
  int squeeze(longnumber& y);                       // x *= y; 0 or -1
  int divnum(longnumber& m);                        // x := x mod m; -1 for m = 0
  int quadmodul(longnumber& m);
  int powmod_q(longnumber& e, longnumber& m);
  int lonumodulo(longnumber& m);
  int slide_test(longnumber& e, longnumber& m);
  int submod_bytes(longnumber& b, longnumber& m);
  int addmod_bytes(longnumber& b, longnumber& m);

  // ---- Defined in the primitives layer ----------------------------------------------
  // These members draw from the random pool or run the develop functions and
  // the Feistel network; they are declared here so that the class has one
  // face, and defined in qk_primitives (which links qk_bignum), next to the
  // develop functions and the pool.
  //
  // Random numbers from the pool (the pool is passed in; there is no global).
  void makerand(std::int32_t n, rand_pool& pool);      // n bytes, capacity n + 2
  void makerand_b(longnumber& bound, rand_pool& pool); // below bound, capacity used(bound) + 1
  // Primality: one Miller-Rabin round with a random base; small_prime_test(200)
  // then `rounds` rounds.
  int isp_round(rand_pool& pool);
  int isprime(std::int32_t rounds, rand_pool& pool);
  // Mixing and absorbing numbers.
  int lonu_mix_add(std::uint8_t a, std::uint8_t b, std::uint8_t mode);
  int lonu_mix_a(int count);
  int lonu_mix_b(int count);
  int lonu_develop_o(std::uint32_t rounds, std::int8_t paths, std::int8_t selector);
  int lonu_scramble(int count, std::uint8_t warn);
  int lonu_develop_b(int count, std::uint8_t warn);
  int lonu_absorb(int rounds, longnumber* other, std::uint32_t keep, std::uint32_t min_work,
                  std::uint8_t warn);
  int lonu_absorb_b(int count, longnumber* other, std::uint32_t keep, std::uint32_t min_work,
                    std::uint8_t warn);
  int lonu_develop_ln2(int ignored, std::uint8_t warn);
  // Keyed encoding of numbers.
  // stored_len: the byte length the encoded value was stored with (hex
  // digits / 2 with leading zero pairs kept, or a number file's size - 4);
  // it restores a working length that zero top bytes lost in the store.
  // 0 (older stores): the length rule alone (primitives/lonu_code.h).
  // For lonu_encode, value_len is the length the value has as a quantity of
  // fixed size (its zero top bytes counted), so that its working length,
  // and with it the stored length, does not depend on the value.
  // 0: the recorded used length.
  int lonu_feistel(longnumber& key, int n, int rounds, const wxString& name,
                   std::uint32_t stored_len = 0);
  int lonu_encode(longnumber& key, const wxString& name, std::uint32_t value_len = 0);
  int lonu_decode(longnumber& key, const wxString& name, std::uint32_t stored_len = 0);

  // ---- Internal helpers (public for the class's own source files) -------------
  // Makes this number equal to the `n` bytes at src as copy() would from a
  // counted source of capacity src_cap holding them (src_cap >= n): the same
  // capacity rule, rest zeroed, own tables released. The source bytes must not
  // lie in this number's buffer.
  int assign_bytes(const std::uint8_t* src, std::uint32_t n, std::uint32_t src_cap);
  // Capacity at least n (never shrinks, never warns); 1 or 0.
  int ensure_capacity(std::uint32_t n);
  // Bytes physically allocated behind buf; always >= capacity + 8, and every
  // byte from capacity up to there is zero, so 64-bit loads at any offset
  // below capacity stay inside the block and see zeros above the value.
  std::uint32_t allocated() const { return alloc_; }

private:
  std::uint32_t alloc_ = 0;
  bool locked_ = false;  // the current block is locked memory
  bool secure_ = false;  // new blocks of this number are locked memory
  int set_physical(std::uint32_t n);
  std::uint32_t recount();
};

// ---- Chinese-remainder powers -------------------------------------------------------------
// A number in residue form modulo two primes. crt_setup constructs the six
// numbers, crt_ctx_free destroys them (last field first); the destructor
// frees what is left.
struct crt_ctx {
  longnumber* res_small = nullptr;    // value mod prime_small
  longnumber* res_large = nullptr;    // value mod prime_large
  longnumber* product = nullptr;      // prime_small * prime_large
  longnumber* prime_small = nullptr;  // the smaller prime
  longnumber* prime_large = nullptr;  // the larger prime (p when equal)
  longnumber* inv_large = nullptr;    // prime_large^-1 mod prime_small
  crt_ctx() = default;
  crt_ctx(const crt_ctx&) = delete;
  crt_ctx& operator=(const crt_ctx&) = delete;
  ~crt_ctx();
};

void crt_setup(crt_ctx& ctx, longnumber& x, longnumber& p, longnumber& q);
int crt_prep(crt_ctx& ctx, longnumber& e);
int crt_combine(crt_ctx& ctx, longnumber& out);
int crt_powmod(longnumber& x, longnumber& e, longnumber& p, longnumber& q);  // x := x^e mod pq
void crt_ctx_free(crt_ctx& ctx);
int crt_set(crt_ctx& ctx, longnumber& x);
int crt_add(crt_ctx& ctx, crt_ctx& other);
int crt_sub(crt_ctx& ctx, crt_ctx& other);
int crt_mul(crt_ctx& ctx, crt_ctx& other);
// out := the number below m1*m2 with residues r1, r2; n_out := m1*m2. 1, or 0
// for a zero or non-coprime modulus (the four inputs keep their values).
int crt_join(longnumber& out, longnumber& m1, longnumber& r1, longnumber& m2, longnumber& r2,
             longnumber& n_out);
