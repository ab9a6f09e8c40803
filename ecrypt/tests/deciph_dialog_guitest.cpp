// The decipher dialog on a real (virtual) display: its controls by window
// name and label, a synthesised drop that fills the file field and preloads
// the header's key, a screenshot, and Do Decipher from inside the modal run.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "common/fit_controls.h"
#include "decipher_fixture.h"
#include "ecrypt/deciph_dialog.h"

using namespace gui_test;
using namespace decipher_test;

namespace {

// Drives the decipher dialog through its real controls, with a store that holds Alice's key and a
// file enciphered for her. A drop on the file field must load her key into the shared current key
// and show it. Timed clicks inside the modal run then decipher the file, open the key chooser and
// close the dialog. The fixture owns the strings and keys the dialog works on, so the tests can
// read the effects there. A second test checks that a refusing guard keeps the dialog from
// running.
class DeciphDialog : public decipher_case {
public:
  own_key alice{cur, 11, "alice_key", "Alice Liddell"};
  wxString last_cipdir, cryptpath;
  int chooser_runs = 0;

  void SetUp() override {
    decipher_case::SetUp();
    put_store({&alice});
  }
  void TearDown() override {
    // Pending timers go before the base fixture is torn down, since their callbacks refer to a
    // test's locals and fixture members.
    pending_timers().clear();
    decipher_case::TearDown();
  }
  deciph_dialog_env dialog_env() {
    return deciph_dialog_env{enc,         store,      cur_privkey,
                             def_privkey, last_cipdir, cryptpath,
                             [this](wxWindow*) { ++chooser_runs; },
                             {}};
  }
};

wxTextCtrl* field(wxWindow* d, const char* name) {
  return dynamic_cast<wxTextCtrl*>(named(d, name));
}

}  // namespace

TEST_F(DeciphDialog, ControlsDropScreenshotAndDecipher) {
  // Enciphered without a cap, so the header stays plain and the drop below can read the key id
  // from it.
  const wxString cipher = encipher(alice, "aes", false, "shown.txt", "from the dialog", "cd");
  deciph_dialog d(nullptr, dialog_env());
  EXPECT_TRUE(d.GetTitle().empty());
  EXPECT_TRUE(too_small_controls(&d).empty()) << "no control cut by the theme";
  const struct {
    const char* name;
    const char* label;
    int points;
  } rows[] = {{"ID_BUTTON3", "Close/Exit", 11},
              {"ID_STATICTEXT1", "Decipher VovuvuvIdaveDero", 14},
              {"ID_STATICTEXT2", "File to\ndecipher", 8},
              {"ID_BUTTON1", "Select File", 8},
              {"ID_STATICTEXT3", "Select Private Key", 11},
              {"ID_BUTTON2", "Select\nprivKey\nfrom Store", 8},
              {"ID_STATICTEXT5", "Key ID", 8},
              {"ID_STATICTEXT6", "Full Name", 8},
              {"ID_STATICTEXT4", "Domain Name", 8},
              {"ID_CHECKBOX1", "enforce decipher only\nno automatic splicing", 7},
              {"ID_BUTTON4", "Do Decipher", 11}};
  for (const auto& r : rows) {
    wxWindow* w = named(&d, r.name);
    ASSERT_TRUE(w) << r.name;
    EXPECT_EQ(w->GetLabel(), r.label) << r.name;
    EXPECT_EQ(w->GetFont().GetPointSize(), r.points) << r.name;
  }
  EXPECT_EQ(named(&d, "ID_BUTTON3")->GetBackgroundColour(), wxColour(245, 171, 171));
  EXPECT_EQ(named(&d, "ID_BUTTON4")->GetBackgroundColour(), wxColour(156, 179, 242));
  EXPECT_EQ(named(&d, "ID_BUTTON4")->GetSize(), wxSize(212, 44));
  // These three fields only display the loaded key, so they must be disabled. The file field stays
  // open for typing.
  for (const char* n : {"ID_TEXTCTRL2", "ID_TEXTCTRL3", "ID_TEXTCTRL4"}) {
    ASSERT_TRUE(field(&d, n)) << n;
    EXPECT_FALSE(field(&d, n)->IsEnabled()) << n;
  }
  ASSERT_TRUE(field(&d, "ID_TEXTCTRL1"));
  EXPECT_TRUE(field(&d, "ID_TEXTCTRL1")->IsEnabled());
  // The domain field shows this text until a key is loaded; after the drop it reads "p256r1".
  EXPECT_EQ(field(&d, "ID_TEXTCTRL4")->GetValue(), "domnam");
  EXPECT_FALSE(dynamic_cast<wxCheckBox*>(named(&d, "ID_CHECKBOX1"))->GetValue());

  // A drop fills the file field and preloads the key the header names.
  wxTextCtrl* file = field(&d, "ID_TEXTCTRL1");
  ASSERT_NE(file->GetDropTarget(), nullptr);
  wxArrayString dropped;
  dropped.Add(cipher);
  // The drop handler is called directly, with no drag on the display. The cast relies on the
  // field's target being a wxFileDropTarget, as GetDropTarget returns only the base type.
  static_cast<wxFileDropTarget*>(file->GetDropTarget())->OnDropFiles(0, 0, dropped);
  EXPECT_EQ(file->GetValue(), cipher);
  EXPECT_EQ(field(&d, "ID_TEXTCTRL2")->GetValue(), "alice_key");
  EXPECT_EQ(field(&d, "ID_TEXTCTRL3")->GetValue(), "Alice Liddell");
  EXPECT_EQ(field(&d, "ID_TEXTCTRL4")->GetValue(), "p256r1");
  EXPECT_EQ(cur_privkey.id, "alice_key");

  after(400, [&] { d.Move(wxPoint(200, 300)); });
  after(900, [&] {
    EXPECT_TRUE(save_screenshot(&d, "deciph_dialog.png", wxPoint(200, 300)));
    // The plain text is read right after the click, so deciphering must be finished when the click
    // returns.
    click(&d, "ID_BUTTON4");
    EXPECT_EQ(get_text(path("shown.txt")), "from the dialog");
    click(&d, "ID_BUTTON2");
    EXPECT_EQ(chooser_runs, 1);
    click(&d, "ID_BUTTON3");
  });
  EXPECT_EQ(d.ShowModal(), wxID_CANCEL);
  // Loading the key and deciphering both need the store, yet neither the key file nor the name
  // file may remain under its unlocked name.
  EXPECT_FALSE(store_io::exists(store_path(secrets, store_file::priv_keys)));
  EXPECT_FALSE(store_io::exists(store_path(secrets, store_file::priv_names)));
}

TEST_F(DeciphDialog, RefusedGuardEndsAtOnce) {
  guard_ok = false;
  deciph_dialog d(nullptr, dialog_env());
  // No timer is queued to close the dialog, so a guard checked too late would leave this call
  // waiting. The result 0 also differs from the wxID_CANCEL of a normal close.
  EXPECT_EQ(d.ShowModal(), 0);
}
