// The key pair editor's logic, headless: d from its field, the public point
// beside mbed TLS, the two store actions on a small locked store (records
// byte for byte, refusals and forced failures leaving the store as it was),
// making, loading and showing a key, the public export and the idle timer.
#include <gtest/gtest.h>

#include <mbedtls/bignum.h>
#include <mbedtls/ecp.h>

#include <cstring>
#include <memory>
#include <random>

#include "ecc/ell_mult.h"
#include "keys/ellip_ky_sav_logic.h"
#include "keys/key_loaders.h"
#include "keys/pell_writer.h"
#include "keys/pub_store.h"
#include "keys/pub_keylist.h"
#include "own_store_util.h"

using namespace keys_test;
namespace kt = key_pair_text;

namespace {

// d = 0x9518 on p256r1 gives the extension "-3f0a"; d = 0x115 a point whose
// x begins with the byte 0x0a.
constexpr const char* d_3f0a = "9518";
// The extension is a dash and the top byte of x and of y in hex, so this point's x begins with 3f
// and its y with 0a.
constexpr const char* ext_3f0a = "-3f0a";
constexpr const char* d_x0a = "115";

// The logic runs here without any window: what would open one is a port, and scripted() fills the
// ports with lambdas that read the fixture's fields when they are called. A test can thus change
// an answer between two actions of the same editor. Results are read from the editor's fields,
// cur_privkey, rep and the locked store.
class editor_case : public own_store::own_store_case {
protected:
  void SetUp() override {
    own_store_case::SetUp();
    put_store({});
    make_startup_placeholder(cur_privkey, cur);
    rep.yes_no.clear();
  }

  // The ports standing for nested windows count themselves in nested_opened and send their ticks
  // before they answer, as if the user had left the window open that long.
  key_pair_ports scripted() {
    key_pair_ports p;
    p.select_domain = [this] {
      ++nested_opened;
      tick_while_nested();
      return selector_result;
    };
    p.load_stored_key = [this] {
      ++nested_opened;
      tick_while_nested();
      // Without a chooser the port returns 0, which stands for a cancelled choice that loaded
      // nothing.
      return chooser ? chooser() : 0;
    };
    p.show_d = [this](wxString& text) {
      ++nested_opened;
      // Noted before the answer is written, because text is both what the editor shows and what it
      // takes back.
      shown_d = text;
      tick_while_nested();
      // The text is replaced only for result 1; with other results the editor gets its own text
      // back.
      if (display_result == 1) text = display_answer;
      return display_result;
    };
    p.choose_folder = [this](const wxString& message) {
      folder_message = message;
      return folder_answer;
    };
    p.choose_save_path = [this](const wxString& title, const wxString& folder,
                                const wxString& name) {
      save_title = title;
      save_folder = folder;
      save_name = name;
      return save_answer;
    };
    p.folder_exists = [this](const wxString&) { return tray_exists; };
    p.fill_lonu = [this](longnumber* x, int n) {
      if (!x->resize(std::uint32_t(n), false)) return 0;
      const bool ok = draw.get_bytes(x->buf, n);
      x->counted = 0;
      // A failed draw leaves zeros and returns 0, so a caller that ignored the result would hold a
      // zero number rather than half of a random one.
      if (!ok) std::memset(x->buf, 0, std::size_t(n));
      return ok ? 1 : 0;
    };
    return p;
  }
  // Goes through ed, so the editor under test must be the one held there. The outcomes are not
  // looked at; the tests judge by the tick count and the login afterwards.
  void tick_while_nested() {
    for (int i = 0; i < ticks_while_nested; ++i) ed->on_tick();
  }

  // Replaces an editor left from an earlier round. Messages of open() are cleared away here, so a
  // test about them has to build its editor itself.
  ellip_ky_sav_logic& open_editor() {
    ed = std::make_unique<ellip_ky_sav_logic>(env, tray, scripted(), [this] {
      ++guard_calls;
      return guard_ok;
    });
    EXPECT_TRUE(ed->open());
    rep.clear();
    return *ed;
  }
  // The editor on a key typed in: d, then Refresh_A, then id and holder.
  ellip_ky_sav_logic& editor_on(const char* d_hex, const wxString& id, const wxString& holder) {
    ellip_ky_sav_logic& e = open_editor();
    e.fields().d = d_hex;
    // Derives the point before the id and holder are typed. Those two stay in the fields:
    // cur_privkey keeps its old id until a store action takes the new one over.
    EXPECT_EQ(e.get_priv_d(), ellip_ky_sav_logic::outcome::stays);
    e.fields().id = id;
    e.fields().holder = holder;
    rep.clear();
    return e;
  }

  std::string store_text(store_file f) { return plain_of(f); }
  wxString hex(longnumber& n) { return wxString::FromUTF8(hex_of(n)); }
  // q + k as hex, a d that is too large and reduces to k: d_of_q_plus(5) is accepted as "05".
  std::string d_of_q_plus(int k) {
    longnumber v;
    v.copy(cur.q, false);
    longnumber add;
    add.set_int(std::uint32_t(k));
    v.addnum(add);
    return hex_of(v);
  }

