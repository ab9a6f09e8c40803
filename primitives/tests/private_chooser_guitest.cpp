// The seed-file chooser under a real display: it opens in a folder of files
// with none of them selected, and the file the user picks stays out of the
// desktop's list of recent files while the user's own entries stay in it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filefn.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>

#include "../../common/tests/gui_test_util.h"
#include "primitives/pool_prompts_gui.h"
#include "primitives/private_chooser.h"

namespace fs = std::filesystem;
using namespace gui_test;

namespace {

// This program keeps its desktop lists (recent files among them) in a folder
// of its own, set before the toolkit starts: the user's list is not touched,
// and test programs running side by side do not write into each other's.
const bool own_data_home = [] {
  static const std::string dir =
      (fs::temp_directory_path() / ("guitest_data_" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(dir, ec);
  });
  return true;
}();

// Lets the toolkit finish its background work until `done` holds (at most
// two seconds).
bool settle(const std::function<bool()>& done) {
  wxStopWatch w;
  while (w.Time() < 2000) {
    wxTheApp->Yield(true);
    if (done()) return true;
    wxMilliSleep(10);
  }
  return done();
}

// A picture of the toolkit's chooser window: wx does not keep its place and
// size, so they are asked of the toolkit.
bool chooser_screenshot(wxFileDialog* chooser, const wxString& file) {
  using get_pair_fn = void(void*, int*, int*);
  auto* get_position = reinterpret_cast<get_pair_fn*>(dlsym(RTLD_DEFAULT, "gtk_window_get_position"));
  auto* get_size = reinterpret_cast<get_pair_fn*>(dlsym(RTLD_DEFAULT, "gtk_window_get_size"));
  if (!get_position || !get_size || !chooser->GetHandle()) return false;
  int x = 0, y = 0, w = 0, h = 0;
  get_position(chooser->GetHandle(), &x, &y);
  get_size(chooser->GetHandle(), &w, &h);
  if (w <= 0 || h <= 0) return false;
  wxBitmap shot(w, h, 24);
  {
    wxScreenDC screen;
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, w, h, &screen, x, y);
  }
  return shot.SaveFile(file, wxBITMAP_TYPE_PNG);
}

// Hands each file chooser, as it is about to be shown, to `fn` once (the
// toolkit's chooser runs a modal loop of its own, so it is caught on its way
// in; its way in passes the hook twice).
class on_chooser : public wxModalDialogHook {
public:
  explicit on_chooser(std::function<void(wxFileDialog*)> fn) : fn_(std::move(fn)) { Register(); }
  ~on_chooser() override { Unregister(); }
  int Enter(wxDialog* dialog) override {
    auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
    if (chooser && chooser != last_) fn_(chooser);
    if (chooser) last_ = chooser;
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

private:
  std::function<void(wxFileDialog*)> fn_;
  wxFileDialog* last_ = nullptr;
};

class PrivateChooser : public gui_case {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("seed_chooser_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // The program's folder: its background picture sorts first.
    for (const char* f : {"elliptic_m5_p4_360e_a.png", "seed.bin", "zz_notes.txt"})
      std::ofstream(dir_ / f) << "bytes to prime the pool with\n";
    old_cwd_ = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(dir_.string())));
    // The chooser opens in the home folder: here the same folder.
    if (const char* home = std::getenv("HOME")) old_home_ = home;
    ::setenv("HOME", dir_.string().c_str(), 1);
  }
  void TearDown() override {
    if (old_home_.empty()) {
      ::unsetenv("HOME");
    } else {
      ::setenv("HOME", old_home_.c_str(), 1);
    }
    wxSetWorkingDirectory(old_cwd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    gui_case::TearDown();
  }
  wxString path(const char* f) const { return wxString::FromUTF8((dir_ / f).string()); }

  fs::path dir_;
  wxString old_cwd_;
  std::string old_home_;
};

}  // namespace

TEST_F(PrivateChooser, OpensUnselectedAndLeavesNoRecentEntry) {
  const wxString seed = path("seed.bin");
  const wxString users_own = path("zz_notes.txt");
  ASSERT_TRUE(private_chooser::recent_add(users_own));
  ASSERT_TRUE(settle([&] { return private_chooser::recent_has(users_own); }));
  ASSERT_FALSE(private_chooser::recent_has(seed));

  wxString selected_at_open = "<never looked at>";
  on_chooser hook([&](wxFileDialog* chooser) {
    // The folder loads in the background; the toolkit selects its first file
    // once it has, unless told otherwise.
    after(1500, [&, chooser] {
      EXPECT_EQ(chooser->GetDirectory(), wxString::FromUTF8(dir_.string())) << "the home folder";
      selected_at_open = private_chooser::chooser_selection(*chooser);
      // The working folder is the test's own; the picture goes where the others do.
      EXPECT_TRUE(chooser_screenshot(chooser, old_cwd_ + "/seed_chooser.png"));
      private_chooser::choose_in(*chooser, seed);
    });
  });
  gui_pool_prompts prompts;
  EXPECT_EQ(prompts.select_file("Choose a file to prime random class"), seed);
  EXPECT_EQ(selected_at_open, "");

  // Whatever the toolkit still had to do about the choice is done now.
  settle([] { return false; });
  EXPECT_FALSE(private_chooser::recent_has(seed));
  EXPECT_TRUE(private_chooser::recent_has(users_own));
}

TEST_F(PrivateChooser, CancelChoosesNothing) {
  on_chooser hook([](wxFileDialog* chooser) {
    after(500, [chooser] { private_chooser::choose_in(*chooser, wxEmptyString); });
  });
  EXPECT_EQ(choose_private_file("Choose a file to prime random class"), "");
}
