/*
 * Builds the main window from the menu table, then runs the start-up from inside the constructor.
 * The table drives identifiers, menu items, event bindings and enabled states alike, with the
 * menu_entry value as the common index, while menu_controller decides what an entry does. Two
 * flags, startup_done_ and settings_stored_, decide whether closing the window still has to write
 * the settings.
 */
#include "app/paxhold_frame.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "app/settings_file.h"
#include "common/ask_dialog.h"
#include "common/report.h"

namespace {

// The identifiers, taken in the order the window creates what they name.
struct frame_identifiers {
  long picture = wxNewId();
  std::array<long, menu_entry_count> entries{};
  std::array<long, 3> submenus{};
  long status = 0;

  // A submenu takes its identifier just before its first entry: a plain entry followed by two
  // entries of one submenu gives the order entry, submenu, first, second. The entries of a submenu
  // must stand together in the table, and the submenus in enum order, because slots are handed out
  // by counting but read by enum value. A submenu split in two would take a second slot of the
  // three.
  frame_identifiers() {
    std::size_t sub = 0;
    submenu_id last = submenu_id::none;
    for (const menu_item& it : menu_table()) {
      if (it.submenu != submenu_id::none && it.submenu != last) {
        submenus[sub++] = wxNewId();
      }
      last = it.submenu;
      entries[std::size_t(it.entry)] = wxNewId();
    }
    status = wxNewId();
  }
};

// Must stay above the static members that copy from it: within one source file, globals are
// initialised in order of definition.
const frame_identifiers ids;

// Value 1 maps to slot 0. Not to be called with submenu_id::none, which has no slot.
std::size_t submenu_index(submenu_id s) { return std::size_t(s) - 1; }

class frame_startup_dialogs : public startup_dialogs {
public:
  frame_startup_dialogs(wxWindow* frame, const std::function<int(wxWindow*)>& dom_mac)
      : frame_(frame), dom_mac_(dom_mac) {}
  int ask_yes_no(const wxString& question) override {
    AskDialog dialog(frame_, question);
    return dialog.ShowModal();
  }
  wxString choose_folder(const wxString& prompt) override {
    // Cancelling gives an empty string, which the start-up receives as the answer.
    return wxDirSelector(prompt, wxEmptyString, wxDD_DEFAULT_STYLE, wxDefaultPosition, nullptr);
  }
  // Without a dom_mac dialog the answer is "no choice": the list is not read
  // and the two program domains are used.
  int dom_mac() override { return dom_mac_ ? dom_mac_(frame_) : -1; }

private:
  wxWindow* frame_;
  const std::function<int(wxWindow*)>& dom_mac_;
};

}  // namespace

const wxColour paxholdFrame::background(209, 187, 245);
const long paxholdFrame::ID_STATICBITMAP2 = ids.picture;
const long paxholdFrame::ID_STATUSBAR1 = ids.status;

long paxholdFrame::entry_id(menu_entry e) { return ids.entries[std::size_t(e)]; }
long paxholdFrame::submenu_id_of(submenu_id s) { return ids.submenus[submenu_index(s)]; }