  std::unique_ptr<ellip_ky_sav_logic> ed;
  // The fixed seed makes the draws repeatable, and a second tap with seed 31 gives the same bytes
  // from the start.
  seeded_tap draw{31};
  bool guard_ok = true;
  int guard_calls = 0;
  int nested_opened = 0;
  // Ticks sent by each nested window; a value above 30 would close an editor that did not hold its
  // timer back.
  int ticks_while_nested = 0;
  int selector_result = -1;
  std::function<int()> chooser;
  int display_result = 0;
  wxString display_answer, shown_d;
  bool tray_exists = true;
  wxString folder_answer, folder_message;
  wxString save_answer, save_title, save_folder, save_name;
};

using outcome = ellip_ky_sav_logic::outcome;

// ---- Opening -------------------------------------------------------------------------

TEST_F(editor_case, opens_on_the_startup_placeholder_with_its_point) {
  // The placeholder's d is 42, so the field shows "2a" and the expected point is 42 times the
  // generator. The editor derives it while opening, without a Refresh_A.
  ellip_ky_sav_logic& e = open_editor();
  EXPECT_EQ(e.fields().id, "42");
  EXPECT_EQ(e.fields().holder, "42");
  EXPECT_EQ(e.fields().key_domain, cur.name);
  EXPECT_EQ(e.fields().default_domain, cur.name);
  EXPECT_EQ(e.fields().d, "2a");
  ellpoint P;
  ellpt_copy(P, cur.G);
  longnumber k;
  k.set_int(42);
  ell_mult(P, k, cur, 0);
  EXPECT_EQ(e.fields().ax, hex(P.x));
  EXPECT_EQ(e.fields().ay, hex(P.y));
  EXPECT_EQ(e.id_extension(), "-" + hex(P.x).Left(2) + hex(P.y).Left(2));
  EXPECT_TRUE(e.placeholder_marked());
  EXPECT_EQ(e.export_stretch(), 50);
  EXPECT_FALSE(e.busy());
  EXPECT_EQ(e.tick_count(), 0);
}

// The fields still hold their initial "-", so nothing of the key reaches them before the guard has
// agreed.
TEST_F(editor_case, a_refused_guard_opens_nothing) {
  guard_ok = false;
  ellip_ky_sav_logic e(env, tray, scripted(), [this] { return guard_ok; });
  EXPECT_FALSE(e.open());
  EXPECT_EQ(e.fields().id, "-");
}

// The editor works on the default domain while the field goes on showing the name the key came
// with, so the two may differ after opening. A null guard is accepted here and refuses nothing.
TEST_F(editor_case, a_key_of_an_unknown_domain_opens_on_the_default_domain) {
  cur_privkey.dom_name = "nowhere_17";
  ellip_ky_sav_logic& e = *(ed = std::make_unique<ellip_ky_sav_logic>(env, tray, scripted(),
                                                                        nullptr));
  ASSERT_TRUE(e.open());
  EXPECT_EQ(rep.seconds_of(kt::domain_unknown), 8) << rep.all();
  EXPECT_EQ(e.key_domain().name, cur.name);
  EXPECT_EQ(e.fields().key_domain, "nowhere_17");
}

// A chosen folder gets a closing slash and is written both to tray and to env, which must agree.
// An empty answer means cancelled: the old path stays and the editor opens all the same.
TEST_F(editor_case, a_missing_key_folder_is_chosen_anew_or_kept_when_cancelled) {
  tray_exists = false;
  folder_answer = "/somewhere/else";
  open_editor();
  EXPECT_EQ(folder_message, kt::folder_missing);
  EXPECT_EQ(tray, "/somewhere/else/");
  EXPECT_EQ(env.key_tray_dir, "/somewhere/else/");

  folder_answer.clear();
  const wxString before = tray;
  ed = std::make_unique<ellip_ky_sav_logic>(env, tray, scripted(), nullptr);
  ASSERT_TRUE(ed->open());
  EXPECT_EQ(rep.seconds_of(kt::aborting), 1);
  EXPECT_EQ(tray, before);
}

// ---- get_priv_d ------------------------------------------------------------------------

TEST_F(editor_case, get_priv_d_reads_refuses_and_reduces_as_its_table_says) {
  // Each row is typed over a valid 9518. A refusal puts "9518" back into the field and leaves the
  // key alone. An accepted text is normalised, so "abc" becomes "0abc". Both "0" and q itself are
  // refused, being 0 modulo q, while q + 5 is accepted as "05" with a warning.
  struct row {
    std::string typed;
    const char* parser;  // the parser's own message, or null
    const char* refusal;  // null: accepted
    const char* warning;
    std::string d_after;  // the field and cur_privkey's d
  };
  const std::string q_hex = hex_of(cur.q);
  const row rows[] = {
      {"-", "no hex in string", kt::bad_d, nullptr, "9518"},
      {"", "empty string", kt::bad_d, nullptr, "9518"},
      {"zz", "no hex in string", kt::bad_d, nullptr, "9518"},
      {"ab cd", nullptr, nullptr, nullptr, "abcd"},
      {"abc", nullptr, nullptr, nullptr, "0abc"},
      {"0", nullptr, kt::zero_d, nullptr, "9518"},
      {q_hex, nullptr, kt::zero_d, nullptr, "9518"},
      {d_of_q_plus(5), nullptr, nullptr, kt::too_large, "05"},
  };
  // The editor is set up anew for each row, so a d accepted by the row before cannot pass for the
  // one a refusal should keep.
  for (const row& r : rows) {
    ellip_ky_sav_logic& e = editor_on(d_3f0a, "x", "y");
    ASSERT_EQ(e.id_extension(), ext_3f0a);
    const std::string ax = std::string(e.fields().ax.utf8_str());
    e.fields().d = wxString::FromUTF8(r.typed);
    EXPECT_EQ(e.get_priv_d(), outcome::stays);
    const std::vector<wxString> shown = rep.messages();
    std::vector<std::string> want;
    if (r.parser) want.push_back(r.parser);
    if (r.refusal) want.push_back(r.refusal);
    if (r.warning) want.push_back(r.warning);
    // The number of messages and their order are both fixed: what the parser says comes before the
    // editor's own refusal.
    ASSERT_EQ(shown.size(), want.size()) << r.typed << ": " << rep.all();
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(shown[i], want[i]) << r.typed;
    EXPECT_EQ(e.fields().d, r.d_after) << r.typed;
    EXPECT_EQ(hex_of(cur_privkey.d), r.d_after) << r.typed;
    // After a refusal the shown point and the extension must still belong to the old d, or an id
    // could be stored with the extension of another key.
    if (r.refusal) {
      EXPECT_EQ(std::string(e.fields().ax.utf8_str()), ax) << r.typed;
      EXPECT_EQ(e.id_extension(), ext_3f0a) << r.typed;
    } else {
      EXPECT_TRUE(ellpt_on_curve(cur_privkey.Q, cur)) << r.typed;
      EXPECT_EQ(cur_privkey.Q.inf, 0) << r.typed;
    }
    EXPECT_FALSE(e.busy());
    EXPECT_EQ(e.tick_count(), 0);
  }
}

TEST_F(editor_case, the_extension_keeps_two_digits_for_a_top_byte_below_0x10) {
  ellip_ky_sav_logic& e = editor_on(d_x0a, "x", "y");
  EXPECT_TRUE(e.fields().ax.StartsWith("0a")) << e.fields().ax;
  EXPECT_TRUE(e.id_extension().StartsWith("-0a")) << e.id_extension();
  // A dash and four digits. Without the leading zero the byte 0x0a would print as "a" and the
  // extension would be one character short.
  EXPECT_EQ(e.id_extension().length(), 5u);
}

TEST_F(editor_case, the_point_of_random_d_equals_mbed_tls) {
  mbedtls_ecp_group grp;
  mbedtls_ecp_group_init(&grp);
  // The reference is the Brainpool curve BP256R1, which is what the domain called "p256r1" here
  // has to match; the NIST curve of similar name would give other points.
  ASSERT_EQ(mbedtls_ecp_group_load(&grp, MBEDTLS_ECP_DP_BP256R1), 0);
  std::mt19937_64 rng(2026);
  // mbedtls_ecp_mul() uses this source to blind its calculation; the bytes do not change the
  // resulting point.
  auto mbed_rng = [](void* s, unsigned char* out, size_t n) {
    auto* r = static_cast<std::mt19937_64*>(s);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>((*r)());
    return 0;
  };
  ellip_ky_sav_logic& e = open_editor();
  for (int i = 0; i < 12; ++i) {
    std::string d_hex;
    // 70 digits make up to 280 bits against a q of 256, so the first round tests the reduction.
    // The other rounds use 64 digits, the full width of q.
    const int digits = i == 0 ? 70 : 64;  // one above q
    for (int k = 0; k < digits; ++k) d_hex += "0123456789abcdef"[rng() % 16];
    e.fields().d = wxString::FromUTF8(d_hex);
    ASSERT_EQ(e.get_priv_d(), outcome::stays);
    mbedtls_mpi d;
    mbedtls_ecp_point Q;
    mbedtls_mpi_init(&d);
    mbedtls_ecp_point_init(&Q);
    ASSERT_EQ(mbedtls_mpi_read_string(&d, 16, d_hex.c_str()), 0);
    // mbed TLS takes only scalars from 1 to N - 1, so d is reduced here as the editor does it by
    // itself.
    ASSERT_EQ(mbedtls_mpi_mod_mpi(&d, &d, &grp.N), 0);
    ASSERT_EQ(mbedtls_ecp_mul(&grp, &Q, &d, &grp.G, mbed_rng, &rng), 0);
    mbedtls_mpi x, y;
    mbedtls_mpi_init(&x);
    mbedtls_mpi_init(&y);
    ASSERT_EQ(mbedtls_mpi_read_string(&x, 16, e.fields().ax.utf8_str()), 0);
    ASSERT_EQ(mbedtls_mpi_read_string(&y, 16, e.fields().ay.utf8_str()), 0);
    EXPECT_EQ(mbedtls_mpi_cmp_mpi(&x, &Q.X), 0) << d_hex;
    EXPECT_EQ(mbedtls_mpi_cmp_mpi(&y, &Q.Y), 0) << d_hex;
    mbedtls_mpi_free(&x);
    mbedtls_mpi_free(&y);
    mbedtls_ecp_point_free(&Q);
    mbedtls_mpi_free(&d);
  }
  mbedtls_ecp_group_free(&grp);
}

// ---- Store internally ------------------------------------------------------------------

TEST_F(editor_case, store_internally_appends_the_four_records_byte_for_byte) {
  // A d typed after the last Refresh_A, above q: stored as typed, the public
  // part from d mod q.
  ellip_ky_sav_logic& e = editor_on(d_3f0a, wxString("my key") + ext_3f0a, "Jo Doe");
  // The field holds q + 0x9518 and no Refresh_A follows, so the store action has to read the field
  // itself. It reduces the value, warns with too_large and stores 9518, as the decoded record
  // shows below.
  const std::string typed = d_of_q_plus(0x9518);
  e.fields().d = wxString::FromUTF8(typed);
  EXPECT_EQ(e.on_store_internally(), outcome::stays);
  EXPECT_TRUE(rep.questions().empty()) << rep.all();
  EXPECT_EQ(rep.seconds_of(kt::priv_stored), 3) << rep.all();
  EXPECT_EQ(rep.seconds_of(kt::pub_stored), 2);
  EXPECT_TRUE(rep.saw(kt::too_large));

  const wxString id = "my_key-3f0a";
  const std::string names = store_text(store_file::priv_names);
  const std::string keys = store_text(store_file::priv_keys);
  // Built with an empty d and cut by its last three characters, this is the part that any record
  // of the same id, holder and domain begins with. rfind(..., 0) == 0 is a test for that
  // beginning.
  const std::string head = priv_key_record(record_form::appended, id, "Jo_Doe", cur.name, "");
  ASSERT_EQ(names, "  " + priv_name_record(record_form::appended, id, "Jo_Doe"));
  ASSERT_EQ(keys.rfind("  " + head.substr(0, head.size() - 3), 0), 0u) << keys;
  // The stored d, taken back out of the record, decodes to the typed d.
  const std::size_t at = keys.find("\n d: ") + 5;
  const std::string stored = keys.substr(at, keys.find(' ', at) - at);
  EXPECT_EQ(keys, "  " + priv_key_record(record_form::appended, id, "Jo_Doe", cur.name,
                                         wxString::FromUTF8(stored)));
  // The store holds the same key as the shorter record: d reduced mod q.
  longnumber back;
  ASSERT_TRUE(decode_stored_d(wxString::FromUTF8(stored), login.login_key, back));
  EXPECT_EQ(hex_of(back), "9518");

  ellpoint P;
  // ell_mult() multiplies its point in place, so P starts as a copy of G and ends as the public
  // point of 0x9518.
  ellpt_copy(P, cur.G);
  longnumber k;
  k.from_hex("9518");
  ell_mult(P, k, cur, 0);
  EXPECT_EQ(store_text(store_file::pub_names), pub_name_record(id, "Jo_Doe"));
  EXPECT_EQ(store_text(store_file::pub_keys),
            pub_key_record(id, "Jo_Doe", cur.name, hex(P.x), hex(P.y)));
  EXPECT_EQ(e.fields().id, wxString("my key") + ext_3f0a) << "the field keeps its blank";
  EXPECT_EQ(e.fields().d, "9518");
  // The id with the underscore goes into cur_privkey and all four records, while the field keeps
  // what the user typed.
  EXPECT_EQ(cur_privkey.id, id);
  EXPECT_EQ(cur_privkey.holder, "Jo_Doe");
  EXPECT_EQ(listing(), store_listing());
  EXPECT_FALSE(e.busy());
}

TEST_F(editor_case, with_the_box_cleared_only_the_own_pair_changes) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, wxString("ABC") + ext_3f0a, "Ann");
  e.fields().store_public = false;
  const auto before = snapshot();
  EXPECT_EQ(e.on_store_internally(), outcome::stays);
  const auto after = snapshot();
  // The file names beginning with "e_" belong to the public store; the two without it are the own
  // pair and must change.
  EXPECT_EQ(after.at("e_ell_knamfile.knf_c3"), before.at("e_ell_knamfile.knf_c3"));
  EXPECT_EQ(after.at("e_ell_Keyfile.kyf_cph"), before.at("e_ell_Keyfile.kyf_cph"));
  EXPECT_NE(after.at("ell_knamfile.knf_c3"), before.at("ell_knamfile.knf_c3"));
  EXPECT_NE(after.at("ell_Keyfile.kyf_c3"), before.at("ell_Keyfile.kyf_c3"));
  EXPECT_FALSE(rep.saw(kt::pub_stored));
}

