// Passphrase stretching: a passphrase, a salt and a stretch factor become a
// key of a requested byte length.
//
// kyprep(out, passphrase, salt, domain, rounds, key_len, legacy)
//   out       receives the key, least significant byte first;
//   salt      the salt, or null;
//   domain    the curve domain of the stretching rounds, or null (no rounds);
//   rounds    the stretch factor: one scalar multiplication on the domain per
//             round, each fed with the previous round's point;
//   key_len   5 .. kyprep_max_key_len bytes;
//   legacy    1: one byte per character (longnumber::set_text), 0: UTF-8.
// Result 1 when a key was made, 0 when key_len is out of range (reported
// with "Fatal error!..."; out then holds the passphrase bytes joined with
// the salt) or a development failed (reported by the development). With no
// salt and no rounds nothing is developed: out holds the passphrase bytes
// and the result is 1. Every other passphrase, the login placeholder text
// included, is stretched: there is no bypass.
//
// The steps: m := the passphrase bytes; with a salt, m := m, one zero byte,
// the salt's bytes (m + 256^(n+1)·salt, n the byte length of m); W := the
// first key_len bytes of develop_o over m repeated to max(key_len, |m|)
// bytes (rounds 2, paths 5, selector 2), held in key_len + 2 bytes; each
// round W := W mod q, P := W·G, W := the bytes of P.y, one zero byte, the
// bytes of P.x (a number of exactly that many bytes); then the salt is
// absorbed (lonu_absorb(2, salt, key_len, 0, 0)) or, without a salt, W is
// developed (lonu_develop_b(2, 0)); W is set to key_len + 2 bytes and its
// lowest key_len bytes are replaced by a second develop_o of its used
// bytes; out := W.
//
// keyprep_long(out, passphrase, salt, domain, rounds, key_len, block_len)
//   as kyprep with UTF-8, and after each round's point the lowest |W| - 1
//   bytes of W fill a block of block_len bytes cyclically, the block is
//   developed (dev_longblock, mode 1) and its first |W| bytes become W's.
//   A block_len not above key_len is raised to key_len after a warning.
//   Result 0 also when the block cannot be had or its development fails.
//
// Both show the progress display "stretching" through the reporting seam
// (one step per round) and run on the calling thread; each round's
// multiplication runs its doublings on a worker of its own. Intermediate
// values are kept in locked memory and wiped.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "ecc/ellpoint.h"

constexpr int kyprep_min_key_len = 5;
constexpr int kyprep_max_key_len = 2000;
// The development parameters of the two key developments.
constexpr int kyprep_dev_rounds = 2;
constexpr int kyprep_dev_paths = 5;
constexpr std::int8_t kyprep_dev_selector = 2;
// The mixing of the salt after the rounds.
constexpr int kyprep_absorb_rounds = 2;
// The block development of keyprep_long.
constexpr std::uint8_t kyprep_longblock_mode = 1;

int kyprep(longnumber& out, const wxString& passphrase, longnumber* salt, const ell_domain* domain,
           int rounds, int key_len, std::uint8_t legacy);

int keyprep_long(longnumber& out, const wxString& passphrase, longnumber* salt,
                 const ell_domain* domain, int rounds, int key_len, int block_len);
