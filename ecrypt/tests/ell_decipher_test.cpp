// Deciphering elliptic cipher files: round trips over every base cipher,
// plain and capped, the frozen files of the writer, tampered and cut
// input, names from inside a file, compounds, and the key store's files
// on every path.
#include <gtest/gtest.h>

#include <cstdio>

#include "decipher_fixture.h"
#include "ecc/ecdsa.h"
#include "ecrypt/compound.h"
#include "ecc/scan_io.h"
#include "signing/signature_text.h"
#include "testsupport/test_pool.h"

using namespace decipher_test;

namespace {

// Twenty names, each run plain and capped. Yeffg_7_1 is left out because the four-field header
// test covers it, and Gruvs_3 because the reader refuses it as unknown.
const char* const all_names[] = {"Gruvs_4",  "Gruvs_5",  "Gruvs_x2", "Gruvs_x5",  "Gruvs_o2",
                                 "Gruvs_o5", "Gruvs_l",  "Gruvs_ls", "Gruvs_l3",  "Gruvs_lc",
                                 "Gruvs_ld", "Gruvs_lb", "aes",      "threefish", "W_ryo_9h",
                                 "F_cnt_1c", "F_cnt_1d", "flight",   "flightx",   "chimera"};

class decipher_test_case : public alice_case {};

}  // namespace

TEST(decipher_tables, groups_and_markers) {
  EXPECT_TRUE(is_block_base_cipher("Yeffg_7_1"));
  EXPECT_TRUE(is_block_base_cipher("aes"));
  // Gruvs_3 belongs to neither group, which fits its refusal as an unknown algorithm in the
  // tampering test. A counter stream cipher such as chimera has an empty block marker.
  EXPECT_FALSE(is_block_base_cipher("Gruvs_3"));
  EXPECT_FALSE(is_block_base_cipher("chimera"));
  EXPECT_TRUE(is_counter_stream_base_cipher("chimera"));
  EXPECT_FALSE(is_counter_stream_base_cipher("Gruvs_3"));
  EXPECT_EQ(block_marker("Gruvs_lb"), "_lb");
  EXPECT_EQ(block_marker("Gruvs_l"), "_l");
  EXPECT_EQ(block_marker("Yeffg_7_1"), "_c3");
  EXPECT_EQ(block_marker("chimera"), "");
  EXPECT_EQ(first_line("a/b\nc"), "a/b");
}

TEST_F(decipher_test_case, every_base_cipher_plain_and_capped) {
  // The content carries two marks of its own. The reader must cut at the inner head's mark only,
  // or the restored file would lose its end.
  const std::string content = pattern_letters(3000, 3) + "X: inside X:";
  for (const char* name : all_names) {
    for (bool cap : {false, true}) {
      SCOPED_TRACE(std::string(name) + (cap ? " capped" : ""));
      const std::string out = std::string("c_") + name + (cap ? "_cap" : "");
      const wxString cipher = encipher(alice, name, cap, "my file.txt", content, out);
      // Taken after the encipherment, so the cipher file counts as already there and the restored
      // file is the only addition allowed.
      const auto before = files();
      const auto store_before = store_files();
      ell_decipher dec(env);
      rec.clear();
      EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::restored) << rec.all();
      EXPECT_EQ(get_text(path("my_file.txt")), content);
      expect_added(before, files(), {"my_file.txt"});
      expect_store_intact(store_before);
      // The intrinsic cap is opened with the private key alone, so the cap question must not
      // appear, not even for the capped files.
      EXPECT_EQ(cap_presets.size(), 0u);
      if (cap) {
        EXPECT_TRUE(rec.saw("Appears to have intrinsic RARU-Cap :-)"));
      }
      // No MAC in the format: the success message says so.
      EXPECT_TRUE(rec.saw_part("\nThe cipher file format carries no integrity check: verify a "
                               "signature to be sure."))
          << rec.all();
      EXPECT_FALSE(rec.saw_part("The signature must be verified next.")) << rec.all();
      // Without this the next round would find the name taken and move the file to an "_old" name,
      // which expect_added would report as a second new file.
      std::remove(path("my_file.txt").c_str());
      std::remove(cipher.ToStdString().c_str());
    }
  }
}