// A missing or different extension raises a question. Answer 0 puts the right one in: "ABC-12ab"
// becomes "ABC-3f0a", replaced and not lengthened, and "ABC" gets it appended. Answer 1 keeps the
// id as typed. The preset "ID?" is refused at the start of an id, with regard to case, but "NAME?"
// only as the whole holder.
TEST_F(editor_case, the_id_rules_of_store_internally) {
  struct row {
    std::string id, holder;
    std::vector<int> answers;  // the extension question's answers
    bool asked;
    std::string stored_id;  // "" refused
    std::string stored_holder;
    std::string field_after;
    const char* refusal;
  };
  const row rows[] = {
      {"ABC-3f0a", "Ann", {}, false, "ABC-3f0a", "Ann", "ABC-3f0a", nullptr},
      {"ABC-12ab", "Ann", {0}, true, "ABC-3f0a", "Ann", "ABC-3f0a", nullptr},
      {"ABC", "Ann", {0}, true, "ABC-3f0a", "Ann", "ABC-3f0a", nullptr},
      {"AB", "Ann", {0}, true, "AB-3f0a", "Ann", "AB-3f0a", nullptr},
      {"ABC-12ab", "Ann", {1}, true, "ABC-12ab", "Ann", "ABC-12ab", nullptr},
      {"ID?-3f0a", "Ann", {}, false, "", "", "ID?-3f0a", kt::id_preset_refused},
      {"id?-3f0a", "Ann", {}, false, "id?-3f0a", "Ann", "id?-3f0a", nullptr},
      {"ABC-3f0a", "NAME?", {}, false, "", "", "ABC-3f0a", kt::holder_preset_refused},
      {"ABC-3f0a", "NAME? x", {}, false, "ABC-3f0a", "NAME?_x", "ABC-3f0a", nullptr},
      {"my key-3f0a", "Ann", {}, false, "my_key-3f0a", "Ann", "my key-3f0a", nullptr},
  };
  for (const row& r : rows) {
    // Several rows store "ABC-3f0a", which would be refused as in use without an empty store for
    // each.
    put_store({});
    ellip_ky_sav_logic& e =
        editor_on(d_3f0a, wxString::FromUTF8(r.id), wxString::FromUTF8(r.holder));
    for (int a : r.answers) rep.yes_no.push_back(a);
    const auto before = snapshot();
    EXPECT_EQ(e.on_store_internally(), outcome::stays);
    EXPECT_EQ(!rep.questions().empty(), r.asked) << r.id << ": " << rep.all();
    // A corrected extension also appears in the field, while a blank replaced by an underscore
    // does not.
    EXPECT_EQ(std::string(e.fields().id.utf8_str()), r.field_after) << r.id;
    // An empty stored_id marks a row that is refused: its message stays for 20 seconds and the
    // store is unchanged.
    if (r.stored_id.empty()) {
      EXPECT_EQ(rep.seconds_of(r.refusal), 20) << r.id << ": " << rep.all();
      EXPECT_EQ(snapshot(), before) << r.id;
      continue;
    }
    const wxString id = wxString::FromUTF8(r.stored_id);
    const wxString holder = wxString::FromUTF8(r.stored_holder);
    EXPECT_EQ(store_text(store_file::priv_names),
              "  " + priv_name_record(record_form::appended, id, holder))
        << r.id;
    EXPECT_EQ(store_text(store_file::pub_names), pub_name_record(id, holder)) << r.id;
    if (r.answers == std::vector<int>{1}) {
      EXPECT_TRUE(rep.saw(kt::extension_kept)) << r.id;
    }
    if (r.answers == std::vector<int>{0}) {
      EXPECT_EQ(rep.seconds_of(kt::extension_fixed), 2) << r.id;
    }
  }
}

