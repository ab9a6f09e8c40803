// check_domain, mov_test and find_prim_point: the built-ins pass, each kind
// of unsound domain fails at its own test with its own messages, and the
// base-point search steps as it should.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "domain_util.h"
#include "domlist_test_util.h"
#include "ecc/domain_check.h"

using namespace dl_test;

namespace {

std::map<std::string, std::string> fixture(const std::string& name) {
  for (const auto& s : read_sections(data_file("check_fixtures.txt")))
    if (s.title == "[" + name + "]") return s.v;
  ADD_FAILURE() << "no fixture " << name;
  return {};
}

const std::vector<wxString> passed_messages = {
    "Found: \nCurrent d0 is in ellipse.",
    "Found:\nMod-Parameter p is prime!",
    "Found:\nClaimed group order q is prime!",
    "Confirmed:\nCurve is not singular!(->good)",
};
const wxString lean_note = "modulus p is lean!\n(can make calculations somewhat faster)";
const wxString a3_note = "parameter a is -3\n(can make calculations somewhat faster)";
const wxString sound = "Found:\nSound arithmetics!\nq is indeed group order.";

}  // namespace

TEST(CheckDomain, EveryBuiltinPasses) {
  test_pool tp;
  for (const char* name : kBuiltinNames) {
    ell_domain d;
    set_builtin(d, name);
    recording_reporter r;
    EXPECT_EQ(check_domain(d, tp.pool), 1) << name;
    std::vector<wxString> want = passed_messages;
    if (std::string(name) == kDomBrenic768Name) want.push_back(a3_note);
    want.push_back(sound);
    EXPECT_EQ(r.texts(), want) << name;
    for (const message& m : r.log) EXPECT_EQ(m.how, message::thrown);
    EXPECT_EQ(r.log.front().seconds, 2);
  }
}

TEST(CheckDomain, ALeanModulusIsNoted) {
  // The built-in setters build no reduction tables; a domain that went
  // through elldom_check_a3 (as every list entry does) may carry them.
  test_pool tp;
  ell_domain d;
  dom_brenic768(d);
  elldom_check_a3(d);
  ASSERT_TRUE(d.p.has_redtab);
  recording_reporter r;
  EXPECT_EQ(check_domain(d, tp.pool), 1);
  const message* m = r.find(lean_note);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->seconds, 3);
  EXPECT_TRUE(r.saw(a3_note));
}

// Each unsound domain is stretchdom_253 with one thing changed; the check
// stops at the test that catches it, after the passed tests before it.
TEST(CheckDomain, EachFaultFailsAtItsTest) {
  struct fault {
    const char* what;
    std::function<void(ell_domain&)> change;
    size_t passed_before;
    wxString failure;
    message::kind how;
    int seconds;
  };
  const std::vector<fault> faults = {
      {"G off the curve", [](ell_domain& d) { d.G.y.increment(); }, 0,
       "Aborting: d0 is not even in ellipse.", message::thrown, 5},
      {"p composite",
       [](ell_domain& d) {
         // y^2 = x^3 + 1 holds at (0, 1) modulo any p.
         set_hex(d.p, "1b9dc1440ba0b5b13f6608e30ffc15d8b5b69b7fc77fa8afa06155363d52bc89");
         d.a.set_int(0);
         d.b.set_int(1);
         d.G.x.set_int(0);
         d.G.y.set_int(1);
       },
       1, "Aborting: \nMod-parameter p is not prime.", message::thrown, 5},
      {"q composite", [](ell_domain& d) { d.q.increment(); d.q.increment(); }, 2,
       "Unsafe: \nClaimed group order q is not prime.", message::thrown, 5},
      {"singular curve",
       [](ell_domain& d) {
         // y^2 = x^3 passes through (1, 1).
         d.a.set_int(0);
         d.b.set_int(0);
         d.G.x.set_int(1);
         d.G.y.set_int(1);
       },
       3, "INSECURE: \nCurve is singular!!\nplease discard.", message::news, 0},
      {"q another prime",
       [](ell_domain& d) { set_hex(d.q, fixture("stretch253_other_q").at("q")); }, 4,
       "Unsafe: \nunsound arithmetics\nq presumably is not true prime group order.",
       message::thrown, 5},
      {"G of order two",
       [](ell_domain& d) {
         // On y^2 = x^3 + x the point (0, 0) is its own negative. O is
         // stored with the same zero coordinates, so only its flag tells
         // (q - 1)·G + G + G = O apart from G.
         d.a.set_int(1);
         d.b.set_int(0);
         d.G.x.set_int(0);
         d.G.y.set_int(0);
       },
       4, "Unsafe: \nunsound arithmetics\nq presumably is not true prime group order.",
       message::thrown, 5},
  };
  test_pool tp;
  for (const fault& f : faults) {
    ell_domain d;
    dom_stretch253(d);
    f.change(d);
    recording_reporter r;
    EXPECT_EQ(check_domain(d, tp.pool), 0) << f.what;
    std::vector<wxString> want(passed_messages.begin(), passed_messages.begin() + f.passed_before);
    want.push_back(f.failure);
    EXPECT_EQ(r.texts(), want) << f.what;
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back().how, f.how) << f.what;
    EXPECT_EQ(r.log.back().seconds, f.seconds) << f.what;
  }
}

