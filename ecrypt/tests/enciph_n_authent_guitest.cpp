// The sign-and-encipher dialog on a real (virtual) display: its 22 controls
// by window name with their labels, fonts, sizes and colours, the two
// choices with their defaults, the keys in the fields, a dropped file, a
// screenshot, one run from the button, and the ways it ends.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "common/store_io.h"
#include "ecc/ell_mult.h"
#include "ecrypt/raru_cap.h"
#include "ecrypt/cap_questn.h"
#include "ecrypt/enciph_n_authent.h"
#include "encipher_gui_world.h"
#include "testsupport/files.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/test_pool.h"

using namespace gui_test;
using namespace testsupport;
using namespace encipher_gui;

namespace {

// The program objects the dialog works on, with real current keys (the
// signer 7·G beside the recipient).
struct world : key_world {
  world() {
    longnumber d(8, true);
    d.set_bytes("\x07", 1);
    privky_set(cur_privkey, d, cur.name, "alice_1", "Alice");
    ellpt_copy(cur_privkey.Q, cur.G);
    longnumber k(8);
    k.set_bytes("\x07", 1);
    ell_mult(cur_privkey.Q, k, cur, 0);
  }

  test_pool signer{4};
  wxString def_privkey = "alice_1", def_pubkey = "bob_1", last_cipdir, cryptpath = "/crypt";
  std::int32_t def_hash = -1, def_cip = -1;
  bool armed = true;
  enciph_n_authent_env env{keys,        signer.get(), def_privkey, def_pubkey,
                           def_hash,    def_cip,      last_cipdir, cryptpath,
                           [this] { return armed; }, {}};
};

class SneDialog : public gui_case {};

// Answers the cap key question with `text` `times` times, each once it is
// up (the dialog itself is modal too, so the question is found by its
// class).
void answer_cap_question(const wxString& text, int times, int tries = 200) {
  after(50, [text, times, tries] {
    for (auto n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext()) {
      auto* q = dynamic_cast<Cap_Questn*>(n->GetData());
      if (q != nullptr && q->IsModal()) {
        dynamic_cast<wxTextCtrl*>(named(q, "ID_TEXTCTRL1"))->ChangeValue(text);
        click(q, "ID_BUTTON2");
        if (times > 1) answer_cap_question(text, times - 1);
        return;
      }
    }
    if (tries > 0) {
      answer_cap_question(text, times, tries - 1);
    } else {
      ADD_FAILURE() << "the cap question did not come";
    }
  });
}

}  // namespace

