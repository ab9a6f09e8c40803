// libFuzzer target: the search for the stored name in a deciphered block
// body (the inner head's cuts at "X:", the scans of " fnam: %400s " with
// their offsets) and the rule that keeps only the name's last component.
// Promises checked: no crash; a found name is at most 400 bytes without
// white space (it ends at a zero byte, as the scan's C string does, so it
// may come out empty) and the plain part begins no later than the body's
// end; a usable name holds no "/" and is none of "", ".", "..".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/report.h"
#include "common/store_io.h"
#include "ecrypt/ell_decipher.h"
#include "ecrypt_fuzz.h"

using namespace ecrypt_fuzz;

namespace {

const std::string& work_dir() {
  static const private_folder dir("/tmp/qk_fuzz_name_XXXXXX");
  return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  msg_dialog_on = true;
  set_reporter(&reporter);
  const std::string body = work_dir() + "/body";
  put_input(body, data, size);
  store_io::work_file meta;
  check(meta.create(wxString(work_dir()), "metainfo"));
  std::string name;
  std::uint64_t plain_at = 0;
  const int got = inner_name_search(wxString(body), meta.path(), name, plain_at);
  if (got != -1) check(plain_at <= size);
  if (got == 1) {
    check(name.size() <= 400);
    for (char c : name) check(c != ' ' && c != '\n' && c != '\t' && c != '\r');
    wxString base;
    if (usable_stored_name(name, base)) {
      check(base.Find('/') == wxNOT_FOUND);
      check(base != "" && base != "." && base != "..");
    }
  }
  set_reporter(nullptr);
  return 0;
}

// Seeds: an inner head as the writer makes it, the name at an offset, an
// end mark inside the random bytes, and names with folders.
void fuzz_write_seeds(const std::string& dir) {
  const std::string r30(30, 'r');
  std::ofstream(dir + "/written", std::ios::binary) << r30 + " fnam: plain.txt    X:the file";
  std::ofstream(dir + "/offset", std::ios::binary) << std::string(40, 'r') + " fnam: o.txt X:x";
  std::ofstream(dir + "/early_mark", std::ios::binary)
      << "rrrrrrrrrrX:" + std::string(18, 'q') + " fnam: n2.txt X:x";
  std::ofstream(dir + "/folders", std::ios::binary) << r30 + " fnam: ../a/b/../../c X:x";
  std::ofstream(dir + "/no_mark", std::ios::binary) << r30 + " fnam: never";
}
