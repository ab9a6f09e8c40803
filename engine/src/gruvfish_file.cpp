#include "engine/gruvfish_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "counter_core.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"
#include "threefish_file_body.h"

namespace {

constexpr std::size_t piece = 512;          // bytes per step of both key streams
constexpr int gruvs_key_bytes = 512;
constexpr std::size_t chunk_pieces = 128;   // pieces read and written at a time
constexpr const char* iv_cipher = "flightx";  // round function of the IV block

// The key material of one run, wiped when it ends.
struct gruvfish_keys {
  threefish_key tf;
  secure_bytes gruvs;
  ~gruvfish_keys() { secure_wipe(&tf, sizeof tf); }
};

// Both key streams of one run: C1 (128 bytes) for Threefish, C2 (512 bytes)
// after the Gruvs key in the work buffer.
class gruvfish_stream {
public:
  explicit gruvfish_stream(const gruvfish_keys& k)
      : k_(k), c1_(threefish_block), c2_(piece), work_(2 * piece), ks_(piece) {}
  bool ok() const {
    return c1_.size() == threefish_block && c2_.size() == piece && work_.size() == 2 * piece &&
           ks_.size() == piece;
  }

  // Counters from the plain IV: C1 = IV[0..127] + 1, C2 = IV + 1.
  void set(const std::uint8_t* iv) {
    std::memcpy(c1_.data(), iv, threefish_block);
    stream_counter_increment(c1_.data(), threefish_block);
    std::memcpy(c2_.data(), iv, piece);
    stream_counter_increment(c2_.data(), piece);
  }

  // The next 512 key-stream bytes (both streams XORed), into ks().
  bool next() {
    for (std::size_t q = 0; q < piece; q += threefish_block) {
      threefish_encrypt_block_bytes(k_.tf, c1_.data(), ks_.data() + q);
      stream_counter_increment(c1_.data(), threefish_block);
    }
    std::memcpy(work_.data(), k_.gruvs.data(), piece);
    std::memcpy(work_.data() + piece, c2_.data(), piece);
    if (!dev_flight_2(work_.data(), std::uint32_t(2 * piece), 1)) return false;
    stream_counter_increment(c2_.data(), piece);
    const std::uint8_t* g = work_.data() + piece;
    for (std::size_t i = 0; i < piece; ++i) ks_[i] ^= g[i];
    return true;
  }
  const std::uint8_t* ks() const { return ks_.data(); }

private:
  const gruvfish_keys& k_;
  secure_bytes c1_;
  secure_bytes c2_;
  secure_bytes work_;
  secure_bytes ks_;
};

bool run_pieces(gruvfish_stream& s, std::int64_t pieces, std::size_t tail, cipher_input& in,
                staged_output& out, cipher_progress& gauge) {
  secure_bytes buf(chunk_pieces * piece);
  if (buf.size() != chunk_pieces * piece) return false;
  if (pieces >= 2) gauge.set_last(pieces - 1);
  for (std::int64_t i = 0; i < pieces;) {
    const std::size_t nb = std::size_t(std::min<std::int64_t>(std::int64_t(chunk_pieces), pieces - i));
    std::uint8_t* d = buf.data();
    if (!in.read_exact(d, nb * piece)) {
      report_read_failure();
      return false;
    }
    for (std::size_t k = 0; k < nb; ++k) {
      gauge.before(i + std::int64_t(k));
      if (!s.next()) return false;
      std::uint8_t* p = d + k * piece;
      for (std::size_t j = 0; j < piece; ++j) p[j] ^= s.ks()[j];
    }
    if (!out.write(d, nb * piece)) {
      report_write_failure();
      return false;
    }
    i += std::int64_t(nb);
  }
  if (tail == 0) return true;
  std::uint8_t* d = buf.data();
  if (!in.read_exact(d, tail)) {
    report_read_failure();
    return false;
  }
  if (!s.next()) return false;
  for (std::size_t j = 0; j < tail; ++j) d[j] ^= s.ks()[j];
  if (!out.write(d, tail)) {
    report_write_failure();
    return false;
  }
  return true;
}

bool gruvfish_checks(const wxString& name, int half) {
  if (name != wxGetTranslation("chimera")) {
    throw_msg(_("error 1 in gruvfish call"), 10);
    return false;
  }
  if (half != int(piece)) {
    throw_msg(_("blocklength error  in gruvfish call"), 10);
    return false;
  }
  return true;
}

bool make_keys(const std::uint8_t* key, int keylen, gruvfish_keys& k, bool encipher) {
  if (!threefish_file_key(key, keylen, k.tf)) {
    news_message(encipher ? _(" failed malloc in enc gruvfish(2)")
                          : _(" failed malloc in dec gruvfish(1)"));
    return false;
  }
  std::uint8_t* g = develop_o_malloc(keylen, key, 3, 2, gruvs_key_bytes, 0);
  if (g != nullptr) {
    k.gruvs = secure_bytes(std::size_t(gruvs_key_bytes));
    if (k.gruvs.size() == std::size_t(gruvs_key_bytes))
      std::memcpy(k.gruvs.data(), g, std::size_t(gruvs_key_bytes));
    secure_wipe(g, std::size_t(gruvs_key_bytes));
    std::free(g);
  }
  if (k.gruvs.size() != std::size_t(gruvs_key_bytes)) {
    // Both directions show the encipherment's number here.
    news_message(encipher ? _(" failed malloc in enc gruvfish(3)")
                          : _(" failed malloc in enc gruvfish(2)"));
    return false;
  }
  return true;
}

int gruvfish_decipher_file(std::uint64_t offset, const char* path, const std::string* out_path,
                           const std::uint8_t* key, int keylen, int half, int iv_mode,
                           const wxString& name, bool progress) {
  if (path == nullptr || key == nullptr || keylen < 1) return 0;
  if (!gruvfish_checks(name, half)) return 0;
  if (std::strlen(path) > gruvfish_decipher_path_max) return 0;
  const std::string in_path(path);
  if (!cipher_file_exists(in_path)) {
    throw_msg(_("Cipherfile does not exist!!\nAborting."), 2);
    return 0;
  }
  cipher_input in;
  if (!in.open(in_path)) return 0;
  std::string plain;
  if (!plain_path_by_marker(in_path, out_path, "_ff", plain)) return 0;
  staged_output out;
  if (!out.open(plain)) return 0;
  gruvfish_keys k;
  if (!make_keys(key, keylen, k, false)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), progress);
  const std::int64_t available = in.length() - std::int64_t(offset);
  if (offset > std::uint64_t(in.length()) || available < std::int64_t(piece)) {
    report_no_iv();
    return 0;
  }
  gruvfish_stream s(k);
  secure_bytes block(piece), iv(piece);
  if (!s.ok() || block.size() != piece || iv.size() != piece) return 0;
  if (!in.seek(std::int64_t(offset)) || !in.read_exact(block.data(), piece)) {
    report_read_failure();
    return 0;
  }
  if (iv_mode > 0) {
    if (!dofeistel(int(piece), gruvs_key_bytes, block.data(), iv.data(), k.gruvs.data(), -4,
                   iv_mode, 0, nullptr, iv_cipher)) {
      print_bare(_("Error in dofeistel"), stdout);
      return 0;
    }
  } else {
    std::memcpy(iv.data(), block.data(), piece);
  }
  s.set(iv.data());
  const std::int64_t body = available - std::int64_t(piece);
  const std::int64_t pieces = body / std::int64_t(piece);
  if (!run_pieces(s, pieces, std::size_t(body - pieces * std::int64_t(piece)), in, out, gauge))
    return 0;
  if (!out.commit()) {
    report_write_failure();
    return 0;
  }
  return 1;
}

}  // namespace

