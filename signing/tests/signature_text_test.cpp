// The signature text byte for byte, its reader under both width sets, the
// hash choice table and the thread runners.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bignum/longnumber.h"
#include "ecc/ecdsa.h"
#include "signing/hash_choice.h"
#include "signing/signature_text.h"
#include "signing/thread_runner.h"

namespace {

using signing::signature_field;

// Deleter for the in-memory stream, so the stream is closed on every way out of read_text, a
// failed read included.
struct mem_closer {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

// Reads `text` with the given widths, from an in-memory stream.
signing::signature_read read_text(const std::string& text, const signing::signature_widths& w) {
  // fmemopen takes a writable buffer and reads straight from it, so the const text is copied. The
  // copy is declared before the stream and therefore destroyed after it.
  std::string copy = text;
  // fmemopen may refuse a size of zero. Empty text is read from /dev/null instead, which is at its
  // end from the first read, so the "empty" case tests an open stream without data and not a null
  // one.
  std::unique_ptr<std::FILE, mem_closer> f(
      copy.empty() ? std::fopen("/dev/null", "rb") : fmemopen(copy.data(), copy.size(), "rb"));
  return signing::read_signature(f.get(), w);
}

void set_hex(longnumber& n, const char* hex) { n.from_hex(hex); }

TEST(SignatureText, WrittenBytesAreExact) {
  // Numbers are written in whole bytes, two digits each, so the leading 0 of 0abc01 stays. The
  // blanks after s and after the hash name belong to the format, and no newline ends the text.
  longnumber r(8), s(8);
  set_hex(r, "0abc01");
  set_hex(s, "ff00");
  std::string out;
  ASSERT_TRUE(signing::signature_text("p256r1", r, s, "sha2", out));
  EXPECT_EQ(out, "Domnam: p256r1\n r: 0abc01\n s: ff00 \nHash: sha2 ");
  // Zero is the exception to two digits per byte: it is written as a single 0. The second call
  // gets the same string again and must replace its contents, not append to them.
  longnumber zero(8);
  ASSERT_TRUE(signing::signature_text("d", zero, zero, "JH", out));
  EXPECT_EQ(out, "Domnam: d\n r: 0\n s: 0 \nHash: JH ");
}

TEST(SignatureText, NonAsciiNamesAreUtf8WithoutMark) {
  longnumber r(8);
  set_hex(r, "01");
  std::string out;
  ASSERT_TRUE(signing::signature_text(wxString::FromUTF8("kurve_\xc3\xa4"), r, r, "sha2", out));
  // The 16 bytes are 8 for the label with its blank, 6 for "kurve_" and 2 for the UTF-8 form of
  // the last letter. A byte order mark at the front would shift them and fail the comparison.
  EXPECT_EQ(out.substr(0, 16), "Domnam: kurve_\xc3\xa4");
  const auto back = read_text(out, signing::kVerifierWidths);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.domain_name(), wxString::FromUTF8("kurve_\xc3\xa4"));
}

// The suffix is added even to a name that already ends in it, so the signature of a signature file
// gets a path of its own and cannot replace the file it signs.
TEST(SignatureText, SignaturePathAppendsToTheWholeName) {
  EXPECT_EQ(signing::signature_path("/d/a.b"), "/d/a.b.ecsg");
  EXPECT_EQ(signing::signature_path("/d/a.b.ecsg"), "/d/a.b.ecsg.ecsg");
}

TEST(SignatureText, WrittenTextReadsBack) {
  longnumber r(8), s(8);
  set_hex(r, "0123456789abcdef");
  set_hex(s, "fedcba98");
  std::string out;
  ASSERT_TRUE(signing::signature_text("brainpoolP256r1", r, s, "Gruvs_lx3", out));
  // These tokens are shorter than the limits of both width sets, so the two readers must agree
  // here; ReaderCases covers the lengths at which they part.
  for (const auto& w : {signing::kVerifierWidths, signing::kTimestampWidths}) {
    const auto back = read_text(out, w);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.domain_bytes, "brainpoolP256r1");
    EXPECT_EQ(back.r_hex, "0123456789abcdef");
    EXPECT_EQ(back.s_hex, "fedcba98");
    EXPECT_EQ(back.hash_name(), "Gruvs_lx3");
    longnumber rr(8), ss(8);
    // Comparing the numbers as well as the digits shows that the text turns back into the same
    // value, which equal hex strings alone would not prove.
    ASSERT_TRUE(back.numbers(rr, ss));
    EXPECT_EQ(rr.compare(r), 0);
    EXPECT_EQ(ss.compare(s), 0);
  }
}

