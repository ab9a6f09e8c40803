// The curve layer's readers: single-domain files (".elps", domfile_read),
// the domain list at start-up (load_domain_list over the list file, its
// ".mac" and its ".ecsm", with the dom_mac question answered "accept",
// "minimal list" or closed; the "check all" answer runs the thorough domain
// check, seconds per input, which the tests of that check cover), the
// list signature alone (check_list_signature) and public-key exchange files
// (".pell", read_pell). The first input byte picks the row; for the list
// rows the rest is the list file, then the ".mac" file, then the ".ecsm"
// file, separated by part_mark (a missing part: no such file).
//
// Promises: no reader changes the file it reads; a failed domfile_read
// leaves the caller's record as it was; the start-up load writes nothing
// but the ".mac" file, and that only when it says it renewed it, and leaves
// a list of unique names; the fields read_pell returns are within their
// widths.
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_files.h"
#include "ecc/domain_list.h"
#include "ecc/domlist_integrity.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "ecc/key_records.h"
#include "fuzz_pool.h"
#include "primitives/rand_pool.h"

namespace {

using namespace fuzz;

enum row {
  elps,
  list_accept,
  list_minimal,
  list_closed,
  list_signature,
  pell,
  row_count
};

const std::string part_mark = "\n@@qk-part@@\n";
const char* const maint_d_hex = "0e5b2c7d11f0a9b8c7d6e5f40312a9b8c7d6e5f403122a1b0c9d8e7f6a5b4c3d";

// The maintainer key pair of the target's own (Q = d·G on the stretching
// domain), made once.
const maintainer_key_setting& maint_key() {
  static const maintainer_key_setting key = [] {
    ell_domain stretch;
    dom_stretch253(stretch);
    longnumber d(8, true);
    d.from_hex(maint_d_hex);
    ellpoint Q;
    ellpt_copy(Q, stretch.G);
    ell_mult(Q, d, stretch, 1);
    maintainer_key_setting k;
    Q.x.to_hex(k.x_hex, false);
    Q.y.to_hex(k.y_hex, false);
    return k;
  }();
  return key;
}

// The pool, primed once; only the thorough check would draw from it.
pool_parts& shared_pool() {
  static pool_parts* p = [] {
    auto* parts = new pool_parts(work_dir::get().path(), false);
    parts->prime();
    return parts;
  }();
  return *p;
}

// A login key, the stretching domain and the maintainer key, as the
// application's context holds them.
struct list_parts {
  wxString secrets;
  longnumber login_key{8, true};
  dom_list portfolio;
  ell_domain cur;
  ell_domain stretch;
  ell_pubkey maint;
  longnumber d{8, true};
  pool_parts& pp = shared_pool();
  domlist_env env{secrets, login_key, portfolio, cur, stretch, maint, pp.pool};

