// The private and public key lists, read from gpg's colon listings.
//
// gpg_list_sec(env, lines): prefix + " -K --with-colons --fingerprint
//   --fixed-list-mode"; true when "sec" occurs in a line of either stream,
//   `lines` then holding every standard-output line. Also true, `lines`
//   empty, for an empty key ring: gpg started and answered in time with no
//   output line but "tru:" ones, and each error line says " created" (a new
//   home's files) or "WARNING". Else `lines` is empty and "Error: \ncould not get private Keylist!\n\n" with up to ten lines
//   of gpg's error output has been shown (20 s).
// gpg_list_pub(env, lines): prefix + " -k --with-colons --fixed-list-mode",
//   success word "pub:"; a failure shows nothing.
// get_privkeylist(env) / get_pubkeylist(env): run the listing and read it
//   into the state's list; the number of keys, or -1 when the listing failed
//   (the list state is then untouched; the private one also shows "Error in
//   get privkeylist").
// read_privkeylist(state, lines) / read_pubkeylist(state, lines): the walk
//   over a listing that succeeded. Each line is split at ':' with
//   split_string, which drops empty fields, so positions count non-empty
//   fields only and a missing one reads as empty. A key record ("sec" /
//   "pub") opens a key (closing an open one without user id), "fpr" sets
//   the open private key's fingerprint (token 1), the first "uid" its user
//   id (token 4) and closes it. The walk stops with a message once 100
//   private or 501 public keys are complete and lines remain. Then the
//   display lines are built and the chosen id follows a chosen index that
//   lies within the list. Returns the number of keys.
//
// priv_key_at(state, index) / pub_key_at(state, index): the key at a list
//   index; a key with `present` false and empty fields when the index lies
//   outside the list. Every reader of a list at a chosen index goes through
//   these.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "gnupg/gpg_run.h"

inline constexpr int gpg_priv_limit = 100;
inline constexpr int gpg_pub_limit = 501;

struct gpg_key {
  bool present = false;
  wxString len;
  wxString algo;
  wxString kid;
  wxString uid;
  wxString fpr;   // private keys only
  wxString line;  // the display line
};

bool gpg_list_sec(gpg_env& env, wxArrayString& lines);
bool gpg_list_pub(gpg_env& env, wxArrayString& lines);
int get_privkeylist(gpg_env& env);
int get_pubkeylist(gpg_env& env);
int read_privkeylist(gnupg_state& state, const wxArrayString& lines);
int read_pubkeylist(gnupg_state& state, const wxArrayString& lines);
gpg_key priv_key_at(const gnupg_state& state, long index);
gpg_key pub_key_at(const gnupg_state& state, long index);
// The name shown for gpg's algorithm number; other values as they are.
wxString gpg_algo_name(const wxString& number);
