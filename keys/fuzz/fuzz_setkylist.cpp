// libFuzzer target: the public key list's reader over any key file text.
// Promises checked: a refused read leaves no list; a read list holds finite
// points only; a list whose texts all decoded is written by store_kylist
// and read back to the same ids, holders, domains and points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "common/report.h"
#include "memory_file.h"
#include "ecc/ellpoint.h"
#include "keys/keys_env.h"
#include "keys/pub_keylist.h"

namespace {

using fuzz::memory_file;
using fuzz::quiet_reporter;

void check(bool ok) {
  if (!ok) std::abort();
}

// A folder of its own for the written files (store_kylist refuses links).
const wxString& out_folder() {
  static const wxString dir = [] {
    char pattern[] = "/tmp/qk_fuzz_kylist_XXXXXX";
    check(::mkdtemp(pattern) != nullptr);
    return wxString(pattern);
  }();
  return dir;
}

bool all_decoded(const keylist& list) {
  for (const auto& k : list)
    if (k->id.empty() || k->holder.empty() || k->dom_name.empty()) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  static ell_domain cur;  // p256r1
  msg_dialog_on = true;
  set_reporter(&reporter);
  memory_file in("kylist", data, size);
  keylist list;
  const bool read = setkylist(in.path, true, cur, list);
  if (!read) check(list.empty());
  for (const auto& k : list) check(k->Q.inf == 0);

  if (read && all_decoded(list)) {
    const wxString keys = out_folder() + "/keys", names = out_folder() + "/names";
    check(store_kylist(keys, names, list));
    keylist again;
    check(setkylist(keys, true, cur, again));
    check(again.size() == list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      check(again[i]->id == list[i]->id && again[i]->holder == list[i]->holder &&
            again[i]->dom_name == list[i]->dom_name);
      check(coordinate_hex(again[i]->Q.x) == coordinate_hex(list[i]->Q.x));
      check(coordinate_hex(again[i]->Q.y) == coordinate_hex(list[i]->Q.y));
    }
    free_kylist(again);
  }
  free_kylist(list);
  set_reporter(nullptr);
  return 0;
}

// The seeds of this target are committed as they were made, by hand and
// from the program's writers; there is nothing to regenerate.
void fuzz_write_seeds(const std::string&) {}
