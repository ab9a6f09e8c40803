// File-name encipherment: a file is renamed, in its folder, to the
// enciphered form of its name, and back.
//
// Enciphered name: the file name (last path component, extension included)
// as UTF-8 bytes, first byte least significant, scrambled by
// longnumber::lonu_encode(key, "Yeffg_7_1"), written as lowercase hex with
// the most significant byte first, two digits for each of the scrambled
// number's bytes (its working length, top zero bytes included), no
// extension. Restored name: the enciphered name without an extension read as
// hex, lonu_decode with the same key and mixer, the bytes up to the first
// zero read as UTF-8 (as one character per byte when they are not UTF-8).
//
// ciph_filename(path, key, new_path) -> 1 when the file was renamed (new full
//   path in *new_path when given), 0 on any failure.
// deciph_filename(path, key)         -> 1 when the file got its restored name
//   (shown with news_message first), 0 on any failure.
// test_filename_ciph(secrets_dir)    -> 1 when the test file
//   secrets_dir + "/DiesIstMeinFilenameTest.txt" is back under its name after
//   both; 0 otherwise ("File not found cannot test" without the file, "Could
//   not find backconvert" when it did not come back).
//
// Failures are reported (news_message) and leave every file as it was: a
// missing file, a zero key, a name the number operations refuse, a restored
// name that is empty, contains "/" or is "." or "..", a target name that
// exists already (never overwritten, checked atomically where the file
// system allows), a failed rename. Nothing is drawn from the random pool;
// no state is kept between calls.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "bignum/longnumber.h"

constexpr const char* filename_cipher_mixer = "Yeffg_7_1";
constexpr const char* filename_test_file = "/DiesIstMeinFilenameTest.txt";
constexpr std::uint32_t filename_test_key = 0x9e3779b9u;  // fixed, below 2^32

int ciph_filename(const wxString& path, longnumber& key, wxString* new_path = nullptr);
int deciph_filename(const wxString& path, longnumber& key);
int test_filename_ciph(const wxString& secrets_dir);
