/*
 * Checks the texts and verdicts that the info actions give the user, and the state in which a new
 * program_context starts. The domain tests render an ell_domain and compare the result through
 * utf8(), character for character or by its first line. The verdict test feeds
 * check_domain_verdict with lambdas in place of real checks and reads the outcome from a
 * recording_reporter. The context tests construct a program_context and look at its members
 * without calling anything that would change them. No test leaves state behind for another.
 */
#include <gtest/gtest.h>

#include <wx/version.h>

#include "app/context.h"
#include "app/info_actions.h"
#include "ecc/builtin_domains.h"
#include "app_test_util.h"

using namespace app_test;

TEST(DomainView, SevenLinesOfTheDefaultDomain) {
  program_context ctx;
  const std::string expected =
      "Domain Name:   p256r1\n"
      "CurvePar A: 7d5a0975fc2c3057eef67530417affe7fb8055c126dc5c6ce94a4b44f330b5d9\n"
      "CurvePar B: 26dc5c6ce94a4b44f330b5d9bbd77cbf958416295cf7e1ce6bccdc18ff8c07b6\n"
      "Prime Module p: a9fb57dba1eea9bc3e660a909d838d726e3bf623d52620282013481d1f6e5377\n"
      "Galois Group order q: a9fb57dba1eea9bc3e660a909d838d718c397aa3b561a6f7901e0e82974856a7\n"
      "Start with primitive Point X0: "
      "8bd2aeb9cb7e57cb2c4b482ffc81b7afb9de27e1e3bd23c23a4453bd9ace3262\n"
      "and Y0: 547ef835c3dac4fd97f8461a14611dc9c27745132ded8e545c1d54c72f046997\n";
  EXPECT_EQ(utf8(domain_view_text(ctx.cur_domain)), expected);
}

// Numbers come out as whole bytes, two hex digits each, starting at the highest byte that is not
// zero. So 0f keeps its zero, 1 becomes 01 and 100 becomes 0100, while 00ff loses its empty top
// byte and becomes ff.
TEST(DomainView, TopByteBelowSixteenKeepsItsLeadingZeroAndZeroShowsAsZero) {
  ell_domain d;
  d.name = "tiny";
  d.a.from_hex("0a0b");
  // Zero has no nonzero byte to start from, so it is a case of its own: it shows as a single 0,
  // not as 00 or an empty field.
  d.b.setzero();
  d.p.from_hex("0f");
  d.q.from_hex("1");
  d.G.x.from_hex("00ff");
  d.G.y.from_hex("100");
  EXPECT_EQ(utf8(domain_view_text(d)),
            "Domain Name:   tiny\nCurvePar A: 0a0b\nCurvePar B: 0\nPrime Module p: 0f\n"
            "Galois Group order q: 01\nStart with primitive Point X0: ff\nand Y0: 0100\n");
}

TEST(DomainView, FollowsTheCurrentDomain) {
  program_context ctx;
  dom_stretch253(ctx.cur_domain);
  // Searching backwards from position 0 can match at the very start or not at all, so a result of
  // 0 means that the text begins with this line. The numbers after it are left unchecked.
  EXPECT_EQ(utf8(domain_view_text(ctx.cur_domain)).rfind("Domain Name:   stretchdom_253\n", 0),
            0u);
}

TEST(About, BuildInformationThenTheFiveLines) {
  EXPECT_EQ(wxbuildinfo(0), wxString(wxVERSION_STRING));
  // The long form appends platform and character set to the version, so this expectation holds on
  // a Linux Unicode build.
  EXPECT_EQ(wxbuildinfo(1), wxString(wxVERSION_STRING) + "-Linux-Unicode build");
  EXPECT_EQ(about_text(),
            wxbuildinfo(1) +
                "\nQuillmark b55 \nsigner and verifier\n and pubkey-enciphering\n version "
                "\"Kestrel\" including Timestamping\n build_12_07_18, b55");
}

