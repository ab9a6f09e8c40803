/*
 * Opens the shared dialogs on a real display and checks their layout, their answers and the
 * reporter functions that show them. A modal dialog blocks its caller, so a test first queues the
 * user's actions with after, CallAfter or when_modal and then starts the dialog; the queued code
 * runs inside the modal loop and has to end it. Tests share the installed reporter and the flag
 * msg_dialog_on, which with_gui_reporter resets at the end of its scope. Calls from worker threads
 * and file drops are made directly, without a modal loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <wx/dnd.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>

#include "common/ask_dialog.h"
#include "common/ask_input.h"
#include "common/file_drop.h"
#include "common/gui_reporter.h"
#include "common/report.h"
#include "common/thrower.h"
#include "testsupport/recording_reporter.h"
#include "gui_keys.h"
#include "gui_test_util.h"

using namespace gui_test;
namespace fs = std::filesystem;

// The fixtures add nothing to gui_case; separate classes just give each group of tests its own
// suite name.
class Thrower : public gui_case {};
class AskDialogWindow : public gui_case {};
class AskInputWindow : public gui_case {};
class GuiReporter : public gui_case {};

namespace {
// The shared dialogs must never carry the stock identifiers: those would let
// Escape or Enter end them behind the caller's back.
void expect_own_id(wxWindow* w) {
  // A fatal assertion leaves only this helper; the calling test goes on with its next statement.
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->GetId(), wxID_OK) << w->GetName();
  EXPECT_NE(w->GetId(), wxID_CANCEL) << w->GetName();
  // Identifiers the toolkit assigns by itself are negative, so a control created with wxID_ANY
  // fails here as well as one in the stock range.
  EXPECT_TRUE(w->GetId() > 0 && (w->GetId() < wxID_LOWEST || w->GetId() > wxID_HIGHEST))
      << w->GetName() << " has a stock identifier";
}

// The result is null when the window found is not a text control, so callers assert on it before
// using it.
wxTextCtrl* text_named(wxWindow* top, const char* name) {
  return dynamic_cast<wxTextCtrl*>(named(top, name));
}

// Installs the window reporter for one test and puts the headless one back.
struct with_gui_reporter {
  with_gui_reporter() { install_gui_reporter(); }
  ~with_gui_reporter() {
    // Runs on every way out of the test, a failed assertion included. The flag is set too because
    // a test may have switched the dialogs off.
    set_reporter(nullptr);
    msg_dialog_on = true;
  }
};
}  // namespace

TEST_F(Thrower, LayoutAndOkAnswersOne) {
  thrower box(nullptr, "Error\ncould not open file!", 0);
  wxTextCtrl* text = text_named(&box, "ID_TEXTCTRL1");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetValue(), "Error\ncould not open file!");
  EXPECT_TRUE(text->IsMultiLine());
  EXPECT_FALSE(text->IsEditable());
  EXPECT_EQ(text->GetForegroundColour(), wxColour(15, 48, 210));
  EXPECT_EQ(text->GetFont().GetPointSize(), 8);
  auto* ok = dynamic_cast<wxButton*>(named(&box, "ID_BUTTON1"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetLabel(), "Ok");
  EXPECT_EQ(ok->GetFont().GetPointSize(), 11);
  expect_own_id(text);
  expect_own_id(ok);
  // The given 348 x 265, widened so the 379-pixel field is not cut.
  EXPECT_EQ(box.GetClientSize(), wxSize(389, 265));
  EXPECT_EQ(text->GetSize(), wxSize(379, 207));
  EXPECT_EQ(box.GetName(), "id");
  EXPECT_TRUE(box.HasFlag(wxSTAY_ON_TOP));

  // Queued before ShowModal, which does not return until the click has ended the box. The delay
  // gives the window time to be drawn for the screenshot. Capturing by reference works because the
  // box lives on beyond the modal loop.
  after(400, [&] {
    EXPECT_TRUE(save_screenshot(&box, "thrower.png", wxPoint(700, 20)));
    click(&box, "ID_BUTTON1");
  });
  EXPECT_EQ(box.ShowModal(), 1);
}

TEST_F(Thrower, CloseBoxAnswersCancel) {
  thrower box(nullptr, "closing", 0);
  wxTheApp->CallAfter([&] { close_box(&box); });
  EXPECT_EQ(box.ShowModal(), wxID_CANCEL);
}

TEST_F(Thrower, EscapeDoesNotEndIt) {
  thrower box(nullptr, "escape", 0);
  wxTheApp->CallAfter([&] {
    // The click comes after a pause, so an Escape that did end the box would do so first and the
    // answer would not be the 1 of Ok.
    press_escape(&box);
    after(200, [&] { click(&box, "ID_BUTTON1"); });
  });
  EXPECT_EQ(box.ShowModal(), 1);
}

TEST_F(Thrower, OneSecondLimitAnswersZero) {
  with_gui_reporter r;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(throw_msg("nobody presses Ok", 1), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The bound is 900 ms, not 1000, to leave room for timer inaccuracy. There is no upper bound, so
  // a slow machine does not fail the test.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 900);
}

TEST_F(Thrower, OkWithinTheLimitAnswersOne) {
  with_gui_reporter r;
  // Has to be arranged before throw_msg, which returns only when its box has ended.
  when_modal([](wxDialog* d) { click(d, "ID_BUTTON1"); });
  EXPECT_EQ(throw_msg("press Ok", 5), 1);
}

TEST_F(Thrower, SwitchOffPrintsAndAnswersOneAtOnce) {
  with_gui_reporter r;
  // With the flag off even the installed window reporter opens nothing, and the limit of 31
  // seconds below is not waited for. The destructor of r switches the flag on again.
  msg_dialog_on = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(throw_msg("first", 31), 1);
  EXPECT_EQ(throw_msg("second", 0), 1);
  EXPECT_EQ(news_message("third"), 1);
  // The texts run together because nothing, not even a line end, is added to them.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "firstsecondthird");
  EXPECT_EQ(modal_dialog(), nullptr);
}

TEST_F(AskDialogWindow, LayoutAndAnswers) {
  {
    AskDialog ask(nullptr, "Overwrite the file?\nIt exists already.");
    wxTextCtrl* q = text_named(&ask, "ID_TEXTCTRL1");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetValue(), "Overwrite the file?\nIt exists already.");
    EXPECT_FALSE(q->IsEditable());
    auto* ok = dynamic_cast<wxButton*>(named(&ask, "ID_OK"));
    // The window name is ID_CANCEL while the label reads "No"; the lookup goes by name, and
    // expect_own_id below checks that the number is not the stock wxID_CANCEL.
    auto* no = dynamic_cast<wxButton*>(named(&ask, "ID_CANCEL"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(ok->GetLabel(), "Ok");
    EXPECT_EQ(no->GetLabel(), "No");
    // No default answer: a stray Enter lands on "No", which has the focus.
    EXPECT_EQ(ask.GetDefaultItem(), nullptr);
    expect_own_id(q);
    expect_own_id(ok);
    expect_own_id(no);
    EXPECT_EQ(ask.GetName(), "wxID_ANY");
    after(400, [&] {
      EXPECT_TRUE(save_screenshot(&ask, "askdialog.png", wxPoint(700, 360)));
      // Asked from inside the modal loop, since a window has the keyboard focus only once it is
      // shown.
      EXPECT_EQ(wxWindow::FindFocus(), no);
      click(&ask, "ID_OK");
    });
    EXPECT_EQ(ask.ShowModal(), 1);
  }
  {
    AskDialog ask(nullptr, "No?");
    wxTheApp->CallAfter([&] { click(&ask, "ID_CANCEL"); });
    EXPECT_EQ(ask.ShowModal(), 0);
  }
  {
    AskDialog ask(nullptr, "Closed?");
    wxTheApp->CallAfter([&] {
      press_escape(&ask);
      after(200, [&] { close_box(&ask); });
    });
    EXPECT_EQ(ask.ShowModal(), 0);
  }
}

TEST_F(AskDialogWindow, AShortQuestionKeepsTheGivenSize) {
  AskDialog short_q(nullptr, "?");
  AskDialog two_lines(nullptr, "Overwrite?\nIt exists.");
  // Neither dialog is shown: the size is settled by the constructor. One line and two lines both
  // fit the given field, so the sizes must be equal.
  EXPECT_EQ(short_q.GetSize(), two_lines.GetSize());
  EXPECT_EQ(text_named(&short_q, "ID_TEXTCTRL1")->GetSize(), wxSize(277, 113));
}

TEST_F(AskDialogWindow, EscapeDoesNotEndIt) {
  AskDialog ask(nullptr, "escape?");
  wxTheApp->CallAfter([&] {
    press_escape(&ask);
    after(200, [&] { click(&ask, "ID_OK"); });
  });
  EXPECT_EQ(ask.ShowModal(), 1);
}

TEST_F(AskInputWindow, LayoutAndOkCopiesTheAnswer) {
  wxString answer = "John";
  AskInput in(nullptr, "Name of the key holder:", &answer);
  EXPECT_EQ(in.GetTitle(), "Answer in 90 seconds");
  EXPECT_EQ(in.GetName(), "id");
  wxTextCtrl* prompt = text_named(&in, "ID_TEXTCTRL1");
  wxTextCtrl* field = text_named(&in, "ID_TEXTCTRL2");
  ASSERT_NE(prompt, nullptr);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(prompt->GetValue(), "Name of the key holder:");
  // The prompt is disabled altogether, whereas the text in the other two dialogs is merely not
  // editable.
  EXPECT_FALSE(prompt->IsEnabled());
  EXPECT_EQ(field->GetValue(), "John");
  auto* label = dynamic_cast<wxStaticText*>(named(&in, "ID_STATICTEXT2"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetLabel(), "Input:");
  auto* cancel = dynamic_cast<wxButton*>(named(&in, "ID_BUTTON1"));
  auto* ok = dynamic_cast<wxButton*>(named(&in, "ID_BUTTON2"));
  ASSERT_NE(cancel, nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(cancel->GetLabel(), "Cancel");
  EXPECT_EQ(ok->GetLabel(), "OK");
  EXPECT_EQ(cancel->GetBackgroundColour(), wxColour(246, 208, 208));
  EXPECT_EQ(ok->GetBackgroundColour(), wxColour(186, 242, 204));
  // The casts are needed because a braced list in a range-for must have one element type, and
  // wxTextCtrl* and wxButton* differ.
  for (wxWindow* w : {static_cast<wxWindow*>(prompt), static_cast<wxWindow*>(field),
                      static_cast<wxWindow*>(cancel), static_cast<wxWindow*>(ok)})
    expect_own_id(w);

  after(400, [&] {
    EXPECT_TRUE(save_screenshot(&in, "askinput.png", wxPoint(600, 700)));
    field->SetValue("Jane Doe");
    click(&in, "ID_BUTTON2");
  });
  EXPECT_EQ(in.ShowModal(), 1);
  EXPECT_EQ(answer, "Jane Doe");
}

TEST_F(AskInputWindow, MaskedModeHidesTheAnswerAndEmptiesTheFieldOnceTaken) {
  wxString answer;
  // The final true selects masked input; the arguments before it are the defaults, spelled out to
  // reach it.
  AskInput in(nullptr, "Give key_export password:", &answer, wxID_ANY, wxDefaultPosition,
              wxDefaultSize, true);
  wxTextCtrl* field = text_named(&in, "ID_TEXTCTRL2");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD));
  EXPECT_FALSE(text_named(&in, "ID_TEXTCTRL1")->HasFlag(wxTE_PASSWORD));
  after(400, [&] {
    // Filled in before the screenshot, so that the picture shows how typed characters are masked.
    field->SetValue("s3cret words");
    EXPECT_TRUE(save_screenshot(&in, "askinput_masked.png", wxPoint(600, 700)));
    click(&in, "ID_BUTTON2");
  });
  EXPECT_EQ(in.ShowModal(), 1);
  EXPECT_EQ(answer, "s3cret words");
  // The dialog is a local object, so its field can still be read after ShowModal. The typed secret
  // must then be in the answer alone.
  EXPECT_TRUE(field->GetValue().empty());

  AskInput plain(nullptr, "Name:", &answer);
  EXPECT_FALSE(text_named(&plain, "ID_TEXTCTRL2")->HasFlag(wxTE_PASSWORD));
}

TEST_F(AskInputWindow, EnterTakesTheProposal) {
  wxString answer = "John";
  AskInput in(nullptr, "Name:", &answer);
  wxTheApp->CallAfter([&] {
    wxTextCtrl* field = text_named(&in, "ID_TEXTCTRL2");
    // Sends the event that Enter causes straight to the field's handler, which tests the reaction
    // without depending on keyboard focus. The next test goes through real key presses.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(enter);
  });
  EXPECT_EQ(in.ShowModal(), 1);
  EXPECT_EQ(answer, "John");
}

TEST_F(AskInputWindow, EnterOnTheKeyboardAnswers) {
  wxString answer = "John";
  AskInput in(nullptr, "Name:", &answer);
  after(300, [&] {
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    text_named(&in, "ID_TEXTCTRL2")->ChangeValue("Jane");
    key_enter(&in, "ID_TEXTCTRL2");
  });
  EXPECT_EQ(in.ShowModal(), 1);
  EXPECT_EQ(answer, "Jane");
}

TEST_F(AskInputWindow, CancelCloseAndEscape) {
  {
    wxString answer = "proposal";
    AskInput in(nullptr, "Cancel:", &answer);
    wxTheApp->CallAfter([&] { click(&in, "ID_BUTTON1"); });
    EXPECT_EQ(in.ShowModal(), 0);
    EXPECT_EQ(answer, "");
  }
  {
    wxString answer = "proposal";
    AskInput in(nullptr, "Close:", &answer);
    wxTheApp->CallAfter([&] {
      press_escape(&in);
      after(200, [&] {
        // This check is what proves that Escape was ignored: closing also returns 0 and empties
        // the answer, so the result alone would not show which of the two ended the dialog.
        EXPECT_TRUE(in.IsModal());
        close_box(&in);
      });
    });
    EXPECT_EQ(in.ShowModal(), 0);
    EXPECT_EQ(answer, "");
  }
}

// The 30-second ticks are fed to the dialog by hand: two keep it open, the
// third ends it with an empty answer and the time-out message.
TEST_F(AskInputWindow, ThirdTickGivesUp) {
  wxString answer = "typed";
  AskInput in(nullptr, "Slow:", &answer);
  auto tick = [&] {
    // The timer is never started. It only lends its identifier to the event, so that the dialog's
    // handler for ID_TIMER1 takes it for a real tick.
    wxTimer stand_in(&in, AskInput::ID_TIMER1);
    wxTimerEvent ev(stand_in);
    in.GetEventHandler()->ProcessEvent(ev);
  };
  wxTheApp->CallAfter([&] {
    tick();
    tick();
    // Two ticks stand for 60 seconds, and the dialog must still be running. The third one ends it,
    // so the check has to come before that call.
    EXPECT_TRUE(in.IsModal());
    tick();
  });
  testing::internal::CaptureStdout();  // the headless reporter prints the message
  EXPECT_EQ(in.ShowModal(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "timeout\ncancelling dialog!");
  EXPECT_EQ(answer, "");
}

TEST_F(AskInputWindow, OkAfterTwoTicksStillAnswers) {
  wxString answer;
  AskInput in(nullptr, "Late:", &answer);
  wxTheApp->CallAfter([&] {
    // Brings the dialog into its last interval, where an Ok must still win over the time-out.
    for (int i = 0; i < 2; ++i) {
      wxTimer stand_in(&in, AskInput::ID_TIMER1);
      wxTimerEvent ev(stand_in);
      in.GetEventHandler()->ProcessEvent(ev);
    }
    text_named(&in, "ID_TEXTCTRL2")->SetValue("just in time");
    click(&in, "ID_BUTTON2");
  });
  EXPECT_EQ(in.ShowModal(), 1);
  EXPECT_EQ(answer, "just in time");
}

TEST_F(GuiReporter, QuestionsOnTheMainThreadOpenTheDialogs) {
  with_gui_reporter r;
  // Each when_modal is placed before the question it answers, because the question blocks until
  // the dialog closes.
  when_modal([](wxDialog* d) { click(d, "ID_OK"); });
  EXPECT_EQ(ask_yes_no("Go on?"), 1);
  when_modal([](wxDialog* d) { close_box(d); });
  EXPECT_EQ(ask_yes_no("Go on?"), 0);

  wxString answer = "proposed";
  when_modal([](wxDialog* d) {
    EXPECT_EQ(text_named(d, "ID_TEXTCTRL2")->GetValue(), "proposed");
    text_named(d, "ID_TEXTCTRL2")->SetValue("typed");
    click(d, "ID_BUTTON2");
  });
  EXPECT_EQ(ask_input("Word:", answer), 1);
  EXPECT_EQ(answer, "typed");
  // The answer still holds "typed" from the previous dialog, so the empty string below shows that
  // cancelling cleared it.
  when_modal([](wxDialog* d) { click(d, "ID_BUTTON1"); });
  EXPECT_EQ(ask_input("Word:", answer), 0);
  EXPECT_EQ(answer, "");

  when_modal([](wxDialog* d) { close_box(d); });
  EXPECT_EQ(throw_msg("closed", 0), wxID_CANCEL);
}

TEST_F(GuiReporter, ProgressOnTheMainThread) {
  with_gui_reporter r;
  std::unique_ptr<progress_display> p = open_progress("Working", "step 1", 10);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->update(5, "step 2"));
  EXPECT_TRUE(p->update(10));
}

// From a worker no window opens: the texts go to standard error and the
// calls answer at once.
TEST_F(GuiReporter, WorkerThreadsGetNoWindows) {
  with_gui_reporter r;
  struct answers {
    // None of the calls is expected to return -1, so a member the worker never reached fails its
    // check. For the same reason main starts as true and progress as false.
    int news = -1, thrown = -1, yes = -1, input = -1;
    wxString answer;
    bool progress = false;
    bool main = true;
  } got;
  // A non-empty start makes it visible that a question from a worker, answered as cancelled, also
  // empties the answer.
  got.answer = "proposed";
  testing::internal::CaptureStderr();
  std::thread worker([&got] {
    got.main = wxThread::IsMain();
    got.news = news_message("news from a worker");
    got.thrown = throw_msg("thrown from a worker", 31);
    got.yes = ask_yes_no("yes from a worker?");
    got.input = ask_input("input from a worker?", got.answer);
    std::unique_ptr<progress_display> p = open_progress("t", "m", 3);
    got.progress = p != nullptr && p->update(1);
  });
  // The main thread runs no event loop while it waits, so a call that handed its window to that
  // loop and waited for the result would hang here. After the join the members of got can be read
  // without a lock.
  worker.join();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(got.main);
  EXPECT_EQ(got.news, 1);
  EXPECT_EQ(got.thrown, 1);
  EXPECT_EQ(got.yes, 0);
  EXPECT_EQ(got.input, 0);
  EXPECT_EQ(got.answer, "");
  EXPECT_TRUE(got.progress);
  // The title "t" and message "m" of the progress display are absent: progress from a worker is
  // silent, while each message or question gets a line of its own.
  EXPECT_EQ(err,
            "news from a worker\nthrown from a worker\nyes from a worker?\n"
            "input from a worker?\n");
  EXPECT_EQ(modal_dialog(), nullptr);
}

namespace {
// Answers the toolkit's own message box in place of a user: the box is
// recorded and not shown.
class message_box_answerer : public wxModalDialogHook {
public:
  // The hook is active from construction to destruction, so the object's scope decides which
  // dialogs are intercepted.
  message_box_answerer() { Register(); }
  ~message_box_answerer() override { Unregister(); }
  // The toolkit calls this before a modal dialog is shown. Any result other than wxID_NONE becomes
  // the dialog's answer and the window does not appear.
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    // Dialogs of other kinds are let through and open as usual.
    if (box == nullptr) return wxID_NONE;
    ++count;
    // Copied now because the box may be gone by the time the test looks at the values.
    message = box->GetMessage();
    caption = box->GetCaption();
    style = box->GetMessageDialogStyle();
    parent = box->GetParent();
    return wxID_CANCEL;  // closed without OK: news still answers 1
  }
  void Exit(wxDialog*) override {}

  int count = 0;
  wxString message, caption;
  long style = 0;
  wxWindow* parent = nullptr;
};
}  // namespace

TEST_F(GuiReporter, NewsOnTheMainThreadShowsTheMessageBox) {
  with_gui_reporter r;
  message_box_answerer box;
  EXPECT_EQ(news_message("Ellipse list not found."), 1);
  EXPECT_EQ(box.count, 1);
  EXPECT_EQ(box.message, "Ellipse list not found.");
  EXPECT_EQ(box.caption, "News:");
  // The mask keeps just the button bits, so the comparison fails if Cancel or Yes and No were
  // added to OK, whatever other style bits are set.
  EXPECT_EQ(box.style & (wxOK | wxCANCEL | wxYES_NO), wxOK);
  EXPECT_TRUE(box.style & wxCENTRE);
  EXPECT_TRUE(box.style & wxSTAY_ON_TOP);
  EXPECT_EQ(box.parent, nullptr);
}

// ---- The file-drop adapter ------------------------------------------------------------

namespace {
// Also notes whether the busy cursor was up while each message showed.
struct drop_messages : testsupport::recording_reporter {
  int thrown(const wxString& text, int seconds) override {
    // The cursor state has to be read while the message is being reported; after the drop it is
    // back to normal. The base class then logs the message and supplies the answer.
    busy_while_shown.push_back(wxIsBusy());
    return recording_reporter::thrown(text, seconds);
  }
  std::vector<bool> busy_while_shown;
};
class FileDrop : public gui_case {};
}  // namespace

TEST_F(FileDrop, OneFileFillsTheFieldUnderTheBusyCursor) {
  std::string folder = (fs::temp_directory_path() / "qk_drop_XXXXXX").string();
  // mkdtemp replaces the six X in place, which is why it gets the string's writable buffer; folder
  // then holds the real name.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string file = folder + "/dropped.txt";
  { std::ofstream(file) << "dropped"; }
  wxDialog dlg(nullptr, wxID_ANY, "drop here", wxDefaultPosition, wxSize(420, 120));
  auto* field = new wxTextCtrl(&dlg, wxID_ANY, "as it was", wxPoint(10, 10), wxSize(390, 30));
  field->SetName("file_field");
  bool busy = false, enabled = true, notice = false;
  // The window takes ownership of the drop target, so nothing here deletes it. The handler stores
  // what it sees, because the busy state is over when OnDropFiles returns.
  field->SetDropTarget(new single_file_drop_target([&](const wxString& path) {
    busy = wxIsBusy();
    enabled = dlg.IsEnabled();
    // Looks for a visible top-level window other than the dialog, which is how the busy notice is
    // recognised.
    for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
      if (n->GetData() != &dlg && n->GetData()->IsShown()) notice = true;
    field->SetValue(path);
  }));
  dlg.Show();
  // Calling OnDropFiles through the base class takes the place of a mouse drag; the coordinates 5,
  // 5 just complete the call.
  auto* target = dynamic_cast<wxFileDropTarget*>(field->GetDropTarget());
  ASSERT_NE(target, nullptr);

  drop_messages rec;
  wxArrayString two;
  two.Add(wxString::FromUTF8(file));
  two.Add(wxString::FromUTF8(file));
  EXPECT_FALSE(target->OnDropFiles(5, 5, two));
  wxArrayString absent;
  absent.Add(wxString::FromUTF8(file + ".absent"));
  EXPECT_FALSE(target->OnDropFiles(5, 5, absent));
  // An empty drop is refused silently, so three refusals leave only two messages.
  EXPECT_FALSE(target->OnDropFiles(5, 5, wxArrayString()));
  EXPECT_EQ(rec.messages(), (std::vector<wxString>{"Can only enter single filename here.\nDrop rejected!",
                                                    "File does not exist\nDrop rejected!"}));
  EXPECT_EQ(rec.busy_while_shown, (std::vector<bool>{true, true}));
  EXPECT_EQ(field->GetValue(), "as it was");

  wxArrayString one;
  one.Add(wxString::FromUTF8(file));
  EXPECT_TRUE(target->OnDropFiles(5, 5, one));
  EXPECT_TRUE(busy);
  EXPECT_FALSE(enabled) << "every window is disabled while the file is added";
  EXPECT_TRUE(notice) << "the busy notice is up";
  EXPECT_EQ(field->GetValue(), wxString::FromUTF8(file));
  EXPECT_FALSE(wxIsBusy());
  EXPECT_TRUE(dlg.IsEnabled());
  EXPECT_TRUE(save_screenshot(&dlg, "file_drop.png", wxPoint(40, 600)));
  fs::remove_all(folder);
}

// With the dialog's busy flag: held set over the whole drop (the refusals'
// boxes and the accepted file's handler), then put back as it was found.
TEST_F(FileDrop, TheDialogsBusyFlagCoversTheWholeDrop) {
  std::string folder = (fs::temp_directory_path() / "qk_drop_XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string file = folder + "/dropped.txt";
  { std::ofstream(file) << "dropped"; }
  wxDialog dlg(nullptr, wxID_ANY, "drop here", wxDefaultPosition, wxSize(420, 120));
  auto* field = new wxTextCtrl(&dlg, wxID_ANY, "", wxPoint(10, 10), wxSize(390, 30));
  // Starting from 1 as well as from 0 tells restoring the flag apart from simply clearing it: with
  // 1 found, a cleared flag would fail the comparisons after each drop.
  for (const std::uint8_t found : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(int(found));
    std::uint8_t busy = found;
    std::vector<int> seen;
    field->SetDropTarget(
        new single_file_drop_target([&](const wxString&) { seen.push_back(busy); }, busy));
    auto* target = dynamic_cast<wxFileDropTarget*>(field->GetDropTarget());
    ASSERT_NE(target, nullptr);
    testsupport::recording_reporter rec;
    // Called while a refusal is being reported, this notes the flag at a moment the test could not
    // otherwise observe.
    rec.thrown_answer = [&](const wxString&) {
      seen.push_back(busy);
      return 1;
    };
    wxArrayString two, absent, one;
    two.Add(wxString::FromUTF8(file));
    two.Add(wxString::FromUTF8(file));
    absent.Add(wxString::FromUTF8(file + ".absent"));
    one.Add(wxString::FromUTF8(file));
    EXPECT_FALSE(target->OnDropFiles(5, 5, two));
    EXPECT_EQ(busy, found);
    EXPECT_FALSE(target->OnDropFiles(5, 5, absent));
    EXPECT_EQ(busy, found);
    EXPECT_TRUE(target->OnDropFiles(5, 5, one));
    EXPECT_EQ(busy, found);
    // One entry for each refusal and one from the accepted file's handler, all with the flag set,
    // even in the pass that began with 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(rec.messages().size(), 2u);
  }
  fs::remove_all(folder);
}

namespace {
// A message as long as the program's longest, with a path, a word wider than
// any screen and more lines than the given size holds.
wxString long_text() {
  wxString t = "Warning! The file\n/home/someone/.config/quilmk/key_tray/";
  t += wxString('d', 60) + "/" + wxString('e', 60) + ".pubkey_cph";
  t += "\ncould not be read, and the key it should hold was not loaded; the rest of the "
       "list is kept as it was before and nothing has been written.\n";
  for (int i = 0; i < 12; ++i) t += wxString::Format("line %d of the report\n", i + 1);
  wxString digits;
  // These 300 digits contain no blank, so the text can only be wrapped by breaking inside the
  // word.
  for (int i = 0; i < 300; ++i) digits += wxString::Format("%d", i % 10);
  return t + digits + "\nThe last line.";
}

// Every line end and the last character lie inside the field's visible area:
// nothing of the text is cut.
void expect_all_shown(wxTextCtrl* field) {
  const wxString text = field->GetValue();
  const wxSize area = field->GetClientSize();
  std::vector<long> ends;
  for (size_t i = 0; i < text.length(); ++i)
    if (text[i] == '\n') ends.push_back(static_cast<long>(i));
  // The text does not end in a line end, so its last position is added by hand.
  ends.push_back(field->GetLastPosition());
  for (long pos : ends) {
    // A string index serves as a position in the control, which requires that a line end counts as
    // one position. Where no coordinates can be given the result is -1, -1, which the check below
    // rejects.
    const wxPoint p = field->PositionToCoords(pos);
    EXPECT_TRUE(p.x >= 0 && p.x < area.x && p.y >= 0 && p.y < area.y)
        << field->GetName() << ": position " << pos << " at " << p.x << "," << p.y
        << " outside " << area.x << "x" << area.y;
  }
}

// What differs between the three dialogs for check_long: the names of the text field and of the
// button that ends the box, the screenshot's file and place, and the lower bound for the size.
struct long_case {
  const char* screenshot;
  wxPoint place;
  const char* field;
  const char* ok;
  wxSize least;  // the box's given size
};

// Shows `box` with the long text, checks it from inside its modal loop and
// ends it with its "Ok".
void check_long(wxDialog& box, const long_case& c) {
  // The sizes can be checked before the box is shown, as its constructor has already fitted it to
  // the text.
  EXPECT_GE(box.GetClientSize().x, c.least.x);
  EXPECT_GE(box.GetClientSize().y, c.least.y);
  EXPECT_LE(box.GetSize().x, 1024);
  EXPECT_LE(box.GetSize().y, 768);
  after(400, [&box, c] {
    wxTextCtrl* field = text_named(&box, c.field);
    ASSERT_NE(field, nullptr);
    // The rectangle is relative to the box's client area, so its right and bottom edges compare
    // directly with the client size.
    const wxRect r = field->GetRect();
    EXPECT_LE(r.GetRight(), box.GetClientSize().x) << "the field is cut by the box";
    EXPECT_LE(r.GetBottom(), box.GetClientSize().y) << "the field is cut by the box";
    expect_all_shown(field);
    EXPECT_TRUE(save_screenshot(&box, c.screenshot, c.place));
    click(&box, c.ok);
  });
  EXPECT_EQ(box.ShowModal(), 1);
}
}  // namespace

class LongTexts : public gui_case {};

TEST_F(LongTexts, ThrowerGrowsToItsText) {
  thrower box(nullptr, long_text(), 0);
  // The short box is a temporary that is gone after this statement; only its size is kept for
  // comparison.
  const wxSize small = thrower(nullptr, "short", 0).GetSize();
  EXPECT_GT(box.GetSize().x, small.x);
  EXPECT_GT(box.GetSize().y, small.y);
  check_long(box, {"thrower_long.png", wxPoint(10, 10), "ID_TEXTCTRL1", "ID_BUTTON1",
                   wxSize(348, 265)});
}

TEST_F(LongTexts, AskDialogGrowsToItsQuestion) {
  AskDialog ask(nullptr, long_text());
  const wxSize small = AskDialog(nullptr, "?").GetSize();
  EXPECT_GT(ask.GetSize().x, small.x);
  EXPECT_GT(ask.GetSize().y, small.y);
  check_long(ask, {"askdialog_long.png", wxPoint(10, 10), "ID_TEXTCTRL1", "ID_OK",
                   small});
}

TEST_F(LongTexts, AskInputGrowsToItsPrompt) {
  wxString answer = "proposal";
  AskInput in(nullptr, long_text(), &answer);
  wxString unused;
  const wxSize small = AskInput(nullptr, "Name:", &unused).GetSize();
  // The width may stay as it was, since long lines wrap; the height has to grow.
  EXPECT_GE(in.GetSize().x, small.x);
  EXPECT_GT(in.GetSize().y, small.y);
  EXPECT_FALSE(text_named(&in, "ID_TEXTCTRL1")->IsEnabled());
  check_long(in, {"askinput_long.png", wxPoint(10, 10), "ID_TEXTCTRL1", "ID_BUTTON2", small});
  // Ok was pressed without typing, so the proposal comes back as the answer.
  EXPECT_EQ(answer, "proposal");
}

// Past what the screen holds the boxes stop growing and their text scrolls.
TEST_F(LongTexts, AHugeTextStaysWithinTheSmallestScreen) {
  wxString huge;
  for (int i = 0; i < 300; ++i) huge += wxString::Format("line %d\n", i);
  thrower box(nullptr, huge, 0);
  AskDialog ask(nullptr, huge);
  for (wxDialog* d : {static_cast<wxDialog*>(&box), static_cast<wxDialog*>(&ask)}) {
    EXPECT_LE(d->GetSize().x, 1024);
    EXPECT_LE(d->GetSize().y, 768);
    // The lower bound shows that the box did grow before it stopped; staying at the small given
    // size would satisfy the two upper bounds as well.
    EXPECT_GT(d->GetSize().y, 500);
  }
}

// The boxes from a worker open no window either: caption and text go to
// standard error.
TEST_F(GuiReporter, WorkerThreadsGetNoBoxes) {
  with_gui_reporter r;
  int plain = -1, titled = -1;
  testing::internal::CaptureStderr();
  std::thread worker([&] {
    plain = box_message("plain from a worker");
    titled = titled_message("RED ALERT:", "titled from a worker");
  });
  worker.join();
  // box_message has no caption argument, yet "Message" is printed as its caption, on a line before
  // the text.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Message\nplain from a worker\nRED ALERT:\ntitled from a worker\n");
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(titled, 1);
  EXPECT_EQ(modal_dialog(), nullptr);
}
