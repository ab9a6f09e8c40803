/*
 * Answers cipher lookups from two constant tables, one describing the ciphers and one giving
 * number triples per caller. Both are searched from the top, and a name matches when it equals the
 * translation of a row's literal. find_block_cipher narrows find_cipher to the block families,
 * while caller_triple reads only the second table and has a fallback for one caller. The tables
 * are constant with static storage, so returned pointers stay valid for the whole run.
 */
#include "engine/cipher_table.h"

#include <iterator>
#include <wx/translation.h>

namespace {

using F = cipher_family;
using K = key_prep;

// In the order the encipher entry tests names: stream names first, then the
// block names.
constexpr cipher_info table[] = {
    {"F_cnt_1c", F::counter_mt, "_1c", 1001, K::none, 9, "Gruvs_lc"},
    {"F_cnt_1d", F::counter_mt, "_1d", 1001, K::none, 10, "Gruvs_ld"},
    {"W_ryo_9h", F::counter_mt, "_1b", 1001, K::none, 11, "Gruvs_lb"},
    {"flight", F::flight, "_fl", 15, K::none, 15, "flight"},
    {"flightx", F::flight, "_fx", 16, K::none, 16, "flightx"},
    {"threefish", F::threefish, "_tf", 17, K::none, -1, "threefish"},
    {"chimera", F::gruvfish, "_ff", 20, K::none, -1, "chimera"},
    {"Yeffg_7_1", F::feistel, "_c3", 18, K::bytmix6, -1, "Yeffg_7_1"},
    {"Gruvs_3", F::feistel, "_f3", 19, K::bytmix6, -1, "Gruvs_3"},
    {"Gruvs_4", F::feistel, "_f4", 0, K::gruvs_4, -1, "Gruvs_4"},
    {"Gruvs_5", F::feistel, "_f5", 1, K::gruvs_5, -1, "Gruvs_5"},
    {"Gruvs_x2", F::feistel, "_x2", 2, K::gruvs_x2, -1, "Gruvs_x2"},
    {"Gruvs_x5", F::feistel, "_x5", 3, K::gruvs_x5, -1, "Gruvs_x5"},
    {"Gruvs_o2", F::feistel, "_o2", 4, K::gruvs_o2, -1, "Gruvs_o2"},
    {"Gruvs_o5", F::feistel, "_o5", 5, K::gruvs_o5, -1, "Gruvs_o5"},
    {"Gruvs_l", F::feistel, "_l", 6, K::gruvs_l, -1, "Gruvs_l"},
    {"Gruvs_ls", F::feistel, "_ls", 7, K::gruvs_l, -1, "Gruvs_ls"},
    {"Gruvs_l3", F::feistel, "_l3", 8, K::gruvs_l3, -1, "Gruvs_l3"},
    {"Gruvs_lc", F::feistel, "_lc", 9, K::gruvs_lc, -1, "Gruvs_lc"},
    {"Gruvs_ld", F::feistel, "_ld", 10, K::gruvs_ld, -1, "Gruvs_ld"},
    {"Gruvs_lb", F::feistel, "_lb", 11, K::gruvs_lb, -1, "Gruvs_lb"},
    {"aes", F::aes, "_ae", 1001, K::aes, -1, "aes"},
};

// The literal is translated at each call, so a match depends on the language active at that
// moment. Without a translation the literal itself is compared, case included.
bool same_name(const char* literal, const wxString& name) {
  return wxGetTranslation(wxString::FromAscii(literal)) == name;
}

// Triples per caller; a rounds value of -1 marks a caller that refuses the
// name or does not offer it.
struct triple_row {
  const char* name;
  // Indexed by the integer value of cipher_caller, which must be 0 to 2; reordering the
  // enumerators would silently swap the columns.
  cipher_triple by_caller[3];
};
constexpr cipher_triple no = {-1, -1, -1};
// Holds the same names as the table above, in another order. A cipher added only there would be
// refused here for every caller but locking, which would get the fallback triple.
constexpr triple_row triples[] = {
    {"Yeffg_7_1", {{4, 2, 65}, {4, 2, 65}, {4, 2, 65}}},
    {"Gruvs_3", {{4, 2, 65}, {4, 2, 65}, {4, 2, 65}}},
    {"Gruvs_4", {{5, 3, 512}, no, no}},
    {"Gruvs_5", {{5, 3, 512}, no, no}},
    {"Gruvs_x2", {{5, 3, 512}, no, no}},
    {"Gruvs_x5", {{5, 3, 512}, no, no}},
    {"Gruvs_o2", {{4, 2, 512}, {4, 2, 512}, {4, 2, 512}}},
    {"Gruvs_o5", {{4, 2, 512}, {4, 2, 512}, {4, 2, 512}}},
    {"Gruvs_l", {{4, 2, 512}, {4, 2, 512}, {4, 2, 512}}},
    {"Gruvs_ls", {{4, 2, 480}, {4, 2, 512}, {4, 2, 512}}},
    {"Gruvs_l3", {{4, 3, 480}, {4, 3, 512}, {4, 3, 512}}},
    {"Gruvs_lb", {{4, 3, 480}, {4, 3, 512}, {4, 3, 512}}},
    {"Gruvs_lc", {{4, 3, 480}, {4, 3, 512}, {4, 3, 512}}},
    {"Gruvs_ld", {{4, 3, 480}, {4, 3, 512}, {4, 3, 512}}},
    {"aes", {{0, 1, 16}, {0, 1, 16}, {0, 1, 16}}},
    {"F_cnt_1c", {{4, 3, 480}, {4, 3, 512}, {4, 3, 512}}},
    {"F_cnt_1d", {{4, 3, 480}, {4, 4, 512}, {4, 4, 512}}},
    {"W_ryo_9h", {{4, 3, 480}, {4, 4, 512}, {4, 4, 512}}},
    {"flight", {{4, 3, 480}, {4, 1, 512}, {3, 1, 512}}},
    {"flightx", {{4, 3, 480}, {4, 1, 512}, {3, 1, 512}}},
    {"threefish", {{0, 0, 128}, no, {0, 1, 128}}},
    {"chimera", {{4, 3, 512}, no, {3, 1, 512}}},
};
constexpr cipher_triple unknown_name_locking = {4, 2, 65};

}  // namespace

const cipher_info* cipher_table_begin() { return std::begin(table); }
const cipher_info* cipher_table_end() { return std::end(table); }

const cipher_info* find_cipher(const wxString& name) {
  for (const cipher_info& e : table)
    if (same_name(e.name, name)) return &e;
  return nullptr;
}

// A stream name such as "flight" is found by find_cipher but gives null here, just like an unknown
// name.
const cipher_info* find_block_cipher(const wxString& name) {
  const cipher_info* e = find_cipher(name);
  return e != nullptr && is_block_family(e->family) ? e : nullptr;
}

// On false, out is left untouched.
bool caller_triple(const wxString& name, cipher_caller caller, cipher_triple& out) {
  const int column = int(caller);
  for (const triple_row& r : triples) {
    if (!same_name(r.name, name)) continue;
    // A listed name ends the search even when refused, so the locking fallback serves only names
    // without a row. The test is for negative rounds, so 0 counts as offered.
    if (r.by_caller[column].rounds < 0) return false;
    out = r.by_caller[column];
    return true;
  }
  if (caller != cipher_caller::locking) return false;
  out = unknown_name_locking;
  return true;
}