TEST_F(SneDialog, ControlsChoicesDropAndScreenshot) {
  recording_reporter rep;
  world w;
  rep.clear();  // the test pool's priming notes
  enciph_n_authent dialog(nullptr, w.env);
  EXPECT_TRUE(dialog.GetTitle().empty());
  EXPECT_EQ(dialog.GetName(), "id");
  EXPECT_EQ(dialog.GetBackgroundColour(), wxColour(235, 236, 252));
  const control rows[] = {
      {"ID_BUTTON1", "Exit/Cancel", 11, wxDefaultSize, wxColour(254, 199, 199)},
      {"ID_STATICTEXT1", "Encipher and Authenticate", 14, wxDefaultSize, wxNullColour},
      {"ID_STATICTEXT2", "File to encipher\nand authenticate:", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL1", nullptr, 7, wxSize(458, 22), wxNullColour},
      {"ID_BUTTON2", "select file", 8, wxSize(138, 32), wxNullColour},
      {"ID_STATICTEXT5", "output filename:", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL4", nullptr, 7, wxSize(456, 22), wxNullColour},
      {"ID_BUTTON7", "change output folder", 8, wxSize(135, 31), wxNullColour},
      {"ID_STATICTEXT3", "Pubkey of recipient:", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL2", nullptr, 7, wxSize(453, 22), wxColour(171, 251, 198)},
      {"ID_BUTTON3", "sel. key of recipient", 8, wxSize(137, 34), wxColour(207, 247, 217)},
      {"ID_STATICTEXT4", "Privkey of signer:", 8, wxDefaultSize, wxNullColour},
      {"ID_TEXTCTRL3", nullptr, 7, wxSize(451, 22), wxColour(250, 191, 191)},
      {"ID_BUTTON4", "sel. signing key", 8, wxSize(126, 32), wxColour(249, 204, 204)},
      {"ID_CHECKBOX2", "deterministic signature", 8, wxSize(158, 22), wxNullColour},
      {"ID_BUTTON5", "Do Sign && Enciph", 11, wxSize(180, 34), wxColour(36, 194, 240)},
      {"ID_NADACHECKBOX", "RARU-Capped?", 8, wxDefaultSize, wxNullColour},
      {"ID_STATICTEXT10", "signing hash", 8, wxDefaultSize, wxNullColour},
      {"ID_STATICTEXT11", "Select Base Cipher Algorithm ", 8, wxDefaultSize, wxNullColour},
      {"ID_BUTTON6", "What is a RARU Cap?", 8, wxDefaultSize, wxColour(215, 229, 244)},
      {"ID_CHOICE2", nullptr, 8, wxSize(153, 29), wxNullColour},
      {"ID_CHOICE1", nullptr, 8, wxSize(201, 29), wxNullColour},
  };
  ASSERT_NO_FATAL_FAILURE(check_controls(&dialog, rows));
  EXPECT_EQ(named(&dialog, "ID_STATICTEXT1")->GetForegroundColour(), wxColour(20, 99, 187));
  EXPECT_EQ(dialog.GetSizer()->GetItemCount(), 24u);
  auto field = [&](const char* n) { return dynamic_cast<wxTextCtrl*>(named(&dialog, n)); };
  auto* hash = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE2"));
  auto* cipher = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE1"));
  auto* determ = dynamic_cast<wxCheckBox*>(named(&dialog, "ID_CHECKBOX2"));
  auto* cap = dynamic_cast<wxCheckBox*>(named(&dialog, "ID_NADACHECKBOX"));
  wxTextCtrl* file = field("ID_TEXTCTRL1");
  ASSERT_TRUE(hash && cipher && determ && cap && file);
  EXPECT_EQ(hash->GetCount(), 7u);
  EXPECT_EQ(hash->GetString(0), "sha256 (32 byte)");
  EXPECT_EQ(hash->GetString(2), "JH  (64 byte)");
  EXPECT_EQ(hash->GetStringSelection(), "skein(128 byte)");
  EXPECT_EQ(cipher->GetCount(), 11u);
  EXPECT_EQ(cipher->GetString(0), "Gruvs_l   (1kbyte 2_pth, CBC)");
  EXPECT_EQ(cipher->GetString(9), "flightx ((Blsiz 4k,marginal sec.)");
  EXPECT_EQ(cipher->GetString(10), "chimera(4k, 4 paranoiacs)");
  EXPECT_EQ(cipher->GetStringSelection(), "W_ryo_9h   (Blsiz 4k, 2_paths)");
  EXPECT_FALSE(determ->GetValue());
  EXPECT_FALSE(cap->GetValue());
  EXPECT_EQ(file->GetValue(), "-");
  EXPECT_EQ(field("ID_TEXTCTRL4")->GetValue(), "-");
  EXPECT_EQ(field("ID_TEXTCTRL2")->GetValue(), "bob_1, Bob_Builder");
  EXPECT_EQ(field("ID_TEXTCTRL3")->GetValue(), "alice_1, Alice");
  EXPECT_TRUE(rep.log.empty()) << rep.all();

  // One dropped file fills the field, moves last_cipdir and proposes a name.
  const std::string doc = w.tmp.path("letter.txt");
  write_text(doc, "to Bob");
  ASSERT_NO_FATAL_FAILURE(drop_one(file, doc));
  EXPECT_EQ(file->GetValue(), wxString::FromUTF8(doc));
  EXPECT_EQ(w.last_cipdir, w.dir());
  EXPECT_TRUE(field("ID_TEXTCTRL4")->GetValue().StartsWith(w.dir() + "/"));

  // A refused drop shows its box while the dialog is busy, so that no idle
  // tick during it can wipe the keys and end the dialog under the box.
  auto* target = dynamic_cast<wxFileDropTarget*>(file->GetDropTarget());
  ASSERT_NE(target, nullptr);
  const std::uint8_t busy_before = dialog.logic().busy();
  std::vector<int> busy_under_box;
  rep.thrown_answer = [&](const wxString& text) {
    if (text.EndsWith("Drop rejected!")) busy_under_box.push_back(dialog.logic().busy());
    return 1;
  };
  wxArrayString two;
  two.Add(wxString::FromUTF8(doc));
  two.Add(wxString::FromUTF8(doc));
  EXPECT_FALSE(target->OnDropFiles(0, 0, two));
  rep.thrown_answer = nullptr;
  EXPECT_EQ(busy_under_box, (std::vector<int>{1}));
  EXPECT_EQ(dialog.logic().busy(), busy_before);
  EXPECT_EQ(file->GetValue(), wxString::FromUTF8(doc));

  after(400, [&] { dialog.Move(wxPoint(60, 300)); });
  after(900, [&] {
    EXPECT_TRUE(save_screenshot(&dialog, "enciph_n_authent_dialog.png", wxPoint(60, 300)));
    click(&dialog, "ID_BUTTON6");
    click(&dialog, "ID_BUTTON1");
  });
  EXPECT_EQ(dialog.ShowModal(), 0);
  ASSERT_FALSE(rep.log.empty());
  EXPECT_EQ(rep.log.back().seconds, 100);
  EXPECT_TRUE(rep.log.back().text.EndsWith("alternate means.\n"));
  EXPECT_EQ(w.cur_privkey.id, "alice_1");  // exit wipes nothing
}

TEST_F(SneDialog, SignsAndEnciphersFromTheButtonAndEndsOnTheCloseBox) {
  recording_reporter rep;
  world w;
  rep.clear();  // the test pool's priming notes
  w.def_cip = 0;  // aes
  w.def_hash = 0;  // sha512
  enciph_n_authent dialog(nullptr, w.env);
  EXPECT_EQ(dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE1"))->GetSelection(), 4);
  EXPECT_EQ(dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE2"))->GetSelection(), 1);
  const std::string doc = w.tmp.path("note.txt");
  write_text(doc, "a short note");
  dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL1"))->ChangeValue(wxString::FromUTF8(doc));
  const std::string out = w.tmp.path("note.ec");
  dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL4"))->ChangeValue(wxString::FromUTF8(out));
  after(300, [&] {
    click(&dialog, "ID_BUTTON5");
    EXPECT_TRUE(dialog.IsModal());  // the action keeps it open
    close_box(&dialog);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(rep.log.back().text, "concatenated signature and file successfully enciphered!")
      << rep.all();
  EXPECT_EQ(read_text(out).rfind("kid: bob_1 domnam: p256r1\n Bx: ", 0), 0u);
  EXPECT_NE(read_text(out).find(" algo: aes X:"), std::string::npos);
  EXPECT_EQ(w.def_privkey, "alice_1");
  EXPECT_EQ(w.def_pubkey, "bob_1");
}

// The user's settings survive the dialog's idle timer: every control is set
// by hand, three ticks pass, and the run from the button works with exactly
// those settings (a cap keyed by a typed password over an "aes" body).
TEST_F(SneDialog, TicksLeaveEveryControlAsTheUserSetIt) {
  recording_reporter rep;
  world w;
  {
    // A deterministic signature develops the key's bytes: a d of a few
    // bytes is too short for it.
    const char d_bytes[] = "\x3a\x91\x07\xc4\x5e\x22\x8b\xf0\x19\x6d\xa3\x44\x0e\x7b\xd2\x58";
    longnumber d(40, true), k(40);
    d.set_bytes(d_bytes, 16);
    k.set_bytes(d_bytes, 16);
    privky_set(w.cur_privkey, d, w.cur.name, "alice_1", "Alice");
    ellpt_copy(w.cur_privkey.Q, w.cur.G);
    ell_mult(w.cur_privkey.Q, k, w.cur, 0);
  }
  rep.clear();  // the test pool's priming notes
  enciph_n_authent dialog(nullptr, w.env);
  auto field = [&](const char* n) { return dynamic_cast<wxTextCtrl*>(named(&dialog, n)); };
  auto* hash = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE2"));
  auto* cipher = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE1"));
  auto* determ = dynamic_cast<wxCheckBox*>(named(&dialog, "ID_CHECKBOX2"));
  auto* cap = dynamic_cast<wxCheckBox*>(named(&dialog, "ID_NADACHECKBOX"));
  ASSERT_TRUE(hash && cipher && determ && cap);
  const int aes = 4;  // the row of "aes"
  ASSERT_NE(aes, cipher->GetSelection());
  ASSERT_NE(hash->GetSelection(), 0);
  const std::string doc = w.tmp.path("note.txt");
  write_text(doc, "a capped note");
  const std::string out = w.tmp.path("chosen.out");
  const wxString wdoc = wxString::FromUTF8(doc), wout = wxString::FromUTF8(out);
  field("ID_TEXTCTRL1")->ChangeValue(wdoc);
  field("ID_TEXTCTRL4")->ChangeValue(wout);
  hash->SetSelection(0);
  cipher->SetSelection(aes);
  determ->SetValue(true);
  cap->SetValue(true);
  rep.inputs.push_back(wxString("abc"));  // the deterministic signature asks a word

  const int three_ticks = 3 * enciph_n_authent_logic::timer_ms + 700;
  after(three_ticks, [&] {
    EXPECT_EQ(field("ID_TEXTCTRL1")->GetValue(), wdoc);
    EXPECT_EQ(field("ID_TEXTCTRL4")->GetValue(), wout);
    EXPECT_EQ(hash->GetSelection(), 0);
    EXPECT_EQ(cipher->GetSelection(), aes);
    EXPECT_TRUE(determ->GetValue());
    EXPECT_TRUE(cap->GetValue());
    answer_cap_question("cap pass", 2);  // a cap password is typed twice
    click(&dialog, "ID_BUTTON5");
    close_box(&dialog);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(rep.log.back().text, "concatenated signature and file successfully enciphered!")
      << rep.all();
  // Capped: no plain header; under the cap, the recipient's key and aes.
  EXPECT_EQ(read_text(out).find("kid:"), std::string::npos);
  store_io::work_file snippet;
  std::uint64_t offset = 0;
  ASSERT_EQ(decap_file("cap pass", wout, snippet, "X:", nullptr, offset, false), 1);
  const std::string header = read_text(std::string(snippet.path().utf8_str()));
  EXPECT_EQ(header.rfind("kid: bob_1 domnam: p256r1\n Bx: ", 0), 0u) << header;
  EXPECT_NE(header.find(" algo: aes X:"), std::string::npos) << header;
}

TEST_F(SneDialog, ARefusingGuardEndsItAtOnce) {
  recording_reporter rep;
  world w;
  rep.clear();  // the test pool's priming notes
  w.armed = false;
  enciph_n_authent dialog(nullptr, w.env);
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(rep.log.empty());
}