// One case per way the text may differ from the written form.
struct read_case {
  const char* name;
  std::string text;
  signature_field verifier;   // failed field with 50/800/800/50
  signature_field timestamp;  // failed field with 100/500/500/50
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(SignatureText, ReaderCases) {
  // Lengths at a limit or one past it: 50 and 100 bytes for the domain name, 500 and 800 digits
  // for r and s.
  const std::string d50 = repeat('d', 50), d51 = repeat('d', 51), d101 = repeat('d', 101);
  const std::string h500 = repeat('a', 500), h501 = repeat('a', 501), h801 = repeat('a', 801);
  // A token longer than its width is cut there and the rest stays in the stream, so the failure is
  // reported at the next field. With width 50, a domain of 51 bytes leaves one d where the r label
  // should start, which gives r; with width 100 the same text passes. The hash name has no field
  // after it, so 51 bytes of it still read as a success.
  const read_case cases[] = {
      {"written", "Domnam: p\n r: 01\n s: 02 \nHash: sha2 ", signature_field::none,
       signature_field::none},
      {"crlf and extra blanks", "Domnam:  p \r\n\r\n  r:   01\r\n\ts: 02\r\nHash: sha2\r\n",
       signature_field::none, signature_field::none},
      {"trailing text ignored", "Domnam: p\n r: 01\n s: 02 \nHash: sha2 tail", signature_field::none,
       signature_field::none},
      {"no hash name at the end", "Domnam: p\n r: 01\n s: 02 \nHash: ", signature_field::hash,
       signature_field::hash},
      {"stops before s", "Domnam: p\n r: 01\n", signature_field::s, signature_field::s},
      {"empty", "", signature_field::domain, signature_field::domain},
      {"leading blank before the label", " Domnam: p\n r: 01\n s: 02 \nHash: sha2 ",
       signature_field::domain, signature_field::domain},
      {"label case", "domnam: p\n r: 01\n s: 02 \nHash: sha2 ", signature_field::domain,
       signature_field::domain},
      {"domain of 50 bytes", "Domnam: " + d50 + "\n r: 01\n s: 02 \nHash: sha2 ",
       signature_field::none, signature_field::none},
      {"domain of 51 bytes", "Domnam: " + d51 + "\n r: 01\n s: 02 \nHash: sha2 ",
       signature_field::r, signature_field::none},
      {"domain of 101 bytes", "Domnam: " + d101 + "\n r: 01\n s: 02 \nHash: sha2 ",
       signature_field::r, signature_field::r},
      {"r of 500 digits", "Domnam: p\n r: " + h500 + "\n s: 02 \nHash: sha2 ",
       signature_field::none, signature_field::none},
      {"r of 501 digits", "Domnam: p\n r: " + h501 + "\n s: 02 \nHash: sha2 ",
       signature_field::none, signature_field::s},
      {"r of 801 digits", "Domnam: p\n r: " + h801 + "\n s: 02 \nHash: sha2 ",
       signature_field::s, signature_field::s},
      {"s of 801 digits", "Domnam: p\n r: 01\n s: " + h801 + " \nHash: sha2 ",
       signature_field::hash, signature_field::hash},
      {"hash name of 51 bytes", "Domnam: p\n r: 01\n s: 02 \nHash: " + d51 + " ",
       signature_field::none, signature_field::none},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_text(c.text, signing::kVerifierWidths).failed, c.verifier);
    EXPECT_EQ(read_text(c.text, signing::kTimestampWidths).failed, c.timestamp);
  }
}

TEST(SignatureText, FailedReadKeepsTheTokensBefore) {
  // The text ends after r, so reading stops at s. What was read before stays available for
  // messages, but numbers() refuses to convert an incomplete signature.
  const auto back = read_text("Domnam: p\n r: 0a\n", signing::kVerifierWidths);
  EXPECT_EQ(back.failed, signature_field::s);
  EXPECT_EQ(back.domain_bytes, "p");
  EXPECT_EQ(back.r_hex, "0a");
  EXPECT_TRUE(back.s_hex.empty());
  longnumber r(8), s(8);
  EXPECT_FALSE(back.numbers(r, s));
}

TEST(SignatureText, InvalidUtf8NameDecodesToEmpty) {
  // The bytes ff fe are not valid UTF-8. The reader takes tokens as raw bytes and succeeds; the
  // decoding afterwards yields an empty name. A caller must therefore expect an empty domain name
  // even when ok() is true.
  const auto back = read_text("Domnam: \xff\xfe\n r: 01\n s: 02 \nHash: sha2 ",
                              signing::kVerifierWidths);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.domain_bytes, "\xff\xfe");
  EXPECT_TRUE(back.domain_name().empty());
}

TEST(SignatureText, NullStreamFailsAtTheDomain) {
  // A null stream counts as a failure at the first field, so the result of a failed open can be
  // passed on without a check of its own.
  EXPECT_EQ(signing::read_signature(nullptr, signing::kVerifierWidths).failed,
            signature_field::domain);
}