TEST_F(editor_case, refusals_leave_the_locked_store_byte_identical) {
  // An own key and a public key already stored.
  ellip_ky_sav_logic& first = editor_on(d_3f0a, "own-3f0a", "Ann");
  // Stored without its public part, so "own-3f0a" can only be refused because of the private
  // store.
  first.fields().store_public = false;
  ASSERT_EQ(first.on_store_internally(), outcome::stays);
  // The coordinates "01" and "02" are no real point; the id is what counts here.
  ASSERT_TRUE(append_pub_key(env, "theirs-3f0a", "Bob", cur.name, "01", "02"));

  struct row {
    std::string id, holder;
    const char* message;
    std::vector<int> answers;
  };
  // One byte more than the 400 that fit_holder() allows.
  const std::string long_holder(401, 'h');
  const row rows[] = {
      {"", "Ann", kt::unfit_names, {}},
      {"   ", "Ann", kt::unfit_names, {}},
      {"ABC-3f0a", "", kt::unfit_names, {}},
      {"ABC-3f0a", "  ", kt::unfit_names, {}},
      {"AB\tC-3f0a", "Ann", kt::unfit_names, {}},
      {"ABC-3f0a", "An\xc2\xa0n", kt::unfit_names, {}},
      {"ABC-3f0a", long_holder, kt::unfit_names, {}},
      {"own-3f0a", "Ann", kt::id_private, {}},
      {"theirs", "Ann", kt::id_public, {0}},
  };
  for (const row& r : rows) {
    ellip_ky_sav_logic& e =
        editor_on(d_3f0a, wxString::FromUTF8(r.id), wxString::FromUTF8(r.holder));
    // Answer 0 turns "theirs" into "theirs-3f0a", and only this corrected id meets the public
    // record. The id must therefore be looked up after the correction.
    for (int a : r.answers) rep.yes_no.push_back(a);
    const auto before = snapshot();
    EXPECT_EQ(e.on_store_internally(), outcome::stays);
    EXPECT_TRUE(rep.saw(r.message)) << r.id << "/" << r.holder << ": " << rep.all();
    EXPECT_EQ(snapshot(), before) << r.id;
    EXPECT_FALSE(e.busy());
    // Only names that are unfit in themselves go on to the other two actions. An id in use has a
    // different meaning there: the export, for one, needs its key to be stored.
    if (r.message != kt::unfit_names) continue;
    rep.clear();
    EXPECT_EQ(e.on_store_public(), outcome::stays);
    EXPECT_TRUE(rep.saw(r.message)) << r.id << "/" << r.holder << ": " << rep.all();
    EXPECT_EQ(snapshot(), before) << r.id;
    rep.clear();
    save_answer = wpath("out.pell");
    EXPECT_EQ(e.on_export_pub(), outcome::stays);
    EXPECT_TRUE(rep.saw(r.message)) << r.id << "/" << r.holder << ": " << rep.all();
    EXPECT_EQ(snapshot(), before) << r.id;
  }
  // A d that is 0 modulo q is no key: refused by both store actions.
  for (const std::string& zero : {std::string("0"), hex_of(cur.q)}) {
    ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC-3f0a", "Ann");
    e.fields().d = wxString::FromUTF8(zero);
    const auto before = snapshot();
    EXPECT_EQ(e.on_store_internally(), outcome::stays);
    EXPECT_EQ(e.on_store_public(), outcome::stays);
    EXPECT_EQ(rep.count(kt::store_zero_d), 2) << rep.all();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(hex_of(cur_privkey.d), "9518");
  }
  // The store's limits: each field at its limit is stored by both actions,
  // one byte over is refused before anything is written.
  const struct {
    store_field field;
    int extra;
  } limits[] = {{store_field::id, 0},     {store_field::id, 1},     {store_field::holder, 0},
                {store_field::holder, 1}, {store_field::domain, 0}, {store_field::domain, 1}};
  int n = 0;
  for (const auto& l : limits) {
    // Six limits times two actions make twelve runs, and n gives each of them a new id such as
    // "n0-3f0a". So neither an id in use nor a wrong extension can hide the length check.
    for (bool internal : {true, false}) {
      const int limit = store_field_limit(l.field);
      SCOPED_TRACE(std::string(store_field_name(l.field)) + (l.extra ? " over" : " at") +
                   (internal ? " internal" : " public"));
      // Each id ends with the point's extension and is new to the store.
      const std::string tag = "n" + std::to_string(n++) + "-3f0a";
      // The filling is shortened by the length of the tag, so the whole id is exactly limit +
      // extra bytes long and still ends with the extension.
      const std::string id = l.field == store_field::id
                                 ? std::string(std::size_t(limit + l.extra) - tag.size(), 'i') + tag
                                 : tag;
      const std::string holder =
          l.field == store_field::holder ? std::string(std::size_t(limit + l.extra), 'h') : "Ann";
      ellip_ky_sav_logic& e = editor_on(d_3f0a, wxString::FromUTF8(id), wxString::FromUTF8(holder));
      if (l.field == store_field::domain)
        e.fields().key_domain = wxString(std::size_t(limit + l.extra), 'o');
      const auto before = snapshot();
      rep.clear();
      EXPECT_EQ(internal ? e.on_store_internally() : e.on_store_public(), outcome::stays);
      const wxString refusal = wxString::Format(
          "%s too long for the key store: at most %d bytes\nnothing stored!",
          store_field_name(l.field), limit);
      if (l.extra == 0) {
        EXPECT_FALSE(rep.saw(refusal)) << rep.all();
        EXPECT_TRUE(rep.saw(internal ? kt::priv_stored : kt::pub_stored)) << rep.all();
      } else {
        EXPECT_TRUE(rep.saw(refusal)) << rep.all();
        EXPECT_EQ(snapshot(), before);
      }
    }
  }
}