  explicit list_parts(const fs::path& dir) : secrets(wxString::FromUTF8(dir.string())) {
    login_key.from_hex(std::string(128, 'a') + "5");
    dom_stretch253(stretch);
    d.from_hex(maint_d_hex);
    add_maintainer_key(maint, stretch, maint_key());
  }
};

std::vector<bytes> split_parts(const std::uint8_t* data, std::size_t size) {
  std::vector<bytes> parts(1);
  const std::string s(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (;;) {
    const std::size_t next = s.find(part_mark, at);
    const std::size_t end = next == std::string::npos ? s.size() : next;
    parts.back().assign(data + at, data + end);
    if (next == std::string::npos || parts.size() == 3) break;
    at = next + part_mark.size();
    parts.emplace_back();
  }
  return parts;
}

std::string hex_of(const longnumber& x) {
  wxString h;
  const_cast<longnumber&>(x).to_hex(h, false);
  return h.ToStdString();
}

std::string domain_text(const ell_domain& d) {
  return d.name.ToStdString() + "|" + hex_of(d.p) + "|" + hex_of(d.a) + "|" + hex_of(d.b) + "|" +
         hex_of(d.q) + "|" + hex_of(d.G.x) + "|" + hex_of(d.G.y) + "|" +
         std::to_string(d.G.inf) + "|" + std::to_string(d.a_m3);
}

void read_elps(const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  const fs::path file = w / "curve.elps";
  put(file, data, size);
  const snapshot before = take_snapshot(w.path());
  ell_domain dom;
  dom_stretch253(dom);
  const std::string was = domain_text(dom);
  recording_reporter rep;
  if (domfile_read(dom, wxString::FromUTF8(file.string())) != 1) {
    promise(domain_text(dom) == was, "a failed domain read leaves the record as it was");
    failed_cleanly(before, w.path(), rep, "domfile_read");
    return;
  }
  promise(ellpt_on_curve(dom.G, dom) == 1, "a domain read has its base point on its curve");
  promise(take_snapshot(w.path()) == before, "a domain read changes no file");
}

void load_list(row r, const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  const fs::path list = w / (domlist_file_name + 1);
  const fs::path mac = list.string() + domlist_mac_suffix;
  const fs::path sig = list.string() + domlist_sig_suffix;
  const std::vector<bytes> parts = split_parts(data, size);
  put(list, parts[0]);
  if (parts.size() > 1) put(mac, parts[1]);
  if (parts.size() > 2) put(sig, parts[2]);
  const snapshot before = take_snapshot(w.path());
  list_parts lp(w.path());
  recording_reporter rep;
  if (r == list_signature) {
    check_list_signature(wxString::FromUTF8(list.string()), lp.stretch, lp.maint);
    promise(take_snapshot(w.path()) == before, "a signature check changes no file");
    return;
  }
  const int answer = r == list_accept ? dom_mac_accept : r == list_minimal ? dom_mac_minilist : 7;
  const domlist_load_result res = load_domain_list(lp.env, [answer] { return answer; });
  snapshot after = take_snapshot(w.path());
  const std::string mac_name = mac.filename().string();
  if (res.mac_renewed) {
    promise(after.count(mac_name) == 1, "a renewed MAC is there");
    after.erase(mac_name);
  }
  snapshot expected = before;
  if (res.mac_renewed) expected.erase(mac_name);
  promise(after == expected, "the start-up load writes nothing but a renewed MAC");
  promise(lp.portfolio.count == lp.portfolio.items.size(), "the list counts its records");
  for (std::uint32_t i = 0; i < lp.portfolio.count; ++i)
    for (std::uint32_t j = i + 1; j < lp.portfolio.count; ++j)
      promise(lp.portfolio.items[i]->name != lp.portfolio.items[j]->name,
              "the list holds every name once");
}

void read_pell_file(const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  const fs::path file = w / "friend.pell";
  put(file, data, size);
  const snapshot before = take_snapshot(w.path());
  ell_pubkey key;
  recording_reporter rep;
  const int r = read_pell(key, wxString::FromUTF8(file.string()));
  promise(key.id.length() <= 300 && key.holder.length() <= 300 && key.dom_name.length() <= 300,
          "the names read are within their widths");
  if (r != 1) return failed_cleanly(before, w.path(), rep, "read_pell");
  promise(take_snapshot(w.path()) == before, "a key read changes no file");
}

std::string elps_hex(const longnumber& x) {
  const std::string h = hex_of(x);
  return h.size() % 2 ? "0" + h : h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return run_picked(data, size, [](std::uint8_t pick, const std::uint8_t* file, std::size_t n) {
    const row r = row(pick % row_count);
    if (r == elps)
      read_elps(file, n);
    else if (r == pell)
      read_pell_file(file, n);
    else
      load_list(r, file, n);
  });
}

// Domain files and ".pell" files in the layouts the readers take, made from
// the built-in domains; list files written by domlist_write with the MAC of
// renew_domlist_mac and a signature of ell_sign_file under the target's own
// maintainer key.
void fuzz_write_seeds(const std::string& dir) {
  work_dir& w = work_dir::get();
  w.clean();
  ell_domain doms[2];
  dom_p256r1(doms[0]);
  dom_stretch253(doms[1]);
  for (ell_domain& d : doms) {
    const std::string text = "ID: " + d.name.ToStdString() + "_copy\n MODUL: " + elps_hex(d.p) +
                             " .\n coeff_A: " + elps_hex(d.a) + " .\n coeff_B: " + elps_hex(d.b) +
                             " .\n q_MODUL: " + elps_hex(d.q) + " .\n X0: " + elps_hex(d.G.x) +
                             " .\n Y0: " + elps_hex(d.G.y) + " .\n";
    write_seed(dir, "elps_" + d.name.ToStdString(), elps, bytes(text.begin(), text.end()));
    const std::string pell_text = "ID_of_key: key_17 \nName_of_Keyholder: Anna_Maria_Smith \n"
                                  "EllipCurve_Domain_Name: " + d.name.ToStdString() +
                                  " \nAx: " + hex_of(d.G.x) + " \nAy: " + hex_of(d.G.y) + " \n";
    write_seed(dir, "pell_" + d.name.ToStdString(), pell, bytes(pell_text.begin(), pell_text.end()));
  }
  list_parts lp(w.path());
  const fs::path list = w / (domlist_file_name + 1);
  dom_list two;
  domlist_add(two, &doms[0], 0);
  domlist_add(two, &doms[1], 0);
  promise(domlist_write(two, wxString::FromUTF8(list.string())) == 1, "the seed list is written");
  promise(renew_domlist_mac(lp.login_key, wxString::FromUTF8(list.string())),
          "the seed MAC is written");
  longnumber rr(8), ss(8);
  wxString h = "sha4";
  promise(ell_sign_file(wxString::FromUTF8(list.string()), lp.stretch, lp.d, rr, ss, h, 0, 1,
                        nullptr, lp.pp.pool) == 0,
          "the seed list is signed");
  const std::string ecsm = "Domnam: stretchdom_253\n r: " + hex_of(rr) + "\n s: " + hex_of(ss) +
                           "\nHash: " + h.ToStdString();
  const bytes l = get(list);
  const bytes m = get(list.string() + domlist_mac_suffix);
  auto join = [](std::initializer_list<bytes> ps) {
    bytes b;
    bool first = true;
    for (const bytes& p : ps) {
      if (!first) b.insert(b.end(), part_mark.begin(), part_mark.end());
      b.insert(b.end(), p.begin(), p.end());
      first = false;
    }
    return b;
  };
  const bytes sig(ecsm.begin(), ecsm.end());
  const bytes bad_mac(m.begin(), m.end() - 3);
  write_seed(dir, "list_mac", list_accept, join({l, m}));
  write_seed(dir, "list_signed", list_accept, join({l, bad_mac, sig}));
  write_seed(dir, "list_unguarded", list_minimal, l);
  write_seed(dir, "list_closed", list_closed, join({l, bad_mac}));
  write_seed(dir, "list_signature", list_signature, join({l, m, sig}));
  w.clean();
}