// A flipped body bit cannot be noticed without a MAC: the file comes back
// changed, and the message says the format carries no integrity check.
TEST_F(decipher_test_case, a_flipped_body_bit_is_not_claimed_as_intact) {
  const std::string content = pattern_letters(3000, 5);
  for (const char* name : {"aes", "F_cnt_1c"}) {
    SCOPED_TRACE(name);
    const wxString cipher = encipher(alice, name, false, "flip.txt", content, "c_flip");
    std::string bytes = get_text(cipher.ToStdString());
    // The flip lies 1000 bytes before the end of a body that carries 3000 letters, so it hits the
    // content and not the inner head. The name and the mark still read correctly and only the
    // content check can notice the change.
    bytes[bytes.size() - 1000] ^= 0x04;
    put_text(cipher.ToStdString(), bytes);
    ell_decipher dec(env);
    rec.clear();
    EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::restored) << rec.all();
    EXPECT_NE(get_text(path("flip.txt")), content);
    // The success text has two possible endings, and the note on the missing check must follow
    // whichever one was shown.
    EXPECT_TRUE(rec.saw_part("successfully\nThe cipher file format carries no integrity "
                             "check: verify a signature to be sure.") ||
                rec.saw_part("folder.\nThe cipher file format carries no integrity "
                             "check: verify a signature to be sure."))
        << rec.all();
    std::remove(path("flip.txt").c_str());
    std::remove(cipher.ToStdString().c_str());
  }
}

TEST_F(decipher_test_case, four_field_header_is_yeffg_7_1_plain_and_capped) {
  for (bool cap : {false, true}) {
    SCOPED_TRACE(cap);
    custom_file c;
    // An empty algo makes write_custom leave the field out, so the reader's scan yields four
    // fields. The body must then be written with the default cipher the reader falls back to.
    c.algo = "";
    c.body = "Yeffg_7_1";
    c.cap = cap;
    const wxString cipher = write_custom(alice, c, "four fields", "c4");
    const auto before = files();
    ell_decipher dec(env);
    EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::restored) << rec.all();
    EXPECT_TRUE(rec.saw("could not read Algorithm specifier\ntrying Yeffg_7_1 as default"));
    // The fallback is also recorded in the head, so later steps see a real cipher name and not an
    // empty one.
    EXPECT_EQ(dec.head().algo_name, "Yeffg_7_1");
    EXPECT_EQ(get_text(path("restored.txt")), "four fields");
    expect_added(before, files(), {"restored.txt"});
    std::remove(path("restored.txt").c_str());
    std::remove(path("c4").c_str());
  }
}

TEST_F(decipher_test_case, password_caps_legacy_and_not_after_a_wrong_one) {
  const struct {
    const char* algo;
    bool legacy;
  } rows[] = {{"Gruvs_lc", false}, {"W_ryo_9h", true}, {"aes", true}, {"threefish", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.algo);
    write_cap = "s3cret pw";
    write_legacy = r.legacy;
    const wxString cipher = encipher(alice, r.algo, true, "doc.bin", "pw capped", "cpw");
    const auto before = files();
    cap_presets.clear();
    // Three answers in order: a wrong text, the right text with the wrong legacy flag, then both
    // right. The second one must fail as well, because the flag changes how the cap key is made
    // from the text.
    cap_answers = {{1, "wrong", r.legacy}, {1, "s3cret pw", !r.legacy}, {1, "s3cret pw", r.legacy}};
    ell_decipher dec(env);
    rec.clear();
    EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::restored) << rec.all();
    ASSERT_EQ(cap_presets.size(), 3u);
    // The question opens with "intrinsic" and afterwards with the text of the previous attempt, so
    // the user can correct it. Three questions with two failures between them give the count of 2
    // below.
    EXPECT_EQ(cap_presets[0], "intrinsic");
    EXPECT_EQ(cap_presets[1], "wrong");
    EXPECT_EQ(rec.count("attempt failed!\nTry again ?"), 2);
    EXPECT_TRUE(rec.saw("successful decapping!"));
    EXPECT_EQ(get_text(path("doc.bin")), "pw capped");
    expect_added(before, files(), {"doc.bin"});
    std::remove(path("doc.bin").c_str());
  }
}

TEST_F(decipher_test_case, key_on_a_listed_domain_other_than_the_current) {
  // Only Bob's key lies on brenic768; the current domain stays p256r1. The reader has to take the
  // domain named in the header from the list, which the check of work_dom confirms. The cap is
  // intrinsic here too, so it is opened on the same larger domain.
  own_key bob(brenic, 23, "bob768", "Bob");
  put_store({&alice, &bob});
  use(bob);
  for (const char* algo : {"Gruvs_lb", "flightx"}) {
    SCOPED_TRACE(algo);
    const wxString cipher = encipher(bob, algo, true, "b.txt", "on brenic", "cb");
    ell_decipher dec(env);
    EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::restored) << rec.all();
    EXPECT_EQ(get_text(path("b.txt")), "on brenic");
    EXPECT_EQ(dec.head().work_dom.name, brenic.name);
    std::remove(path("b.txt").c_str());
  }
}

