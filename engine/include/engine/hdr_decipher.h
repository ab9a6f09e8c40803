// Decipherment of a first-level header stream (format: engine/hdr_stream.h)
// of a stream cipher, in one pass: the deciphered bytes up to and including
// the first "X:" are the first-level header, every byte after it the plain
// file, which then gets the name stored in the header.
//
// decipher_hdr_file(offset, cipher_path, plain_name, key, keylen, rounds,
//                   depth, half, chaining, name, progress)
//   offset: where the stream (its IV block) begins in the cipher file, as a
//   rule the position after the elliptic header's "X:" (seek_terminator,
//   engine/file_join.h). F_cnt_1c, F_cnt_1d, W_ryo_9h go to
//   decipher_cnt_hdr_mt, flight, flightx, threefish, chimera to
//   decipher_hdr, with depth, half and the IV depth 2; rounds and chaining
//   are not used. Other names: "unknown algorithm! \n aborting (2)". Block
//   streams are deciphered with decipher_by_algo2 instead (header file and
//   plain file together).
// decipher_cnt_hdr_mt / decipher_hdr(offset, cipher_path, plain_name, key,
//   keylen, depth, half, iv_depth, name, progress [, runner])
//   as in engine/hdr_stream.h; the counter-mode reader develops its key
//   stream in rounds of four blocks on the runner (null: four persistent
//   workers for the run), F_cnt_1d with its code 10.
//
// plain_name: empty: the plain file is named after the stored name (its
// last path component, never the end mark that follows it; "", "." and
// ".." are refused) in the cipher file's
// folder, and on success plain_name receives that path. It is placed by the
// rule of engine/old_placement.h: a file of that name is first renamed to
// name + "_old"; when name + "_old" exists too the user is asked
// (ask_yes_no) whether to replace it, and "No" fails the run.
// Not empty: the plain file is put exactly there (a file there is
// replaced), and plain_name is left as it is.
//
// The header and plain parts are written to temporary files of hidden,
// unique names in the output folder. Result: true only when the plain file
// is in place under its final name and the temporary header file (with the
// clear-text name) is gone; false otherwise, after the reader's own
// message, with no temporary file left and every existing file as it was
// (a missing end mark, an unreadable or unusable stored name and a failed
// rename included). The cipher file is only read.
#pragma once

#include <cstdint>
#include <wx/string.h>

class kdev_runner;

bool decipher_hdr_file(std::uint64_t offset, const wxString& cipher_path, wxString& plain_name,
                       const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                       int chaining, const wxString& name, bool progress);

int decipher_cnt_hdr_mt(std::uint64_t offset, const wxString& cipher_path, wxString& plain_name,
                        const std::uint8_t* key, int keylen, int depth, int half, int iv_depth,
                        const wxString& name, bool progress, kdev_runner* runner = nullptr);
int decipher_hdr(std::uint64_t offset, const wxString& cipher_path, wxString& plain_name,
                 const std::uint8_t* key, int keylen, int depth, int half, int iv_depth,
                 const wxString& name, bool progress);
