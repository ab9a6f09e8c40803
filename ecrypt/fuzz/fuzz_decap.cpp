// libFuzzer target: taking the intrinsic RARU cap off any file. Promises
// checked: a refused file leaves no snippet; a taken cap gives a snippet
// that ends in the first "X:", holds at most 2999 bytes, and an offset of
// 512 + its length.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/report.h"
#include "ecc/ellpoint.h"
#include "ecrypt/raru_cap.h"
#include "ecrypt_fuzz.h"

using namespace ecrypt_fuzz;

namespace {

const std::string& work_dir() {
  static const private_folder dir("/tmp/qk_fuzz_decap_XXXXXX");
  return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  static ell_domain dom;  // p256r1: its G stands for the holder's point
  msg_dialog_on = true;
  set_reporter(&reporter);
  const std::string file = work_dir() + "/capped";
  put_input(file, data, size);
  store_io::work_file snippet;
  std::uint64_t offset = 0;
  const int got =
      decap_file(intrinsic_cap_text, wxString(file), snippet, "X:", &dom.G, offset, false);
  if (!got) {
    check(!snippet.ok());
    check(entries(work_dir()) == 1);
  } else {
    std::ifstream in(store_io::local(snippet.path()), std::ios::binary);
    const std::string head((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    check(head.size() >= 2 && head.size() <= cap_header_limit);
    check(head.find("X:") == head.size() - 2);
    check(offset == 512 + head.size());
    snippet.discard();
  }
  set_reporter(nullptr);
  return 0;
}

// Seeds: a file capped for the point above, as the writer makes it, and
// the same file cut inside its header.
void fuzz_write_seeds(const std::string& dir) {
  ell_domain dom;
  const std::string header = "kid: carol domnam: p256r1\n Bx: 0a\n By: 01 algo: aes X:";
  std::string capped = intrinsic_capped(dom.G, header);
  capped += "body";
  std::ofstream(dir + "/capped_header", std::ios::binary) << capped;
  std::ofstream(dir + "/cut_header", std::ios::binary) << capped.substr(0, 530);
  // The capped seed must really de-cap, or the corpus never reaches the
  // reader's stream and the snippet it writes.
  store_io::work_file snippet;
  std::uint64_t offset = 0;
  check(decap_file(intrinsic_cap_text, wxString(dir + "/capped_header"), snippet, "X:", &dom.G,
                   offset, false) == 1);
  check(offset == std::uint64_t(cap_counter_len) + header.size());
  snippet.discard();
}