// The writer's frozen files, for the holder its test draws.
TEST_F(decipher_test_case, golden_files_of_the_writer) {
  own_key carol(cur, 0, "carol", "Carol");
  {
    // The constructor's d is replaced by the draw from seed 3, the number the frozen files were
    // made for. Carol is made current but not put into the store, so deciphering relies on the
    // current key alone.
    seeded_tap t(3);
    longnumber bound(40);
    bound.copy(cur.q, false);
    bound.decrement();
    ASSERT_TRUE(draw_in_range(carol.d, bound, t));
  }
  use(carol);
  const struct {
    const char* file;
    const char* pw;
    bool legacy;
  } rows[] = {{"golden_aes.ec", "", false},
              {"golden_w_ryo_9h.ec", "", false},
              {"golden_intrinsic.ec", "", false},
              {"golden_password.ec", "pw", true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    const std::string cipher = path(r.file);
    put(cipher, read_file(std::string(QK_TEST_DATA) + "/" + r.file));
    // Rows without a password queue no answer. If the reader asked all the same, the fixture would
    // answer Abort and the round would fail.
    if (*r.pw) cap_answers = {{1, r.pw, r.legacy}};
    ell_decipher dec(env);
    EXPECT_EQ(dec.on_do_decipher(wxString::FromUTF8(cipher), false), ell_decipher::restored)
        << rec.all();
    EXPECT_EQ(get_text(path("p.txt")), pattern_letters(100, 7));
    // Deciphering must leave the cipher file itself byte for byte as it was.
    EXPECT_EQ(get(cipher), read_file(std::string(QK_TEST_DATA) + "/" + r.file));
    std::remove(path("p.txt").c_str());
    std::remove(cipher.c_str());
  }
}

TEST_F(decipher_test_case, tampered_and_cut_files_write_nothing) {
  const wxString good = encipher(alice, "aes", false, "t.txt", "payload", "good");
  const wxString good_stream = encipher(alice, "W_ryo_9h", false, "t.txt", "payload", "goods");
  const std::string text = get_text(path("good"));
  // The offset of the first digit of Bx: " Bx: " is five characters long. The next line sets `end`
  // just past the header's mark, where the body begins.
  const std::size_t bx = text.find(" Bx: ") + 5;
  const std::size_t end = text.find("X:") + 2;
  const std::string head = text.substr(0, end);

  // B + p: reduced it lies on the curve, but a coordinate must be below p.
  longnumber bxn(80), pn(80);
  bxn.from_hex(wxString::FromUTF8(text.substr(bx, text.find('\n', bx) - bx).c_str()));
  pn.copy(cur.p, false);
  // The sum has the same residue modulo p, so the curve equation alone would accept it. Only a
  // range check on the coordinate turns it away, with the same message as a point off the curve.
  bxn.addnum(pn);
  // B on p256r1 but not on brenic768, for a key of brenic768.
  own_key bob(brenic, 23, "bob768", "Bob");

  std::string digit = text;
  // Picks 'b' where the digit is already 'a' and 'a' otherwise, so the digit changes whatever the
  // writer drew.
  digit[bx + 3] = digit[bx + 3] == 'a' ? 'b' : 'a';
  std::string gruvs3 = text;
  gruvs3.replace(gruvs3.find(" algo: aes"), 10, " algo: Gruvs_3");
  std::string unknown = text;
  unknown.replace(unknown.find(" algo: aes"), 10, " algo: aesx");
  // The scan takes 200 of the 201 letters and then meets a 'k' where " domnam:" should follow, so
  // it ends after one field and the header counts as unreadable.
  std::string long_id = "kid: " + std::string(201, 'k') + text.substr(text.find(" domnam:"));
  // Five bytes of body are fewer than one 16-byte AES block, so the file ends inside the IV
  // although its header is whole.
  std::string body_iv = head + text.substr(end, 5);

  const struct {
    const char* what;
    std::string bytes;
    const char* shown;
    bool use_bob = false;
  } rows[] = {
      {"one digit of Bx", digit, "B not in elliptic curve\nmust load other domain!"},
      {"Gruvs_3", gruvs3, "unknown algorithm, aborting!"},
      {"unknown algo", unknown, "unknown algorithm, aborting!"},
      {"key id of 201", long_id, "Aborted, Do nothing!"},
      {"cut in header", text.substr(0, bx + 10), "Aborted, Do nothing!"},
      {"cut in body IV", body_iv, "error deciphering, \n cannot proceed! \n cipherfile corrupted?"},
      {"no cipher file", pattern_letters(4000, 9), "Aborted, Do nothing!"},
      {"B + p", text.substr(0, bx) + hex_of(bxn) + text.substr(text.find('\n', bx)),
       "B not in elliptic curve\nmust load other domain!"},
      {"B off the key's domain", text, "B not in elliptic curve\nmust load other domain!", true},
  };
  for (const auto& r : rows) {
    // Both codes close the cap question without a text, since the fixture copies an answer only
    // for result 1. Rows that never reach the question leave the answer unused, and the next round
    // overwrites it.
    for (int abort_code : {0, 5101}) {
      SCOPED_TRACE(std::string(r.what) + " " + std::to_string(abort_code));
      put_text(path("bad"), r.bytes);
      if (r.use_bob) {
        put_store({&alice, &bob});
        use(bob);
      } else {
        use(alice);
      }
      // The snapshots come after put_store and use, so the fixture's own rewriting of the store is
      // not taken for a change made by the reader.
      const auto before = files();
      const auto store_before = store_files();
      cap_answers = {{abort_code, "", false}};
      rec.clear();
      ell_decipher dec(env);
      // The outcome depends on how far a row gets, so the test fixes only that nothing was
      // restored, and tells the cases apart by their messages.
      EXPECT_NE(dec.on_do_decipher(wpath("bad"), false), ell_decipher::restored);
      EXPECT_TRUE(rec.saw(r.shown)) << rec.all();
      EXPECT_EQ(files(), before);
      expect_store_intact(store_before);
    }
  }
  (void)good;
  (void)good_stream;
}

TEST_F(decipher_test_case, capped_header_byte_flipped_ends_by_abort_and_escape) {
  const wxString cipher = encipher(alice, "Gruvs_l", true, "t.txt", "payload", "cc");
  bytes b = get(path("cc"));
  // The cap is XORed onto the header, so a flipped bit changes one character after decapping. The
  // key is the right one, yet the header no longer reads, and the reader falls back to the
  // question.
  b[512 + 3] ^= 0x20;
  put(path("cc"), b);
  for (int code : {0, 5101}) {
    const auto before = files();
    cap_answers = {{code, "", false}};
    rec.clear();
    ell_decipher dec(env);
    // Both ways of closing the question end as stopped, not failed: no body was deciphered and so
    // no file had to be made.
    EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::stopped);
    EXPECT_TRUE(rec.saw("Aborted, Do nothing!"));
    EXPECT_EQ(files(), before);
  }
}

