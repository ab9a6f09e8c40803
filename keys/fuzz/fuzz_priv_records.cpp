// libFuzzer target: the private-key list editor's reading of the key file
// over any text. Promises checked: a clean read is written in the
// rewritten form and read back to the same tokens, byte for byte (the
// delete never changes a record it keeps).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/report.h"
#include "memory_file.h"
#include "keys/del_imp_priv_logic.h"

namespace {

using fuzz::memory_file;
using fuzz::quiet_reporter;

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  msg_dialog_on = true;
  set_reporter(&reporter);
  memory_file in("privrecords", data, size);
  std::vector<del_imp_priv_logic::raw_record> recs;
  const auto end = del_imp_priv_logic::read_records(in.path, recs);
  if (end == del_imp_priv_logic::read_end::clean) {
    std::string names, written;
    del_imp_priv_logic::rewrite(recs, -1, names, written);
    memory_file out("privrecords", written.data(), written.size());
    std::vector<del_imp_priv_logic::raw_record> again;
    check(del_imp_priv_logic::read_records(out.path, again) ==
          del_imp_priv_logic::read_end::clean);
    check(again.size() == recs.size());
    for (std::size_t i = 0; i < recs.size(); ++i)
      check(again[i].id == recs[i].id && again[i].name == recs[i].name &&
            again[i].domain == recs[i].domain && again[i].d_hex == recs[i].d_hex);
  }
  set_reporter(nullptr);
  return 0;
}

// The seeds of this target are committed as they were made, by hand and
// from the program's writers; there is nothing to regenerate.
void fuzz_write_seeds(const std::string&) {}
