// The key-stream sources of the stream ciphers, for the block loop of
// stream_loop.h: the counter mode (F_cnt names with batches of four blocks
// on a runner, flight names on the calling thread), Threefish-1024 and
// gruvfish. The file ciphers of these names and the first-level header
// streams both run on them, so their bytes are the same (formats:
// engine/stream_cnt.h, engine/threefish_file.h, engine/gruvfish_file.h).
// Every factory returns null when a buffer or the key material could not
// be made, after the message said below (none for a buffer).
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "counter_core.h"
#include "stream_loop.h"

// Counter mode under r (key, rounds a, block length n, IV depth b, code c,
// runner: null for the calling thread alone, else batches of four on it;
// gauge_each_block: the gauge also moves before each whole block done on
// the calling thread). The key bytes and the runner must outlive the
// stream.
std::unique_ptr<key_stream> make_counter_keystream(const counter_run& r);

// Threefish-1024: key and tweak from the caller's key; the development
// reports its own failure.
std::unique_ptr<key_stream> make_threefish_keystream(const std::uint8_t* key, int keylen,
                                                     int iv_mode);

// Gruvfish: the texts shown when the Threefish material or the Gruvs key
// could not be made (an empty text shows nothing).
struct gruvfish_key_texts {
  wxString threefish_failed;
  wxString gruvs_failed;
};
std::unique_ptr<key_stream> make_gruvfish_keystream(const std::uint8_t* key, int keylen,
                                                    int iv_mode, const gruvfish_key_texts& texts);
// The header streams' texts: nothing for the Threefish material, " failed
// malloc in enc gruvfish(3)" for the Gruvs key.
std::unique_ptr<key_stream> make_gruvfish_keystream(const std::uint8_t* key, int keylen,
                                                    int iv_mode);
