// The hash choice of the signing dialog: its eight rows in order, each the
// label shown and the name written into the signature file (and handed to
// the signing routine, which knows every one of them), and the preselection
// from the program's default hash code `def_hash`.
//
// Index  label                         name
//   0    "sha256 (256bit)"             "sha2"
//   1    "sha512 (512bit)"             "sha4"
//   2    "JH (512 bit)"                "JH"
//   3    "skein(1024 bit)"             "skein"
//   4    "Gruvs_lx3(4096 bit)"         "Gruvs_lx3"
//   5    "Gruvs_c(4096 bit,3 paths)"   "Gruvs_c"
//   6    "Gruvs_d(4096 bit,4 paths)"   "Gruvs_d"
//   7    "Gruvs_b(4096 bit,2 paths)"   "Gruvs_b"
//
// def_hash codes: -1 unset, 0 sha512, 1 JH, 2 skein, 3 Gruvs_b, 4 Gruvs_c,
// 5 Gruvs_d; preselected index 1, 2, 3, 7, 5, 6; any other code none.
#pragma once

#include <cstddef>

namespace signing {

struct hash_choice_row {
  const char* label;
  const char* name;
};

inline constexpr std::size_t kHashChoiceCount = 8;
inline constexpr hash_choice_row kHashChoices[kHashChoiceCount] = {
    {"sha256 (256bit)", "sha2"},
    {"sha512 (512bit)", "sha4"},
    {"JH (512 bit)", "JH"},
    {"skein(1024 bit)", "skein"},
    {"Gruvs_lx3(4096 bit)", "Gruvs_lx3"},
    {"Gruvs_c(4096 bit,3 paths)", "Gruvs_c"},
    {"Gruvs_d(4096 bit,4 paths)", "Gruvs_d"},
    {"Gruvs_b(4096 bit,2 paths)", "Gruvs_b"},
};

// The toolkit's "no selection" index.
inline constexpr int kNoHashChoice = -1;

// The name of the row at `index`; null for no selection or an index out of
// range.
const char* hash_choice_name(int index);

// The row preselected for a def_hash code; kNoHashChoice for any other code.
int hash_choice_for_def_hash(int def_hash);

}  // namespace signing