// A blank inside a name is allowed, since it is stored as an underscore, but a name of blanks
// alone is not. Line breaks and other white space are refused because the records are split at
// them.
TEST(key_pair_names, the_token_rules) {
  using L = ellip_ky_sav_logic;
  EXPECT_TRUE(L::fit_token("a b"));
  EXPECT_TRUE(L::fit_token(wxString::FromUTF8("K\xc3\xa4se")));
  EXPECT_FALSE(L::fit_token(""));
  EXPECT_FALSE(L::fit_token("  "));
  EXPECT_FALSE(L::fit_token("a\nb"));
  EXPECT_FALSE(L::fit_token("a\rb"));
  EXPECT_FALSE(L::fit_token("a\vb"));
  // The literal is in two pieces because a hex escape takes in every hex digit that follows, and
  // the "b" is one.
  EXPECT_FALSE(L::fit_token(wxString::FromUTF8("a\xe3\x80\x80" "b")));  // the wide blank
  // A lone surrogate has no UTF-8 form and so could not be written into a record.
  EXPECT_FALSE(L::fit_token(wxString("a") + wxUniChar(0xd800)));
  EXPECT_TRUE(L::fit_holder(wxString('h', 400)));
  // Blanks count towards the limit: 10 + 391 is 401.
  EXPECT_FALSE(L::fit_holder(wxString(' ', 10) + wxString('h', 391)));
  // The limit counts UTF-8 bytes and not characters: the umlaut takes two, so 2 + 399 is 401,
  // although there are only 400 characters.
  EXPECT_FALSE(L::fit_holder(wxString::FromUTF8("\xc3\xa4") + wxString('h', 399)));
  EXPECT_EQ(L::first_line("ab\ncd"), "ab");
  EXPECT_EQ(L::first_line("ab\r\ncd"), "ab");
  EXPECT_EQ(L::blanks_to_underscores(" a b "), "_a_b_");
}

// When a name file cannot be read, nobody can tell whether the id is free, so the store is refused
// before anything is written. The message is the one for the private store, even though the public
// file is the missing one.
TEST_F(editor_case, a_missing_public_name_file_counts_as_an_id_in_use) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC-3f0a", "Ann");
  fs::remove(path("e_ell_knamfile.knf_c3"));
  const auto before = snapshot();
  EXPECT_EQ(e.on_store_internally(), outcome::stays);
  EXPECT_EQ(snapshot(), before);
  const int priv = rep.index_of(kt::id_private);
  EXPECT_GE(priv, 0) << rep.all();
  EXPECT_FALSE(rep.saw(kt::id_public));
}

// The mark belongs to the key and not to its name, so typing another id and holder over it does
// not lift it. The signing tools rely on the key still being recognised after the refusals.
TEST_F(editor_case, placeholders_are_never_stored_or_exported) {
  struct row {
    const char* name;
    bool wiped;
    bool typed_over;
  };
  const row rows[] = {{"start-up", false, false},
                      {"start-up typed over", false, true},
                      {"wiped", true, false},
                      {"wiped typed over", true, true}};
  for (const row& r : rows) {
    if (r.wiped)
      wipe_keys(login, cur_privkey, cur);
    else
      make_startup_placeholder(cur_privkey, cur);
    // wipe_keys() also replaces the login key and ends the login. Both are set up again, so that
    // the refusals come from the placeholder and not from a missing login.
    make_key(login.login_key, 4242);
    login.logged_in = 1;
    ellip_ky_sav_logic& e = open_editor();
    ASSERT_TRUE(e.placeholder_marked()) << r.name;
    const wxString id = cur_privkey.id;
    const std::string d = hex_of(cur_privkey.d);
    if (r.typed_over) {
      e.fields().id = wxString("mine") + e.id_extension();
      e.fields().holder = "Me Myself";
    }
    save_answer = wpath("out.pell");
    const auto before = snapshot();
    // The second round shows that a refusal does not clear the mark.
    for (int attempt = 0; attempt < 2; ++attempt) {
      rep.clear();
      rep.yes_no = {1, 1};
      EXPECT_EQ(e.on_store_internally(), outcome::stays);
      EXPECT_EQ(e.on_store_public(), outcome::stays);
      EXPECT_EQ(e.on_export_pub(), outcome::stays);
      // One refusal for each of the three actions. The two answers laid ready stay unused, because
      // the refusal comes before any question.
      EXPECT_EQ(rep.count(kt::placeholder), 3) << r.name << ": " << rep.all();
      EXPECT_TRUE(rep.questions().empty()) << r.name;
      EXPECT_EQ(snapshot(), before) << r.name;
      EXPECT_EQ(cur_privkey.id, id) << r.name;
      EXPECT_EQ(hex_of(cur_privkey.d), d) << r.name;
      // What the signing and stamping tools test before they use the key.
      EXPECT_TRUE(is_placeholder_key(cur_privkey)) << r.name;
    }
  }
}

