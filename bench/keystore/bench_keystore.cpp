// A public key store of 1000 keys: load_pubky_store of the last key (unlock
// the authenticated key file, find the record, relock) and one move of the
// list editor (unlock both files, read the key list, rewrite both, lock and
// replace both), beside OpenSSL: AES-256-CBC deciphering plus HMAC-SHA-512
// of the plain key file's bytes for the load, enciphering plus HMAC of both
// files' bytes for the move. The same for a private store of 1000 own keys:
// the private-key chooser's load of the last key (unlock, find, decode d
// under the login key, relock) and one delete of the private-key list
// editor (unlock both files, read every record, rewrite both, lock and
// replace both), beside the same OpenSSL work on the private files' bytes.
// Prints the times and the ratios.
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <wx/init.h>

#include "../common/bench_quiet.h"
#include "../common/bench_reporters.h"
#include "../common/bench_store.h"
#include "common/report.h"
#include "common/store_io.h"
#include "common/store_journal.h"
#include "keys/del_imp_priv_logic.h"
#include "keys/delete_pub_logic.h"
#include "keys/ellky_load1_logic.h"
#include "keys/key_loaders.h"
#include "login/store_update.h"
#include "openssl_store_peer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 1000;

using namespace openssl_store_peer;

struct setting : bench_store::store_setting {
  std::string names_text, keys_text;
  std::string priv_names_text, priv_keys_text;
  std::string priv_names_locked, priv_keys_locked;  // to put back after a delete
  store_env store_env_{secrets_dir, login, tap};
};

setting* g = nullptr;

bool read_all(const wxString& path, std::string& out) {
  std::FILE* f = std::fopen(store_io::local(path).c_str(), "rb");
  if (f == nullptr) return false;
  char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.append(block, n);
  std::fclose(f);
  return !out.empty();
}

bool set_up(setting& s) {
  if (!bench_store::open_store(s, "qk_bench_keystore", "/")) return false;
  wxString x, y;
  s.cur.G.x.to_hex(x, false);
  s.cur.G.y.to_hex(y, false);
  for (int i = 0; i < kKeys; ++i) {
    const wxString id = wxString::Format("key_%04d", i);
    const wxString holder = wxString::Format("Holder_number_%d", i);
    s.names_text += pub_name_record(id, holder);
    s.keys_text += pub_key_record(id, holder, s.cur.name, x, y);
  }
  if (!bench_store::write_locked(s, store_file::pub_names, s.names_text) ||
      !bench_store::write_locked(s, store_file::pub_keys, s.keys_text))
    return false;
  // The own keys: d of 32 bytes each, stored as the store stores it.
  for (int i = 0; i < kKeys; ++i) {
    const wxString id = wxString::Format("own_%04d", i);
    const wxString holder = wxString::Format("Owner_number_%d", i);
    std::uint8_t bytes[32];
    s.tap.get_bytes(bytes, 32);
    bytes[31] |= 1;
    longnumber d;
    d.set_bytes(bytes, 32);
    wxString stored;
    if (!encode_stored_d(d, s.login.login_key, stored)) return false;
    s.priv_names_text += priv_name_record(record_form::appended, id, holder);
    s.priv_keys_text += priv_key_record(record_form::appended, id, holder, s.cur.name, stored);
  }
  if (!bench_store::write_locked(s, store_file::priv_names, s.priv_names_text) ||
      !bench_store::write_locked(s, store_file::priv_keys, s.priv_keys_text))
    return false;
  return read_all(store_locked_path(s.secrets_dir, store_file::priv_names), s.priv_names_locked) &&
         read_all(store_locked_path(s.secrets_dir, store_file::priv_keys), s.priv_keys_locked);
}

// Puts the private store back as it was built.
bool restore_private(setting& s) {
  return store_io::write_bytes(store_locked_path(s.secrets_dir, store_file::priv_names),
                               s.priv_names_locked.data(), s.priv_names_locked.size(), false) &&
         store_io::write_bytes(store_locked_path(s.secrets_dir, store_file::priv_keys),
                               s.priv_keys_locked.data(), s.priv_keys_locked.size(), false);
}

void BM_ours_load_last(benchmark::State& st) {
  ell_pubkey target;
  const wxString id = wxString::Format("key_%04d", kKeys - 1);
  for (auto _ : st)
    if (!load_pubky_store(g->env, target, id)) st.SkipWithError("load failed");
}

void BM_ours_move(benchmark::State& st) {
  delete_pub_logic editor(g->env, nullptr);
  if (!editor.open()) st.SkipWithError("open failed");
  bool down = true;
  for (auto _ : st) {
    // The first row's key moves down and back up: one full rewrite each.
    const std::optional<int> r = down ? editor.on_move_down(0) : editor.on_move_up(0);
    if (r != 1) st.SkipWithError("move failed");
    down = !down;
  }
}

