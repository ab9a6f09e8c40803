// Stand-in for the shared algorithm-name table until it is available from
// common/; the same names, order and codes.
#include <wx/intl.h>

#include "gruvs_algo.h"

namespace gruvs {

int algo_code_of(const wxString& name) {
  static const struct {
    const char* name;
    int code;
  } table[] = {{"Yeffg_7_1", 18}, {"Gruvs_3", 19},  {"Gruvs_4", 0},   {"Gruvs_5", 1},
               {"Gruvs_x2", 2},   {"Gruvs_x5", 3},  {"Gruvs_o2", 4},  {"Gruvs_o5", 5},
               {"Gruvs_l", 6},    {"Gruvs_ls", 7},  {"Gruvs_l3", 8},  {"Gruvs_lc", 9},
               {"Gruvs_ld", 10},  {"Gruvs_lb", 11}, {"flight", 15},   {"flightx", 16},
               {"threefish", 17}, {"chimera", 20}};
  for (const auto& e : table)
    if (name == wxGetTranslation(e.name)) return e.code;
  return 1001;
}

}  // namespace gruvs