TEST_F(decipher_test_case, stream_end_mark_past_byte_1000_and_long_paths) {
  custom_file c;
  c.algo = "threefish";
  c.body = "threefish";
  // Leading zeros leave the value of Bx unchanged, so B is still a valid point, and with at most
  // 64 digits of its own the field stays within the scan's 1000. With 35 bytes before the zeros,
  // By and the mark still end up past byte 1000, where a stream reader no longer looks.
  c.bx_prefix = std::string(900, '0');
  const wxString cipher = write_custom(alice, c, "far", "far");
  auto before = files();
  ell_decipher dec(env);
  EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::stopped);
  EXPECT_TRUE(rec.saw("endmark not found!"));
  EXPECT_EQ(files(), before);

  rec.clear();
  // The folder, the slash and the n's add up to exactly 1001 characters. No such file exists, so
  // the message shows that the length is judged before the file is opened.
  const wxString long_path = wdir_ + "/" + wxString(std::string(1001 - wdir_.length() - 1, 'n'));
  EXPECT_EQ(long_path.length(), 1001u);
  EXPECT_EQ(dec.on_do_decipher(long_path, false), ell_decipher::stopped);
  EXPECT_TRUE(rec.saw("Alert! Filename excessively long\n refused!\nmust check for malicious attack!"));
  EXPECT_FALSE(dec.read_ecc_header(long_path));
  EXPECT_EQ(cap_presets.size(), 0u);
}

TEST_F(decipher_test_case, block_body_without_end_mark_in_its_plain_stream) {
  custom_file c;
  // The plain file is enciphered without an inner head, so the header is good and the body
  // deciphers, but there is no mark to split at. Hence failed and not stopped, and the
  // intermediate files must be gone afterwards.
  c.raw_body = true;
  const wxString cipher = write_custom(alice, c, pattern_letters(500, 4), "raw");
  const auto before = files();
  ell_decipher dec(env);
  EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::failed);
  EXPECT_TRUE(rec.saw("final splitting unseccessful\n deciphering failed")) << rec.all();
  EXPECT_EQ(files(), before);
}

