// The block branch of the first-level header stream: the block body of the
// block file cipher (engine/src/block_cipher.h: size text, pool padding up
// to pad, the data; n whole blocks, CBC or independent) over the bytes of a
// source of known length, written to a sink.
//
// The block file cipher keeps its key preparation and block function to
// itself and reads only from a single file, so this file repeats both
// (same routines, same numbers per name); the tests hold the two to the
// same bytes for every block name.
//
// Runs on the calling thread, draws the padding with next_byte, moves the
// gauge before blocks 1 .. n - 1, and returns false after its own message
// (a size text that does not fit block 0: "File too large for this
// cipher!\nAborting.", before anything is written).
#pragma once

#include <cstdint>

#include "block_cipher.h"
#include "cipher_io.h"
#include "engine/pool_tap.h"
#include "hdr_io.h"

bool hdr_block_encipher(const block_run& run, pool_tap& pool, hdr_source& src,
                        std::int64_t length, hdr_sink& sink, cipher_progress& gauge);

// True when a plain stream of `length` bytes has a size text that fits the
// first block of 2 half bytes.
bool hdr_block_size_fits(std::int64_t length, int half);
