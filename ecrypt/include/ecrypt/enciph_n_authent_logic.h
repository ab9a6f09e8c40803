// What the sign-and-encipher dialog decides, apart from any window. The
// window copies its controls into sne_fields before a handler and shows
// them after; a handler that ends the dialog returns the code to end it
// with (std::nullopt: stay). close_code asks for the toolkit's close (the
// cancel code); 0 ends the modal run with 0.
//
// open(f)           construction: the guard; refused, no key is loaded
//                   (the dialog ends as soon as it is shown). busy is set
//                   throughout. A placeholder cur_privkey (either one, by
//                   is_placeholder_key) gets the key of id def_privkey from
//                   the store ("Could not load default private key!" 5 s
//                   and def_privkey := "empty" when that fails); the signer
//                   field shows id ", " holder. A cur_pubkey of id "Trivial"
//                   gets def_pubkey's key the same way ("Could not load
//                   default public key!"); recip_key := cur_pubkey, shown
//                   likewise. The choices preselected from def_hash, def_cip.
// on_tick()         tick_count + 1; from tick 41 on, at the first tick with
//                   busy clear, the keys are wiped and the dialog ends with 0.
// on_select_file(f, choose)
//                   the guard; choose(start folder) runs the file selector
//                   (last_cipdir, else cryptpath). A cancel says nothing and
//                   changes nothing; else file_path := the choice, which goes
//                   into the file field and last_cipdir, and the output field
//                   gets its folder, "/" and a random name.
// on_out_dir(f, choose)
//                   choose(folder of the output field) runs the folder
//                   selector; a cancel changes nothing; else the output
//                   becomes folder "/" the bare name (no extension).
// on_drop(f, files) the single-file drop rule, then take_dropped(f, path):
//                   file field, file_path, last_cipdir and a proposed output.
// on_recipient(f, chooser)
//                   chooser(recip_key) runs the public-key chooser; the
//                   guard runs after it. A key of an unknown domain: "unknown
//                   cipher ellipse: \"<name>\" cannot sign!" (10 s), field and
//                   cur_pubkey unchanged. Else the field shows id ",  "
//                   holder and cur_pubkey := recip_key.
// on_signer(f, chooser)
//                   the guard; chooser() runs the private-key chooser over
//                   cur_privkey. Unknown domain: "unknown signature ellipse:
//                   \"<name>\" cannot sign!" (10 s); else the field shows id
//                   ",  " holder and cur_privkey's Q := d·G on its domain.
// raru_info()       the RARU explanation (100 s), its short form ending in
//                   one "\n" (raru_explanation(true)).
// on_sign_encipher(f)
//                   determ_flag := the box; the action (sign_n_encipher.h)
//                   over the first lines of the file and output fields,
//                   recip_key, cur_privkey, both choices and the cap box.
// on_exit()         ends with 0; nothing is wiped.
// Every handler but the drop, the folder, the RARU text and the exit holds
// busy set while it runs (busy_scope).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "ecc/key_records.h"
#include "ecrypt/sign_n_encipher.h"
#include "keys/keys_env.h"

struct rand_pool;

// The program-wide objects the dialog works on; the application owns them.
// keys.pool draws the proposed names and every number of the action but
// the signer's random k, which signer_pool (the same pool) gives.
struct enciph_n_authent_env {
  keys_env& keys;
  rand_pool& signer_pool;
  wxString& def_privkey;
  wxString& def_pubkey;
  const std::int32_t& def_hash;
  const std::int32_t& def_cip;
  wxString& last_cipdir;  // no trailing separator
  const wxString& cryptpath;
  std::function<bool()> guard;  // the inactivity guard; empty: always on
  // The cap key question (Cap_Questn in the program).
  std::function<int(wxString& text, bool& legacy)> ask_cap;
};

// The dialog's controls as the handlers read and write them.
struct sne_fields {
  wxString file = "-";         // "ID_TEXTCTRL1"
  wxString output = "-";       // "ID_TEXTCTRL4"
  wxString recipient = "-";    // "ID_TEXTCTRL2"
  wxString signer = "-";       // "ID_TEXTCTRL3"
  bool deterministic = false;  // "ID_CHECKBOX2"
  bool cap = false;            // "ID_NADACHECKBOX"
  int hash = 3;                // "ID_CHOICE2"
  int cipher = 6;              // "ID_CHOICE1"
};