// Published curves (a = -3 and others) and a curve with b = 0 whose base
// point really has order q.
TEST(CheckDomain, SoundPublishedAndZeroBCurvesPass) {
  test_pool tp;
  std::vector<std::string> names;
  for (const auto& s : read_sections(data_path("ec_curve_parameters.txt")))
    names.push_back(s.title.substr(1, s.title.size() - 2));
  ASSERT_EQ(names.size(), 10u);
  for (const std::string& n : names) {
    ell_domain d;
    ASSERT_TRUE(load_curve(d, n));
    recording_reporter r;
    EXPECT_EQ(check_domain(d, tp.pool), 1) << n;
    EXPECT_EQ(r.texts().back(), sound) << n;
  }
  const auto f = fixture("b0_order_q");
  ell_domain d;
  set_hex(d.p, f.at("p"));
  set_hex(d.q, f.at("q"));
  d.a.set_int(1);
  d.b.set_int(0);
  set_hex(d.G.x, f.at("x"));
  set_hex(d.G.y, f.at("y"));
  d.G.inf = 0;
  d.a_m3 = 0;
  recording_reporter r;
  EXPECT_EQ(check_domain(d, tp.pool), 1);
  std::vector<wxString> want = passed_messages;
  want.push_back(sound);
  EXPECT_EQ(r.texts(), want);
  // The same curve with G replaced by its point of order two fails.
  d.G.x.set_int(0);
  d.G.y.set_int(0);
  EXPECT_EQ(check_domain(d, tp.pool), 0);
}

TEST(CheckDomain, AnOffCurvePointDrawsNothingFromThePool) {
  // No primality test runs: the pool is not even initialised, and nothing
  // asks for it.
  longnumber key(8), scratch(8);
  wxString dir;
  std::uint8_t logged = 0;
  pool_env env{dir, key, logged, scratch};
  rand_pool pool(env);
  ell_domain d;
  dom_stretch253(d);
  d.G.x.increment();
  recording_reporter r;
  EXPECT_EQ(check_domain(d, pool), 0);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"Aborting: d0 is not even in ellipse."});
  EXPECT_EQ(pool.needs_init, 1);
}

TEST(MovTest, EveryBuiltinPasses) {
  for (const char* name : kBuiltinNames) {
    ell_domain d;
    set_builtin(d, name);
    recording_reporter r;
    EXPECT_EQ(mov_test(d), 1) << name;
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log[0].text,
              "test completed\nDomain is reasonably safe\ntowards\nMenezes Okamoto Vanstone attack.");
    EXPECT_EQ(r.log[0].seconds, 30);
    ASSERT_EQ(r.gauges.size(), 1u);
    const progress_record& p = *r.gauges[0];
    EXPECT_EQ(p.title, "MOV condition test");
    EXPECT_EQ(p.message, "50 000 checks for MOV condition\nstandard demands only 10 000 ;-)");
    EXPECT_EQ(p.maximum, 100);
    ASSERT_EQ(p.values.size(), 100u);
    EXPECT_EQ(p.values.front(), 1);
    EXPECT_EQ(p.values.back(), 100);
    EXPECT_TRUE(p.closed);
  }
}

TEST(MovTest, OrderThreeIsFoundAtThree) {
  const auto f = fixture("toy_mov");
  ell_domain d;
  set_hex(d.p, f.at("p"));
  set_hex(d.q, f.at("q"));
  recording_reporter r;
  EXPECT_EQ(mov_test(d), 0);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"Insecure domain found at: 3"});
  EXPECT_EQ(r.log[0].how, message::news);
  ASSERT_EQ(r.gauges.size(), 1u);
  EXPECT_TRUE(r.gauges[0]->closed);
}

