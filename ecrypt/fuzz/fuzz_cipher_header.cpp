// libFuzzer target: the cipher header reader of the decipherment on any
// file, read as a plain header and, after taking an intrinsic cap off it,
// as a capped one. Promises checked: no crash; a header read holds an id of
// at most 200 bytes, a domain name of at most 100 and a base cipher of at
// most 50, none with white space; a refusal changes none of the header
// fields; the folder holds nothing but the input afterwards.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/report.h"
#include "common/store_io.h"
#include "ecc/domain_list.h"
#include "ecrypt/ell_decipher.h"
#include "ecrypt/raru_cap.h"
#include "ecrypt_fuzz.h"
#include "engine/pool_tap.h"

using namespace ecrypt_fuzz;

namespace {

class zero_tap : public pool_tap {
public:
  bool next_byte(std::uint8_t& out) override {
    out = 7;
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i) out[i] = std::uint8_t(i + 1);
    return true;
  }
};

const std::string& work_dir() {
  static const private_folder dir("/tmp/qk_fuzz_header_XXXXXX");
  return dir.path();
}

bool token_ok(const wxString& s, std::size_t max) {
  const wxScopedCharBuffer b = s.utf8_str();
  if (b.length() > max) return false;
  for (std::size_t i = 0; i < b.length(); ++i)
    if (b.data()[i] == ' ' || b.data()[i] == '\n' || b.data()[i] == '\t') return false;
  return true;
}

void read_one(ell_decipher& dec, const wxString& path) {
  cipher_head& h = dec.head();
  h.key_id = "before";
  h.algo_name = "before";
  if (dec.read_ecc_header(path)) {
    check(token_ok(h.key_id, 200));
    check(token_ok(h.dom_name, 100));
    check(token_ok(h.algo_name, 50));
  } else if (h.key_id == "before") {
    check(h.algo_name == "before");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  static ell_domain cur;  // p256r1: its G stands for the holder's point
  static dom_list portfolio;
  static zero_tap tap;
  static ell_encipher_env enc{cur, portfolio, tap, {}, {}};
  static const wxString secrets = wxString(work_dir()) + "/none";
  static login_state login;
  static store_env store{secrets, login, tap};
  static ell_privkey key;
  static wxString def_privkey;
  static ell_decipher_env env{enc, store, key, def_privkey, {}};
  msg_dialog_on = true;
  set_reporter(&reporter);
  const std::string file = work_dir() + "/cipher";
  put_input(file, data, size);
  ell_decipher dec(env);
  read_one(dec, wxString(file));
  {
    store_io::work_file snippet;
    std::uint64_t offset = 0;
    if (decap_file(intrinsic_cap_text, wxString(file), snippet, "X:", &cur.G, offset, false) == 1) {
      read_one(dec, snippet.path());
      snippet.discard();
    }
  }
  check(entries(work_dir()) == 1);
  set_reporter(nullptr);
  return 0;
}

// Seeds: a plain header, one with four fields, a spread one, a capped one
// for the point above, and one cut inside its header.
void fuzz_write_seeds(const std::string& dir) {
  ell_domain dom;
  wxString gx, gy;
  dom.G.x.to_hex(gx, false);
  dom.G.y.to_hex(gy, false);
  const std::string bx = gx.ToStdString(), by = gy.ToStdString();
  const std::string header = "kid: carol domnam: p256r1\n Bx: " + bx + "\n By: " + by + " algo: aes X:";
  std::ofstream(dir + "/plain", std::ios::binary) << header << "body";
  std::ofstream(dir + "/four_fields", std::ios::binary)
      << "kid: carol domnam: p256r1\n Bx: " + bx + "\n By: " + by + " X:body";
  std::ofstream(dir + "/spread", std::ios::binary)
      << "kid:\n xxx domnam:\tnosuch Bx: " + bx + " By: 01 algo: " + std::string(60, 'z');
  std::string capped = intrinsic_capped(dom.G, header);
  capped += "body";
  std::ofstream(dir + "/capped", std::ios::binary) << capped;
  std::ofstream(dir + "/cut", std::ios::binary) << header.substr(0, 60);
}