namespace sne_dialog_text {
inline constexpr const char* no_private_key = "Could not load default private key!";
inline constexpr const char* no_public_key = "Could not load default public key!";
inline constexpr int no_key_seconds = 5;
inline constexpr const char* empty_id = "empty";
inline constexpr const char* select_title = "Select a file to sign&encipher";
inline constexpr const char* folder_title = "Select other output directory";
inline constexpr const char* aborted = "aborted";
inline constexpr const char* unknown_recipient = "unknown cipher ellipse: ";
inline constexpr const char* unknown_signer = "unknown signature ellipse: ";
inline constexpr const char* cannot_sign = " cannot sign!";
inline constexpr int unknown_seconds = 10;
inline constexpr const char* name_draw_failed = "Could not draw random numbers!\nAborting.";
inline constexpr int raru_seconds = 100;
}  // namespace sne_dialog_text

// The choice preselected for def_hash (0..5 -> 1..6, else 3) and def_cip
// (0 aes 4, 1 threefish 5, 2 flight_x 9, 3 F_cnt_lb 6, 4 F_cnt_lc 7,
// 5 F_cnt_ld 8, 6 Gruvs_l 0, 7 Gruvs_lc 2, 8 chimera 10, else 6).
int sne_hash_choice(std::int32_t def_hash);
int sne_cipher_choice(std::int32_t def_cip);

class enciph_n_authent_logic {
public:
  static constexpr int close_code = 5101;  // wxID_CANCEL: the toolkit's close
  static constexpr int timer_ms = 6000;
  static constexpr int idle_ticks = 40;    // ticks that never close

  explicit enciph_n_authent_logic(enciph_n_authent_env& env, ecipher_steps* steps = nullptr);
  enciph_n_authent_logic(const enciph_n_authent_logic&) = delete;
  enciph_n_authent_logic& operator=(const enciph_n_authent_logic&) = delete;

  bool open(sne_fields& f);
  std::optional<int> on_tick();
  // Seconds until the timer ends the dialog (at the tick after idle_ticks).
  long long seconds_left() const {
    return (long long)(idle_ticks + 1 - tick_count_) * (timer_ms / 1000);
  }
  std::optional<int> on_select_file(sne_fields& f,
                                    const std::function<wxString(const wxString&)>& choose);
  void on_out_dir(sne_fields& f, const std::function<wxString(const wxString&)>& choose);
  void on_drop(sne_fields& f, const wxArrayString& files);
  void take_dropped(sne_fields& f, const wxString& path);
  std::optional<int> on_recipient(sne_fields& f,
                                  const std::function<void(ell_pubkey&)>& chooser);
  std::optional<int> on_signer(sne_fields& f, const std::function<void()>& chooser);
  void raru_info();
  std::optional<int> on_sign_encipher(sne_fields& f);
  std::optional<int> on_exit() { return 0; }
  // The cap question when the env brings none (the window's own).
  void set_cap_question(std::function<int(wxString&, bool&)> ask) {
    if (!env_.ask_cap) ask_cap_ = std::move(ask);
  }

  // last_cipdir, or cryptpath while that is empty.
  wxString select_folder() const;
  const wxString& file_path() const { return file_path_; }
  const ell_pubkey& recip_key() const { return recip_key_; }
  int tick_count() const { return tick_count_; }
  std::uint8_t& busy() { return busy_; }
  bool determ_flag() const { return determ_flag_; }

private:
  bool guard() { return !env_.guard || env_.guard(); }
  bool domain_known(const wxString& name) const;
  void propose_output(sne_fields& f);

  enciph_n_authent_env& env_;
  ecipher_steps* steps_;
  std::function<int(wxString&, bool&)> ask_cap_;
  ell_pubkey recip_key_;
  wxString file_path_;
  int tick_count_ = 0;
  std::uint8_t busy_ = 1;
  bool determ_flag_ = false;
};