TEST_F(decipher_test_case, names_from_inside_stay_in_the_folder) {
  const struct {
    const char* name;
    const char* lands;  // empty: refused
    const char* stream_lands;
  } rows[] = {{"../x", "x", "x"},   {"a/b/../../c", "c", "c"}, {"/tmp/qk_dec_x", "qk_dec_x", "qk_dec_x"},
              {"..", "", ""},       {".", "", ""},
              // An empty name: the block reader finds no name before the
              // mark and gives up; the stream reader refuses it by name.
              {"", "", ""}};
  // One block cipher and one stream cipher, because the two readers find the name in different
  // ways and each needs its own check that the name stays inside the folder.
  for (const char* algo : {"Gruvs_o2", "flight"}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(algo) + " '" + r.name + "'");
      custom_file c;
      c.algo = algo;
      c.body = algo;
      // write_custom hands this name to inner_head as it stands, without the rewriting of
      // inner_head_name, so folders and ".." really reach the reader. It keeps the last component:
      // "a/b/../../c" lands as "c", and "..", which leaves no usable name, is refused.
      c.inner_name = r.name;
      const wxString cipher = write_custom(alice, c, "inside", "named");
      const auto before = files();
      const fs::path up = dir_.parent_path();
      // The parent folder may hold entries of its own called x or c, so the test compares before
      // and after instead of demanding that they are absent.
      const bool x_before = fs::exists(up / "x"), c_before = fs::exists(up / "c");
      std::remove("/tmp/qk_dec_x");
      rec.clear();
      ell_decipher dec(env);
      const ell_decipher::outcome got = dec.on_do_decipher(cipher, false);
      EXPECT_FALSE(file_exists("/tmp/qk_dec_x"));
      EXPECT_EQ(fs::exists(up / "x"), x_before);
      EXPECT_EQ(fs::exists(up / "c"), c_before);
      const char* lands = std::string(algo) == "flight" ? r.stream_lands : r.lands;
      if (*lands) {
        EXPECT_EQ(got, ell_decipher::restored) << rec.all();
        EXPECT_EQ(get_text(path(lands)), "inside");
        expect_added(before, files(), {lands});
        std::remove(path(lands).c_str());
      } else {
        EXPECT_NE(got, ell_decipher::restored);
        // A block reader given an empty name fails while splitting, before there is a name to
        // judge, so it shows another message than the refused names.
        const bool no_name = std::string(algo) != "flight" && !*r.name;
        EXPECT_TRUE(rec.saw(no_name ? "final splitting unseccessful\n deciphering failed"
                                    : "Error, stored plain filename is not usable\n exiting "
                                      "without renaming!"))
            << rec.all();
        EXPECT_EQ(files(), before) << rec.all();
      }
    }
  }
}

TEST_F(decipher_test_case, three_times_gives_name_then_old_then_the_question) {
  for (const char* algo : {"aes", "chimera"}) {
    SCOPED_TRACE(algo);
    const wxString cipher = encipher(alice, algo, false, "O", "carried", "c3");
    ell_decipher dec(env);
    EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::restored);
    EXPECT_EQ(get_text(path("O")), "carried");
    EXPECT_FALSE(exists(path("O_old")));
    // The edit tells the two files apart: the second run must move this text to "O_old" and write
    // the carried one to "O".
    put_text(path("O"), "edited");
    EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::restored);
    EXPECT_EQ(get_text(path("O")), "carried");
    EXPECT_EQ(get_text(path("O_old")), "edited");
    EXPECT_TRUE(rec.questions().empty());
    // Both names are taken now, so the third run has to ask. The answer 0 declines, and neither
    // file may change.
    rec.yes_no = {0};
    const auto before = files();
    EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::failed);
    EXPECT_EQ(rec.questions().size(), 1u);
    EXPECT_TRUE(rec.saw("Deciphering aborted,\nno file was replaced."));
    EXPECT_EQ(files(), before);
    // The next cipher's round again expects an empty list of questions, so the recorded one has to
    // go.
    rec.clear();
    std::remove(path("O").c_str());
    std::remove(path("O_old").c_str());
  }
}

