// The public-key chooser's logic on a small locked store.
#include <gtest/gtest.h>

#include "keys/key_loaders.h"
#include "keys/load_ell_key_logic.h"
#include "keys_test_util.h"

namespace {

using namespace keys_test;
namespace ct = chooser_text;

// Fixture for the chooser's logic, run without a window: on_load and on_tick return a code when
// the dialog should close and nullopt when it should stay open. The id "kept" marks target, so a
// refused load can be seen to have left or restored it.
class chooser : public keys_case {
protected:
  // The id alice is used twice, on different keys, to show which record a row loads. The tests
  // write the store themselves, because one of them needs damaged records.
  void SetUp() override {
    keys_case::SetUp();
    keys = {key_on(cur, 2, "alice", "Alice A"), key_on(other, 3, "bob", "Bob"),
            key_on(cur, 4, "alice", "Second")};
    pubky_init_trivial(target, cur);
    target.id = "kept";
  }
  ell_pubkey target;
  std::vector<stored_key> keys;
  bool armed = true;
  load_ell_key_logic logic{env, target, [this] { return armed; }};
};

TEST_F(chooser, lists_id_and_holder_rows_and_loads_the_first_record_of_the_rows_id) {
  put_store(keys);
  const auto before = snapshot();
  ASSERT_TRUE(logic.open());
  ASSERT_EQ(logic.rows().size(), 3u);
  EXPECT_EQ(logic.rows()[0], wxString("alice  Alice_A"));
  EXPECT_EQ(logic.rows()[1], wxString("bob  Bob"));
  EXPECT_EQ(logic.ids()[2], wxString("alice"));

  EXPECT_EQ(logic.on_load(-1), std::nullopt);
  EXPECT_EQ(rep.kind_of(ct::nothing_selected), "thrown 3");
  EXPECT_EQ(target.id, wxString("kept"));

  // Row 2 is alice with the holder Second, yet the load looks up by id and stops at the first
  // alice, so target gets the holder Alice_A and the x of keys[0].
  EXPECT_EQ(logic.on_load(2), load_ell_key_logic::close_code) << rep.all();
  EXPECT_EQ(rep.kind_of(ct::accepted), "thrown 2");
  EXPECT_EQ(target.holder, wxString("Alice_A"));
  EXPECT_EQ(hex_of(target.Q.x), keys[0].x);
  EXPECT_EQ(logic.on_load(1), load_ell_key_logic::close_code);
  EXPECT_EQ(target.dom_name, wxString(kDomStretch253Name));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(chooser, every_refused_load_puts_the_target_back_and_stays_open) {
  // The x of 2·G is paired with the y of 4·G: one x fits only a point and its negative, so this
  // pair is not on the curve.
  stored_key off = keys[0];
  off.y = keys[2].y;
  stored_key unknown = keys[1];
  unknown.domain = "nowhere";
  put_store({off, unknown, keys[2]});
  // The name file lists an id the key file lacks.
  put_locked(store_file::pub_names, names_text({off, unknown, keys[2]}) +
                                        pub_name_record("ghost", "G"));
  ASSERT_TRUE(logic.open());
  const auto before = snapshot();
  struct refusal {
    int row;
    const char* message;
    std::string kind;
  };
  const refusal cases[] = {
      {0, loader_text::incompatible, message_box_kind},
      {1, ct::unknown_domain, "news"},
      {3, ct::not_found, "news"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.message);
    rep.clear();
    EXPECT_EQ(logic.on_load(c.row), std::nullopt);
    EXPECT_EQ(rep.kind_of(c.message), c.kind) << rep.all();
    EXPECT_EQ(target.id, wxString("kept"));
    EXPECT_EQ(snapshot(), before);
  }
  // The load sets x and y only: a target at infinity stays at infinity.
  target.Q.inf = 1;
  rep.clear();
  // Row 2 has the id alice, so the first alice record, off, is the one taken; the infinity is
  // reported rather than the point off the curve.
  EXPECT_EQ(logic.on_load(2), std::nullopt);
  EXPECT_EQ(rep.kind_of(ct::neutral), message_box_kind) << rep.all();
  EXPECT_EQ(target.id, wxString("kept"));
}

TEST_F(chooser, a_tampered_key_file_is_not_read_when_the_user_declines) {
  put_store(keys);
  // Only the key file is damaged; the name file still unlocks, so open() succeeds and the question
  // comes with the load.
  tamper("e_ell_Keyfile.kyf_cph");
  ASSERT_TRUE(logic.open());
  const auto before = snapshot();
  rep.answer = 0;
  EXPECT_EQ(logic.on_load(0), std::nullopt);
  EXPECT_EQ(rep.questions().size(), 1u);
  EXPECT_EQ(rep.kind_of(ct::unlock_failed), "thrown 3") << rep.all();
  EXPECT_EQ(target.id, wxString("kept"));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(chooser, the_guard_and_the_timer) {
  put_store(keys);
  armed = false;
  EXPECT_FALSE(logic.open());
  EXPECT_TRUE(logic.rows().empty());
  EXPECT_EQ(logic.on_load(0), load_ell_key_logic::close_code);
  EXPECT_EQ(target.id, wxString("kept"));
  armed = true;

  // A tick while the load waits in a box does nothing; the next closes.
  std::vector<std::optional<int>> ticks;
  // The hook runs inside the message call, so on_tick is entered while on_load is still on the
  // stack, as with a timer firing under an open box.
  rep.while_shown = [&](const wxString&) {
    if (ticks.empty()) ticks.push_back(logic.on_tick());
  };
  EXPECT_EQ(logic.on_load(-1), std::nullopt);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0], std::nullopt);
  rep.while_shown = nullptr;
  EXPECT_EQ(logic.on_tick(), load_ell_key_logic::close_code);
  EXPECT_EQ(rep.kind_of(ct::timeout), "thrown 4");
  EXPECT_EQ(target.id, wxString("kept"));
  EXPECT_EQ(load_ell_key_logic::timer_ms, 31000);
}

}  // namespace
