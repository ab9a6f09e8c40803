// What the encipher and sign-and-encipher dialog tests share: the program
// objects with a real current public key (2·G on the built-in curve), the
// table check of the controls by window name, and a file dropped on a field
// as the toolkit delivers it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include <wx/dnd.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "common/fit_controls.h"
#include "ecc/builtin_domains.h"
#include "keys/keys_env.h"
#include "testsupport/folders.h"
#include "testsupport/seeded_tap.h"

namespace encipher_gui {

struct key_world {
  key_world() {
    domlist_add(portfolio, &cur, 0);
    ellpt_copy(cur_pubkey.Q, cur.G);
    ellpt_double(cur_pubkey.Q, cur);
    cur_pubkey.id = "bob_1";
    cur_pubkey.holder = "Bob_Builder";
    cur_pubkey.dom_name = cur.name;
  }
  ~key_world() { domlist_free(portfolio); }
  key_world(const key_world&) = delete;
  key_world& operator=(const key_world&) = delete;
  wxString dir() const { return wxString::FromUTF8(tmp.dir().string()); }

  testsupport::temp_folder tmp;
  wxString secrets = dir(), tray = dir() + "/";
  login_state login;
  ell_domain cur, stretch;
  dom_list portfolio;
  ell_privkey cur_privkey;
  ell_pubkey cur_pubkey;
  testsupport::seeded_tap tap{12};
  keys_env keys{secrets, tray, login, cur, stretch, portfolio, cur_privkey, cur_pubkey, tap};
};

struct control {
  const char* name;
  const char* label;  // nullptr: a field or choice (checked apart)
  int points;
  wxSize size;        // wxDefaultSize: natural
  wxColour colour;    // wxNullColour: the default
};

// No control of the window is smaller than its content needs under the
// theme at hand (the toolkit would cut it).
inline void expect_no_control_cut(wxWindow* dialog) {
  std::string names;
  for (const wxString& n : too_small_controls(dialog)) names += " " + std::string(n.utf8_str());
  EXPECT_TRUE(names.empty()) << "smaller than their best size:" << names;
}

// Each row's control is there with its label, Sans font size, size and
// colour. Call under ASSERT_NO_FATAL_FAILURE.
template <std::size_t N>
void check_controls(wxWindow* dialog, const control (&rows)[N]) {
  for (const control& c : rows) {
    wxWindow* win = gui_test::named(dialog, c.name);
    ASSERT_NE(win, nullptr) << c.name;
    if (c.label) {
      EXPECT_EQ(win->GetLabel(), wxString::FromUTF8(c.label)) << c.name;
    }
    EXPECT_EQ(win->GetFont().GetPointSize(), c.points) << c.name;
    EXPECT_EQ(win->GetFont().GetFamily(), wxFONTFAMILY_SWISS) << c.name;
    // The designed size at least, more where the theme's content needs it.
    if (c.size != wxDefaultSize) {
      EXPECT_GE(win->GetSize().x, c.size.x) << c.name;
      EXPECT_GE(win->GetSize().y, c.size.y) << c.name;
    }
    if (c.colour.IsOk()) {
      EXPECT_EQ(win->GetBackgroundColour(), c.colour) << c.name;
    }
  }
  expect_no_control_cut(dialog);
}

// One file dropped on `field` through its drop target. Call under
// ASSERT_NO_FATAL_FAILURE.
inline void drop_one(wxTextCtrl* field, const std::string& path) {
  wxArrayString dropped;
  dropped.Add(wxString::FromUTF8(path));
  ASSERT_NE(field->GetDropTarget(), nullptr);
  static_cast<wxFileDropTarget*>(field->GetDropTarget())->OnDropFiles(0, 0, dropped);
}

}  // namespace encipher_gui
