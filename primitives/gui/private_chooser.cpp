#include "primitives/private_chooser.h"

#include <dlfcn.h>

#include <memory>
#include <set>
#include <string>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "common/chooser_start.h"

// The toolkit's own calls, looked up in the toolkit library the program has
// already loaded: the build does not need the toolkit's development files,
// and a toolkit without them leaves the chooser as it is.
namespace {

struct g_list {
  void* data;
  g_list* next;
  g_list* prev;
};

template <typename F>
F* toolkit_call(const char* name) {
  return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

using select_filename_fn = int(void* chooser, const char* filename);
using get_filename_fn = char*(void* chooser);
using recent_default_fn = void*();
using recent_items_fn = g_list*(void* manager);
using recent_info_uri_fn = const char*(void* info);
using recent_info_unref_fn = void(void* info);
using list_free_fn = void(g_list* list);
using recent_has_fn = int(void* manager, const char* uri);
using recent_add_fn = int(void* manager, const char* uri);
using recent_remove_fn = int(void* manager, const char* uri, void** error);
using filename_to_uri_fn = char*(const char* filename, const char* hostname, void** error);
using free_fn = void(void* p);
using error_free_fn = void(void* error);
using dialog_response_fn = void(void* dialog, int response);

// The toolkit's answers of a dialog.
constexpr int accept_response = -3;
constexpr int cancel_response = -6;

// The file name as the toolkit wants it: in the file system's encoding.
std::string file_bytes(const wxString& path) {
  const wxCharBuffer b = path.fn_str();
  return b.data() ? std::string(b.data()) : std::string();
}

// The file's URI, as the recent-files list names it; empty when unknown.
std::string uri_of(const wxString& path) {
  auto* to_uri = toolkit_call<filename_to_uri_fn>("g_filename_to_uri");
  auto* g_free = toolkit_call<free_fn>("g_free");
  if (!to_uri || !g_free) return std::string();
  wxFileName fn(path);
  fn.MakeAbsolute();
  void* error = nullptr;
  char* uri = to_uri(file_bytes(fn.GetFullPath()).c_str(), nullptr, &error);
  if (error)
    if (auto* error_free = toolkit_call<error_free_fn>("g_error_free")) error_free(error);
  if (!uri) return std::string();
  std::string out(uri);
  g_free(uri);
  return out;
}

void* recent_manager() {
  auto* get = toolkit_call<recent_default_fn>("gtk_recent_manager_get_default");
  return get ? get() : nullptr;
}

// Every URI the recent-files list holds now.
std::set<std::string> recent_uris() {
  std::set<std::string> uris;
  void* manager = recent_manager();
  auto* items = toolkit_call<recent_items_fn>("gtk_recent_manager_get_items");
  auto* uri = toolkit_call<recent_info_uri_fn>("gtk_recent_info_get_uri");
  auto* unref = toolkit_call<recent_info_unref_fn>("gtk_recent_info_unref");
  auto* list_free = toolkit_call<list_free_fn>("g_list_free");
  if (!manager || !items || !uri || !unref || !list_free) return uris;
  g_list* list = items(manager);
  for (g_list* n = list; n; n = n->next) {
    if (const char* u = uri(n->data)) uris.insert(u);
    unref(n->data);
  }
  list_free(list);
  return uris;
}

// A name in `folder` that names no file there.
wxString absent_name_in(const wxString& folder) {
  wxString name;
  for (int i = 0;; ++i) {
    name = folder + wxFILE_SEP_PATH + wxString::Format(".no-file-selected-%d", i);
    if (!wxFileName::Exists(name)) return name;
  }
}

// How long the chooser may take to record its file, and how often we look.
constexpr long record_wait_ms = 1000;
constexpr unsigned long record_poll_ms = 5;

// The chooser records its file in the recent-files list after it has
// answered, once the file's type is known, and the list is written to disk
// a quarter of a second after each change. Taking the entry out as soon as
// it is there keeps it off the disk. Only the toolkit's own work runs
// meanwhile: user input waits.
void forget_when_recorded(const wxString& path) {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  std::unique_ptr<wxEventLoopBase> own;
  if (!loop) {
    own.reset(wxTheApp->GetTraits()->CreateEventLoop());
    loop = own.get();
  }
  wxStopWatch waited;
  while (waited.Time() < record_wait_ms) {
    loop->YieldFor(wxEVT_CATEGORY_UI);
    if (private_chooser::recent_has(path)) {
      private_chooser::recent_remove(path);
      return;
    }
    wxMilliSleep(record_poll_ms);
  }
}

}  // namespace

namespace private_chooser {

void start_unselected(wxFileDialog& dialog) {
  // The chooser selects its first file only when nothing is waiting to be
  // selected once its folder has loaded; a name that is not there waits, and
  // then selects nothing.
  auto* select = toolkit_call<select_filename_fn>("gtk_file_chooser_select_filename");
  if (!select || !dialog.GetHandle()) return;
  wxString folder = dialog.GetDirectory();
  if (folder.empty()) folder = wxGetCwd();
  select(dialog.GetHandle(), file_bytes(absent_name_in(folder)).c_str());
}

wxString chooser_selection(wxFileDialog& dialog) {
  auto* get = toolkit_call<get_filename_fn>("gtk_file_chooser_get_filename");
  auto* g_free = toolkit_call<free_fn>("g_free");
  if (!get || !g_free || !dialog.GetHandle()) return wxString();
  char* name = get(dialog.GetHandle());
  if (!name) return wxString();
  const wxString out(name, wxConvFile);
  g_free(name);
  return out;
}

bool recent_has(const wxString& path) {
  auto* has = toolkit_call<recent_has_fn>("gtk_recent_manager_has_item");
  void* manager = recent_manager();
  const std::string uri = uri_of(path);
  return has && manager && !uri.empty() && has(manager, uri.c_str());
}

bool recent_add(const wxString& path) {
  auto* add = toolkit_call<recent_add_fn>("gtk_recent_manager_add_item");
  void* manager = recent_manager();
  const std::string uri = uri_of(path);
  return add && manager && !uri.empty() && add(manager, uri.c_str());
}

bool recent_remove(const wxString& path) {
  auto* remove = toolkit_call<recent_remove_fn>("gtk_recent_manager_remove_item");
  void* manager = recent_manager();
  const std::string uri = uri_of(path);
  if (!remove || !manager || uri.empty()) return false;
  void* error = nullptr;
  const bool removed = remove(manager, uri.c_str(), &error);
  if (error)
    if (auto* error_free = toolkit_call<error_free_fn>("g_error_free")) error_free(error);
  return removed;
}

void choose_in(wxFileDialog& dialog, const wxString& path) {
  auto* select = toolkit_call<select_filename_fn>("gtk_file_chooser_select_filename");
  auto* respond = toolkit_call<dialog_response_fn>("gtk_dialog_response");
  if (!select || !respond || !dialog.GetHandle()) return;
  if (path.empty()) {
    respond(dialog.GetHandle(), cancel_response);
    return;
  }
  select(dialog.GetHandle(), file_bytes(path).c_str());
  respond(dialog.GetHandle(), accept_response);
}

}  // namespace private_chooser

wxString choose_private_file(const wxString& message) {
  // Opens in the home folder: the process's own folder holds the program's
  // pictures, no seed.
  wxFileDialog dialog(nullptr, message, chooser_start(wxString(), wxString()), wxEmptyString, "*",
                      wxFD_OPEN);
  private_chooser::start_unselected(dialog);
  const std::set<std::string> recent_before = recent_uris();
  const bool chosen = dialog.ShowModal() == wxID_OK;
  const wxString path = chosen ? dialog.GetPath() : wxString();
  if (chosen && !recent_before.count(uri_of(path))) forget_when_recorded(path);
  return path;
}
