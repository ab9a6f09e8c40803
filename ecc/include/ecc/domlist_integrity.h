// The domain list's two guards and the start-up load of the list.
//
// Guards of secrets_dir + "/ellipse_list.els":
// - its MAC (list path + ".mac") under the login key, hash "sha4", cipher
//   "Gruvs_l3" (engine/mac_file.h), written whenever a list is accepted;
// - the list maintainer's ECDSA signature (list path + ".ecsm"), made
//   outside the program, checked on the stretching domain under the
//   maintainer key.
//
// The maintainer key is a setting: the application passes the key to use
// (tests pass their own). The built-in default is a point on stretchdom_253
// that has no known private key: x is the SHA-256 digest of
// maintainer_key_origin_text (read top byte first) reduced modulo p, moved
// up to the first x for which x^3 + a·x + b is a square modulo p (the digest
// itself qualifies), and y is the square root at most (p-1)/2. Until a
// maintainer publishes a key of his own and the setting carries it, no
// ".ecsm" file can verify, and the list is guarded by its MAC alone.
//
// add_maintainer_key(maint, stretch_dom, key)
//   maint := the key's point (no curve test), dom_name = stretch_dom's name,
//   id "master_01", holder "Program_Maintainer(T.Brenic)". Same state on
//   every call.
// check_list_signature(list_path, stretch_dom, maint) -> 1 when list_path +
//   ".ecsm" exists, is well formed ("Domnam: %50s " at the first byte, then
//   "r: %800s ", "s: %800s ", "Hash: %50s "), names one of the nine accepted
//   hashes exactly, and carries a valid signature of the list file under
//   maint.Q on stretch_dom (the domain named in the file plays no part).
//   0 for everything else, without a message of its own (only the
//   verification reports). A list path of more than 790 characters, or a
//   signature path of more than 1601 bytes in the local encoding, is
//   refused, not cut.
//
// load_domain_list(env, ask_dom_mac) - the start-up load, after the login:
//   1 list file missing: "Ellipse list not found." (3 s), list unchanged;
//   2 MAC valid (checked quietly): the file is read into the portfolio;
//   3 else signature valid: the MAC is renewed and the file read;
//   4 else ask_dom_mac() (the dom_mac dialog, or a test's answer):
//     2 accept: renew the MAC, read the file;
//     1 check all: the file is read into a scratch list and every domain
//       goes through check_domain and mov_test; only when there is at least
//       one domain and all pass is the MAC renewed and the list added to the
//       portfolio; otherwise the failing names are reported and the
//       portfolio gets the minimal list;
//     0 minimal list: cur_domain, stretch_dom, stretchdom_1024;
//     any other (close box): cur_domain, stretch_dom.
//   Minimal lists leave the list file and its MAC alone. Domains already in
//   the portfolio stay; duplicates are skipped without warning. A MAC that
//   could not be written is reported by write_mac_file and never counted as
//   renewed (`mac_renewed`); the accepted list is still loaded for this run.
//   Nothing here ends the program.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "bignum/longnumber.h"
#include "ecc/domain_list.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"

struct rand_pool;

constexpr const char* domlist_file_name = "/ellipse_list.els";
constexpr const char* domlist_sig_suffix = ".ecsm";
constexpr const char* domlist_mac_suffix = ".mac";
constexpr const char* domlist_mac_hash = "sha4";
constexpr const char* domlist_mac_cipher = "Gruvs_l3";

constexpr std::size_t list_path_max_chars = 790;
constexpr std::size_t sig_path_max_bytes = 1601;
constexpr int ecsm_name_max = 50;
constexpr int ecsm_number_max = 800;

// The hash names a list signature may name (exact comparison).
extern const char* const list_signature_hashes[9];

constexpr const char* maint_key_id = "master_01";
constexpr const char* maint_key_holder = "Program_Maintainer(T.Brenic)";
constexpr const char* maintainer_key_origin_text =
    "quilmk domain list maintainer key: a point on stretchdom_253 whose discrete logarithm "
    "nobody knows";

// The maintainer key as the settings carry it: two coordinates of
// stretchdom_253, hexadecimal, top digit first.
struct maintainer_key_setting {
  wxString x_hex;
  wxString y_hex;
};
maintainer_key_setting default_maintainer_key();

void add_maintainer_key(ell_pubkey& maint_pubkey, const ell_domain& stretch_dom,
                        const maintainer_key_setting& key);
int check_list_signature(const wxString& list_path, const ell_domain& stretch_dom,
                         const ell_pubkey& maint_pubkey);

// The answers of the dom_mac question.
constexpr int dom_mac_accept = 2;
constexpr int dom_mac_check_all = 1;
constexpr int dom_mac_minilist = 0;

// Renews the list's MAC under the login key ("sha4", "Gruvs_l3"); true only
// when the ".mac" file was written.
bool renew_domlist_mac(longnumber& login_key, const wxString& list_path);
// Writes the list file (domlist_write) and its MAC under the login key as
// one journalled change of their folder: both new or both as they were.
// False after the message of the step that failed.
bool domlist_write_with_mac(const dom_list& list, const wxString& list_path,
                            longnumber& login_key);
// Adds cur_domain, stretch_dom and, with_1024 set, a stretchdom_1024 record,
// each skipped when its name is present.
void add_minimal_domains(dom_list& list, ell_domain& cur_domain, ell_domain& stretch_dom,
                         bool with_1024);
// check_domain and mov_test on every domain of the list; the names of those
// that fail go into `failed`. True when all passed.
bool check_all_domains(dom_list& list, rand_pool& pool, wxArrayString& failed);
// The thorough check of the list file, the one answer to "Check all domains
// thoroughly" wherever the list question is asked: reads the file into
// `checked` (emptied first) and runs check_all_domains on it. True when at
// least one domain was read and all passed; otherwise the "News:" box names
// the domains that failed (or says none could be read) and that the minimal
// list follows, and the caller falls back to it. Nothing is written.
bool check_list_file(const wxString& list_path, rand_pool& pool, dom_list& checked);

// What the start-up load works on; the application's context owns it all.
struct domlist_env {
  const wxString& secrets_dir;
  longnumber& login_key;
  dom_list& portfolio;
  ell_domain& cur_domain;
  ell_domain& stretch_dom;
  ell_pubkey& maint_pubkey;
  rand_pool& pool;  // primality tests of the thorough check
};

enum class domlist_load {
  missing,        // no list file
  by_mac,         // its MAC held
  by_signature,   // the maintainer's signature held
  accepted,       // the user accepted it unchecked
  checked,        // every domain passed the thorough check
  check_failed,   // some did not (or none could be read): minimal list
  minilist,       // the user chose the minimal list
  closed,         // the question was closed: cur_domain and stretch_dom
};

struct domlist_load_result {
  domlist_load how = domlist_load::missing;
  bool mac_renewed = false;
};

// Shows the dom_mac question and returns its result.
using dom_mac_asker = std::function<int()>;

domlist_load_result load_domain_list(domlist_env& env, const dom_mac_asker& ask_dom_mac);
