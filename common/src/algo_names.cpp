#include "common/algo_names.h"

#include <wx/translation.h>

namespace {
struct algo_entry {
  const char* name;
  algo_code code;
};

// Tested in this order; the first equal name wins.
constexpr algo_entry algo_table[] = {
    {"Yeffg_7_1", 18}, {"Gruvs_3", 19},  {"Gruvs_4", 0},    {"Gruvs_5", 1},
    {"Gruvs_x2", 2},   {"Gruvs_x5", 3},  {"Gruvs_o2", 4},   {"Gruvs_o5", 5},
    {"Gruvs_l", 6},    {"Gruvs_ls", 7},  {"Gruvs_l3", 8},   {"Gruvs_lc", 9},
    {"Gruvs_ld", 10},  {"Gruvs_lb", 11}, {"flight", 15},    {"flightx", 16},
    {"threefish", 17}, {"chimera", 20},
};
}  // namespace

algo_code get_algo_code(const wxString& name) {
  for (const algo_entry& e : algo_table) {
    // Every literal of the program goes through the translation lookup; with
    // no catalogue loaded the name stays as written.
    if (wxGetTranslation(wxString::FromAscii(e.name)) == name) return e.code;
  }
  return unknown_algo_code;
}