paxholdFrame::paxholdFrame(wxWindow* parent, wxWindowID id, frame_services& services)
    : s_(services) {
  Create(parent, id, _("Crypto_gruvs_Full"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_FRAME_STYLE, "id");
  build_window();
  // Made before the menu bar, since refresh_entries asks it for each entry's state, and before the
  // start-up, since make_tools also sets the parent of the login dialogs.
  controller_ = std::make_unique<menu_controller>(
      s_.ctx,
      menu_hooks{s_.check_armed, [this] { request_close(); },
                 [this](bool) { refresh_entries(); },
                 [this] { store_settings(); }},
      s_.make_tools ? s_.make_tools(*this) : menu_tools{});
  build_menu_bar();
  build_status_bar();
  // The bars take their room from the client area; it keeps its size.
  SetClientSize(wxSize(client_width, client_height));
  bind_entries();
  Bind(wxEVT_CLOSE_WINDOW, &paxholdFrame::on_close, this);
  s_.ctx.msg_dialog_on = true;
  // Runs after build_window has tried the PNG, so a readable XPM replaces that icon and a missing
  // one leaves it.
  set_icon_from_xpm();
  refresh_entries();
  // Comes last because it shows dialogs over the finished window and may ask for its close, which
  // needs on_close to be bound.
  run_startup();
}

paxholdFrame::~paxholdFrame() { store_pool_at_exit(s_.ctx, s_.pool); }

void paxholdFrame::build_window() {
  SetClientSize(wxSize(client_width, client_height));
  SetBackgroundColour(background);
  SetFont(wxFont(font_points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                 "Sans", wxFONTENCODING_DEFAULT));
  set_icon_from_png();

  wxBitmap shown(picture_width, picture_height, 24);
  {
    // The inner block ends the drawing context before the bitmap is used; a bitmap still selected
    // into one must not be handed to a control. The plain fill is what shows if no picture loads.
    wxMemoryDC dc(shown);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
  }
  {
    wxLogNull quiet;
    wxImage image;
    if (wxFileName::FileExists(background_png) && image.LoadFile(background_png) &&
        image.IsOk()) {
      shown = wxBitmap(image.Rescale(picture_width, picture_height, wxIMAGE_QUALITY_NORMAL));
    }
  }
  // At 536 by 328 the picture is 4 pixels wider and 5 higher than the 532 by 323 client area, so
  // it covers the area and its right and bottom edges are cut off.
  picture_ = new wxStaticBitmap(this, ID_STATICBITMAP2, shown, wxPoint(0, 0),
                                wxSize(picture_width, picture_height), wxSIMPLE_BORDER,
                                "ID_STATICBITMAP2");
  picture_->SetBackgroundColour(background);
}

void paxholdFrame::set_icon_from_png() {
  wxLogNull quiet;
  wxImage image;
  if (!wxFileName::FileExists(icon_png) || !image.LoadFile(icon_png) || !image.IsOk()) return;
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  SetIcon(icon);
}

void paxholdFrame::set_icon_from_xpm() {
  if (!wxFileName::FileExists(icon_xpm)) return;
  wxLogNull quiet;
  wxIcon icon;
  if (icon.LoadFile(icon_xpm, wxBITMAP_TYPE_XPM) && icon.IsOk()) SetIcon(icon);
}

void paxholdFrame::build_menu_bar() {
  auto* bar = new wxMenuBar();
  for (const menu_title& m : menus_in_order()) {
    auto* menu = new wxMenu();
    wxMenu* sub = nullptr;
    submenu_id current = submenu_id::none;
    // Attaches the open submenu, if there is one. For entries a, b and c in a submenu, then d, the
    // submenu is created at b and attached when d arrives, so it lands between a and d.
    auto flush_sub = [&] {
      if (sub == nullptr) return;
      menu->Append(submenu_id_of(current),
                   wxGetTranslation(submenus_in_order()[submenu_index(current)].label), sub,
                   wxEmptyString);
      sub = nullptr;
    };
    for (const menu_item& it : menu_table()) {
      if (it.menu != m.menu) continue;
      if (it.submenu != current) {
        flush_sub();
        current = it.submenu;
        if (current != submenu_id::none) sub = new wxMenu();
      }
      wxMenu* into = sub != nullptr ? sub : menu;
      // The menus own the items; items_ only keeps pointers for enabling them later.
      items_[std::size_t(it.entry)] =
          into->Append(entry_id(it.entry), wxGetTranslation(it.label),
                       *it.help ? wxString(wxGetTranslation(it.help)) : wxString(),
                       wxITEM_NORMAL);
    }
    // A menu whose last entries belong to a submenu has no following entry to attach it.
    flush_sub();
    bar->Append(menu, wxGetTranslation(m.label));
  }
  SetMenuBar(bar);
}

void paxholdFrame::build_status_bar() {
  status_ = new wxStatusBar(this, ID_STATUSBAR1, 0, "ID_STATUSBAR1");
  const int widths[1] = {-1};
  const int styles[1] = {wxSB_NORMAL};
  status_->SetFieldsCount(1, widths);
  status_->SetStatusStyles(1, styles);
  SetStatusBar(status_);
}

void paxholdFrame::bind_entries() {
  for (const menu_item& it : menu_table()) {
    const menu_entry e = it.entry;
    Bind(wxEVT_MENU, [this, e](wxCommandEvent&) { controller_->run(e); }, entry_id(e));
  }
}

wxMenuItem* paxholdFrame::item(menu_entry e) const { return items_[std::size_t(e)]; }

void paxholdFrame::refresh_entries() {
  for (const menu_item& it : menu_table()) {
    // A slot is null until build_menu_bar has filled it, so an early refresh passes over it.
    if (wxMenuItem* mi = items_[std::size_t(it.entry)]) mi->Enable(controller_->is_enabled(it.entry));
  }
}

void paxholdFrame::request_close() { Close(false); }

void paxholdFrame::store_settings() {
  write_settings(s_.ctx);
  // Keeps on_close from writing again when the menu's quit has already stored the settings.
  settings_stored_ = true;
}

void paxholdFrame::on_close(wxCloseEvent& event) {
  // The close box and the window manager's Alt+F4 leave as "Logout and
  // Quit" does. A start-up that did not reach the settings has nothing of
  // the user's to store: writing then would replace the file by defaults.
  if (startup_done_ && !settings_stored_) store_settings();
  // Lets the toolkit's default handler go on and destroy the window.
  event.Skip();
}

void paxholdFrame::run_startup() {
  frame_startup_dialogs dialogs(this, s_.dom_mac);
  startup_sequence startup(s_.ctx,
                           {s_.fs, s_.env, dialogs, s_.pool, s_.login, s_.domains});
  outcome_ = startup.run();
  // Set before the close is requested: after a failed start-up it is false, so on_close leaves the
  // existing settings file as it is.
  startup_done_ = !outcome_.close;
  if (outcome_.close) request_close();
}
