// The default key ids the settings keep for signing and verifying.
//
// default_key_unset(id) -> true for an id that names no key: "" (never set)
// or "empty" (what a failed load leaves behind). Such a default is not
// loaded and draws no message.
#pragma once

#include <wx/string.h>

namespace signing {

inline bool default_key_unset(const wxString& id) { return id.empty() || id == "empty"; }

}  // namespace signing
