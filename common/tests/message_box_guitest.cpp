// The plain "Message" box and the titled box of the window reporter, shown
// for real: each box is caught as it opens, photographed and answered with
// OK.
//
// The boxes carry their caption as the window's title, which the window
// manager draws. The virtual display has none (and no compositor, so the
// toolkit draws no title bar of its own either); the screenshot gets a
// title bar drawn from the window's real title above what the screen shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/brush.h>
#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include "common/gui_reporter.h"
#include "common/report.h"
#include "gui_test_util.h"

using namespace gui_test;

namespace {

// What the window shows, below a plain title bar with the window's title.
bool save_titled_screenshot(wxTopLevelWindow* w, const wxString& file, wxPoint place) {
  const wxString body_file = file + ".body.png";
  if (!save_screenshot(w, body_file, place)) return false;
  wxImage body(body_file, wxBITMAP_TYPE_PNG);
  wxRemoveFile(body_file);
  if (!body.IsOk()) return false;
  constexpr int bar = 26;
  wxBitmap shot(body.GetWidth(), body.GetHeight() + bar, 24);
  {
    wxMemoryDC dc(shot);
    dc.SetBackground(wxBrush(wxColour(214, 214, 214)));
    dc.Clear();
    dc.SetFont(wxFont(wxFontInfo(10).Bold()));
    dc.SetTextForeground(*wxBLACK);
    const wxSize t = dc.GetTextExtent(w->GetTitle());
    dc.DrawText(w->GetTitle(), (body.GetWidth() - t.x) / 2, (bar - t.y) / 2);
    dc.DrawBitmap(wxBitmap(body), 0, bar);
  }
  return shot.SaveFile(file, wxBITMAP_TYPE_PNG);
}

// Lets each message box open, then notes it, photographs it and presses OK.
class box_photographer : public wxModalDialogHook {
public:
  struct seen {
    wxString caption, message, title;
    long style = 0;
    wxWindow* parent = nullptr;
    bool shot = false;
    bool has_ok = false;
  };

  explicit box_photographer(std::vector<wxPoint> places) : places_(std::move(places)) {
    Register();
  }
  ~box_photographer() override { Unregister(); }

  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxGenericMessageDialog*>(dialog);
    // (The generic box passes the hook twice on its way to the screen.)
    if (box == nullptr || depth_++ > 0) return wxID_NONE;
    seen s;
    s.caption = box->GetCaption();
    s.message = box->GetMessage();
    s.style = box->GetMessageDialogStyle();
    s.parent = box->GetParent();
    boxes.push_back(s);
    const std::size_t n = boxes.size() - 1;
    when_modal([this, n](wxDialog* d) {
      boxes[n].title = d->GetTitle();
      boxes[n].shot = n < places_.size() &&
                      save_titled_screenshot(d, n == 0 ? "message_box.png" : "titled_box.png",
                                             places_[n]);
      wxWindow* ok = d->FindWindow(wxID_OK);
      boxes[n].has_ok = ok != nullptr && wxControl::RemoveMnemonics(ok->GetLabel()) == "OK";
      if (ok != nullptr) {
        wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
        press.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(press);
      }
    });
    return wxID_NONE;  // shown as usual
  }
  void Exit(wxDialog* dialog) override {
    if (dynamic_cast<wxGenericMessageDialog*>(dialog) != nullptr) --depth_;
  }

  std::vector<seen> boxes;

private:
  std::vector<wxPoint> places_;
  int depth_ = 0;
};

// Pixels of a saved screenshot, to tell an empty or repeated one.
std::vector<unsigned char> pixels(const std::string& file) {
  wxImage im(file, wxBITMAP_TYPE_PNG);
  if (!im.IsOk()) return {};
  return std::vector<unsigned char>(im.GetData(), im.GetData() + 3 * im.GetWidth() * im.GetHeight());
}

bool one_colour(const std::vector<unsigned char>& p) {
  for (std::size_t i = 3; i + 2 < p.size(); i += 3)
    if (p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2]) return false;
  return true;
}

}  // namespace

class MessageBoxes : public gui_case {};

TEST_F(MessageBoxes, PlainAndTitledBoxesShowTheirCaptions) {
  install_gui_reporter();
  box_photographer hook({wxPoint(60, 60), wxPoint(500, 400)});
  EXPECT_EQ(box_message("key is neutral element!?!\n will not load!\nresetting to last valid key"),
            1);
  EXPECT_EQ(titled_message("RED ALERT:", "ALERT!!!, error enciphering!!! \n Manual cleaning of "
                                         "sensitive file-fragments mandatory!!"),
            1);
  set_reporter(nullptr);

  ASSERT_EQ(hook.boxes.size(), 2u);
  const char* captions[] = {"Message", "RED ALERT:"};
  for (std::size_t i = 0; i < 2; ++i) {
    const box_photographer::seen& b = hook.boxes[i];
    EXPECT_EQ(b.caption, captions[i]);
    EXPECT_EQ(b.title, captions[i]) << "the window carries the caption";
    EXPECT_EQ(b.style & (wxOK | wxCANCEL | wxYES_NO), wxOK);
    EXPECT_TRUE(b.style & wxCENTRE);
    EXPECT_EQ(b.parent, nullptr);
    EXPECT_TRUE(b.shot) << i;
    EXPECT_TRUE(b.has_ok) << i;
  }
  EXPECT_TRUE(hook.boxes[0].message.StartsWith("key is neutral element!?!"));
  EXPECT_TRUE(hook.boxes[1].message.StartsWith("ALERT!!!, error enciphering!!!"));

  // Every screenshot of the process shows its own window.
  const std::vector<unsigned char> first = pixels("message_box.png");
  const std::vector<unsigned char> second = pixels("titled_box.png");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_FALSE(one_colour(first));
  EXPECT_FALSE(one_colour(second));
  EXPECT_NE(first, second);
}
