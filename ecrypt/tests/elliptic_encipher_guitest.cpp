// The encipher dialog on a real (virtual) display: its controls by window
// name with their texts, fonts, sizes and colours, the current key in the
// fields, a file dropped on the file field as the toolkit delivers it, a
// screenshot, and the ways it ends.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "ecrypt/elliptic_encipher.h"
#include "encipher_gui_world.h"
#include "testsupport/files.h"
#include "testsupport/recording_reporter.h"

using namespace gui_test;
using namespace testsupport;
using namespace encipher_gui;

namespace {

// The program objects the dialog works on, with a real current key (k·G).
struct world : key_world {
  wxString def_pubkey = "bob_1", last_cipdir, cryptpath = "/crypt";
  // Code 6 maps to index 0 of the choice, which the first test expects to be preselected.
  std::int32_t def_cip = 6;
  bool armed = true;
  // Stands last because members are initialised in declaration order and env is built from the
  // ones above. Changes go both ways through it: a test may set def_cip or armed after the world
  // exists, and it reads last_cipdir back from the world. The lambda captures this, so a copied
  // world would still ask the guard flag of the first one.
  elliptic_encipher_env env{keys, def_pubkey, def_cip, last_cipdir, cryptpath,
                            [this] { return armed; }, {}};
};

class EncipherDialog : public gui_case {};

}  // namespace

