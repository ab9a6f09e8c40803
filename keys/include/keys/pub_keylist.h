// The public key list: the in-memory image of the public key file, in file
// order, made for one action of the list editor and destroyed before that
// action ends.
//
// setkylist(key_path, nostop, cur_domain, list) -> true when the whole file
//   was read into `list` (possibly empty). Each record starts as the public
//   placeholder on cur_domain; its id, holder, domain name, x and y are read
//   with " id: %400s \n", "Name: %400s ", " DomName: %400s ", "Ax: %800s ",
//   "Ay: %800s " (C formatted-input rules, record_scan). Where a label does
//   not match, the id, holder and domain scans move on by one character;
//   Ax and Ay are read once. False after its message (texts below), with
//   the list emptied: the list was not empty on entry, nostop was clear,
//   the file cannot be opened (no message: the caller's), or a field of a
//   record was not read; a field longer than its width is a damaged record
//   (reported naming its id), never taken as its first bytes.
// store_kylist(key_path, name_path, list) -> true when both files were
//   written whole from the list in list order (pub_key_record and
//   pub_name_record). Both files are opened before either is truncated;
//   every write and the close are checked. The caller writes work copies
//   (store_update), so a false result leaves the store as it was.
// free_kylist(list) -> false for an empty list; else each record freed
//   (pubky_free), last first, and the list emptied.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "login/keystore.h"

using keylist = std::vector<std::unique_ptr<ell_pubkey>>;

// The store's widths of the list editor (login/keystore.h).
constexpr int kylist_text_width = pub_editor_list.id;
constexpr int kylist_coord_width = pub_editor_list.x;

bool setkylist(const wxString& key_path, bool nostop, const ell_domain& cur_domain, keylist& list);
bool store_kylist(const wxString& key_path, const wxString& name_path, keylist& list);
bool free_kylist(keylist& list);

namespace kylist_text {
inline constexpr const char* not_empty = "error, setkylist called with non empty keylist";
inline constexpr const char* nostop_clear = "error, nostop must be true in setkylist!";
inline constexpr int refusal_seconds = 3;
inline constexpr const char* key_open = "Error, Couldn't open public keyfile!\nNo storing!.";
inline constexpr const char* name_open = "Error, Couldn't open public keynamefile!\nNo storing!";
inline constexpr int open_seconds = 8;
inline constexpr const char* write_failed = "Error, Couldn't write public key files!\nNo storing!";
}  // namespace kylist_text