void BM_ours_chooser_load_last(benchmark::State& st) {
  ellky_load1_logic chooser(g->env, nullptr);
  if (!chooser.open() || chooser.ids().size() != std::size_t(kKeys))
    st.SkipWithError("open failed");
  for (auto _ : st)
    if (chooser.on_load(kKeys - 1) != 1) st.SkipWithError("load failed");
}

void BM_ours_priv_delete(benchmark::State& st) {
  // The list editor asks before it deletes: Yes.
  reporter& before = current_reporter();
  bench_quiet::quiet_reporter yes;
  yes.say_yes = true;
  set_reporter(&yes);
  for (auto _ : st) {
    st.PauseTiming();
    if (!restore_private(*g)) st.SkipWithError("restore failed");
    del_imp_priv_logic editor(g->env, nullptr);
    if (!editor.open()) st.SkipWithError("open failed");
    st.ResumeTiming();
    // A key in the middle: every record before and after it is carried.
    if (editor.on_delete(kKeys / 2) != 1) st.SkipWithError("delete failed");
  }
  restore_private(*g);
  set_reporter(&before);
}

// One store update of the two public files (unlock both into work copies,
// rewrite both, lock both, replace both in one journalled commit).
void BM_ours_store_update(benchmark::State& st) {
  for (auto _ : st) {
    store_update u(g->store_env_);
    if (!u.open(store_file::pub_names) || !u.open(store_file::pub_keys) ||
        !u.replace(store_file::pub_names, g->names_text) ||
        !u.replace(store_file::pub_keys, g->keys_text) || !u.commit())
      st.SkipWithError("store update failed");
  }
}

// The commit alone, on two locked files of the store's sizes: the journal
// (flush each work file, link the old copies, write and flush the journal
// and the folder, rename both, flush the folder, remove the journal) ...
void BM_ours_commit_journalled(benchmark::State& st) {
  const wxString a = g->secrets_dir + "/bench_a", b = g->secrets_dir + "/bench_b";
  store_io::write_bytes(a, g->names_text.data(), g->names_text.size(), false);
  store_io::write_bytes(b, g->keys_text.data(), g->keys_text.size(), false);
  for (auto _ : st) {
    st.PauseTiming();
    store_io::journal j(g->secrets_dir);
    const wxString wa = j.add(a), wb = j.add(b);
    if (wa.empty() || wb.empty() || !store_io::copy(a, wa) || !store_io::copy(b, wb))
      st.SkipWithError("work files");
    st.ResumeTiming();
    if (!j.commit()) st.SkipWithError("commit failed");
  }
  store_io::remove(a);
  store_io::remove(b);
}

// ... beside the landed commit: flush each fresh copy, keep a flushed copy
// of each old file, rename both, flush the folder.
void BM_landed_commit(benchmark::State& st) {
  const wxString a = g->secrets_dir + "/bench_a", b = g->secrets_dir + "/bench_b";
  store_io::write_bytes(a, g->names_text.data(), g->names_text.size(), false);
  store_io::write_bytes(b, g->keys_text.data(), g->keys_text.size(), false);
  for (auto _ : st) {
    st.PauseTiming();
    store_io::work_file fa, fb;
    if (!fa.create_unique(g->secrets_dir, "fresh") || !fb.create_unique(g->secrets_dir, "fresh") ||
        !store_io::copy(a, fa.path()) || !store_io::copy(b, fb.path()))
      st.SkipWithError("work files");
    st.ResumeTiming();
    store_io::work_file ba, bb;
    const bool ok = store_io::sync(fa.path()) && store_io::sync(fb.path()) &&
                    ba.create_unique(g->secrets_dir, "backup") && store_io::copy(a, ba.path()) &&
                    bb.create_unique(g->secrets_dir, "backup") && store_io::copy(b, bb.path()) &&
                    store_io::rename(fa.path(), a) && store_io::rename(fb.path(), b);
    store_io::sync_folder_of(a);
    if (!ok) st.SkipWithError("commit failed");
    fa.release();
    fb.release();
  }
  store_io::remove(a);
  store_io::remove(b);
}

// ---- OpenSSL ------------------------------------------------------------------------
void openssl_decipher_auth(benchmark::State& st, const std::string& text) {
  ossl_keys k;
  const std::vector<unsigned char> body = encipher(k, text);
  std::vector<unsigned char> plain(body.size() + 32);
  unsigned char md[64], want[64];
  mac_of(k, body.data(), body.size(), want);
  for (auto _ : st) {
    mac_of(k, body.data(), body.size(), md);
    if (CRYPTO_memcmp(md, want, sizeof md) != 0) st.SkipWithError("mac");
    if (!decipher(k, body, plain)) st.SkipWithError("decipher");
    benchmark::DoNotOptimize(plain.data());
  }
}

