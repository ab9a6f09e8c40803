// The toolkit's windows behind the private-key export and the key pair
// editor's import: the masked one-line input for the export password, the
// save chooser for the export's name, the open chooser and the masked
// password entry of the import. Main thread only.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

#include "keys/priv_export.h"
#include "keys/priv_import.h"

// The export's questions: AskInput in its masked mode (90-second give-up),
// owned by `parent`; the save chooser ("Choose folder and name for export
// (\".ciph\" will be added)", starting in `key_tray_dir` with the proposed
// name, no default extension, no filter, no parent window). The key folder
// is read when the chooser opens: `key_tray_dir` must outlive the ports.
export_ports toolkit_export_ports(wxWindow* parent, const wxString& key_tray_dir);

// The import's file question ("Choose a file to import", starting in
// `key_tray_dir`, the ".ciph" and ".prv_o5" filters): the chosen path, ""
// when cancelled.
wxString choose_import_file(wxWindow* parent, const wxString& key_tray_dir);

// The import's passphrase: the toolkit's password entry ("Passphrase
// Dialog", the row's prompt, OK and Cancel, centred, owned by `parent`); ""
// when cancelled.
passphrase_source toolkit_passphrase(wxWindow* parent);