// A real signature over the document, carried in a compound.
TEST_F(decipher_test_case, compound_becomes_document_and_signature) {
  const std::string doc = "the signed document\n" + pattern_letters(700, 2);
  const wxString doc_path = source("doc.txt", doc);
  test_pool sign_pool(3);
  longnumber r(40), s(40);
  wxString hash = "sha4";
  ASSERT_EQ(ell_sign_file(doc_path, cur, alice.d, r, s, hash, 0, 1, nullptr, sign_pool.get()), 0);
  std::string sig;
  ASSERT_TRUE(signing::signature_text(cur.name, r, s, hash, sig));
  seeded_tap ctap(8);
  // The compound is built in the source folder from the signature text and the document, then
  // enciphered like any other file. The ".sf" at the end of its name is what makes the reader
  // split it.
  ASSERT_TRUE(write_compound(ctap, wxString::FromUTF8(sig.c_str()), doc_path, src.wpath("doc.txt.sf")));
  const std::string compound = get_text(src.path("doc.txt.sf"));

  // The signature verifier's reader, then ECDSA with the signer's point.
  auto verify = [&](const std::string& sig_file) {
    ecc_io::c_file f = ecc_io::open_file(wxString::FromUTF8(sig_file.c_str()), "r");
    if (!f) return false;
    const signing::signature_read got = signing::read_signature(f.get(), signing::kVerifierWidths);
    longnumber rr(40), ss(40);
    if (!got.ok() || !got.numbers(rr, ss) || got.domain_name() != cur.name) return false;
    return ell_verify_file(wpath("doc.txt"), cur, alice.pub.Q, rr, ss, got.hash_name(), 0);
  };
  // The plain block route leaves "end_sig:" at the end of the signature file, while the capped and
  // the stream route end it with the hash name. The verifier must read both forms.
  const struct {
    const char* algo;
    bool cap;
    const char* sig_ends;
  } rows[] = {{"Gruvs_lc", false, "end_sig:"}, {"Gruvs_lc", true, "sha4"}, {"threefish", false, "sha4"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.algo) + (row.cap ? " capped" : ""));
    const wxString cipher = encipher(alice, row.algo, row.cap, "doc.txt.sf", compound, "csf");
    def_privkey = "empty";
    const auto before = files();
    ell_decipher dec(env);
    rec.clear();
    EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::restored) << rec.all();
    EXPECT_TRUE(rec.saw_part("\nThe signature must be verified next.")) << rec.all();
    // A signature is at hand here, so the message points to it and the note on the missing
    // integrity check must not appear.
    EXPECT_FALSE(rec.saw_part("no integrity check")) << rec.all();
    EXPECT_EQ(get_text(path("doc.txt")), doc);
    EXPECT_TRUE(verify(path("doc.txt.ecsg")));
    std::string st = get_text(path("doc.txt.ecsg"));
    while (!st.empty() && st.back() == ' ') st.pop_back();
    ASSERT_GE(st.size(), std::string(row.sig_ends).size());
    EXPECT_EQ(st.substr(st.size() - std::string(row.sig_ends).size()), row.sig_ends);
    expect_added(before, files(), {"doc.txt", "doc.txt.ecsg"});
    EXPECT_EQ(def_privkey, "alice_key");
    std::remove(path("doc.txt").c_str());
    std::remove(path("doc.txt.ecsg").c_str());

    // With the splicing box the compound stays, def_privkey unchanged.
    def_privkey = "empty";
    // The same cipher file again, now with the flag that keeps the compound whole. The files of
    // the first run were removed, so no "_old" name comes into play.
    EXPECT_EQ(dec.on_do_decipher(cipher, true), ell_decipher::restored);
    EXPECT_EQ(get_text(path("doc.txt.sf")), compound);
    EXPECT_EQ(def_privkey, "empty");
    std::remove(path("doc.txt.sf").c_str());
  }
  // ".SF" is no compound; a legacy one splits at "split_here:".
  const wxString upper = encipher(alice, "aes", true, "doc.txt.SF", compound, "cup");
  ell_decipher dec(env);
  EXPECT_EQ(dec.on_do_decipher(upper, false), ell_decipher::restored);
  EXPECT_EQ(get_text(path("doc.txt.SF")), compound);
  std::string legacy = compound;
  // Cuts from "  end_sig:" up to "split_here:", so the later word is the only split mark left and
  // the reader has to take its legacy way.
  legacy.erase(legacy.find("  end_sig:"), legacy.find("split_here:") - legacy.find("  end_sig:"));
  const wxString old = encipher(alice, "aes", true, "old.sf", legacy, "cold");
  rec.clear();
  EXPECT_EQ(dec.on_do_decipher(old, false), ell_decipher::restored);
  EXPECT_TRUE(rec.saw_part("Legacy splitting successful!")) << rec.all();
  EXPECT_EQ(get_text(path("old")), doc);
}

TEST_F(decipher_test_case, placeholder_key_and_refusing_guard) {
  const wxString cipher = encipher(alice, "aes", false, "t.txt", "x", "cg");
  const auto before = files();
  const auto store_before = store_files();
  // Replaces Alice's key, which SetUp had made current, by the start-up placeholder. The reader
  // must stop with a request to choose a key and not compute with it.
  make_startup_placeholder(cur_privkey, cur);
  ell_decipher dec(env);
  EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::stopped);
  EXPECT_TRUE(rec.saw("No private key selected!\nMust select a private key first."));
  use(alice);
  guard_ok = false;
  EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::refused);
  EXPECT_EQ(dec.do_decipher(cipher, false), ell_decipher::refused);
  EXPECT_FALSE(dec.read_ecc_header(cipher));
  EXPECT_FALSE(dec.load_decipher_key("alice_key"));
  // Each of the four refused calls runs the close callback once. The earlier stop for the
  // placeholder adds none, since the guard had agreed there.
  EXPECT_EQ(closes, 4);
  EXPECT_EQ(files(), before);
  expect_store_intact(store_before);
}