// out_path null: the derived name.
static int gruvfish_encipher_file(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key, int keylen,
                      int depth, int half, int iv_mode, const wxString& name, bool progress) {
  if (path == nullptr || key == nullptr || keylen < 1) return 0;
  if (!gruvfish_checks(name, half)) return 0;
  if (std::strlen(path) > gruvfish_encipher_path_max) return 0;
  const std::string in_path(path);
  if (!cipher_file_exists(in_path)) {
    throw_msg(_("File does not exist!!\nAborting."), 2);
    return 0;
  }
  cipher_input in;
  if (!in.open(in_path)) return 0;
  staged_output out;
  if (!out.open(out_path != nullptr ? std::string(out_path) : in_path + "_ff")) return 0;
  gruvfish_keys k;
  if (!make_keys(key, keylen, k, true)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  gruvfish_stream s(k);
  secure_bytes iv(piece), block(piece);
  if (!s.ok() || iv.size() != piece || block.size() != piece) return 0;
  if (!pool.get_bytes(iv.data(), int(piece))) return 0;
  if (iv_mode > 0) {
    if (!dofeistel(int(piece), gruvs_key_bytes, iv.data(), block.data(), k.gruvs.data(), 4,
                   iv_mode, 0, nullptr, iv_cipher)) {
      print_bare(_("Error in dofeistel"), stdout);
      return 0;
    }
  } else {
    std::memcpy(block.data(), iv.data(), piece);
  }
  if (!out.write(block.data(), piece)) {
    report_write_failure();
    return 0;
  }
  s.set(iv.data());
  const std::int64_t L = in.length();
  const std::int64_t pieces = L / std::int64_t(piece);
  if (!run_pieces(s, pieces, std::size_t(L - pieces * std::int64_t(piece)), in, out, gauge))
    return 0;
  if (!out.commit()) {
    report_write_failure();
    return 0;
  }
  return 1;
}

int encipher_gruvfish(pool_tap& pool, const char* path, const std::uint8_t* key,
                      int keylen, int depth, int half, int iv_mode, const wxString& name,
                      bool progress) {
  return gruvfish_encipher_file(pool, path, nullptr, key, keylen, depth, half, iv_mode, name, progress);
}

int encipher_gruvfish_to(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key,
                      int keylen, int depth, int half, int iv_mode, const wxString& name,
                      bool progress) {
  if (out_path == nullptr || *out_path == '\0') return 0;
  return gruvfish_encipher_file(pool, path, out_path, key, keylen, depth, half, iv_mode, name, progress);
}

int decipher_gruvfishfish(std::uint64_t offset, const char* path, const std::uint8_t* key,
                          int keylen, int depth, int half, int iv_mode, const wxString& name,
                          bool progress) {
  return gruvfish_decipher_file(offset, path, nullptr, key, keylen, half, iv_mode, name,
                                progress);
}

int decipher_gruvfish_to(std::uint64_t offset, const char* path, const char* out_path,
                         const std::uint8_t* key, int keylen, int depth, int half, int iv_mode,
                         const wxString& name, bool progress) {
  if (out_path == nullptr || *out_path == '\0') return 0;
  const std::string out(out_path);
  return gruvfish_decipher_file(offset, path, &out, key, keylen, half, iv_mode, name, progress);
}
