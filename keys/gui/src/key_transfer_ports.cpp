/*
 * Supplies the toolkit dialogs that key import and export ask their questions through, wrapped as
 * callables so that the calling logic needs no window code.
 */
#include "keys/key_transfer_ports.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/textdlg.h>

#include "common/ask_input.h"

export_ports toolkit_export_ports(wxWindow* parent, const wxString& key_tray_dir) {
  export_ports p;
  p.ask_password = [parent](const wxString& prompt, wxString& answer) {
    // Emptied first, so no earlier answer remains if the user cancels.
    answer.clear();
    AskInput ask(parent, prompt, &answer, wxID_ANY, wxDefaultPosition, wxDefaultSize, true);
    return ask.ShowModal() == 1;
  };
  // Holds a reference to the directory string, which must therefore outlive the ports.
  p.choose_path = [&key_tray_dir](const wxString& proposed) {
    return wxFileSelector(_("Choose folder and name for export (\".ciph\" will be added)"),
                          key_tray_dir, proposed, wxEmptyString, wxFileSelectorDefaultWildcardStr,
                          wxFD_SAVE, nullptr);
  };
  return p;
}

// Offers the two file types by filter and returns an empty string on cancel.
wxString choose_import_file(wxWindow* parent, const wxString& key_tray_dir) {
  return wxFileSelector(_("Choose a file to import"), key_tray_dir, wxEmptyString, "ciph|prv_o5",
                        "salted&stretched (*.ciph)|*.ciph|o5 encoded nude(*.prv_o5)|*.prv_o5",
                        wxFD_OPEN, parent);
}

passphrase_source toolkit_passphrase(wxWindow* parent) {
  return [parent](const char* prompt) {
    wxPasswordEntryDialog ask(parent, wxGetTranslation(prompt),
                              wxGetTranslation(import_text::caption), wxEmptyString,
                              wxOK | wxCANCEL | wxCENTRE);
    // Cancel and an empty entry both come back as an empty string, so the caller cannot tell them
    // apart.
    if (ask.ShowModal() != wxID_OK) return wxString();
    return ask.GetValue();
  };
}
