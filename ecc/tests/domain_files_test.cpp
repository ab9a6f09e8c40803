// The ".elps" reader: good files, the label rules of C formatted input, the
// byte-run limit, an off-curve base point, and failures that leave the
// caller's record as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain_util.h"
#include "domlist_test_util.h"
#include "ecc/domain_files.h"
#include "testsupport/assert_watch.h"

using namespace dl_test;

namespace {

std::string elps(const char* name) { return data_file(std::string("elps/") + name); }

const wxString low_ab = "Warning, insufficient byte-# read";
const wxString low_xy = "Warning, very low byte-# read";
const wxString off_curve_1 =
    "wrong domain parameters or incomplete spec of Do! \nsupposedly primitive point d0 is not on "
    "curve\n please load valid Domain!";
const wxString off_curve_2 =
    "trying to evaluate suggestion for primitive point.\nmight try manually edit elps file "
    "afterwards";

void expect_same(const ell_domain& a, const ell_domain& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(hex_of(a.p), hex_of(b.p));
  EXPECT_EQ(hex_of(a.a), hex_of(b.a));
  EXPECT_EQ(hex_of(a.b), hex_of(b.b));
  EXPECT_EQ(hex_of(a.q), hex_of(b.q));
  EXPECT_EQ(hex_of(a.G.x), hex_of(b.G.x));
  EXPECT_EQ(hex_of(a.G.y), hex_of(b.G.y));
  EXPECT_EQ(a.a_m3, b.a_m3);
}

}  // namespace

TEST(ElpsFile, AGoodFileIsRead) {
  ell_domain d;
  dom_stretch253(d);
  recording_reporter r;
  EXPECT_EQ(domfile_read(d, elps("p256r1.elps")), 1);
  EXPECT_TRUE(r.log.empty());
  ell_domain want;
  want.name = "brainpool_256";
  expect_same(d, want);
}

TEST(ElpsFile, ShortValuesAreWarnedAbout) {
  ell_domain d;
  recording_reporter r;
  EXPECT_EQ(domfile_read(d, elps("stretch253.elps")), 1);
  // a = 0, b = 12 and x = 1 are one byte each.
  EXPECT_EQ(r.texts(), (std::vector<wxString>{low_ab, low_ab, low_xy}));
  EXPECT_EQ(r.log[0].seconds, 3);
  EXPECT_EQ(r.log[2].seconds, 5);
  ell_domain want;
  dom_stretch253(want);
  want.name = "stretch_copy";
  expect_same(d, want);
}

TEST(ElpsFile, TheAMinusThreeFlagIsSetFromTheFileAlone) {
  ell_domain d;
  dom_brenic768(d);
  ASSERT_EQ(d.a_m3, 1);
  EXPECT_EQ(domfile_read(d, elps("stretch253.elps")), 1);
  EXPECT_EQ(d.a_m3, 0);
}

TEST(ElpsFile, FailuresLeaveTheRecordAsItWas) {
  struct c {
    const char* file;
    std::vector<wxString> messages;
  };
  const std::vector<c> cases = {
      {"leading_blank.elps", {"error, could not read name"}},
      {"empty.elps", {"error, could not read name"}},
      {"truncated_after_x0.elps", {low_ab, low_ab, low_xy, "error, could not read Point Y0"}},
      {"no_such_file.elps", {"could not open elliptic-domain-file"}},
  };
  for (const c& k : cases) {
    ell_domain d;
    dom_brenic768(d);
    ell_domain before;
    dom_brenic768(before);
    recording_reporter r;
    EXPECT_EQ(domfile_read(d, elps(k.file)), 0) << k.file;
    EXPECT_EQ(r.texts(), k.messages) << k.file;
    expect_same(d, before);
  }
}

TEST(ElpsFile, AnOffCurvePointIsReplacedByTheSearch) {
  ell_domain d;
  recording_reporter r;
  EXPECT_EQ(domfile_read(d, elps("off_curve.elps")), 1);
  EXPECT_EQ(r.texts(), (std::vector<wxString>{low_ab, low_ab, low_xy, off_curve_1, off_curve_2}));
  EXPECT_EQ(r.log[3].seconds, 10);
  EXPECT_EQ(r.log[4].seconds, 3);
  // x = 1 has a root: G is completed there (the root at most (p-1)/2, which
  // is the built-in G's y).
  ell_domain want;
  dom_stretch253(want);
  want.name = "off_curve";
  expect_same(d, want);
}

