// The public-key list editor's logic on a locked store of five keys: the
// moves, delete, export, import, the refusals, forced failures and the idle
// timer.
#include <gtest/gtest.h>

#include "keys/delete_pub_logic.h"
#include "keys/key_loaders.h"
#include "keys/load_save_pub_logic.h"
#include "keys/pell_writer.h"
#include "keys/pub_store.h"
#include "keys_test_util.h"

namespace {

using namespace keys_test;
namespace edt = editor_text;
namespace et = entry_text;

// Every test starts with five locked public keys, k1 to k5, and an open guard. Tests put the store
// back with put_store(five) when they need a fresh order, and flip armed or rep to steer the guard
// and the answers.
class editor : public keys_case {
protected:
  void SetUp() override {
    keys_case::SetUp();
    // Odd keys lie on cur and even ones on other, so neighbouring records differ in domain and a
    // move or delete that mixed up their fields would show in the compared text.
    for (int i = 1; i <= 5; ++i)
      five.push_back(key_on(i % 2 ? cur : other, i + 1, "k" + std::to_string(i),
                            "Holder " + std::to_string(i)));
    put_store(five);
    rep.answer = 1;  // the delete's question: Ok unless a test says otherwise
  }
  // A fresh dialog as the menu opens it again.
  std::unique_ptr<delete_pub_logic> opened() {
    // The guard reads armed at each call, so a test can refuse it after the dialog has opened. The
    // lambda holds the fixture's this, so the logic object must not outlive the test.
    auto l = std::make_unique<delete_pub_logic>(env, [this] { return armed; });
    EXPECT_TRUE(l->open());
    return l;
  }
  // Numbers here count from 1, as in the ids, while the editor's rows count from 0: row 2 is k3,
  // which is in_order number 3.
  std::vector<stored_key> in_order(std::initializer_list<int> order) const {
    std::vector<stored_key> v;
    for (int i : order) v.push_back(five[std::size_t(i - 1)]);
    return v;
  }
  // Both files must agree on keys and order, and the folder listing must be the plain store's, so
  // a work file left behind fails the test too.
  void expect_store(const std::vector<stored_key>& keys) {
    EXPECT_EQ(plain_of(store_file::pub_names), names_text(keys));
    EXPECT_EQ(plain_of(store_file::pub_keys), keys_text(keys));
    EXPECT_EQ(listing(), store_listing());
  }
  std::vector<stored_key> five;
  bool armed = true;
};

TEST_F(editor, the_four_moves_and_their_refusals) {
  // Row 2 is k3. It goes to the front and the others keep their relative order, which tells a move
  // to the top apart from a swap of rows 0 and 2.
  EXPECT_EQ(opened()->on_move_top(2), 1) << rep.all();
  expect_store(in_order({3, 1, 2, 4, 5}));
  put_store(five);
  EXPECT_EQ(opened()->on_move_bottom(1), 1);
  expect_store(in_order({1, 3, 4, 5, 2}));
  put_store(five);
  // Row 3 is k4 and changes places with k3 only; the rows around the pair stay put.
  EXPECT_EQ(opened()->on_move_up(3), 1);
  expect_store(in_order({1, 2, 4, 3, 5}));
  put_store(five);
  EXPECT_EQ(opened()->on_move_down(0), 1);
  expect_store(in_order({2, 1, 3, 4, 5}));

  put_store(five);
  const auto before = snapshot();
  auto l = opened();
  EXPECT_EQ(l->rows()[0], wxString("k1  Holder_1"));
  // The four moves share one signature, so a member pointer picks the handler. Row 0 is the top
  // and row 4 the bottom of five; -1 stands for no selection.
  const struct {
    std::optional<int> (delete_pub_logic::*move)(int);
    int row;
    const char* message;
  } refusals[] = {
      {&delete_pub_logic::on_move_up, 0, edt::on_top},
      {&delete_pub_logic::on_move_top, 0, edt::on_top},
      {&delete_pub_logic::on_move_down, 4, edt::on_bottom},
      {&delete_pub_logic::on_move_bottom, 4, edt::on_bottom},
      {&delete_pub_logic::on_move_top, -1, edt::nothing_selected},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.message);
    rep.clear();
    // The outer parentheses are needed because a call binds tighter than the .* operator.
    EXPECT_EQ(((*l).*(r.move))(r.row), std::nullopt);
    EXPECT_TRUE(rep.saw(r.message)) << rep.all();
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_EQ(rep.kind_of(edt::nothing_selected), "thrown 2");
  // One key: a move does nothing and says nothing.
  put_store({five[0]});
  const auto one = snapshot();
  rep.clear();
  // Row 0 is top and bottom at once here, so the single-key case has to be settled before the edge
  // checks, which would otherwise show on_bottom.
  EXPECT_EQ(opened()->on_move_down(0), std::nullopt);
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
  EXPECT_EQ(snapshot(), one);
}

TEST_F(editor, delete_keeps_the_order_and_moves_the_current_key_to_the_first_remaining) {
  // The deleted key must be the current one for the switch to show: with k3 loaded and row 2
  // deleted, the first remaining key is k1. Deleting row 0 then removes k1 and makes k2 current.
  ASSERT_TRUE(load_pubky_store(env, cur_pubkey, "k3"));
  EXPECT_EQ(opened()->on_delete(2), 1) << rep.all();
  expect_store(in_order({1, 2, 4, 5}));
  EXPECT_EQ(cur_pubkey.id, wxString("k1"));
  EXPECT_EQ(opened()->on_delete(0), 1);
  EXPECT_EQ(cur_pubkey.id, wxString("k2"));
  expect_store(in_order({2, 4, 5}));
  put_store({five[0]});
  ASSERT_TRUE(load_pubky_store(env, cur_pubkey, "k1"));
  // With no key left there is none to switch to. The delete still succeeds with 1 and empties both
  // files, and the messed_up message reports the state of the current key.
  EXPECT_EQ(opened()->on_delete(0), 1);
  EXPECT_EQ(rep.kind_of(edt::messed_up), "thrown 5");
  expect_store({});
}

TEST_F(editor, delete_asks_first_and_no_leaves_the_store_byte_identical) {
  const auto before = snapshot();
  auto l = opened();
  rep.clear();
  rep.yes_no = {0};
  EXPECT_EQ(l->on_delete(2), std::nullopt);
  EXPECT_EQ(rep.questions(),
            std::vector<wxString>{"Delete the public key k3 of Holder_3? It cannot be undone."});
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
  EXPECT_EQ(snapshot(), before);
  // A declined question must also release the busy state: nostop() is false again, so later ticks
  // can end the dialog.
  EXPECT_EQ(l->idle_count(), 0);
  EXPECT_FALSE(l->nostop());
  // Ok deletes the row's key.
  rep.clear();
  rep.yes_no = {1};
  EXPECT_EQ(l->on_delete(2), 1) << rep.all();
  EXPECT_EQ(rep.questions().size(), 1u);
  expect_store(in_order({1, 2, 4, 5}));
  // Nothing selected: no question.
  rep.clear();
  EXPECT_EQ(opened()->on_delete(-1), std::nullopt);
  EXPECT_TRUE(rep.questions().empty());
}

TEST_F(editor, with_name_and_key_files_that_disagree_the_selected_rows_key_goes) {
  // The name file lists k2 first; the key file holds k1, k2, k3.
  put_locked(store_file::pub_names, names_text(in_order({2, 3})) + pub_name_record("ghost", "G"));
  put_locked(store_file::pub_keys, keys_text(in_order({1, 2, 3})));
  // Row 0 names k2, but record 0 of the key file is k1, so a delete by position alone would remove
  // the wrong key. The name file is then rebuilt from the key file: ghost disappears and k1,
  // missing before, gets its row.
  EXPECT_EQ(opened()->on_delete(0), 1) << rep.all();
  EXPECT_EQ(plain_of(store_file::pub_keys), keys_text(in_order({1, 3})));
  EXPECT_EQ(plain_of(store_file::pub_names), names_text(in_order({1, 3})));
  // A row whose id has no record is refused and nothing is written.
  put_locked(store_file::pub_names, names_text(in_order({2, 3})) + pub_name_record("ghost", "G"));
  put_locked(store_file::pub_keys, keys_text(in_order({1, 2, 3})));
  const auto before = snapshot();
  auto l = opened();
  rep.clear();
  // Row 2 is ghost, which only the name file knows. Delete, export and move must all look up the
  // key record before they act, so each of them returns nullopt here.
  EXPECT_EQ(l->on_delete(2), std::nullopt);
  EXPECT_EQ(rep.kind_of(edt::not_found), "news");
  EXPECT_EQ(l->on_export(2, [](const wxString&) { return wxString("x.pell"); }), std::nullopt);
  EXPECT_EQ(l->on_move_up(2), std::nullopt);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(editor, export_writes_the_rows_stored_key_and_leaves_the_store) {
  const auto before = snapshot();
  auto l = opened();
  wxString proposed;
  const wxString file = wpath("out.pell");
  // The callback receives the proposed name, built from the row's id, and returns the path to
  // write. Row 3 is k4, hence k4.pell. A finished export returns nullopt, so the dialog stays
  // open.
  EXPECT_EQ(l->on_export(3, [&](const wxString& name) {
    proposed = name;
    return file;
  }),
            std::nullopt);
  EXPECT_EQ(proposed, wxString("k4.pell"));
  ell_pubkey back;
  ASSERT_EQ(read_pell(back, file), 1);
  EXPECT_EQ(back.id, wxString("k4"));
  EXPECT_EQ(back.holder, wxString("Holder_4"));
  EXPECT_EQ(hex_of(back.Q.x), five[3].x);
  // The exported file is removed first, so that it cannot count as a change to the folder.
  fs::remove(path("out.pell"));
  EXPECT_EQ(snapshot(), before);
  // An empty path from the callback means the user cancelled; nothing is written.
  EXPECT_EQ(l->on_export(3, [](const wxString&) { return wxString(); }), std::nullopt);
  EXPECT_EQ(rep.kind_of(pell_text_msg::cancelled), "thrown 3");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(editor, import_appends_a_checked_key_and_refuses_the_others) {
  // Only the private name file gets this id, which is enough for the import to refuse a public key
  // called mine.
  put_locked(store_file::priv_names, priv_name_record(record_form::appended, "mine", "Me"));
  const stored_key n = key_on(other, 9, "new", "New One");
  auto pell = [&](const std::string& file, const std::string& id, const std::string& dom,
                  const std::string& x, const std::string& y) {
    EXPECT_EQ(write_pell(wpath(file), {id, "H", dom, x, y}), pell_result::written);
    return wpath(file);
  };
  const wxString unknown = pell("u.pell", "u", "nowhere", n.x, n.y);
  // The x of the new key is paired with the y of k1, a key on another curve, so both coordinates
  // are well formed and only the curve check can refuse them.
  const wxString off = pell("o.pell", "o", kDomStretch253Name, n.x, five[0].y);
  const wxString pub_id = pell("p.pell", "k2", kDomStretch253Name, n.x, n.y);
  const wxString own_id = pell("m.pell", "mine", kDomStretch253Name, n.x, n.y);
  const wxString good = pell("n.pell", "new", kDomStretch253Name, n.x, n.y);
  // Taken after the import files are written, so the comparisons below see only what the import
  // itself does.
  const auto before = snapshot();
  const struct {
    wxString file;
    wxString message;
    std::string kind;
  } refusals[] = {
      {"", edt::no_importfile, message_box_kind},
      {wpath("nothing.pell"), edt::invalid_importfile, message_box_kind},
      {unknown, edt::domain_unknown, message_box_kind},
      {off, edt::off_curve, message_box_kind},
      {pub_id, wxString("k2") + et::pub_in_use, "news"},
      {own_id, wxString("mine") + et::priv_in_use, "thrown 20"},
  };
  auto l = opened();
  // One dialog serves all refusals, which shows that a refused import leaves it usable for the
  // good one that follows.
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.message);
    rep.clear();
    EXPECT_EQ(l->on_import([&] { return r.file; }), std::nullopt);
    EXPECT_EQ(rep.kind_of(r.message), r.kind) << rep.all();
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_EQ(l->on_import([&] { return good; }), 1) << rep.all();
  std::vector<stored_key> six = five;
  six.push_back({"new", "H", kDomStretch253Name, n.x, n.y});
  EXPECT_EQ(plain_of(store_file::pub_keys), keys_text(six));
  EXPECT_EQ(plain_of(store_file::pub_names), names_text(six));
}

// The store's limits: an id or holder at its limit is imported, one byte
// over refused before anything is written.
TEST_F(editor, import_keeps_ids_and_holders_within_the_store_limits) {
  const stored_key n = key_on(other, 9, "new", "New One");
  int count = 0;
  for (store_field f : {store_field::id, store_field::holder}) {
    for (int extra : {0, 1}) {
      const int limit = store_field_limit(f);
      SCOPED_TRACE(std::string(store_field_name(f)) + (extra ? " over" : " at"));
      const std::string tag = "n" + std::to_string(count++);
      // The filler is shortened by the tag, so value and tag together have exactly limit + extra
      // bytes. The tag runs from n0 to n3 and keeps the ids distinct, so no import is refused as a
      // duplicate.
      const std::string v(std::size_t(limit + extra) - tag.size(), 'v');
      const std::string id = f == store_field::id ? v + tag : tag;
      const std::string holder = f == store_field::holder ? v + tag : "H";
      ASSERT_EQ(write_pell(wpath(tag + ".pell"), {id, holder, kDomStretch253Name, n.x, n.y}),
                pell_result::written);
      const auto before = snapshot();
      // Accepted imports pile up in the store over the rounds, so the expected text is the
      // previous name file plus one record.
      const std::string names_before = plain_of(store_file::pub_names);
      auto l = opened();
      rep.clear();
      const auto r = l->on_import([&] { return wpath(tag + ".pell"); });
      if (extra == 0) {
        EXPECT_EQ(r, 1) << rep.all();
        EXPECT_EQ(plain_of(store_file::pub_names),
                  names_before + "id: " + id + "  Name: " + holder + "  \n");
      } else {
        EXPECT_EQ(r, std::nullopt);
        EXPECT_TRUE(rep.saw(wxString::Format(
            "%s too long for the key store: at most %d bytes\nnothing stored!",
            store_field_name(f), limit)))
            << rep.all();
        EXPECT_EQ(snapshot(), before);
      }
    }
  }
}

class editor_faults : public editor, public ::testing::WithParamInterface<fault> {};

TEST_P(editor_faults, import_delete_and_move_leave_the_store_as_it_was) {
  const stored_key n = key_on(other, 9, "new", "New");
  ASSERT_EQ(write_pell(wpath("n.pell"), {"new", "New", kDomStretch253Name, n.x, n.y}),
            pell_result::written);
  // Tampering comes before the snapshot, so the damaged bytes are the state to be kept. The other
  // two faults are switched on only around each action, by fault_scope.
  if (GetParam() == fault::tampered_mac) tamper("e_ell_Keyfile.kyf_cph");
  const auto before = snapshot();
  auto l = opened();
  const std::function<std::optional<int>()> actions[] = {
      [&] { return l->on_import([&] { return wpath("n.pell"); }); },
      [&] { return l->on_delete(1); },
      [&] { return l->on_move_top(2); },
  };
  for (const auto& act : actions) {
    rep.clear();
    std::optional<int> end;
    {
      // The scope closes before the checks, so the store is compared with the fault lifted again.
      fault_scope scope(GetParam(), dir_);
      end = act();
    }
    EXPECT_EQ(end, std::nullopt);
    EXPECT_FALSE(rep.messages().empty());
    EXPECT_EQ(snapshot(), before) << rep.all();
  }
}

INSTANTIATE_TEST_SUITE_P(all, editor_faults,
                         ::testing::Values(fault::tampered_mac, fault::read_only_folder,
                                           fault::second_rename));

TEST_F(editor, the_idle_timer_wipes_at_the_21st_tick_unless_an_action_runs) {
  privky_from_int(cur_privkey, 9, cur, "own", "Own");
  auto l = opened();
  // Twenty ticks pass quietly and the 21st ends the dialog; at 6000 ms a tick that is 126 seconds.
  // The wipe logs out and overwrites both the login key and the current private key with filler
  // values.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(l->on_timer(), std::nullopt);
  EXPECT_EQ(l->on_timer(), delete_pub_logic::left_code);
  EXPECT_EQ(login.logged_in, 0);
  longnumber filler;
  filler.from_hex(privky_filler_hex);
  EXPECT_EQ(hex_of(login.login_key), hex_of(filler));
  EXPECT_EQ(cur_privkey.id, wxString(privky_dummy_id));

  // Ticks while an action waits in its box never end the dialog; the first
  // tick after it does, once the limit has passed.
  login.logged_in = 1;
  auto m = opened();
  std::vector<std::optional<int>> during;
  // Runs while a message is on show, as timer events do behind an open box. The move up from row 0
  // is refused with such a message, and the empty check keeps a further message from adding ticks.
  rep.while_shown = [&](const wxString&) {
    if (during.empty())
      for (int i = 0; i < 30; ++i) during.push_back(m->on_timer());
  };
  EXPECT_EQ(m->on_move_up(0), std::nullopt);
  rep.while_shown = nullptr;
  ASSERT_EQ(during.size(), 30u);
  for (const auto& d : during) EXPECT_EQ(d, std::nullopt);
  EXPECT_FALSE(m->nostop());
  // The 30 ticks behind the box were counted though they ended nothing, so the count is already
  // past the limit. This also shows that an action resets the count when it starts, not when it
  // finishes.
  EXPECT_EQ(m->on_timer(), delete_pub_logic::left_code);
  EXPECT_EQ(delete_pub_logic::timer_ms, 6000);

  // An action sets the count back to 0.
  auto a = opened();
  for (int i = 0; i < 20; ++i) a->on_timer();
  // Even a refused move resets the count. Without the reset the next tick would be the 21st and
  // end the dialog.
  a->on_move_up(0);
  EXPECT_EQ(a->on_timer(), std::nullopt);
}

TEST_F(editor, a_refused_guard_ends_with_cancel_and_reads_nothing) {
  armed = false;
  delete_pub_logic l(env, [this] { return armed; });
  EXPECT_FALSE(l.open());
  EXPECT_TRUE(l.rows().empty());
  EXPECT_EQ(l.on_delete(0), delete_pub_logic::cancel_code);
  // A null callback can be passed because the guard is asked before any file is chosen.
  EXPECT_EQ(l.on_import(nullptr), delete_pub_logic::cancel_code);
  EXPECT_EQ(l.on_exit(), delete_pub_logic::left_code);
}

}  // namespace
