// Legacy RSA toolkit over the key record of primitives/rsa_key.h: building
// and testing records, the block size check, the public-key export file, the
// signature text file, the block padding and the two block transforms.
//
// All arithmetic is longnumber::powmod modulo n or crt_powmod over p and q.
// Every message goes through news_message; nothing is thrown.
//
// Records (the record is changed in place; numbers are copied in, the
// callers' numbers keep their values):
//   rsa_key_preset(k)                 the default record: numbers 0, blosiz 0,
//                                     state 0, id "morrows", name "Jon Doe".
//   rsa_key_set(k, id, name, blosiz, e, n)
//                                     public record, d = p = q = 0, state 1.
//   rsa_key_set_pair(k, id, name, blosiz, e, n, d)
//                                     p = q = 0; blosiz 0 becomes
//                                     check_blosiz(k); state 2 when
//                                     rsa_key_test_plain passes, else 0.
//   rsa_key_set_primes(k, id, name, blosiz, e, p, q, d)
//                                     n = p * q; blosiz 0 becomes
//                                     check_blosiz(k); state 3 when
//                                     rsa_key_test passes, else 2 when
//                                     rsa_key_test_plain passes, else 0.
//   rsa_key_copy(target, source)      every field (texts skipped when both
//                                     are one record), no reduction tables.
//   rsa_key_free(k)                   texts emptied, numbers wiped to 0,
//                                     state 0, blosiz 0.
//   rsa_key_test(k) / rsa_key_test_plain(k)
//                                     true when 123456789 comes back from a
//                                     power with e and then with d (over p
//                                     and q / modulo n).
//   check_blosiz(k)                   the largest block size n allows: its
//                                     byte length - 1, at most 65535 (a zero
//                                     n gives 65535); lowers a larger blosiz
//                                     to it with "blosiz was defective ...".
//
// Files (each written under a temporary name and renamed over its target
// once complete; an existing file is replaced only by a whole new one):
//   export_rsa_key(k, folder)         state 0: "Key not verfied, cannot
//                                     export!", false, nothing written. Else
//                                     writes folder/<file name of the id>
//                                     (the working folder for an empty
//                                     folder): "id: <id>  Name: <name>  \n"
//                                     " e: <e>  n: <n> " (UTF-8, decimal).
//   rsa_export_file_name(id)          the id made safe as a file name, with
//                                     ".r_exp": '/', '\\' and control
//                                     characters become '_', so does a
//                                     leading '.' (no hidden name, never "."
//                                     or ".."), an empty id gives "_", ids are
//                                     cut to 200 characters.
//   rsa_sign_text(path, x)            writes "rsg: <decimal x>" to path.
//
// Padding, for block size a and filler count b (payload P = a - b per block):
//   prep_rsa(x, a, b, pool)   x := the padded form of its used bytes: the
//                             stream (length L as 4 bytes little-endian, then
//                             the L bytes) cut into B = ceil((L + 4) / P)
//                             blocks of a bytes, P stream bytes then b filler
//                             bytes each (the last block's payload filled up
//                             too); capacity exactly B * a. Filler comes from
//                             the pool. Returns B; -1 with x unchanged when
//                             P < 5 ("too much padding error! ...") or the
//                             pool gives nothing.
//   clean_rsa(x, a, b)        x := the L message bytes of a padded form;
//                             returns L. 0 with x
//                             unchanged when the capacity is not a multiple
//                             of a ("Inconsisten Blocklength ..."), b >= a,
//                             or the stored length asks for more bytes than
//                             the padded form holds; 0 also for L = 0.
// Transforms, m = the byte length of n:
//   enciph_rsa(x, k, pool)    the private-key transform: prep_rsa(x, m - 1,
//                             2), each block ^d, stored as m bytes. Needs
//                             state 2 or 3 ("signature needs private
//                             key!!?!"; x is then left padded).
//   deciph_e_rsa(x, k)        the public-key transform: each m-byte block ^e,
//                             its top byte must be 0, then the unpadding; false
//                             with x unchanged on any failure.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "primitives/rand_pool.h"
#include "primitives/rsa_key.h"

constexpr std::uint32_t rsa_test_value = 123456789;
constexpr std::uint32_t rsa_blosiz_max = 65535;
constexpr std::uint32_t rsa_length_bytes = 4;       // length field of the padded form
constexpr std::int64_t rsa_min_payload = 5;         // payload bytes per block, at least
constexpr std::uint32_t rsa_cipher_filler = 2;      // filler bytes per block of enciph_rsa
constexpr std::size_t rsa_export_id_max_chars = 200;
constexpr const char* rsa_export_suffix = ".r_exp";

void rsa_key_preset(rsa_key& k);
void rsa_key_set(rsa_key& k, const wxString& id, const wxString& name, std::uint32_t blosiz,
                 longnumber& e, longnumber& n);
void rsa_key_set_pair(rsa_key& k, const wxString& id, const wxString& name,
                      std::uint32_t blosiz, longnumber& e, longnumber& n, longnumber& d);
void rsa_key_set_primes(rsa_key& k, const wxString& id, const wxString& name,
                        std::uint32_t blosiz, longnumber& e, longnumber& p, longnumber& q,
                        longnumber& d);
void rsa_key_copy(rsa_key& target, rsa_key& source);
void rsa_key_free(rsa_key& k);
bool rsa_key_test(rsa_key& k);
bool rsa_key_test_plain(rsa_key& k);
std::uint32_t check_blosiz(rsa_key& k);

wxString rsa_export_file_name(const wxString& id);
bool export_rsa_key(rsa_key& k, const wxString& folder = wxString());
bool rsa_sign_text(const wxString& path, longnumber& x);

int prep_rsa(longnumber& x, std::uint32_t a, std::uint32_t b, rand_pool& pool);
std::uint32_t clean_rsa(longnumber& x, std::uint32_t a, std::uint32_t b);
bool enciph_rsa(longnumber& x, rsa_key& k, rand_pool& pool);
bool deciph_e_rsa(longnumber& x, rsa_key& k);