TEST_F(EncipherDialog, ControlsDropAndScreenshot) {
  recording_reporter rep;
  world w;
  elliptic_encipher dialog(nullptr, w.env);
  EXPECT_TRUE(dialog.GetTitle().empty());
  // The columns are window name, text, font size, size and colour. The rows with nullptr as text
  // are the input fields and the choice, whose contents vary with the dialog's state.
  const control rows[] = {
      {"ID_BUTTON4", "Exit/Cancel", 11, wxDefaultSize, wxColour(232, 163, 163)},
      {"ID_STATICTEXT1", "Elliptic Encipher", 15, wxSize(232, 36), wxNullColour},
      {"ID_STATICTEXT2", "File to enciph:", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL1", nullptr, 7, wxSize(565, 23), wxNullColour},
      {"ID_BUTTON1", "Select File", 8, wxDefaultSize, wxNullColour},
      {"ID_STATICTEXT3", "Public Key of Recipient", 11, wxDefaultSize, wxNullColour},
      {"ID_BUTTON2", "Load_Ext_Key\n from store", 8, wxDefaultSize, wxNullColour},
      {"ID_STATICTEXT8", "Key ID:", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL2", nullptr, 8, wxSize(235, 23), wxColour(191, 248, 203)},
      {"ID_TEXTCTRL7", nullptr, 7, wxSize(88, 20), wxNullColour},
      {"ID_STATICTEXT9", "Full Name:", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL3", nullptr, 8, wxSize(430, 23), wxColour(177, 249, 187)},
      {"ID_BUTTON3", "Load_Ext_Key\nfrom File", 8, wxDefaultSize, wxNullColour},
      {"ID_STATICTEXT4", "Ax:", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL4", nullptr, 7, wxSize(567, 23), wxColour(187, 242, 194)},
      {"ID_NADABOX", "Apply RARU Cap", 8, wxDefaultSize, wxNullColour},
      {"ID_STATICTEXT5", "Ay:", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL5", nullptr, 7, wxSize(569, 23), wxColour(203, 246, 209)},
      {"ID_BUTTON6", "What is a \nRARU Cap?", 7, wxDefaultSize, wxColour(255, 255, 255)},
      {"ID_STATICTEXT7", "Cipherfile\nName", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL6", nullptr, 7, wxSize(572, 23), wxColour(255, 207, 248)},
      {"ID_STATICTEXT6", "Select Base Cipher", 8, wxDefaultSize, wxNullColour},
      {"ID_BUTTON5", "Do Encipher", 11, wxSize(224, 34), wxColour(81, 181, 238)},
      {"ID_CHOICE1", nullptr, 8, wxSize(180, 29), wxNullColour},
  };
  // A fatal failure inside a helper leaves just that helper, so the macro is needed to stop the
  // test here too. The lines below dereference controls by name and would crash if one were
  // absent.
  ASSERT_NO_FATAL_FAILURE(check_controls(&dialog, rows));
  // GetItemCount counts the direct items of the top sizer, spacers and nested sizers included, so
  // it need not match the 24 rows above.
  EXPECT_EQ(dialog.GetSizer()->GetItemCount(), 27u);
  auto field = [&](const char* n) { return dynamic_cast<wxTextCtrl*>(named(&dialog, n)); };
  auto* choice = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE1"));
  auto* cap = dynamic_cast<wxCheckBox*>(named(&dialog, "ID_NADABOX"));
  wxTextCtrl* file = field("ID_TEXTCTRL1");
  ASSERT_TRUE(choice && cap && file);
  EXPECT_EQ(choice->GetCount(), 10u);
  EXPECT_EQ(choice->GetString(5), "F_cnt_lb (CTR, 2kb, 2pth)");
  EXPECT_EQ(choice->GetString(0), "Gruvs_l    (CBC, Bl:1kb 2pth)");
  EXPECT_EQ(choice->GetSelection(), 0);  // def_cip 6
  EXPECT_FALSE(cap->GetValue());
  EXPECT_FALSE(field("ID_TEXTCTRL7")->IsEnabled());
  EXPECT_EQ(field("ID_TEXTCTRL6")->GetValue(), "Cipher Filename");
  EXPECT_EQ(field("ID_TEXTCTRL2")->GetValue(), "bob_1");
  EXPECT_EQ(field("ID_TEXTCTRL3")->GetValue(), "Bob_Builder");
  EXPECT_EQ(field("ID_TEXTCTRL7")->GetValue(), "p256r1");
  wxString ax;
  // The expected text is made from the current key itself, so the check holds whatever scalar the
  // world picks.
  w.cur_pubkey.Q.x.to_hex(ax, false);
  EXPECT_EQ(field("ID_TEXTCTRL4")->GetValue(), ax);
  EXPECT_TRUE(file->GetValue().empty());

  // One dropped file fills the field, moves last_cipdir and proposes a name.
  const std::string doc = w.tmp.path("letter.txt");
  // The file must exist before the drop, because a path that is not a file is refused and leaves
  // the fields alone.
  write_text(doc, "to Bob");
  ASSERT_NO_FATAL_FAILURE(drop_one(file, doc));
  EXPECT_EQ(file->GetValue(), wxString::FromUTF8(doc));
  EXPECT_EQ(w.last_cipdir, w.dir());
  // Just the folder is compared, since the rest of the proposed name is drawn from random bytes.
  EXPECT_TRUE(field("ID_TEXTCTRL6")->GetValue().StartsWith(w.dir() + "/"));

  // ShowModal blocks, so the steps are queued before it and run inside its event loop. The move
  // comes well before the screenshot, which is taken at the same point.
  after(400, [&] { dialog.Move(wxPoint(60, 280)); });
  after(900, [&] {
    EXPECT_TRUE(save_screenshot(&dialog, "elliptic_encipher_dialog.png", wxPoint(60, 280)));
    // The information button has to come first, as the exit button ends the modal loop. The last
    // log entry is then still the RARU text, which also shows that leaving reports nothing
    // further.
    click(&dialog, "ID_BUTTON6");
    click(&dialog, "ID_BUTTON4");
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  // Fatal on purpose: calling back() on an empty log would be undefined.
  ASSERT_FALSE(rep.log.empty());
  EXPECT_EQ(rep.log.back().seconds, 100);
  EXPECT_TRUE(rep.log.back().text.StartsWith(" \nRARU stands for No Access Data Available\n"));
}

TEST_F(EncipherDialog, EnciphersFromTheButtonAndEndsOnTheCloseBox) {
  recording_reporter rep;
  world w;
  // Must be set before the dialog is built, since the constructor already preselects the cipher.
  // Code 0 selects aes.
  w.def_cip = 0;  // aes
  elliptic_encipher dialog(nullptr, w.env);
  const std::string doc = w.tmp.path("note.txt");
  write_text(doc, "a short note");
  // ChangeValue sets the text without sending a text event, so the names reach the encipher step
  // through the fields alone, with no drop or file chooser involved.
  dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL1"))->ChangeValue(wxString::FromUTF8(doc));
  const std::string out = w.tmp.path("note.ec");
  dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL6"))->ChangeValue(wxString::FromUTF8(out));
  after(300, [&] {
    click(&dialog, "ID_BUTTON5");
    EXPECT_TRUE(dialog.IsModal());  // "Do Encipher" keeps it open
    close_box(&dialog);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(rep.log.back().text, "enciphered");
  // rfind with position 0 matches at the very start or not at all, so a result of 0 means the file
  // begins with this header. What follows "Bx: " is left unchecked.
  EXPECT_EQ(read_text(out).rfind("kid: bob_1 domnam: p256r1\n Bx: ", 0), 0u);
}

// No closing step is queued here, so ShowModal has to return by itself. The empty log shows that
// the refusal is silent.
TEST_F(EncipherDialog, ARefusingGuardEndsItAtOnce) {
  recording_reporter rep;
  world w;
  w.armed = false;
  elliptic_encipher dialog(nullptr, w.env);
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(rep.log.empty());
}