void openssl_encipher_auth(benchmark::State& st, const std::string& names,
                           const std::string& keys) {
  ossl_keys k;
  unsigned char md[64];
  for (auto _ : st) {
    for (const std::string* text : {&names, &keys}) {
      const std::vector<unsigned char> body = encipher(k, *text);
      mac_of(k, body.data(), body.size(), md);
      benchmark::DoNotOptimize(md);
    }
  }
}

void BM_openssl_decipher_auth(benchmark::State& st) { openssl_decipher_auth(st, g->keys_text); }
void BM_openssl_encipher_auth(benchmark::State& st) {
  openssl_encipher_auth(st, g->names_text, g->keys_text);
}
void BM_openssl_decipher_auth_own(benchmark::State& st) {
  openssl_decipher_auth(st, g->priv_keys_text);
}
void BM_openssl_encipher_auth_own(benchmark::State& st) {
  openssl_encipher_auth(st, g->priv_names_text, g->priv_keys_text);
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  // The program's messages go to the quiet reporter (counted, not printed);
  // with the message switch off they would print between the rows.
  msg_dialog_on = true;
  bench_quiet::quiet_reporter quiet;
  set_reporter(&quiet);
  setting s;
  if (!set_up(s)) {
    std::fprintf(stderr, "could not build the store\n");
    return 1;
  }
  g = &s;
  auto reg = [](const char* name, auto fn) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  reg("ours/load_pubky_store/last_of_1000", BM_ours_load_last);
  reg("ours/list_editor/move", BM_ours_move);
  reg("openssl/aes256cbc_hmac512/decipher_auth_key_file", BM_openssl_decipher_auth);
  reg("openssl/aes256cbc_hmac512/encipher_auth_both_files", BM_openssl_encipher_auth);
  reg("ours/ellky_load1/last_of_1000_own", BM_ours_chooser_load_last);
  reg("ours/priv_list_editor/delete", BM_ours_priv_delete);
  reg("openssl/aes256cbc_hmac512/decipher_auth_own_key_file", BM_openssl_decipher_auth_own);
  reg("openssl/aes256cbc_hmac512/encipher_auth_own_files", BM_openssl_encipher_auth_own);
  reg("ours/store_update/both_public_files", BM_ours_store_update);
  reg("ours/commit/journalled_two_files", BM_ours_commit_journalled);
  reg("landed/commit/two_files", BM_landed_commit);
  benchmark::Initialize(&argc, argv);
  bench_reporters::ns_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  const auto get = [&](const std::string& n) { return rep.of(n); };
  std::printf("\n%d-key public store: key file %zu bytes, name file %zu bytes\n", kKeys,
              s.keys_text.size(), s.names_text.size());
  std::printf("%d-key own store: key file %zu bytes, name file %zu bytes\n", kKeys,
              s.priv_keys_text.size(), s.priv_names_text.size());
  std::printf("%-40s %12s %12s %8s\n", "operation", "ours ms", "OpenSSL ms", "ratio");
  const struct {
    const char* ours;
    const char* peer;
    double target;  // the ratio to reach
  } rows[] = {{"ours/load_pubky_store/last_of_1000",
               "openssl/aes256cbc_hmac512/decipher_auth_key_file", 150},
              {"ours/list_editor/move", "openssl/aes256cbc_hmac512/encipher_auth_both_files", 200},
              {"ours/ellky_load1/last_of_1000_own",
               "openssl/aes256cbc_hmac512/decipher_auth_own_key_file", 60},
              {"ours/priv_list_editor/delete",
               "openssl/aes256cbc_hmac512/encipher_auth_own_files", 200}};
  for (const auto& row : rows) {
    const double o = get(row.ours), p = get(row.peer);
    if (o <= 0) continue;
    const double ratio = p > 0 ? o / p : 0.0;
    std::printf("%-40s %12.3f %12.3f %8.1f\n", row.ours, o / 1e6, p / 1e6, ratio);
    std::printf("%-40s target ratio <= %.0f: %s\n", "", row.target,
                p > 0 && ratio <= row.target ? "met" : "missed");
  }
  // The journalled commit beside the landed one, and what it adds to one
  // whole store update.
  const double upd = get("ours/store_update/both_public_files");
  const double jc = get("ours/commit/journalled_two_files");
  const double lc = get("landed/commit/two_files");
  std::printf("\n%-40s %12s %12s %8s\n", "commit of two store files", "journal ms", "landed ms",
              "ratio");
  if (jc > 0 && lc > 0)
    std::printf("%-40s %12.3f %12.3f %8.2f\n", "ours/commit/journalled_two_files", jc / 1e6,
                lc / 1e6, jc / lc);
  if (upd > 0)
    std::printf("%-40s %12.3f %12.3f   (journal %+.3f ms)\n", "store_update: ours, landed (est.)",
                upd / 1e6, (upd - jc + lc) / 1e6, (jc - lc) / 1e6);
  std::error_code ec;
  fs::remove_all(s.dir, ec);
  set_reporter(nullptr);
  return 0;
}
