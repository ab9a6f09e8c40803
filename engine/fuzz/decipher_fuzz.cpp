// Decipherment of damaged cipher files, for every cipher name: the first
// input byte picks a row (a plain cipher file of one name, or an elliptic
// file whose header stream is of one name), the rest is the file.
//
// Promises: the cipher file is only read; a failure leaves the folder as it
// was (no plain file, no work file, the older plain file byte for byte) and
// reports no success; a success leaves exactly the plain file (header
// streams: and the older one under its "_old" name, unchanged).
#include <string>
#include <vector>

#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"
#include "engine/file_join.h"
#include "engine/hdr_decipher.h"
#include "engine/hdr_stream.h"
#include "fixed_tap.h"

namespace {

using namespace fuzz;

enum class form { file, header_stream };

struct row {
  const cipher_info* cipher;
  form how;
  cipher_triple triple;
};

const std::vector<row>& rows() {
  static const std::vector<row> r = [] {
    std::vector<row> v;
    for (const cipher_info* c = cipher_table_begin(); c != cipher_table_end(); ++c) {
      cipher_triple t{};
      if (caller_triple(c->name, cipher_caller::locking, t)) v.push_back({c, form::file, t});
    }
    for (const cipher_info* c = cipher_table_begin(); c != cipher_table_end(); ++c) {
      cipher_triple t{};
      if (elliptic_hdr_triple(c->name, t)) v.push_back({c, form::header_stream, t});
    }
    return v;
  }();
  return r;
}

const bytes& key() {
  static const bytes k = seeded_bytes(64, 0x6b6579);
  return k;
}

const char* const plain_name = "letter";
const char* const stored_name = "record.txt";  // the name the seeds store
const char* const older_text = "an older file of the output name";

void decipher_plain_file(const row& r, const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  const fs::path cipher = w / (std::string(plain_name) + r.cipher->marker);
  put(cipher, data, size);
  put(w / plain_name, std::string(older_text));
  const snapshot before = take_snapshot(w.path());
  recording_reporter rep;
  const bool ok = decipher_by_algo(cipher.c_str(), key().data(), int(key().size()),
                                   r.triple.rounds, r.triple.depth, r.triple.half, 1,
                                   r.cipher->name, false);
  if (!ok) return failed_cleanly(before, w.path(), rep, r.cipher->name);
  promise(new_files(before, w.path()).empty(), "a success leaves only the plain file");
  promise(get(cipher) == before.at(cipher.filename().string()), "the cipher file is only read");
}

void decipher_header_stream(const row& r, const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  const fs::path cipher = w / "letter.ecry";
  put(cipher, data, size);
  put(w / stored_name, std::string(older_text));
  put(w / "both", std::string(older_text));
  std::uint64_t offset = 0;
  if (!seek_terminator(cipher.string(), hdr_end_mark, offset, elliptic_header_seek_limit)) return;
  const snapshot before = take_snapshot(w.path());
  recording_reporter rep;
  const std::uint8_t* k = key().data();
  const int kl = int(key().size());
  const cipher_triple& t = r.triple;
  if (is_block_family(r.cipher->family)) {
    const bool ok = decipher_by_algo2(offset, cipher.c_str(), (w / "both").c_str(), k, kl,
                                      t.rounds, t.depth, t.half, 1, r.cipher->name, false);
    if (!ok) return failed_cleanly(before, w.path(), rep, r.cipher->name);
    promise(new_files(before, w.path()).empty(), "a success leaves only the output file");
    return;
  }
  wxString out;
  const bool ok = decipher_hdr_file(offset, cipher.string(), out, k, kl, t.rounds, t.depth,
                                    t.half, 1, r.cipher->name, false);
  if (!ok) return failed_cleanly(before, w.path(), rep, r.cipher->name);
  promise(fs::exists(std_path(out)), "a success names the plain file it made");
  promise(std_path(out).filename().string().find(hdr_end_mark) == std::string::npos,
          "the header's end mark is never part of the plain file's name");
  promise(get(cipher) == before.at("letter.ecry"), "the cipher file is only read");
  // The plain file, and the older file of its name moved to "_old".
  for (const std::string& n : new_files(before, w.path())) {
    const fs::path p = w / n;
    if (p == std_path(out)) continue;
    promise(n.size() > 4 && n.compare(n.size() - 4, 4, "_old") == 0,
            "a success leaves only the plain file and the older one as _old", n);
    const std::string moved = n.substr(0, n.size() - 4);
    promise(before.count(moved) == 1 && before.at(moved) == get(p),
            "the older file keeps its bytes under _old", n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return run_picked(data, size, [](std::uint8_t pick, const std::uint8_t* file, std::size_t n) {
    const row& r = rows()[pick % rows().size()];
    if (r.how == form::file)
      decipher_plain_file(r, file, n);
    else
      decipher_header_stream(r, file, n);
  });
}

// One cipher file per row, made by the engine's own encipherment of a short
// file under the fixed key.
void fuzz_write_seeds(const std::string& dir) {
  work_dir& w = work_dir::get();
  const bytes plain = seeded_bytes(300, 0x706c61696e);
  for (std::size_t i = 0; i < rows().size(); ++i) {
    const row& r = rows()[i];
    w.clean();
    fixed_tap tap(0x90 + i);
    const cipher_triple& t = r.triple;
    const std::string form_name = r.how == form::file ? "file_" : "hdr_";
    if (r.how == form::file) {
      put(w / plain_name, plain);
      promise(encipher_by_algo(tap, (w / plain_name).c_str(), key().data(), int(key().size()),
                               t.rounds, t.depth, t.half, 1, r.cipher->name, false),
              "a seed is enciphered", r.cipher->name);
      write_seed(dir, form_name + r.cipher->name, std::uint8_t(i),
                 get(w / (std::string(plain_name) + r.cipher->marker)));
      continue;
    }
    const std::string ehdr = std::string("kid: 4f1e0c7a9b3d\nDomnam: brainpoolP256r1\nB: 04a3f1\n"
                                         "algo: ") + r.cipher->name + " X:";
    auto stream_seed = [&](const std::string& name, const std::string& label) {
      bytes header = seeded_bytes(hdr_random_prefix_bytes, 0x4844);
      for (std::size_t j = 1; j < header.size(); ++j)
        if (header[j - 1] == 'X' && header[j] == ':') header[j] = ';';
      const std::string text = std::string(" fnam: ") + name + "    X:";
      header.insert(header.end(), text.begin(), text.end());
      put(w / "cipher", ehdr);
      put(w / "hdr1", header);
      put(w / "plain", plain);
      promise(encipher_hdr_by_algo(tap, (w / "cipher").string(), (w / "hdr1").string(),
                                   (w / "plain").string(), key().data(), int(key().size()),
                                   t.rounds, t.depth, t.half, 1, r.cipher->name, false),
              "a seed is enciphered", r.cipher->name);
      write_seed(dir, label, std::uint8_t(i), get(w / "cipher"));
    };
    stream_seed(stored_name, form_name + r.cipher->name);
    // A header that stores no name: only the end mark follows " fnam: ".
    if (std::string(r.cipher->name) == "flight") stream_seed("", "hdr_flight_no_name");
  }
  w.clean();
}
