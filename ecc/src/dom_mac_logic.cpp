/*
 * Gives each closing event its own result code, but only the first event counts: end sets ended_,
 * and later ones get an empty optional.
 */
#include "ecc/dom_mac_logic.h"

#include "ecc/domlist_integrity.h"

std::optional<int> dom_mac_logic::end(int code) {
  if (ended_) return std::nullopt;
  ended_ = true;
  return code;
}

std::optional<int> dom_mac_logic::on_accept() { return end(dom_mac_accept); }
std::optional<int> dom_mac_logic::on_check_all() { return end(dom_mac_check_all); }
std::optional<int> dom_mac_logic::on_minilist() { return end(dom_mac_minilist); }
std::optional<int> dom_mac_logic::on_close() { return end(close_code); }
