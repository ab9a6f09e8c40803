// What the encipher dialog decides, apart from any window. The window copies
// its controls into encipher_fields before a handler and shows them after;
// every handler that may end the dialog returns the code to end it with
// (std::nullopt: stay).
//
// open(f)             the guard; refused: false, no key is loaded (the
//                     dialog ends as soon as it is shown). Otherwise, while
//                     cur_pubkey holds the placeholder ("Trivial"), the key
//                     of id def_pubkey is loaded from the public key store
//                     into it; a failed load gives "Could not load default
//                     public key!" (5 s) and def_pubkey := "empty". Then, in
//                     both cases, recip_key := cur_pubkey, shown in the
//                     fields, and the choice preselected from def_cip.
// on_select_file(f, choose)
//                     the guard; choose(folder) runs the file selector in
//                     last_cipdir (else cryptpath). Cancelled: "No file
//                     selcted\naborting!" (2 s), nothing changes. Otherwise
//                     the file field, last_cipdir (the folder, no trailing
//                     "/") and a proposed cipher file name.
// on_drop(f, files)   the file field's drop rule (single_file_drop), then
//                     take_dropped; take_dropped(f, path) a drop the adapter
//                     has already accepted. No guard.
// on_store_key(f, chooser)
//                     the guard; chooser(recip_key) runs the public-key
//                     chooser. Key id, holder and domain shown; a domain the
//                     list lacks gives "key domain not known\nwon't be able
//                     to encipher!" (5 s) and the key is taken all the same:
//                     Ax, Ay shown, cur_pubkey := recip_key, def_pubkey :=
//                     its id.
// on_pell_key(f, choose)
//                     the guard; read_pell from the path choose() gives (a
//                     cancel, "", says nothing and changes nothing). A key whose domain is neither the
//                     current one nor in the list ("unknown key domain
//                     name!\nwont be able to encipher with this key.", 8 s)
//                     or whose point lies off that curve (the "Message" box)
//                     leaves recip_key, the fields and cur_pubkey as they
//                     were. Otherwise recip_dom := the domain, the fields
//                     show the key and cur_pubkey := recip_key.
// raru_info()         the RARU explanation (throw_msg, 100 s).
// on_encipher(f)      the action (ecrypt/ell_encipher.h) over the first
//                     lines of the file, domain, Ax, Ay and cipher-name
//                     fields, recip_key, the choice and the cap box.
// Every code is the toolkit's cancel code: the dialog always ends with it.
#pragma once

#include <functional>
#include <optional>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "ecrypt/ell_encipher.h"
#include "keys/keys_env.h"

// The program-wide objects the dialog works on; the application owns them.
// keys.pool draws the proposed names, the action's numbers and the store's
// locks.
struct elliptic_encipher_env {
  keys_env& keys;
  wxString& def_pubkey;
  const std::int32_t& def_cip;
  wxString& last_cipdir;      // no trailing separator
  const wxString& cryptpath;
  std::function<bool()> guard;  // the inactivity guard; empty: always on
  // The cap key question (Cap_Questn in the program).
  std::function<int(wxString& text, bool& legacy)> ask_cap;
};

// The dialog's controls as the handlers read and write them.
struct encipher_fields {
  wxString file;                          // "ID_TEXTCTRL1"
  wxString key_id, holder, domain;        // "ID_TEXTCTRL2", "ID_TEXTCTRL3", "ID_TEXTCTRL7"
  wxString ax, ay;                        // "ID_TEXTCTRL4", "ID_TEXTCTRL5"
  bool cap = false;                       // "ID_NADABOX"
  wxString cipher_name = "Cipher Filename";  // "ID_TEXTCTRL6"
  int choice = 5;                         // "ID_CHOICE1"
};

namespace encipher_text {
inline constexpr const char* no_default_key = "Could not load default public key!";
inline constexpr int no_default_key_seconds = 5;
inline constexpr const char* empty_id = "empty";
inline constexpr const char* no_file = "No file selcted\naborting!";
inline constexpr int no_file_seconds = 2;
inline constexpr const char* unknown_domain =
    "unknown key domain name!\nwont be able to encipher with this key.";
inline constexpr int unknown_domain_seconds = 8;
inline constexpr const char* off_curve =
    "key is incompatible with current domain\n will not load!\nresetting to last valid key";
inline constexpr const char* store_domain =
    "key domain not known\nwon't be able to encipher!";
inline constexpr int store_domain_seconds = 5;
inline constexpr const char* name_draw_failed = "Could not draw random numbers!\nAborting.";
inline constexpr int raru_seconds = 100;
inline constexpr const char* select_title = "Choose a file to encipher";
inline constexpr const char* pell_title = "Choose a file to open";
}  // namespace encipher_text

// The RARU explanation, each of its seven pieces translated on its own. The
// sign-and-encipher dialog ends its last piece with one "\n" (short_end).
wxString raru_explanation(bool short_end = false);

class elliptic_encipher_logic {
public:
  static constexpr int close_code = 5101;  // wxID_CANCEL

  explicit elliptic_encipher_logic(elliptic_encipher_env& env, ecipher_steps* steps = nullptr);
  elliptic_encipher_logic(const elliptic_encipher_logic&) = delete;
  elliptic_encipher_logic& operator=(const elliptic_encipher_logic&) = delete;

  bool open(encipher_fields& f);
  // last_cipdir, or cryptpath while that is empty.
  wxString select_folder() const;

  std::optional<int> on_select_file(encipher_fields& f,
                                    const std::function<wxString(const wxString&)>& choose);
  void on_drop(encipher_fields& f, const wxArrayString& files);
  void take_dropped(encipher_fields& f, const wxString& path);
  std::optional<int> on_store_key(encipher_fields& f,
                                  const std::function<void(ell_pubkey&)>& chooser);
  std::optional<int> on_pell_key(encipher_fields& f, const std::function<wxString()>& choose);
  void raru_info();
  std::optional<int> on_encipher(encipher_fields& f);
  std::optional<int> on_exit() { return close_code; }
  // The cap question when the env brings none (the window's own).
  void set_cap_question(std::function<int(wxString&, bool&)> ask) {
    if (!env_.ask_cap) ask_cap_ = std::move(ask);
  }

  const wxString& file_path() const { return file_path_; }
  const ell_pubkey& recip_key() const { return recip_key_; }
  const ell_domain& recip_dom() const { return recip_dom_; }

private:
  bool guard() { return !env_.guard || env_.guard(); }
  void show_key(encipher_fields& f);
  void take_file(encipher_fields& f, const wxString& path);

  elliptic_encipher_env& env_;
  ecipher_steps* steps_;
  std::function<int(wxString&, bool&)> ask_cap_;
  wxString file_path_;
  ell_pubkey recip_key_;
  ell_domain recip_dom_;  // p256r1 until a key or the action replaces it
};