TEST(ElpsFile, AValueStopsAfter199BytesAndItsRestIsTheNextValue) {
  ell_domain d;
  recording_reporter r;
  EXPECT_EQ(domfile_read(d, elps("long_value.elps")), 1);
  // q takes the first 199 bytes; the 200th byte (10) is left in the input,
  // so " X0:" does not match and that byte becomes x; " Y0:" then meets the
  // rest of the X0 label and y gets no byte; G is off the curve and the
  // search completes it at x = 16.
  std::string q199;
  for (int i = 0; i < 199; ++i) q199 += "ab";
  EXPECT_EQ(hex_of(d.q), q199);
  EXPECT_EQ(hex_of(d.G.x), "10");
  EXPECT_EQ(hex_of(d.G.y), "bc604c0353d7d7c377b906594baed904b96f364c776aa66ac71dc0f7a48c1cb");
  EXPECT_EQ(r.texts(), (std::vector<wxString>{low_ab, low_ab, low_xy, low_xy, off_curve_1,
                                               off_curve_2}));
}

TEST(ElpsFile, AValueFollowedDirectlyByALabelEatsItsFirstTwoCharacters) {
  ell_domain d;
  recording_reporter r;
  // p is read whole; "co" ends it. " coeff_A:" then meets "eff_A:" and does
  // not match, so a = ef; "A:" gives b no byte; q = 00 ("co" ends it); x =
  // ef again; y gets no byte. (ef, 0) is off y^2 = x^3 + ef·x, x = ef has no
  // point there and x = f0 has: the search takes one step.
  EXPECT_EQ(domfile_read(d, elps("labels_eaten.elps")), 1);
  EXPECT_EQ(d.name, "eaten");
  EXPECT_EQ(hex_of(d.p), "1b9dc1440ba0b5b13f6608e30ffc15d8b5b69b7fc77fa8afa06155363d52bc87");
  EXPECT_EQ(hex_of(d.a), "ef");
  EXPECT_EQ(hex_of(d.b), "0");
  EXPECT_EQ(hex_of(d.q), "0");
  EXPECT_EQ(hex_of(d.G.x), "f0");
  EXPECT_TRUE(ellpt_on_curve(d.G, d));
  ASSERT_EQ(r.log.size(), 9u);
  EXPECT_EQ(r.log[5].text, off_curve_1);
  EXPECT_EQ(r.log[7].text, "Successful after 1 attempts");
  EXPECT_EQ(r.log[0].text, low_ab);  // a
  EXPECT_EQ(r.log[1].text, low_ab);  // b
  EXPECT_EQ(r.log[2].text, low_ab);  // q
  EXPECT_EQ(r.log[3].text, low_xy);  // x
  EXPECT_EQ(r.log[4].text, low_xy);  // y
}

// A name that is not UTF-8 reading back to its own bytes is refused like a
// missing one, with the record left as it was.
TEST(ElpsFile, ANameThatIsNotTextIsRefused) {
  const std::string good = read_text(elps("p256r1.elps"));
  const std::string old_name = "brainpool_256";
  ASSERT_EQ(good.compare(4, old_name.size(), old_name), 0);
  temp_folder t;
  testsupport::assert_watch w;
  for (const std::string bad : {"\xf4\x9b\x9a\x99", "k\xe5" "a", "\xc0\xaf"}) {
    const std::string path = t.path("bad.elps");
    write_text(path, "ID: " + bad + good.substr(4 + old_name.size()));
    ell_domain d;
    dom_brenic768(d);
    ell_domain before;
    dom_brenic768(before);
    recording_reporter r;
    EXPECT_EQ(domfile_read(d, path), 0) << bad;
    EXPECT_EQ(r.texts(), std::vector<wxString>{"error, could not read name"}) << bad;
    expect_same(d, before);
  }
  EXPECT_EQ(w.count(), 0);
}
