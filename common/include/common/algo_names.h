// Symmetric algorithm names and their numeric codes.
//
// get_algo_code(name) -> the code of the algorithm called exactly `name`
// (same length, same characters, case counting; no trimming, no prefix
// matching), or unknown_algo_code for any other name ("aes" and the
// counter-mode cipher names included). Shows nothing, touches nothing.
//
//   Yeffg_7_1 18   Gruvs_3 19    Gruvs_4 0     Gruvs_5 1     Gruvs_x2 2
//   Gruvs_x5 3     Gruvs_o2 4    Gruvs_o5 5    Gruvs_l 6     Gruvs_ls 7
//   Gruvs_l3 8     Gruvs_lc 9    Gruvs_ld 10   Gruvs_lb 11   flight 15
//   flightx 16     threefish 17  chimera 20
//
// Codes 12, 13 and 14 belong to no name. Routines that take a code refuse
// every value above max_named_algo_code.
#pragma once

#include <cstdint>
#include <wx/string.h>

using algo_code = std::int32_t;

constexpr algo_code unknown_algo_code = 1001;
constexpr algo_code max_named_algo_code = 1000;

algo_code get_algo_code(const wxString& name);
