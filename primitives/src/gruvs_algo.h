// The algo_code of a cipher name, for the Feistel network's name entries.
#pragma once

#include <wx/string.h>

namespace gruvs {
int algo_code_of(const wxString& name);
}
