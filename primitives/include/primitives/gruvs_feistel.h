// The Gruvs Feistel block network: a balanced network over one block of
// even length whose round function is chosen by algo_code.
//
// roundfun(len, extralen, buf, extra, rounds, keylen, key, code): the round
//   function in place on len bytes of buf; extra/extralen the extra bytes
//   (the key material), key/keylen the repeating key (0 and null for none),
//   rounds the develop round count. Codes without a round function (12, 14,
//   17 and everything not listed) give "Error: unknown algorithm number in
//   roundfun!" and 0.
// feistel_block(len, extralen, src, dst, extra, frounds, rounds, keylen, key,
//   code): frounds > 0 enciphers that many rounds, < 0 deciphers, 0 leaves
//   dst untouched. No final swap: -n with the same other arguments undoes
//   +n. src and dst may be the same buffer. len < 2: "block too small", 0;
//   odd len: "ERROR\nblocklen must be even!!!\n truncating!!" and the last
//   byte of dst is not written; a failing round: "roundfun ERROR!", 0, dst
//   holding the rounds done so far.
// dofeistel / roundfun_byname: the same with the cipher given by name; a
//   name whose code is above 1000 ("aes" and every unknown name) gives 0 at
//   once, with no message and nothing written.
// All return 1 or 0. Messages are shown on the main thread only.
#pragma once

#include <cstdint>
#include <wx/string.h>

std::uint8_t roundfun(int len, int extralen, std::uint8_t* buf, const std::uint8_t* extra,
                      int rounds, int keylen, const std::uint8_t* key, int code);
std::uint8_t feistel_block(int len, int extralen, const std::uint8_t* src, std::uint8_t* dst,
                           const std::uint8_t* extra, std::int8_t frounds, int rounds,
                           int keylen, const std::uint8_t* key, int code);
std::uint8_t dofeistel(int len, int extralen, const std::uint8_t* src, std::uint8_t* dst,
                       const std::uint8_t* extra, std::int8_t frounds, int rounds, int keylen,
                       const std::uint8_t* key, const wxString& name);
std::uint8_t roundfun_byname(int len, int extralen, std::uint8_t* buf, const std::uint8_t* extra,
                             int rounds, int keylen, const std::uint8_t* key,
                             const wxString& name);
