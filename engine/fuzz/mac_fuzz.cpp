// ".mac" files as check_mac_file reads them: the input is the ".mac" file
// of a fixed file under a fixed key.
//
// Promises: nothing is written or removed (the check only reads), and a
// failed check reports no success.
#include <string>

#include "bignum/longnumber.h"
#include "engine/mac_file.h"
#include "fuzz_support.h"

namespace {

using namespace fuzz;

const bytes& guarded_bytes() {
  static const bytes b = seeded_bytes(700, 0x6d6163);
  return b;
}

void load_key(longnumber& key) {
  const bytes k = seeded_bytes(64, 0x6b6579);
  wxString hex;
  for (std::uint8_t c : k) hex += wxString::Format("%02x", unsigned(c));
  key.from_hex(hex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  init_toolkit();
  work_dir& w = work_dir::get();
  w.clean();
  const fs::path file = w / "list.els";
  const fs::path mac = w / ("list.els" + std::string(mac_file_suffix));
  put(file, guarded_bytes());
  put(mac, data, size);
  const snapshot before = take_snapshot(w.path());
  longnumber key;
  load_key(key);
  bool ok = false;
  {
    recording_reporter rep;
    ok = check_mac_file(key, file.string(), mac.string(), false);
    if (!ok) failed_cleanly(before, w.path(), rep, "check_mac_file");
  }
  promise(take_snapshot(w.path()) == before, "a MAC check only reads");
  w.clean();
  return 0;
}

// The ".mac" files that write_mac_file makes for a few hash and cipher pairs.
void fuzz_write_seeds(const std::string& dir) {
  init_toolkit();
  work_dir& w = work_dir::get();
  const char* const pairs[][2] = {
      {"sha4", "Gruvs_l3"}, {"Gruvs_o2", "Gruvs_l"}, {"JH", "Yeffg_7_1"}, {"Gruvs_c", "Gruvs_lb"}};
  fs::create_directories(dir);
  for (const auto& p : pairs) {
    w.clean();
    const fs::path file = w / "list.els";
    put(file, guarded_bytes());
    longnumber key;
    load_key(key);
    promise(write_mac_file(key, file.string(), p[0], p[1]), "a seed MAC is written", p[0]);
    put(fs::path(dir) / (std::string(p[0]) + "_" + p[1]),
        get(w / ("list.els" + std::string(mac_file_suffix))));
  }
  w.clean();
}
