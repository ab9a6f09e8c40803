/*
 * Drives the real settings dialog through its window names. A program_context and a guard callback
 * go in; the actions are queued before ShowModal, because that call blocks, and they run inside
 * its event loop until a click closes the window. Afterwards the context shows what was taken
 * over: accept copies the fields and selections, cancel copies nothing, and a refused guard keeps
 * the window from opening.
 */
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "app/settings_dialog.h"
#include "app/settings_file.h"

using namespace gui_test;

class SettingsDialog : public gui_case {};

TEST_F(SettingsDialog, ControlsByNameAcceptAndScreenshot) {
  program_context ctx;
  ctx.docpath = "/home/ann/docs";
  ctx.cryptpath = "/home/ann/ciphers";
  ctx.def_cip = 7;
  Settings dialog(nullptr, wxID_ANY, ctx, [] { return true; });
  EXPECT_TRUE(dialog.opened());
  EXPECT_EQ(dialog.GetName(), "id");
  EXPECT_TRUE(dialog.GetTitle().empty());

  struct label {
    const char* name;
    const char* text;
  };
  const label labels[] = {{"ID_BUTTON3", "Exit/Cancel"},
                          {"ID_STATICTEXT2", "Set some  permanent defaults here"},
                          {"ID_BUTTON1", "Exit/accept"},
                          {"ID_STATICTEXT1", "Directory for Signing"},
                          {"ID_BUTTON2", "Select Directory"},
                          {"ID_STATICTEXT3", "Directory for En/Deciphering"},
                          {"ID_BUTTON4", "Select Directory"},
                          {"ID_STATICTEXT4", "Default Cipher"},
                          {"ID_STATICTEXT5", "Default Hash"}};
  for (const label& l : labels) {
    wxWindow* w = named(&dialog, l.name);
    ASSERT_NE(w, nullptr) << l.name;
    EXPECT_EQ(w->GetLabel(), l.text) << l.name;
    EXPECT_EQ(w->GetFont().GetFaceName(), "Sans") << l.name;
  }
  EXPECT_EQ(named(&dialog, "ID_BUTTON3")->GetFont().GetPointSize(), 11);
  EXPECT_EQ(named(&dialog, "ID_STATICTEXT2")->GetFont().GetPointSize(), 14);
  EXPECT_EQ(named(&dialog, "ID_BUTTON2")->GetFont().GetPointSize(), 8);
  EXPECT_EQ(named(&dialog, "ID_BUTTON3")->GetBackgroundColour(), wxColour(250, 207, 207));
  EXPECT_EQ(named(&dialog, "ID_BUTTON1")->GetBackgroundColour(), wxColour(200, 240, 213));

  auto* sign = dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL1"));
  auto* ciph = dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL2"));
  auto* cip = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE1"));
  auto* hash = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE2"));
  // dynamic_cast passes a null pointer on and gives null for a wrong type, so this one check
  // covers a missing control as well as one of another class.
  ASSERT_TRUE(sign && ciph && cip && hash);
  EXPECT_EQ(sign->GetValue(), "/home/ann/docs");
  EXPECT_EQ(ciph->GetValue(), "/home/ann/ciphers");
  ASSERT_EQ(cip->GetCount(), 9u);
  ASSERT_EQ(hash->GetCount(), 6u);
  // The position in a choice is the code that gets stored, so the entries must follow the order of
  // settings_codes.
  for (unsigned i = 0; i < 9; ++i) EXPECT_EQ(cip->GetString(i), settings_codes::cipher_names[i]);
  for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(hash->GetString(i), settings_codes::hash_names[i]);
  EXPECT_EQ(cip->GetSelection(), 7);
  EXPECT_EQ(hash->GetSelection(), 4) << "an unset hash shows Gruvs_c";

  after(400, [&] {
    dialog.Move(wxPoint(60, 420));
  });
  // Later than the move at 400, so that the window has its place before the picture is taken.
  after(900, [&] {
    EXPECT_TRUE(save_screenshot(&dialog, "settings_dialog.png", wxPoint(60, 420)));
    // ChangeValue sends no text event, so the dialog must read the field itself when it is
    // accepted.
    sign->ChangeValue("/typed by hand");
    hash->SetSelection(0);
    click(&dialog, "ID_BUTTON1");
  });
  dialog.ShowModal();
  EXPECT_EQ(ctx.docpath, "/typed by hand");
  EXPECT_EQ(ctx.cryptpath, "/home/ann/ciphers");
  EXPECT_EQ(ctx.def_cip, 7);
  EXPECT_EQ(ctx.def_hash, 0);
}

TEST_F(SettingsDialog, CancelTakesNothingOver) {
  program_context ctx;
  Settings dialog(nullptr, wxID_ANY, ctx, [] { return true; });
  wxTheApp->CallAfter([&] {
    dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL1"))->ChangeValue("/typed");
    click(&dialog, "ID_BUTTON3");
  });
  dialog.ShowModal();
  EXPECT_TRUE(ctx.docpath.empty());
  EXPECT_EQ(ctx.def_cip, -1);
}

TEST_F(SettingsDialog, RefusedGuardNeverShowsIt) {
  program_context ctx;
  Settings dialog(nullptr, wxID_ANY, ctx, [] { return false; });
  EXPECT_FALSE(dialog.opened());
  // Nothing is queued to close the window here, so ShowModal has to return by itself.
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(dialog.IsShown());
}