TEST(MovTest, SmallOrdersAreFoundAtTheFirstFactorialTheyDivide) {
  // q = 101: the order of p modulo q divides 100 and divides i! first at
  // the i given: order 1 (p = 102) at 1, order 2 (p = 100) at 2, order 4
  // (p = 10) at 4, order 5 (p = 36) at 5, order 25 (p = 5) at 10, since 10!
  // is the first factorial with two factors 5.
  struct c {
    unsigned p;
    int at;
  } cases[] = {{102, 1}, {100, 2}, {10, 4}, {36, 5}, {5, 10}};
  for (const c& k : cases) {
    ell_domain d;
    d.p.set_int(k.p);
    d.q.set_int(101);
    recording_reporter r;
    EXPECT_EQ(mov_test(d), 0) << k.p;
    EXPECT_EQ(r.texts(), std::vector<wxString>{wxString::Format("Insecure domain found at: %d", k.at)})
        << k.p;
  }
}

TEST(FindPrimPoint, APointOnTheCurveIsKeptSilently) {
  ell_domain d;
  dom_stretch253(d);
  ellpoint P;
  ellpt_copy(P, d.G);
  recording_reporter r;
  EXPECT_EQ(find_prim_point(P, d), 1);
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(hex_of(P.x), hex_of(d.G.x));
}

TEST(FindPrimPoint, OneStepUpwards) {
  const auto f = fixture("stretch253_one_step");
  ell_domain d;
  dom_stretch253(d);
  ellpoint P;
  set_hex(P.x, f.at("x"));
  P.y.set_int(5);
  P.inf = 0;
  recording_reporter r;
  EXPECT_EQ(find_prim_point(P, d), 1);
  EXPECT_EQ(hex_of(P.x), f.at("x1"));
  EXPECT_EQ(hex_of(P.y), f.at("y1"));
  EXPECT_TRUE(ellpt_on_curve(P, d));
  ASSERT_EQ(r.log.size(), 2u);
  EXPECT_EQ(r.log[0].text, "Successful after 1 attempts");
  EXPECT_EQ(r.log[0].seconds, 1);
  wxString want = "Found primitive point:\nDox: 07\nDoy: 0";
  want += wxString(f.at("y1"));
  EXPECT_EQ(r.log[1].text, want);
}

TEST(FindPrimPoint, AnXWithARootIsCompletedWithoutStepping) {
  const auto f = fixture("stretch253_one_step");
  ell_domain d;
  dom_stretch253(d);
  ellpoint P;
  set_hex(P.x, f.at("x1"));
  P.y.set_int(3);
  P.inf = 0;
  recording_reporter r;
  EXPECT_EQ(find_prim_point(P, d), 1);
  EXPECT_EQ(hex_of(P.y), f.at("y1"));
  EXPECT_TRUE(r.log.empty());
}

TEST(FindPrimPoint, NeedsPThreeModFour) {
  // y^2 = x^3 + x + 1 over GF(13); 13 = 1 mod 4.
  ell_domain d;
  d.p.set_int(13);
  d.a.set_int(1);
  d.b.set_int(1);
  ellpoint P;
  P.x.set_int(2);
  P.y.set_int(2);
  P.inf = 0;
  recording_reporter r;
  EXPECT_EQ(find_prim_point(P, d), 0);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"module is not 3 mod4"});
  EXPECT_EQ(r.log[0].seconds, 3);
  EXPECT_EQ(hex_of(P.x), "2");
  EXPECT_EQ(hex_of(P.y), "2");
}

TEST(FindPrimPoint, GivesUpAfterAThousandAttempts) {
  // A curve without affine points: over GF(3), x^3 + 2x + 2 is 2 for every
  // x, and 2 is not a square modulo 3 (3 = 3 mod 4).
  ell_domain d;
  d.p.set_int(3);
  d.a.set_int(2);
  d.b.set_int(2);
  ellpoint P;
  P.x.set_int(1);
  P.y.set_int(1);
  P.inf = 0;
  recording_reporter r;
  EXPECT_EQ(find_prim_point(P, d), 0);
  ASSERT_EQ(r.log.size(), 101u);
  EXPECT_EQ(r.log[0].text, "Not yet successful after 10 attempts");
  EXPECT_EQ(r.log[0].seconds, 1);
  EXPECT_EQ(r.log[99].text, "Not yet successful after 1000 attempts");
  EXPECT_EQ(r.log[100].text, "Found nothing after many attempts");
  EXPECT_EQ(hex_of(P.x), "1");
}
