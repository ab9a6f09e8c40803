// "Store internally" of the key pair editor with both pairs, into a store of
// 1000 own and 1000 public keys: the id check (both name files unlocked and
// scanned), the own pair's update (both files deciphered, appended, locked
// and replaced) and the public pair's (the same with the authenticated key
// file), beside OpenSSL deciphering plus authenticating and enciphering plus
// authenticating the four files' bytes with AES-256-CBC and HMAC-SHA-512 in
// the same run. The store is put back untimed after each store. Prints the
// times and the ratio.
#include <benchmark/benchmark.h>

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
#include "keys/ellip_ky_sav_logic.h"
#include "openssl_store_peer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 1000;

using namespace openssl_store_peer;

struct setting : bench_store::store_setting {
  fs::path saved;
  std::string texts[4];
};

setting* g = nullptr;

const store_file kFiles[] = {store_file::priv_names, store_file::priv_keys, store_file::pub_names,
                             store_file::pub_keys};

bool set_up(setting& s) {
  if (!bench_store::open_store(s, "qk_bench_key_pair", "/")) return false;
  s.saved = s.dir / "saved";
  fs::create_directory(s.saved);
  wxString x, y;
  s.cur.G.x.to_hex(x, false);
  s.cur.G.y.to_hex(y, false);
  s.texts[0] = s.texts[1] = "  ";
  for (int i = 0; i < kKeys; ++i) {
    const wxString id = wxString::Format("key_%04d", i);
    const wxString holder = wxString::Format("Holder_number_%d", i);
    longnumber d;
    d.set_int(std::uint32_t(1000003 * (i + 1)));
    wxString d_hex;
    if (!encode_stored_d(d, s.login.login_key, d_hex)) return false;
    s.texts[0] += priv_name_record(record_form::appended, id, holder);
    s.texts[1] += priv_key_record(record_form::appended, id, holder, s.cur.name, d_hex);
    s.texts[2] += pub_name_record(id, holder);
    s.texts[3] += pub_key_record(id, holder, s.cur.name, x, y);
  }
  for (int i = 0; i < 4; ++i) {
    if (!bench_store::write_locked(s, kFiles[i], s.texts[i])) return false;
    const fs::path locked_path(std::string(store_locked_path(s.secrets_dir, kFiles[i]).utf8_str()));
    fs::copy_file(locked_path, s.saved / locked_path.filename());
  }
  return true;
}

void put_back(setting& s) {
  for (store_file f : kFiles) {
    const fs::path locked_path(std::string(store_locked_path(s.secrets_dir, f).utf8_str()));
    fs::copy_file(s.saved / locked_path.filename(), locked_path,
                  fs::copy_options::overwrite_existing);
  }
}

void BM_ours_store_internally(benchmark::State& st) {
  // Counts what the store reports instead of printing it.
  bench_quiet::quiet_reporter quiet;
  set_reporter(&quiet);
  wxString tray = g->tray;
  key_pair_ports ports;
  ports.folder_exists = [](const wxString&) { return true; };
  ellip_ky_sav_logic editor(g->env, tray, ports, nullptr);
  if (!editor.open()) st.SkipWithError("open failed");
  editor.fields().d = "3a7c91e2b44f58c20d1e6f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b09";
  if (editor.get_priv_d() != ellip_ky_sav_logic::outcome::stays) st.SkipWithError("d");
  editor.fields().id = wxString("bench key") + editor.id_extension();
  editor.fields().holder = "Bench Holder";
  editor.fields().store_public = true;
  for (auto _ : st) {
    const int before = quiet.shown;
    editor.on_store_internally();
    // Two messages: the own pair stored, the public part stored.
    if (quiet.shown != before + 2) st.SkipWithError("store failed");
    st.PauseTiming();
    put_back(*g);
    st.ResumeTiming();
  }
  set_reporter(nullptr);
}

// ---- OpenSSL ------------------------------------------------------------------------
// Each of the four files deciphered and authenticated, then enciphered and
// authenticated again.
void BM_openssl_four_files(benchmark::State& st) {
  ossl_keys k;
  std::vector<std::vector<unsigned char>> bodies;
  for (const std::string& t : g->texts) bodies.push_back(encipher(k, t));
  std::vector<unsigned char> plain;
  unsigned char md[64];
  for (auto _ : st) {
    for (int i = 0; i < 4; ++i) {
      const std::vector<unsigned char>& body = bodies[std::size_t(i)];
      plain.resize(body.size() + 32);
      mac_of(k, body.data(), body.size(), md);
      if (!decipher(k, body, plain)) st.SkipWithError("decipher");
      const std::vector<unsigned char> again = encipher(k, g->texts[i]);
      mac_of(k, again.data(), again.size(), md);
      benchmark::DoNotOptimize(md);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  setting s;
  if (!set_up(s)) {
    std::fprintf(stderr, "could not build the store\n");
    return 1;
  }
  g = &s;
  auto reg = [](const char* name, auto fn) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  reg("ours/key_pair_editor/store_internally_both_pairs", BM_ours_store_internally);
  reg("openssl/aes256cbc_hmac512/decipher_encipher_auth_four_files", BM_openssl_four_files);
  benchmark::Initialize(&argc, argv);
  bench_reporters::ns_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  const auto get = [&](const std::string& n) { return rep.of(n); };
  std::size_t bytes = 0;
  for (const std::string& t : s.texts) bytes += t.size();
  std::printf("\n%d own and %d public keys: the four files %zu bytes\n", kKeys, kKeys, bytes);
  std::printf("%-50s %10s %12s %8s\n", "operation", "ours ms", "OpenSSL ms", "ratio");
  const double o = get("ours/key_pair_editor/store_internally_both_pairs");
  const double p = get("openssl/aes256cbc_hmac512/decipher_encipher_auth_four_files");
  if (o > 0) {
    std::printf("%-50s %10.3f %12.3f %8.1f\n", "store_internally_both_pairs", o / 1e6, p / 1e6,
                p > 0 ? o / p : 0.0);
    std::printf("%-50s target ratio <= 120: %s\n", "",
                p > 0 && o / p <= 120 ? "met" : "missed");
  }
  std::error_code ec;
  fs::remove_all(s.dir, ec);
  return 0;
}
