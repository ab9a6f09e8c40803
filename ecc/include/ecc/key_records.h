// Elliptic key records: an own key pair (`ell_privkey`) and another party's
// public key (`ell_pubkey`), their placeholders, and the reader of
// public-key exchange files (".pell").
//
// Records own all their fields; assignment copies values (never implicit:
// use the functions below). Arguments: the record first, then scalar or
// point, then dom_name, id, holder. Results 1 success, 0 failure.
//
// The secret d: privky_copy and privky_set keep it in locked memory (the
// buffer is moved there before the value is copied in, so no unlocked copy
// is made); the constructors privky_from_int and privky_init_dummy lock
// nothing. privky_free zeroes every byte of d's buffer (its whole capacity)
// and empties the other fields; d is left a zero number on the wiped buffer,
// which goes (wiped again) with the record. Q of an ell_privkey is computed
// only by privky_from_int; privky_set leaves it alone.
//
// Placeholders (the domain is `cur_domain` at the moment of the call):
//   private: d = the filler value (privky_filler_hex, 9 bytes), dom_name =
//            the domain's name, id "BSE", holder "Mad_Cow_Desease", Q = O;
//   public:  dom_name "empty", id "Trivial", holder
//            "Do_not_use_this_Trivial_Key", Q = a copy of the domain's G.
//
// The start-up placeholder: make_startup_placeholder(record, domain) gives
// d = startup_placeholder_d (42), id and holder "42" (translated), dom_name
// the domain's name and Q = d·G on the domain; the program runs on it from
// start until a key is chosen. is_placeholder_key(record) is the one test
// for both placeholder private keys, by id and scalar (id "42" with d = 42,
// id "BSE" with d = the filler value); a real key that merely shares an id
// or a scalar is not one. No tool may sign, stamp or decipher with either.
//
// read_pell(record, path): 1 when the five fields were read. Refuses a
// missing file ("File not present!"), a path of more than pell_path_max
// characters ("Filename has excessive length\n will not load key!") and a
// file that cannot be opened, without touching the record. Fields, read
// with C formatted-input rules and stored as each is read (text from UTF-8,
// coordinates with from_hex, its result ignored):
//   "ID_of_key: %300s " (at the very first byte), "Name_of_Keyholder: %300s ",
//   "EllipCurve_Domain_Name: %300s ", "Ax: %600s ", "Ay: %600s ".
// A missing or malformed field gives "malformed key\ncannot load" and 0; the
// fields before it keep their new values. Nothing else is checked (domain
// name, curve membership, the infinity flag): the callers do that.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "ecc/ellpoint.h"

struct ell_privkey {
  longnumber d;
  wxString dom_name;
  wxString id;
  wxString holder;
  ellpoint Q;

  ell_privkey() = default;
  ell_privkey(const ell_privkey&) = delete;
  ell_privkey& operator=(const ell_privkey&) = delete;
};

struct ell_pubkey {
  wxString dom_name;
  wxString id;
  wxString holder;
  ellpoint Q;

  ell_pubkey() = default;
  ell_pubkey(const ell_pubkey&) = delete;
  ell_pubkey& operator=(const ell_pubkey&) = delete;
};

// The filler value: d of the private placeholder, and what wipe_keys writes
// over the login key.
constexpr const char* privky_filler_hex = "7c3a91e26b4f58c20";
constexpr const char* privky_dummy_id = "BSE";
constexpr const char* privky_dummy_holder = "Mad_Cow_Desease";
constexpr const char* pubky_trivial_dom_name = "empty";
constexpr const char* pubky_trivial_id = "Trivial";
constexpr const char* pubky_trivial_holder = "Do_not_use_this_Trivial_Key";
constexpr std::uint32_t privky_int_capacity = 8;

constexpr int pell_path_max = 600;
constexpr int pell_text_max = 300;
constexpr int pell_coord_max = 600;

inline constexpr std::uint32_t startup_placeholder_d = 42;
inline constexpr const char* startup_placeholder_id = "42";

void privky_from_int(ell_privkey& key, std::uint32_t d, const ell_domain& domain,
                     const wxString& id, const wxString& holder);
void privky_init_dummy(ell_privkey& key, const ell_domain& cur_domain);
int privky_copy(ell_privkey& dst, ell_privkey& src);
int privky_set(ell_privkey& key, longnumber& d, const wxString& dom_name, const wxString& id,
               const wxString& holder);
void privky_free(ell_privkey& key);

void pubky_init_trivial(ell_pubkey& key, const ell_domain& cur_domain);
int pubky_set(ell_pubkey& key, const ellpoint& point, const wxString& dom_name, const wxString& id,
              const wxString& holder);
int pubky_copy(ell_pubkey& dst, const ell_pubkey* src);
void pubky_free(ell_pubkey& key);

int read_pell(ell_pubkey& key, const wxString& path);

void make_startup_placeholder(ell_privkey& k, const ell_domain& dom);
bool is_placeholder_key(ell_privkey& k);