TEST(HashChoice, RowsAndPreselection) {
  const char* const labels[] = {"sha256 (256bit)",     "sha512 (512bit)",
                                "JH (512 bit)",        "skein(1024 bit)",
                                "Gruvs_lx3(4096 bit)", "Gruvs_c(4096 bit,3 paths)",
                                "Gruvs_d(4096 bit,4 paths)", "Gruvs_b(4096 bit,2 paths)"};
  const char* const names[] = {"sha2",      "sha4",    "JH",      "skein",
                               "Gruvs_lx3", "Gruvs_c", "Gruvs_d", "Gruvs_b"};
  // The row number is what callers pass around as the choice, so the order of the table is part of
  // its contract: moving a row would change which hash a given choice selects.
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(signing::kHashChoices[i].label, labels[i]);
    EXPECT_STREQ(signing::hash_choice_name(i), names[i]);
    // Every offered name is one the signing routine hashes as named.
    EXPECT_TRUE(ecdsa_hash_known(names[i])) << names[i];
  }
  // One step outside either end of the eight rows gives null, so the name has to be tested before
  // it is used as a string.
  EXPECT_EQ(signing::hash_choice_name(-1), nullptr);
  EXPECT_EQ(signing::hash_choice_name(8), nullptr);
  // The entry for a code stands at code + 2, as the loop starts at -2. Codes are not row numbers:
  // code 0 selects row 1 (sha4) and code 3 selects row 7 (Gruvs_b). No code in this range leads to
  // row 0 or row 4.
  const int expected[] = {-1, -1, 1, 2, 3, 7, 5, 6, -1};
  for (int code = -2; code <= 6; ++code)
    EXPECT_EQ(signing::hash_choice_for_def_hash(code), expected[code + 2]) << code;
  EXPECT_EQ(signing::hash_choice_for_def_hash(100), signing::kNoHashChoice);
}

TEST(ThreadRunner, RealThreadRunsTheBodyAndJoins) {
  signing::thread_runner runner = signing::joinable_thread_runner();
  // Both variables are plain, not atomic. The join orders the thread's writes before the reads
  // below, so the checks must stay after it.
  std::thread::id body_thread;
  int runs = 0;
  ASSERT_EQ(runner.start([&] {
    body_thread = std::this_thread::get_id();
    ++runs;
  }),
            signing::thread_start::started);
  runner.join();
  EXPECT_EQ(runs, 1);
  EXPECT_NE(body_thread, std::this_thread::get_id());
  runner.join();  // nothing left to wait for
  // A joined runner can be started again, as the dialog does for one signature after another.
  ASSERT_EQ(runner.start([&] { ++runs; }), signing::thread_start::started);
  runner.join();
  EXPECT_EQ(runs, 2);
}

TEST(ThreadRunner, RealRunnerJoinsWhenItDies) {
  // The counter stands outside the block because the thread may still write to it while the runner
  // is being destroyed. Nobody calls join, so a count of 1 afterwards shows that the destructor
  // waited.
  std::atomic<int> runs{0};
  {
    signing::thread_runner runner = signing::joinable_thread_runner();
    ASSERT_EQ(runner.start([&] { ++runs; }), signing::thread_start::started);
  }
  EXPECT_EQ(runs.load(), 1);
}

TEST(ThreadRunner, RecordingRunnerRecordsAndRefuses) {
  signing::recording_runner rec;
  signing::thread_runner port = rec.port();
  int runs = 0;
  // By default the recording runner runs the body inside start, so the count is already 1 before
  // any join.
  EXPECT_EQ(port.start([&] { ++runs; }), signing::thread_start::started);
  EXPECT_EQ(runs, 1);
  port.join();
  // The second join finds nothing to wait for. It is logged as "join-idle" and left out of the
  // join count.
  port.join();
  // The refusal holds for a single start: the one after it succeeds again without next_start being
  // reset.
  rec.next_start = signing::thread_start::not_run;
  EXPECT_EQ(port.start([&] { ++runs; }), signing::thread_start::not_run);
  EXPECT_EQ(runs, 1);
  // The body is now held back until join, which lets a test look at the state between start and
  // join, where pending() is true.
  rec.run_at_join = true;
  EXPECT_EQ(port.start([&] { ++runs; }), signing::thread_start::started);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(rec.pending());
  port.join();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(rec.pending());
  const std::vector<std::string> want = {"start", "join", "join-idle", "refused", "start", "join"};
  EXPECT_EQ(rec.events, want);
  // The refused start is not counted, nor is the idle join: three calls of either kind give a
  // count of two.
  EXPECT_EQ(rec.starts, 2);
  EXPECT_EQ(rec.joins, 2);
}

}  // namespace