// Soundness is decided first, and the second check runs just for a sound domain. The first row
// shows it: with sound false and mov true the message is still the unsound one, and mov is never
// called.
TEST(DomainCheck, VerdictTable) {
  struct row {
    bool sound;
    bool mov;
    bool mov_runs;
    shown message;
  };
  const row rows[] = {
      {false, true, false, {"throw", "Domain is not even sound!", 10}},
      {false, false, false, {"throw", "Domain is not even sound!", 10}},
      {true, true, true, {"news", "Domain passed all Tests", 0}},
      {true, false, true, {"news", "Domain seems sound\nbut failed crypto-strength test", 0}},
  };
  for (const row& r : rows) {
    int mov_calls = 0;
    // Made anew for every row, so that the log size of 1 below counts this row's message alone.
    recording_reporter rec;
    check_domain_verdict([&] { return r.sound; },
                         [&] {
                           ++mov_calls;
                           return r.mov;
                         });
    EXPECT_EQ(mov_calls, r.mov_runs ? 1 : 0);
    // Stops the test when nothing was shown, since the next line reads element 0.
    ASSERT_EQ(shown_log(rec).size(), 1u);
    EXPECT_EQ(shown_log(rec)[0], r.message);
  }
}

TEST(Context, RunsOnTheStartupPlaceholder) {
  program_context ctx;
  EXPECT_TRUE(is_placeholder_key(ctx.cur_privkey));
  EXPECT_EQ(ctx.cur_privkey.id, "42");
  EXPECT_EQ(ctx.cur_privkey.holder, "42");
  EXPECT_EQ(ctx.cur_privkey.dom_name, "p256r1");
  // Ties the placeholder to the startup domain: its public point must satisfy that domain's curve
  // equation, beyond the matching domain name.
  EXPECT_EQ(ellpt_on_curve(ctx.cur_privkey.Q, ctx.cur_domain), 1);
}

TEST(Context, ValuesAsConstructed) {
  program_context ctx;
  EXPECT_EQ(ctx.gnupg.gpg_prefix, "none ");
  EXPECT_EQ(ctx.secrets_dir, "x_secrets");
  EXPECT_EQ(ctx.key_tray_dir, "key_tray/");
  EXPECT_TRUE(ctx.docpath.empty() && ctx.cryptpath.empty() && ctx.last_docdir.empty() &&
              ctx.last_cipdir.empty() && ctx.def_pubkey.empty() && ctx.def_privkey.empty());
  EXPECT_EQ(ctx.cur_domain.name, "p256r1");
  EXPECT_EQ(ctx.stretch_dom.name, "p256r1");
  // The name alone would not prove that the parameters were loaded too; compare gives 0 for equal
  // numbers.
  EXPECT_EQ(ctx.stretch_dom.p.compare(ctx.cur_domain.p), 0);
  EXPECT_EQ(ctx.cur_pubkey.id, "Trivial");
  EXPECT_EQ(ctx.cur_pubkey.dom_name, "empty");
  EXPECT_EQ(ctx.cur_pubkey.holder, "Do_not_use_this_Trivial_Key");
  EXPECT_EQ(ctx.cur_pubkey.Q.x.compare(ctx.cur_domain.G.x), 0);
  // The trivial key's point shares its x with the domain's point G and is a finite point, not the
  // point at infinity.
  EXPECT_EQ(ctx.cur_pubkey.Q.inf, 0);
  EXPECT_EQ(ctx.maint_pubkey.id, "Trivial");
  EXPECT_EQ(ctx.the_pool.needs_init, 1);
  EXPECT_EQ(ctx.dom_portfolio.count, 0u);
  EXPECT_EQ(ctx.def_cip, -1);
  EXPECT_EQ(ctx.def_hash, -1);
  EXPECT_TRUE(ctx.local_mode);
  // Compares addresses, not values: the context must refer to the global flag itself, because a
  // copy would miss later changes to it.
  EXPECT_EQ(&ctx.msg_dialog_on, &msg_dialog_on);
  EXPECT_EQ(ctx.login.stretch_factor, 1);
  EXPECT_EQ(ctx.login.login_key_len, 64);
  EXPECT_EQ(ctx.login.idle_timeout, 900);
  EXPECT_EQ(ctx.login.keystore_locked, 1);
  EXPECT_EQ(ctx.login.logged_in, 0);
  EXPECT_EQ(ctx.login.relogin_failed, 0);
  EXPECT_EQ(ctx.login.last_activity, 0);
  EXPECT_EQ(ctx.login.login_key.used, 0u);
  EXPECT_EQ(ctx.login.login_key.capacity, 8u);
  EXPECT_TRUE(ctx.login.login_key.is_secure());
  // The pool reads its environment from the context's own members.
  EXPECT_EQ(&ctx.the_pool.env().secrets_dir, &ctx.secrets_dir);
  // Equal values would not be enough here: a copied key or flag would match now and go stale at
  // the next login.
  EXPECT_EQ(&ctx.the_pool.env().login_key, &ctx.login.login_key);
  EXPECT_EQ(&ctx.the_pool.env().logged_in, &ctx.login.logged_in);
}
