// The private-key chooser's logic on a small locked private store: the
// three domain settlements, the refusals, the first of two records, and the
// time-out.
#include <gtest/gtest.h>

#include "keys/ellky_load1_logic.h"
#include "own_store_util.h"

namespace {

using namespace keys_test;
using namespace own_store;
namespace pc = priv_chooser_text;

// Four private keys cover the cases: mine is in the current domain, far in another known one, lost
// in a domain nobody knows, and twin repeats the id of mine with a different d. The current key
// starts as own, so a load that should have failed shows up as a changed id.
class priv_chooser : public own_store_case {
protected:
  void SetUp() override {
    own_store_case::SetUp();
    mine = own("mine", "Me_Myself", 1);
    far = own("far", "Far", 2);
    far.domain = std::string(other.name.utf8_str());
    lost = own("lost", "Lost", 3, 40);
    lost.domain = "nowhere";
    twin = own("mine", "Twin", 4);
    privky_from_int(cur_privkey, 9, cur, "own", "Own");
    ellpt_copy(q_before, cur_privkey.Q);
  }
  std::unique_ptr<ellky_load1_logic> opened() {
    auto l = std::make_unique<ellky_load1_logic>(env, [this] { return armed; });
    EXPECT_TRUE(l->open());
    return l;
  }
  // The d a stored text holds.
  std::string d_of(const own_key& k) {
    longnumber d;
    EXPECT_TRUE(decode_stored_d(wxString(k.d_text), login.login_key, d));
    return hex_of(d);
  }
  // A load replaces id, holder, domain name and d but leaves Q alone, so Q must still equal the
  // copy made in SetUp.
  void expect_point_kept() {
    EXPECT_EQ(hex_of(cur_privkey.Q.x), hex_of(q_before.x));
    EXPECT_EQ(hex_of(cur_privkey.Q.y), hex_of(q_before.y));
  }
  own_key mine, far, lost, twin;
  ellpoint q_before;
  bool armed = true;
};

TEST_F(priv_chooser, settles_the_domain_three_ways_and_never_touches_the_point) {
  // The key file has one record more than the name file: twin, whose id equals that of the first
  // row.
  put_own({mine, far, lost}, {mine, far, lost, twin});
  const auto before = snapshot();
  auto l = opened();
  ASSERT_EQ(l->rows().size(), 3u);
  EXPECT_EQ(l->rows()[0], wxString("mine  Me_Myself"));

  rep.clear();
  EXPECT_EQ(l->on_load(0), ellky_load1_logic::loaded_code) << rep.all();
  EXPECT_EQ(rep.messages(), std::vector<wxString>{pc::accepted});
  EXPECT_EQ(cur_privkey.id, wxString("mine"));
  // The list shows the holder with an underscore, while the loaded key has a space in its place.
  EXPECT_EQ(cur_privkey.holder, wxString("Me Myself"));
  EXPECT_EQ(cur_privkey.dom_name, cur.name);
  EXPECT_EQ(hex_of(cur_privkey.d), d_of(mine));
  expect_point_kept();

  rep.clear();
  // A known domain that is not the current one is switched to, with a message, and the stored d is
  // taken unchanged.
  EXPECT_EQ(opened()->on_load(1), 1);
  EXPECT_EQ(rep.kind_of(pc::other_domain), "thrown 2");
  EXPECT_FALSE(rep.saw(pc::adopted));
  EXPECT_EQ(cur_privkey.dom_name, other.name);
  EXPECT_EQ(cur_privkey.id, wxString("far"));
  EXPECT_EQ(hex_of(cur_privkey.d), d_of(far));

  rep.clear();
  // An unknown domain cannot be switched to, so the key is moved into the current one: its id
  // gains an x, from lost to lostx, and d is reduced modulo cur.q to lie below it.
  EXPECT_EQ(opened()->on_load(2), 1);
  EXPECT_EQ(rep.kind_of(pc::other_domain), "thrown 2");
  EXPECT_EQ(rep.kind_of(pc::adopted), "thrown 20");
  EXPECT_EQ(cur_privkey.dom_name, cur.name);
  EXPECT_EQ(cur_privkey.id, wxString("lostx"));
  longnumber want;
  ASSERT_TRUE(decode_stored_d(wxString(lost.d_text), login.login_key, want));
  want.lonumod(cur.q);
  EXPECT_EQ(hex_of(cur_privkey.d), hex_of(want));
  EXPECT_LT(cur_privkey.d.compare(cur.q), 0);
  expect_point_kept();
  EXPECT_EQ(snapshot(), before);
}

TEST_F(priv_chooser, refusals_leave_the_key_and_the_store_as_they_were) {
  const std::string good = keys_of({mine}, record_form::appended);
  const struct {
    std::string keys;
    const char* message;
  } cases[] = {
      {"  ", pc::not_found},
      {"\n id: ghost  Name: G DomainName: x\n d: 12 ", pc::not_found},
      {"\n id: mine  Nme: M DomainName: x\n d: 12 ", pc::name_error},
      {"\n id: mine  Name: M Domain: x\n d: 12 ", pc::domain_error},
      {"\n id: mine  Name: M DomainName: x\n e: 12 ", pc::d_error},
      {"\n id: mine  Name: M DomainName: x\n d: zz ", pc::bad_d},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    put_store({});
    // The name file stays good in every case, so row 0 can be selected and the failure comes from
    // the key file alone.
    put_locked(store_file::priv_names, names_of({mine}, record_form::appended));
    put_locked(store_file::priv_keys, c.keys);
    const auto before = snapshot();
    rep.clear();
    EXPECT_EQ(opened()->on_load(0), std::nullopt);
    EXPECT_TRUE(rep.saw(c.message)) << rep.all();
    EXPECT_EQ(cur_privkey.id, wxString("own"));
    EXPECT_EQ(snapshot(), before);
  }

  put_own({mine}, {mine});
  const auto before = snapshot();
  auto l = opened();
  rep.clear();
  EXPECT_EQ(l->on_load(-1), std::nullopt);
  EXPECT_EQ(rep.kind_of(pc::nothing_selected), "thrown 3");
  // The rows were read before the tampering, so the dialog still lists the key; the load reads the
  // key file anew and has to notice the damage itself.
  tamper("ell_Keyfile.kyf_c3");
  const auto tampered = snapshot();
  rep.clear();
  EXPECT_EQ(l->on_load(0), std::nullopt);
  EXPECT_FALSE(rep.messages().empty());
  EXPECT_EQ(snapshot(), tampered);
  EXPECT_EQ(cur_privkey.id, wxString("own"));
  EXPECT_EQ(l->on_exit(), ellky_load1_logic::left_code);

  armed = false;
  // The guard is asked again at each load, not only on opening.
  EXPECT_EQ(l->on_load(0), ellky_load1_logic::left_code);
  ellky_load1_logic refused(env, [this] { return armed; });
  EXPECT_FALSE(refused.open());
  EXPECT_TRUE(refused.rows().empty());
}

TEST_F(priv_chooser, of_two_records_with_one_id_the_first_loads) {
  // The only row shows Twin, but the load searches the key file by id and stops at the first
  // match, which is mine.
  put_own({twin}, {mine, twin});
  EXPECT_EQ(opened()->on_load(0), 1);
  EXPECT_EQ(cur_privkey.holder, wxString("Me Myself"));
  EXPECT_EQ(hex_of(cur_privkey.d), d_of(mine));
}

TEST_F(priv_chooser, the_time_out_ends_with_0_and_waits_for_a_running_load) {
  put_own({mine}, {mine});
  auto l = opened();
  // A single tick ends this dialog, unlike the editors, which count to 21. It can be asked again:
  // the last check below gets left_code from the same object.
  EXPECT_EQ(l->on_tick(), ellky_load1_logic::left_code);
  EXPECT_EQ(rep.kind_of(pc::timeout), "thrown 3");
  EXPECT_EQ(cur_privkey.id, wxString("own"));
  EXPECT_EQ(ellky_load1_logic::timer_ms, 30000);

  std::vector<std::optional<int>> during;
  rep.while_shown = [&](const wxString& text) {
    // Ticks only behind the nothing_selected box, so the running load is the one thing that can
    // hold back the time-out.
    if (text == pc::nothing_selected) during.push_back(l->on_tick());
  };
  EXPECT_EQ(l->on_load(-1), std::nullopt);
  rep.while_shown = nullptr;
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0], std::nullopt);
  EXPECT_EQ(l->on_tick(), ellky_load1_logic::left_code);
}

}  // namespace
