// Loading a key from the key store by its id, and judging a public key
// before it is used.
//
// load_pubky_store(env, target, id) -> true when the first record with
//   exactly that id was read from the public key file, its domain is known
//   (key_domain) and its point lies on that domain's curve; target then
//   holds it (pubky_copy). No message on success.
// load_privky_store(env, target, id) -> true when the first record with
//   that id was read from the private key file, its d decoded under the
//   login key (decode_stored_d) and its domain is known; target's d, domain
//   name, id and holder are set (privky_set), its Q is left as it was.
//   "new private key accepted." (2 s) on success.
// accept_pubky(env, key, show) -> true when the key's domain is known, its
//   point is finite and on that domain's curve; the first failing test
//   decides, its text shown in the "Message" box when `show` is set.
//
// Both loaders read the store through store_access in read-only mode: the
// locked copy is never touched, the plain copy exists only while the fields
// are read and is removed before any value is parsed or checked. Every
// failure is reported (texts below) and leaves the caller's record as it
// was: a loader works on its own record and touches the caller's only at
// its very end. A plain copy that cannot be opened after a successful
// unlock fails like a missing record.
#pragma once

#include <wx/string.h>

#include "keys/keys_env.h"

bool load_pubky_store(keys_env& env, ell_pubkey& target, const wxString& id);
bool load_privky_store(keys_env& env, ell_privkey& target, const wxString& id);
bool accept_pubky(keys_env& env, const ell_pubkey& key, bool show);

// The read-error texts the loaders and the public chooser share, by field.
const char* field_read_error(record_field f);

namespace loader_text {
inline constexpr const char* pub_unlock_failed = "could not unlock public key file!\naborting.";
inline constexpr int pub_unlock_seconds = 4;
inline constexpr const char* pub_not_found = "Key not found/File read Error!";
inline constexpr const char* priv_not_found = "Private Key not found/File read Error!";
inline constexpr int not_found_seconds = 3;
inline constexpr const char* name_error = "Name read Error!";
inline constexpr const char* domain_error = "Domain read Error!";
inline constexpr const char* ax_error = "Pubkey Ax read Error!";
inline constexpr const char* ay_error = "Pubkey Ay read Error!";
inline constexpr const char* d_error = "Privkey d read Error!";
inline constexpr const char* ax_parse = "error reading Ax";
inline constexpr const char* ay_parse = "error reading Ay";
inline constexpr const char* d_parse = "error reading d";
inline constexpr const char* relock_failed =
    "Alert! could not lock public key file!\nmust clean up manually.";
inline constexpr int relock_seconds = 4;
inline constexpr const char* unknown_domain_head =
    "reject to load key based on unknown domain!\nmust import domain: ";
inline constexpr const char* unknown_domain_tail = " t first!";
inline constexpr const char* incompatible =
    "key is incompatible with own domain!?!\n will not load!\nresetting to last valid key";
inline constexpr const char* kypy_failed = "Could not kypy key error!?";
inline constexpr const char* priv_set_failed = "Could not fetch private key error!?";
inline constexpr const char* priv_accepted = "new private key accepted.";
inline constexpr int priv_accepted_seconds = 2;
inline constexpr const char* accept_unknown_domain =
    "key domain unknown\n will not accept public key!";
inline constexpr const char* accept_neutral = "Public key is neutral elementn\n will not accept key!";
inline constexpr const char* accept_off_curve =
    "key is incompatible with own domain\n will not accept key!";
}  // namespace loader_text