// The mark depends on the value of d modulo q and not on the text: "2a" and q + 42 are both the
// placeholder's 42 and keep it, while "2b" is 43, a new key.
TEST_F(editor_case, a_new_d_clears_the_placeholder_mark_and_the_same_d_does_not) {
  ellip_ky_sav_logic& e = open_editor();
  e.fields().d = "2a";
  e.get_priv_d();
  EXPECT_TRUE(e.placeholder_marked());
  longnumber v;
  v.copy(cur.q, false);
  longnumber add;
  add.set_int(42);
  v.addnum(add);
  e.fields().d = wxString::FromUTF8(hex_of(v));  // 42 again, modulo q
  e.get_priv_d();
  EXPECT_TRUE(e.placeholder_marked());
  e.fields().d = "2b";
  e.get_priv_d();
  EXPECT_FALSE(e.placeholder_marked());
}

TEST_F(editor_case, a_read_only_data_folder_stores_nothing_and_leaves_no_plain_file) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC-3f0a", "Ann");
  const auto before = snapshot();
  {
    // The inner block ends the fault before the next snapshot() reads the folder.
    fault_scope f(fault::read_only_folder, dir_);
    EXPECT_EQ(e.on_store_internally(), outcome::stays);
  }
  EXPECT_EQ(snapshot(), before);
  // The id check cannot even read the name files there: refused as in use.
  EXPECT_TRUE(rep.saw(kt::id_private)) << rep.all();
  EXPECT_FALSE(rep.saw(kt::priv_stored));
}

TEST_F(editor_case, a_failed_replacement_of_the_own_pair_stores_nothing) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC-3f0a", "Ann");
  const auto before = snapshot();
  {
    // The own pair is two files, replaced one after the other. If the second replacement fails,
    // the first must be taken back, or the names would list a key that the key file lacks. The
    // public part is not tried after that.
    fault_scope f(fault::second_rename, dir_);
    EXPECT_EQ(e.on_store_internally(), outcome::stays);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(rep.saw(kt::priv_not_stored)) << rep.all();
  EXPECT_FALSE(rep.saw(kt::priv_stored));
  EXPECT_FALSE(rep.saw(kt::pub_stored));
}

// The own pair is stored first and is not taken back when the public part fails, as the private
// key is the one that cannot be had again. The user is told both results. The damaged file stays
// as it is.
TEST_F(editor_case, a_tampered_public_key_file_keeps_the_own_pair_and_reports_both) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC-3f0a", "Ann");
  tamper("e_ell_Keyfile.kyf_cph");
  const auto before = snapshot();
  EXPECT_EQ(e.on_store_internally(), outcome::stays);
  const auto after = snapshot();
  EXPECT_EQ(after.at("e_ell_knamfile.knf_c3"), before.at("e_ell_knamfile.knf_c3"));
  EXPECT_EQ(after.at("e_ell_Keyfile.kyf_cph"), before.at("e_ell_Keyfile.kyf_cph"));
  EXPECT_EQ(store_text(store_file::priv_names),
            "  " + priv_name_record(record_form::appended, "ABC-3f0a", "Ann"));
  EXPECT_TRUE(rep.saw(kt::priv_stored)) << rep.all();
  EXPECT_TRUE(rep.saw(kt::pub_not_stored)) << rep.all();
  EXPECT_FALSE(rep.saw(kt::pub_stored));
  EXPECT_EQ(listing(), store_listing());
}

// ---- produce internal Public Key entry ---------------------------------------------------

TEST_F(editor_case, the_public_entry_offers_the_private_key_and_stores_as_answered) {
  for (int answer : {1, 0}) {
    put_store({});
    // The store is emptied for each answer, since the id stored in the first round would be
    // refused in the second.
    ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC-3f0a", "Ann");
    e.fields().store_public = false;
    rep.yes_no = {answer};
    EXPECT_EQ(e.on_store_public(), outcome::stays);
    EXPECT_EQ(rep.questions().size(), 1u) << rep.all();
    EXPECT_EQ(rep.questions()[0], kt::ask_store_private);
    EXPECT_EQ(store_text(store_file::pub_names), pub_name_record("ABC-3f0a", "Ann")) << answer;
    // With answer 1 the own pair is stored as well; with 0 its name file keeps the two blanks of
    // an empty store. The public entry is written once in both cases, although store_public is
    // off.
    EXPECT_EQ(store_text(store_file::priv_names),
              answer ? "  " + priv_name_record(record_form::appended, "ABC-3f0a", "Ann")
                     : std::string("  "));
    EXPECT_EQ(rep.seconds_of(kt::pub_stored), 2);
    EXPECT_EQ(rep.count(kt::pub_stored), 1);
  }
}

TEST_F(editor_case, the_public_entry_refuses_an_id_of_the_public_store) {
  ASSERT_TRUE(append_pub_key(env, "ABC-3f0a", "Bob", cur.name, "01", "02"));
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC-3f0a", "Ann");
  const auto before = snapshot();
  EXPECT_EQ(e.on_store_public(), outcome::stays);
  EXPECT_EQ(rep.seconds_of(kt::pub_in_use), 5) << rep.all();
  EXPECT_EQ(snapshot(), before);
  // The presets in one text.
  e.fields().id = "ID?-3f0a";
  rep.clear();
  EXPECT_EQ(e.on_store_public(), outcome::stays);
  EXPECT_EQ(rep.seconds_of(kt::presets_refused), 20) << rep.all();
}

// ---- Make, load, show -----------------------------------------------------------------------

TEST_F(editor_case, make_new_key_draws_a_fresh_d_below_q_with_the_presets) {
  // The new key replaces the placeholder at once and lifts the mark, but it carries the presets
  // "ID?" and "NAME?". As the store refuses those, a fresh key cannot be stored before the user
  // has named it.
  ellip_ky_sav_logic& e = open_editor();
  ASSERT_TRUE(e.placeholder_marked());
  EXPECT_EQ(e.on_make_new_key(), outcome::stays);
  const std::string first = hex_of(cur_privkey.d);
  EXPECT_LT(cur_privkey.d.compare(cur.q), 0);
  EXPECT_TRUE(ellpt_on_curve(cur_privkey.Q, cur));
  EXPECT_EQ(e.fields().id, wxString("ID?") + e.id_extension());
  EXPECT_EQ(e.fields().holder, "NAME?");
  EXPECT_EQ(e.fields().d, wxString::FromUTF8(first));
  EXPECT_EQ(e.fields().key_domain, cur.name);
  EXPECT_FALSE(e.placeholder_marked());
  EXPECT_EQ(cur_privkey.id, "42") << "the id is taken from the field only when stored";
  EXPECT_EQ(e.on_make_new_key(), outcome::stays);
  EXPECT_NE(hex_of(cur_privkey.d), first);
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
  EXPECT_EQ(nested_opened, 0) << "the box is clear: no domain asked";
  // The presets are refused by the store.
  const auto before = snapshot();
  EXPECT_EQ(e.on_store_internally(), outcome::stays);
  EXPECT_EQ(snapshot(), before);
  // The same draw the first-run pair makes: q's bytes + 3, 2 rounds, mod q.
  seeded_tap again(31);
  longnumber d(8, true);
  ASSERT_TRUE(draw_key_scalar(
      [&](longnumber* x, int n) {
        x->resize(std::uint32_t(n), false);
        again.get_bytes(x->buf, n);
        x->counted = 0;
        return 1;
      },
      cur.q, d));
  EXPECT_EQ(hex_of(d), first);
}

