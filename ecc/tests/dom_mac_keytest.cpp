// The dom_mac question and the keyboard, through the X server: a Return
// pressed as it comes up takes the safe answer.
#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "../../common/tests/gui_test_util.h"
#include "ecc/dom_mac.h"
#include "ecc/domlist_integrity.h"

using namespace gui_test;

class DomMacKeys : public gui_case {};

TEST_F(DomMacKeys, AStrayReturnTakesTheSafeAnswer) {
  dom_mac d(nullptr);
  wxWindow* focused = nullptr;
  after(400, [&] {
    focused = wxWindow::FindFocus();
    // Without a window manager the keyboard follows the pointer.
    d.Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(d.GetScreenRect().GetPosition() + wxPoint(10, 10));
    wxTheApp->Yield(true);
    sim.Char(WXK_RETURN);
  });
  after(6000, [&] { close_box(&d); });  // a Return that went nowhere
  EXPECT_EQ(d.ShowModal(), dom_mac_minilist);
  EXPECT_EQ(focused, named(&d, "ID_BUTTON3"));
}