TEST_F(decipher_test_case, header_scan_rules) {
  ell_decipher dec(env);
  // Alice's public point stands in for B: the header check needs a point on the curve, and no body
  // is read.
  const std::string bx = hex_of(alice.pub.Q.x), by = hex_of(alice.pub.Q.y);
  // The scan accepts a run of white space between fields but none before "kid:". In the last row
  // the algorithm is already read when the point is refused, so algo_name is set although the
  // result is false. An empty algo means that the name is not compared.
  const struct {
    const char* what;
    std::string text;
    bool ok;
    const char* algo;
  } rows[] = {
      {"spread", "kid:\n\n alice_key   domnam:p256r1 Bx:\t" + bx + " By: " + by + "\nalgo: aes X:", true, "aes"},
      {"leading blank", " kid: a domnam: p256r1 Bx: " + bx + " By: " + by + " algo: aes X:", false, ""},
      {"xxx", "kid: xxx domnam: p256r1 Bx: " + bx + " By: " + by + " algo: aes X:", true, "aes"},
      {"long algo", "kid: a domnam: p256r1 Bx: " + bx + " By: " + by + " algo: " + std::string(60, 'z'), true, ""},
      {"off curve", "kid: a domnam: p256r1 Bx: " + bx + " By: 01 algo: aes X:", false, "aes"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    put_text(path("h"), r.text);
    rec.clear();
    EXPECT_EQ(dec.read_ecc_header(wpath("h")), r.ok) << rec.all();
    if (*r.algo) {
      EXPECT_EQ(dec.head().algo_name, r.algo);
    }
  }
  // The name must have the length of its text, with nothing left over from the scan buffer or from
  // the row of sixty z's before.
  EXPECT_EQ(dec.head().algo_name.length(), 3u);
  EXPECT_FALSE(dec.read_ecc_header(wpath("missing")));
  // An unknown domain keeps the previous working domain.
  put_text(path("h"), "kid: a domnam: nosuch Bx: " + bx + " By: " + by + " algo: aes X:");
  rec.clear();
  // The header still counts as readable: B is checked on the working domain kept from the rows
  // above, and the point lies on that one. The warning is the only sign of the unknown domain.
  EXPECT_TRUE(dec.read_ecc_header(wpath("h")));
  EXPECT_TRUE(rec.saw("unknown or hidden key domain\nmay not be able to decipher!"));
  EXPECT_EQ(dec.head().work_dom.name, "p256r1");
}

TEST_F(decipher_test_case, key_loading_from_the_store) {
  own_key bob(brenic, 23, "bob768", "Bob the Builder");
  own_key dup(cur, 31, "alice_key", "Second");
  own_key lost(cur, 37, "lost", "Lost");
  own_key prefix(cur, 41, "alice_key_2", "Prefix");
  // The order matters. The id "alice_key_2" comes first, so a search that compares only the
  // beginning would load the wrong key, and the duplicate comes after Alice, so the last match
  // would be wrong as well. The domain "gone" is in no list.
  put_store({&prefix, &alice, &dup, &bob, &lost}, "", {"p256r1", "p256r1", "p256r1", brenic.name, "gone"});
  const auto store_before = store_files();
  ell_decipher dec(env);

  make_startup_placeholder(cur_privkey, cur);
  EXPECT_TRUE(dec.load_decipher_key("alice_key"));
  EXPECT_EQ(cur_privkey.d.compare(alice.d), 0);  // the first record wins
  EXPECT_EQ(cur_privkey.holder, "Alice Liddell");
  EXPECT_EQ(def_privkey, "alice_key");
  EXPECT_TRUE(dec.head().pars_set);
  // The store's records hold id, holder, domain and d but no point, so Q has to be computed from d
  // when the key is loaded.
  EXPECT_EQ(ellpt_equal(cur_privkey.Q, alice.pub.Q, cur.p), 1);
  expect_store_intact(store_before);

  // A key of another domain keeps it, with Q = d·G there.
  EXPECT_TRUE(dec.load_decipher_key("bob768"));
  EXPECT_EQ(cur_privkey.dom_name, brenic.name);
  EXPECT_EQ(dec.head().work_dom.name, brenic.name);
  EXPECT_EQ(ellpt_equal(cur_privkey.Q, bob.pub.Q, brenic.p), 1);
  expect_store_intact(store_before);

  // Unknown domain, missing id: nothing changes.
  def_privkey = "kept";
  // Cleared by hand so that a failed load which sets it after all would be noticed below.
  dec.head().pars_set = false;
  rec.clear();
  EXPECT_FALSE(dec.load_decipher_key("lost"));
  EXPECT_TRUE(rec.saw("unknown key domain\ncannot decipher!"));
  EXPECT_FALSE(dec.load_decipher_key("nobody"));
  EXPECT_TRUE(rec.saw("Key read Error!"));
  // A failed load must leave the key loaded before it in use, with its default name, and not a
  // mixture of the two.
  EXPECT_EQ(cur_privkey.id, "bob768");
  EXPECT_EQ(def_privkey, "kept");
  EXPECT_FALSE(dec.head().pars_set);
  expect_store_intact(store_before);

  // A record without its d, and stray text before the records.
  put_locked(store_file::priv_keys, "junk id-less text\n id: alice_key Name: A DomainName: p256r1\n");
  const auto store2 = store_files();
  rec.clear();
  EXPECT_FALSE(dec.load_decipher_key("alice_key"));
  EXPECT_TRUE(rec.saw("Privkey d read Error!")) << rec.all();
  expect_store_intact(store2);
  // A failed unlock (the login key is another one).
  login.login_key.set_bytes("other key", 9);
  rec.clear();
  EXPECT_FALSE(dec.load_decipher_key("alice_key"));
  expect_store_intact(store2);
}

TEST_F(decipher_test_case, name_search_attempts_and_offsets) {
  const std::string r30(30, 'r');
  // The third row's mark cuts the head at byte 12, inside the 30 random bytes, and that piece
  // holds no name, so the search must go on. The last row has one mark in its head and ten from a
  // to j in its content, which makes eleven cuts.
  const struct {
    const char* what;
    std::string inner;
    std::string content;
    const char* lands;
    bool found_it;
  } rows[] = {
      {"after the random bytes", r30 + " fnam: plain.txt   X:", "body", "plain.txt", false},
      {"at offset 40", std::string(40, 'r') + " fnam: off.txt X:", "body", "off.txt", true},
      {"mark inside the random bytes", "rrrrrrrrrrX:" + std::string(18, 'q') + " fnam: n2.txt X:",
       "body", "n2.txt", true},
      {"no name in 11 cuts", "short X:", "aX:bX:cX:dX:eX:fX:gX:hX:iX:jX:kX:rest", "", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    custom_file c;
    c.raw_inner = r.inner;
    const wxString cipher = write_custom(alice, c, r.content, "ns");
    const auto before = files();
    rec.clear();
    ell_decipher dec(env);
    const ell_decipher::outcome got = dec.on_do_decipher(cipher, false);
    // Compared in both directions: the message belongs to names found away from the usual place,
    // so a name right after the 30 random bytes must not cause it.
    EXPECT_EQ(rec.saw("found it!!"), r.found_it) << rec.all();
    if (*r.lands) {
      EXPECT_EQ(got, ell_decipher::restored);
      EXPECT_EQ(get_text(path(r.lands)), r.content);
      expect_added(before, files(), {r.lands});
      std::remove(path(r.lands).c_str());
    } else {
      EXPECT_EQ(got, ell_decipher::failed);
      EXPECT_EQ(rec.count("could not determine filename yet :-0 "), 11);
      EXPECT_TRUE(rec.saw("could not determine filename?!?\n cannot proceed :-0 "));
      // The rest after the eleventh cut is kept and named.
      std::vector<std::string> added;
      for (const auto& e : files())
        if (!before.count(e.first)) added.push_back(e.first);
      // Even without a name the deciphered rest is not thrown away. Exactly one file stays, it
      // holds what follows the mark after j, and its name is shown so that the user can find it.
      ASSERT_EQ(added.size(), 1u);
      EXPECT_EQ(added[0].rfind("s3_", 0), 0u);
      EXPECT_EQ(get_text(path(added[0])), "kX:rest");
      EXPECT_TRUE(rec.saw_part(wxString::FromUTF8(added[0].c_str())));
    }
  }
}

TEST_F(decipher_test_case, failed_tag_draw_stops_before_any_file) {
  const wxString cipher = encipher(alice, "Gruvs_ld", false, "t.txt", "x", "ct");
  const auto before = files();
  // Only the reader draws from this tap, since the fixture enciphers with wtap. The tag is drawn
  // before a file is made, so a failure here leaves nothing to clean up.
  tap.fail_after = 0;
  ell_decipher dec(env);
  EXPECT_EQ(dec.on_do_decipher(cipher, false), ell_decipher::stopped);
  EXPECT_TRUE(rec.saw("Could not draw random numbers!\nAborting."));
  EXPECT_EQ(files(), before);
}