TEST_F(editor_case, make_new_key_on_a_chosen_or_refused_domain) {
  ellip_ky_sav_logic& e = open_editor();
  e.fields().other_domains = true;
  // Negative results, wxID_CANCEL and 99 are all no index into the domain list. They end without a
  // key and keep the domain.
  for (int result : {-1, -2, int(wxID_CANCEL), 99}) {
    selector_result = result;
    rep.clear();
    EXPECT_EQ(e.on_make_new_key(), outcome::stays);
    EXPECT_EQ(rep.seconds_of(kt::no_domain), 2) << result;
    EXPECT_EQ(e.key_domain().name, cur.name);
  }
  selector_result = 1;  // stretchdom_253
  rep.clear();
  EXPECT_EQ(e.on_make_new_key(), outcome::stays);
  EXPECT_EQ(e.key_domain().name, other.name);
  EXPECT_EQ(e.fields().key_domain, other.name);
  // The choice holds for this key; the default domain stays.
  EXPECT_EQ(e.fields().default_domain, cur.name);
  EXPECT_EQ(e.domain_index(), 1);
  EXPECT_TRUE(ellpt_on_curve(cur_privkey.Q, other));
  EXPECT_LT(cur_privkey.d.compare(other.q), 0);
}

TEST_F(editor_case, a_failed_draw_makes_no_key) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC-3f0a", "Ann");
  // The very first draw fails. The new d must be checked before it replaces anything: the key, the
  // fields and the extension are still those of 9518.
  draw.fail_after = 0;
  const key_pair_fields kept = e.fields();
  EXPECT_EQ(e.on_make_new_key(), outcome::stays);
  EXPECT_TRUE(rep.saw(kt::draw_failed)) << rep.all();
  EXPECT_EQ(hex_of(cur_privkey.d), "9518");
  EXPECT_EQ(e.fields().d, kept.d);
  EXPECT_EQ(e.fields().id, kept.id);
  EXPECT_EQ(e.id_extension(), ext_3f0a);
}

TEST_F(editor_case, load_refills_the_fields_whatever_the_chooser_ends_with) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "typed", "typed too");
  e.fields().d = "1234";
  // The fields are filled again from cur_privkey even when nothing was loaded. The typed names and
  // "1234" are lost: the id returns to "42", as it was never stored, and d to 9518, the last value
  // that Refresh_A took.
  EXPECT_EQ(e.on_load_stored_key(), outcome::stays);  // cancelled
  EXPECT_EQ(e.fields().id, "42");
  EXPECT_EQ(e.fields().holder, "42");
  EXPECT_EQ(e.fields().d, "9518") << "the d Refresh_A took";
  EXPECT_FALSE(e.placeholder_marked()) << "a chooser that loads nothing brings nothing";

  chooser = [this] {
    longnumber d;
    d.from_hex("beef");
    // Only d, the names and the domain come from the chooser. The editor has to change to that
    // domain and derive the point itself, which the curve test below checks.
    privky_set(cur_privkey, d, other.name, "loaded-id", "Lo Ader");
    return 1;
  };
  EXPECT_EQ(e.on_load_stored_key(), outcome::stays);
  EXPECT_EQ(e.fields().id, "loaded-id");
  EXPECT_EQ(e.fields().holder, "Lo Ader");
  EXPECT_EQ(e.fields().key_domain, other.name);
  EXPECT_EQ(e.key_domain().name, other.name);
  EXPECT_EQ(e.fields().d, "beef");
  EXPECT_TRUE(ellpt_on_curve(cur_privkey.Q, other));
  EXPECT_EQ(e.tick_count(), 0);

  // A loaded placeholder is marked again, so the way a key came in does not get it past the
  // refusals.
  chooser = [this] {
    make_startup_placeholder(cur_privkey, cur);
    return 1;
  };
  EXPECT_EQ(e.on_load_stored_key(), outcome::stays);
  EXPECT_TRUE(e.placeholder_marked());
}

TEST_F(editor_case, show_takes_back_an_accepted_text_only) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "x", "y");
  // Results 0 and wxID_CANCEL both leave the key alone; only 1 takes the text back, and it then
  // goes through get_priv_d() like a typed d. "abc" becomes "0abc", and "xyz" is refused with the
  // last good d put back.
  display_result = 0;
  display_answer = "abc";
  EXPECT_EQ(e.on_show_privkey(), outcome::stays);
  EXPECT_EQ(shown_d, "9518");
  EXPECT_EQ(e.fields().d, "9518");
  display_result = wxID_CANCEL;
  EXPECT_EQ(e.on_show_privkey(), outcome::stays);
  EXPECT_EQ(hex_of(cur_privkey.d), "9518");
  display_result = 1;
  EXPECT_EQ(e.on_show_privkey(), outcome::stays);
  EXPECT_EQ(hex_of(cur_privkey.d), "0abc");
  EXPECT_EQ(e.fields().d, "0abc");
  display_answer = "xyz";
  rep.clear();
  EXPECT_EQ(e.on_show_privkey(), outcome::stays);
  EXPECT_TRUE(rep.saw(kt::bad_d)) << rep.all();
  EXPECT_EQ(e.fields().d, "0abc");
}

// ---- Export Publ. Part -----------------------------------------------------------------------

TEST_F(editor_case, the_export_needs_a_stored_private_key_of_the_fields_id) {
  // A freshly made key has a valid point but is not stored. Its public part is not exported, since
  // nobody could later use a key whose private half was never kept.
  ellip_ky_sav_logic& e = open_editor();
  ASSERT_EQ(e.on_make_new_key(), outcome::stays);
  e.fields().id = "not stored";
  e.fields().holder = "Jo Doe";
  save_answer = wpath("out.pell");
  EXPECT_EQ(e.on_export_pub(), outcome::stays);
  EXPECT_EQ(rep.seconds_of(kt::no_private), 5) << rep.all();
  EXPECT_FALSE(file_exists(path("out.pell")));
}

