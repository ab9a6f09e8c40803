// What the decipher dialog decides, apart from any window: the file choice,
// a dropped file, the preload of the key a header names, the key chooser
// and the Do Decipher action (ecrypt/ell_decipher.h), over the dialog's
// fields, which the window copies in before and out after each handler.
//
// on_choose_file(f)   guard; the selector starts in last_cipdir, else
//                     cryptpath; a cancel says nothing and changes
//                     nothing. The file's folder becomes
//                     last_cipdir. No readable header: "No plaintext header,
//                     RARU Capped?,\n Hint: Must select key manually." and
//                     the key chooser; else the preload.
// on_drop(path, f)    a file the drop rule (single_file_drop) accepted: as
//                     the choice, without guard, folder memory or chooser.
// preload(f)          the key-name file (read-only access) is scanned
//                     " id: %200s" " Name: %*s" record by record; a file
//                     that cannot be opened counts as "not in store". Found:
//                     load_decipher_key, "could not load private key :-("
//                     when that fails; either way the key fields show
//                     cur_privkey and pars_set is cleared.
// on_select_privkey(f) guard; the chooser; the fields and def_privkey take
//                     cur_privkey; pars_set cleared.
// on_do_decipher(f)   the action on the file field's first line and the
//                     splicing box.
// A bare path is taken relative to the current folder.
#pragma once

#include <functional>

#include <wx/string.h>

#include "ecrypt/ell_decipher.h"

struct deciph_fields {
  wxString file;                // the file field
  wxString key_id;              // the three key fields
  wxString holder;
  wxString domain = "domnam";
  bool no_splice = false;       // "enforce decipher only\nno automatic splicing"
};

struct deciph_env {
  ell_encipher_env& enc;  // cur_domain, portfolio, pool, guard, cap question
  store_env& store;
  ell_privkey& cur_privkey;
  wxString& def_privkey;
  wxString& last_cipdir;  // no trailing separator
  const wxString& cryptpath;
  // The file selector from a start folder; empty when cancelled.
  std::function<wxString(const wxString& start)> choose_file;
  // The private-key chooser, shown modally (it loads into cur_privkey).
  std::function<void()> choose_key;
  // The dialog's close request.
  std::function<void()> request_close;
};

class deciph_logic {
public:
  explicit deciph_logic(deciph_env& env);

  ell_decipher& decipher() { return dec_; }
  cipher_head& head() { return dec_.head(); }

  void on_choose_file(deciph_fields& f);
  void on_drop(const wxString& path, deciph_fields& f);
  void on_select_privkey(deciph_fields& f);
  ell_decipher::outcome on_do_decipher(deciph_fields& f);
  void preload(deciph_fields& f);

private:
  void show_key(deciph_fields& f);
  bool guard();

  deciph_env& env_;
  ell_decipher_env dec_env_;
  ell_decipher dec_;
};
