// Fuzz target: the password cipher file's header reader on whole cipher
// files, as the decipherment reads them: the mark searched within its
// limit, the header steps on the file's bytes, and the hex values parsed
// into numbers. Built with -fsanitize=fuzzer; the corpus beside it holds
// a full file with camouflage, one without, a legacy file and broken ones.
#include <string>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <wx/init.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "primitives/lonu_code.h"
#include "symmetric/cipher_file.h"

namespace {

// The mark's end offset as seek_terminator finds it, or 0.
std::uint64_t mark_end(const std::uint8_t* data, std::size_t size) {
  const std::size_t n = symm_file::mark_bytes;
  for (std::size_t i = 0; i < size && i < symm_file::mark_seek_limit; ++i)
    if (i + n <= size && std::memcmp(data + i, symm_file::mark, n) == 0) return i + n;
  return 0;
}

void parse_hex(const std::string& text, bool coded) {
  if (text.empty()) return;
  longnumber x(8);
  const wxString t = symm_file::token_text(text);
  x.from_hex(t);
  if (coded) (void)lonu_coded_length(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static wxInitializer init;
  msg_dialog_on = false;
  if (size == 0 || mark_end(data, size) == 0) return 0;
  for (bool legacy : {false, true}) {
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (f == nullptr) return 0;
    symm_file::header h;
    const symm_file::read_result r = symm_file::read_header(f, h, legacy);
    std::fclose(f);
    if (h.salt.size() > std::size_t(symm_file::name_width) ||
        h.algo.size() > std::size_t(symm_file::name_width) ||
        h.domain.size() > std::size_t(symm_file::name_width) ||
        h.mac_hash.size() > std::size_t(symm_file::name_width) ||
        h.mac.size() > std::size_t(symm_file::value_width) ||
        h.nonce.size() > std::size_t(symm_file::value_width) ||
        h.plsc.size() > std::size_t(symm_file::value_width))
      __builtin_trap();
    if (r == symm_file::read_result::ok || r == symm_file::read_result::legacy) {
      // A factor the writer never writes is no header.
      if (h.factor < symm_file::factor_min || h.factor > symm_file::factor_max) __builtin_trap();
      parse_hex(h.salt, false);
      parse_hex(h.mac, false);
      parse_hex(h.nonce, false);
      parse_hex(h.plsc, true);
      (void)symm_file::symm_row_by_name(symm_file::token_text(h.algo), legacy);
    }
  }
  return 0;
}

// The seeds of this target are committed as they were made, by hand and
// from the program's writers; there is nothing to regenerate.
void fuzz_write_seeds(const std::string&) {}