TEST_F(editor_case, the_export_after_store_writes_a_pell_that_reads_back) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "my key-3f0a", "Jo Doe");
  ASSERT_EQ(e.on_store_internally(), outcome::stays);
  save_answer = wpath("out.pell");
  rep.clear();
  // Seven ticks give the idle count something to lose, so the 0 below shows that the export counts
  // as activity.
  for (int i = 0; i < 7; ++i) e.on_tick();
  EXPECT_EQ(e.on_export_pub(), outcome::stays);
  EXPECT_EQ(rep.seconds_of(kt::refreshing), 1) << rep.all();
  EXPECT_EQ(save_title, kt::export_title);
  EXPECT_EQ(save_folder, tray);
  EXPECT_EQ(save_name, "my_key-3f0a.pell");
  EXPECT_EQ(e.tick_count(), 0);
  ell_pubkey back;
  ASSERT_EQ(read_pell(back, wpath("out.pell")), 1) << rep.all();
  EXPECT_EQ(back.id, "my_key-3f0a");
  EXPECT_EQ(back.holder, "Jo_Doe");
  EXPECT_EQ(back.dom_name, cur.name);
  EXPECT_EQ(hex(back.Q.x), hex(cur_privkey.Q.x));
  EXPECT_EQ(hex(back.Q.y), hex(cur_privkey.Q.y));
  // accept_pubky() refuses a point marked as infinite, so the flag is set here before the key that
  // was read back is judged.
  back.Q.inf = 0;
  EXPECT_TRUE(accept_pubky(env, back, true)) << rep.all();
}

TEST_F(editor_case, the_export_adds_the_pell_extension_to_a_name_typed_without_it) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "my key-3f0a", "Jo Doe");
  ASSERT_EQ(e.on_store_internally(), outcome::stays);
  struct row {
    const char* typed;
    const char* written;
  };
  // The ending is added unless it is already there, and another ending is not replaced:
  // "other.txt" becomes "other.txt.pell". The message has to name the file as written, not as
  // typed.
  for (const row& r : {row{"plain", "plain.pell"}, row{"given.pell", "given.pell"},
                       row{"other.txt", "other.txt.pell"}}) {
    SCOPED_TRACE(r.typed);
    save_answer = wpath(r.typed);
    rep.clear();
    EXPECT_EQ(e.on_export_pub(), outcome::stays);
    EXPECT_TRUE(file_exists(path(r.written))) << rep.all();
    EXPECT_TRUE(rep.saw(wxString("Public key exported to \n\n") + wpath(r.written))) << rep.all();
    ell_pubkey back;
    EXPECT_EQ(read_pell(back, wpath(r.written)), 1) << rep.all();
  }
  EXPECT_FALSE(file_exists(path("plain")));
  EXPECT_FALSE(file_exists(path("other.txt")));
  // An empty path means that the file dialog was cancelled.
  save_answer = wxString();
  rep.clear();
  EXPECT_EQ(e.on_export_pub(), outcome::stays);
  EXPECT_TRUE(rep.saw("cancelled\naborting.")) << rep.all();
}

// ---- The idle timer -----------------------------------------------------------------------

TEST_F(editor_case, the_31st_idle_tick_wipes_the_keys_and_closes) {
  // Thirty ticks change nothing and the next one closes. Besides the key it wipes the login: the
  // login key becomes the filler and logged_in 0, so the user has to log in again.
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "x", "y");
  for (int i = 0; i < 30; ++i) ASSERT_EQ(e.on_tick(), outcome::stays) << i;
  EXPECT_EQ(hex_of(cur_privkey.d), "9518");
  EXPECT_EQ(e.on_tick(), outcome::closes);
  EXPECT_EQ(login.logged_in, 0);
  longnumber filler;
  filler.from_hex(privky_filler_hex);
  EXPECT_EQ(login.login_key.compare(filler), 0);
  EXPECT_TRUE(is_placeholder_key(cur_privkey));
}

TEST_F(editor_case, ticks_while_a_nested_window_is_open_do_not_close) {
  // More than enough to close an idle editor. The ticks are counted while a nested window is open
  // but must not end the editor underneath it.
  ticks_while_nested = 40;
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "x", "y");
  e.fields().other_domains = true;
  // The chooser, DomainSelector, the display: each ends with the count 0
  // through its get_priv_d.
  EXPECT_EQ(e.on_load_stored_key(), outcome::stays);
  EXPECT_EQ(e.tick_count(), 0);
  // selector_result is still -1, so no key is made here; the count starts again all the same.
  EXPECT_EQ(e.on_make_new_key(), outcome::stays);
  EXPECT_EQ(e.tick_count(), 0);
  display_result = 1;
  display_answer = "9518";
  EXPECT_EQ(e.on_show_privkey(), outcome::stays);
  EXPECT_EQ(e.tick_count(), 0);
  EXPECT_EQ(login.logged_in, 1);
  // Shows that each of the three windows really opened and sent its ticks, without which the zeros
  // above would mean nothing.
  EXPECT_EQ(nested_opened, 3);
}

TEST_F(editor_case, a_store_refused_after_the_question_leaves_the_count) {
  ASSERT_TRUE(append_pub_key(env, "ABC-3f0a", "Bob", cur.name, "01", "02"));
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC", "Ann");
  rep.yes_no = {0};
  // The 40 ticks arrive while the message about the corrected extension is shown. The editor is
  // busy then, so they count but do not close it. "ABC" has become "ABC-3f0a", which the public
  // store already holds.
  rep.while_shown = [this](const wxString& text) {
    if (text == kt::extension_fixed)
      for (int i = 0; i < 40; ++i) ed->on_tick();
  };
  EXPECT_EQ(e.on_store_internally(), outcome::stays);
  rep.while_shown = nullptr;
  EXPECT_TRUE(rep.saw(kt::id_public)) << rep.all();
  // The refusal returns without setting the count back, unlike a path that ends in get_priv_d().
  // As 40 is past the limit, the first tick after the action closes the editor at once.
  EXPECT_EQ(e.tick_count(), 40);
  EXPECT_EQ(login.logged_in, 1);
  EXPECT_EQ(e.on_tick(), outcome::closes);
  EXPECT_EQ(login.logged_in, 0);
}

TEST_F(editor_case, a_refused_guard_closes_every_action) {
  ellip_ky_sav_logic& e = editor_on(d_3f0a, "ABC-3f0a", "Ann");
  // Refused only after the editor is open, since open() asks the same guard. Each action must ask
  // it again before it opens a window or touches the store, and it must not leave the editor busy.
  guard_ok = false;
  const auto before = snapshot();
  EXPECT_EQ(e.get_priv_d(), outcome::closes);
  EXPECT_EQ(e.on_export_pub(), outcome::closes);
  EXPECT_EQ(e.on_store_internally(), outcome::closes);
  EXPECT_EQ(e.on_store_public(), outcome::closes);
  EXPECT_EQ(e.on_make_new_key(), outcome::closes);
  EXPECT_EQ(e.on_load_stored_key(), outcome::closes);
  EXPECT_EQ(e.on_show_privkey(), outcome::closes);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(nested_opened, 0);
  EXPECT_FALSE(e.busy());
}

}  // namespace
