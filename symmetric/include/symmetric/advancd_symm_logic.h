// What the password tool does, apart from any window: one method per action
// on the dialog's state (symm_fields), which the window copies in before an
// action and back out after it. File format: symmetric/cipher_file.h.
//
// on_encipher(f)       f.path -> f.path + "_ciph". The body is written by the
//                      engine into a private work folder beside the cipher
//                      file, the header built in memory and written there
//                      too; the join writes the cipher file under a
//                      temporary name and renames it only when complete. The
//                      folder goes on every way out, so a failed run leaves
//                      an older cipher file as it was and nothing else. The
//                      pool gives b1, b2, b3 and the camouflage number
//                      before the key is derived, the nonce after the body,
//                      the filler in the join, and after a row above 10 a
//                      new salt; a failed draw stops the run before anything
//                      is written.
// Before anything is drawn or written, encipherment and decipherment refuse
// an empty password ("Empty passphrase - aborting", 3 s); encipherment asks
// it a second time (set_repeat_question: "Repeat the file password:"), a
// cancel stops silently and another text gives "The two passwords
// differ!\naborting." (3 s).
// on_decipher(f)       f.path (ending "_ciph") -> f.path minus its last 5
//                      characters, only when the MAC over the body holds;
//                      the salt and factor come from the file. The engine
//                      writes into a work folder beside the output; the
//                      result takes its name by place_keeping_old (an
//                      existing file becomes its "_old" file, asked first
//                      when that exists too). A header
//                      without "MAC:" goes to decipher_legacy.
// decipher_legacy(f)   the three-line form, no check; key derived with the
//                      legacy flag off.
// on_do_symmetric(f)   decipher for a name ending in "ciph", else encipher.
// on_preview_kdf(f)    only derives the key and shows it.
// on_new_salt(f)       32 new pool bytes as the salt; a failed draw leaves
//                      the salt as it was.
// on_file_chosen(path) the file selector's answer (empty, a cancel: nothing
//                      is said or changed); on_drop(files, f) a drop on the
//                      file field. Both move last_cipdir.
//
// Every operation derives its key afresh into locked memory and wipes it on
// return; f.key shows the file key's hex as the dialog shows it. The
// passphrase stays the window's (the window wipes its copy after each
// action). Messages go through common/report.h; results say whether the
// operation ran to its success message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "bignum/longnumber.h"
#include "ecc/ellpoint.h"
#include "engine/cipher_table.h"
#include "symmetric/cipher_file.h"

struct rand_pool;

// The program-wide objects the tool works on; the application owns them.
struct advancd_symm_env {
  rand_pool& pool;
  ell_domain& stretch_dom;
  const std::int32_t& def_cip;
  wxString& last_cipdir;     // no trailing separator
  const wxString& cryptpath;
};

// The dialog's fields as the operations read and write them.
struct symm_fields {
  wxString path;
  wxString passphrase;
  bool legacy = false;
  wxString salt;  // the salt field's text
  int factor = symm_file::factor_default;
  int cipher = -1;  // choice index, -1 for none
  bool camouflage = true;
  wxString key;  // the key field
};

// The engine, MAC, join and pool steps, so that tests can fail any of them.
// The default forwards to the real routines.
class symm_steps {
public:
  virtual ~symm_steps() = default;
  virtual bool derive(longnumber& out, const wxString& passphrase, longnumber& salt,
                      const ell_domain& dom, int factor, bool legacy);
  virtual bool encipher(rand_pool& pool, const std::string& path, const std::string& out_path,
                        const std::uint8_t* key, int keylen, const cipher_triple& t,
                        const wxString& name);
  virtual bool decipher(std::uint64_t offset, const std::string& path,
                        const std::string& out_path, const std::uint8_t* key, int keylen,
                        const cipher_triple& t, const wxString& name);
  virtual bool mac(longnumber& out, const wxString& path, longnumber& key, std::uint32_t L,
                   const wxString& hash, std::int32_t offset);
  virtual bool join(rand_pool& pool, const wxString& pilot, const wxString& trailing,
                    const wxString& output, const wxString& text, std::uint64_t count);
  virtual bool seek_mark(const wxString& path, std::uint64_t& position);
  virtual bool draw_byte(rand_pool& pool, std::uint8_t& out);
  virtual bool draw(rand_pool& pool, longnumber& x, std::int32_t n);
};

class advancd_symm_logic {
public:
  static constexpr int key_length = symm_file::key_bytes;

  // Draws the first salt into `f` (as on_new_salt).
  advancd_symm_logic(const advancd_symm_env& env, symm_fields& f, symm_steps* steps = nullptr);
  ~advancd_symm_logic();
  advancd_symm_logic(const advancd_symm_logic&) = delete;
  advancd_symm_logic& operator=(const advancd_symm_logic&) = delete;

  // The masked question that takes the password a second time when
  // enciphering (true with the answer; false cancels). The dialog sets it;
  // unset, no second question is asked.
  using password_question = std::function<bool(const wxString& prompt, wxString& answer)>;
  void set_repeat_question(password_question ask) { ask_repeat_ = std::move(ask); }

  bool on_encipher(symm_fields& f);
  bool on_decipher(symm_fields& f);
  bool decipher_legacy(symm_fields& f);
  bool on_do_symmetric(symm_fields& f);
  bool on_preview_kdf(symm_fields& f);
  bool on_new_salt(symm_fields& f);

  // The preselected choice index (-1: none).
  int preselection() const { return symm_file::def_cip_row(env_.def_cip); }
  wxString domain_name() const { return env_.stretch_dom.name; }
  // last_cipdir, else cryptpath, else the home folder.
  wxString select_folder() const;
  bool on_file_chosen(symm_fields& f, const wxString& chosen);
  bool on_drop(symm_fields& f, const wxArrayString& files);
  // A drop the file-drop adapter has already accepted.
  void take_dropped(symm_fields& f, const wxString& name);

  // The salt as the last operation took it.
  longnumber& salt_number() { return salt_; }
  const wxString& salt_text() const { return salt_text_; }

private:
  // The checks before a header is read, each with its message; the opened
  // file in f. P := open_failed when only the opening failed (the callers
  // word that message differently).
  static constexpr std::uint64_t open_failed = ~std::uint64_t(0);
  bool open_cipher(const wxString& path, std::uint64_t& P, std::FILE*& f);
  bool take_salt(const symm_fields& f);
  bool derive_key(longnumber& key, const symm_fields& f, int factor, bool legacy);
  void show_key(symm_fields& f, longnumber& key);

  // An empty password refused, and when enciphering the repeat asked and
  // compared; false after the message.
  bool password_usable(const symm_fields& f, bool enciphering);

  advancd_symm_env env_;
  password_question ask_repeat_;
  std::unique_ptr<symm_steps> own_steps_;
  symm_steps& steps_;
  wxString salt_text_;
  longnumber salt_{symm_file::salt_bytes + 2};
};
