// "/settings.txt" as the start-up reads it (read_settings); the input is
// the file.
//
// Promises: reading changes no file; the default cipher and hash codes are
// valid codes afterwards (or untouched); writing the values read and
// reading them back gives the same six values, and the written file is
// whole (no work file left beside it).
#include <string>

#include "app/context.h"
#include "app/settings_file.h"
#include "fuzz_support.h"

namespace {

using namespace fuzz;

struct values {
  wxString docpath, cryptpath, pubkey, privkey;
  cip_code cip;
  hash_code hash;
  bool operator==(const values& o) const {
    return docpath == o.docpath && cryptpath == o.cryptpath && pubkey == o.pubkey &&
           privkey == o.privkey && cip == o.cip && hash == o.hash;
  }
};

values of(const program_context& c) {
  return {c.docpath, c.cryptpath, c.def_pubkey, c.def_privkey, c.def_cip, c.def_hash};
}

void reset(program_context& c) {
  c.docpath.clear();
  c.cryptpath.clear();
  c.def_pubkey.clear();
  c.def_privkey.clear();
  c.def_cip = -1;
  c.def_hash = -1;
}

program_context& context() {
  static program_context* c = new program_context();
  return *c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  init_toolkit();
  work_dir& w = work_dir::get();
  w.clean();
  program_context& ctx = context();
  ctx.secrets_dir = wxString::FromUTF8(w.path().string());
  reset(ctx);
  const fs::path file = std_path(settings_path(ctx));
  put(file, data, size);
  const snapshot before = take_snapshot(w.path());
  recording_reporter rep;
  read_settings(ctx);
  promise(take_snapshot(w.path()) == before, "reading the settings changes no file");
  promise(ctx.def_cip == -1 || (ctx.def_cip >= 0 && ctx.def_cip < settings_codes::cipher_count),
          "the default cipher is a valid code");
  promise(ctx.def_hash == -1 || (ctx.def_hash >= 0 && ctx.def_hash < settings_codes::hash_count),
          "the default hash is a valid code");
  const values read = of(ctx);
  if (ctx.def_cip == -1 || ctx.def_hash == -1) return 0;  // the writer puts its fallbacks
  promise(write_settings(ctx) == 1, "the settings read can be written");
  const snapshot written = take_snapshot(w.path());
  promise(written.size() == 1, "writing the settings leaves no work file");
  reset(ctx);
  read_settings(ctx);
  promise(of(ctx) == read, "the settings read back as they were written",
          std::string(settings_bytes(ctx)));
  w.clean();
  return 0;
}

// Files written by write_settings from a few sets of values.
void fuzz_write_seeds(const std::string& dir) {
  init_toolkit();
  work_dir& w = work_dir::get();
  program_context& ctx = context();
  ctx.secrets_dir = wxString::FromUTF8(w.path().string());
  const struct {
    const char* name;
    const char* doc;
    const char* crypt;
    const char* pub;
    const char* priv;
    int cip, hash;
  } sets[] = {
      {"empty", "", "", "", "", 0, 0},
      {"paths", "/home/anna/Documents", "/home/anna/crypt dir", "bob_02", "alice_01", 4, 3},
      {"utf8", "/home/anna/Dokumente/\xc3\xa4rger", "/tmp", "k\xc3\xb6nig", "x", 8, 5},
  };
  fs::create_directories(dir);
  for (const auto& s : sets) {
    w.clean();
    reset(ctx);
    ctx.docpath = wxString::FromUTF8(s.doc);
    ctx.cryptpath = wxString::FromUTF8(s.crypt);
    ctx.def_pubkey = wxString::FromUTF8(s.pub);
    ctx.def_privkey = wxString::FromUTF8(s.priv);
    ctx.def_cip = s.cip;
    ctx.def_hash = s.hash;
    promise(write_settings(ctx) == 1, "a seed is written", s.name);
    put(fs::path(dir) / s.name, get(std_path(settings_path(ctx))));
  }
  w.clean();
}
