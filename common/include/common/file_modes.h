// The mode of the files the program creates.
//
// Everything the program writes into its data folder (the key store in
// every form, the pool, the domain list and its guards, the salt and check
// files, the settings, every work file) is private to the user: created
// 0600, and set back to 0600 when an older file is rewritten in place. A
// copy or backup of the folder then keeps them private even where the
// folder's own 0700 does not travel with it. Files made anywhere else -
// beside the user's own files - get the usual 0666 less the umask.
//
// set_private_folder(folder)  names the data folder once the start-up has
//   found it (empty: none). Relative names are taken from the working
//   folder of the moment; links are followed.
// creation_mode(path)         0600 when path's folder is the data folder or
//   lies inside it, else 0666 (the umask applies to both, as with open()).
// open_for_writing(path, mode) fopen() with a "w", "wb", "a" or "ab" mode,
//   the file created with creation_mode(path); null on failure (errno set).
// close_written(f)            closes a stream that was written: flushed,
//   then closed exactly once - the stream is gone even when fclose fails,
//   so no destructor or later close touches it again - and f is left
//   null (a wxFFile detached). False when a byte may be missing: a write
//   error, a failed flush or a failed close is a failed write.
// parent_folder(path)         the folder part without its last '/': "." for
//   a bare name, "/" for a name in the root.
//
// The folder is set on the main thread before any file is written; reading
// it is safe from any thread.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include <wx/string.h>

class wxFFile;

constexpr mode_t private_file_mode = 0600;
constexpr mode_t usual_file_mode = 0666;

void set_private_folder(const wxString& folder);
mode_t creation_mode(const std::string& local_path);
mode_t creation_mode(const wxString& path);
std::FILE* open_for_writing(const wxString& path, const char* mode);
std::FILE* open_for_writing(const std::string& local_path, const char* mode);
bool close_written(std::FILE*& f);
bool close_written(wxFFile& f);
std::string parent_folder(const std::string& local_path);
