// The prime generator: a start value in hexadecimal or decimal, or a random
// one of a chosen number of bytes, and the next probable prime above it
// (optionally only among numbers 3 mod 4); also converts between the two
// forms. Shows its results only in its fields; stores nothing.
//
// get_prime(parent, pool, id): built and ready; the caller shows it modally
// and destroys it. "Exit" ends it with 0, the close box with wxID_CANCEL.
// The actions are those of get_prime_logic (ecc/get_prime_logic.h), on the
// fields' texts (multi-line fields with their lines joined; long numbers are
// shown with invisible line breaks, see get_prime_logic). The search runs
// on the GUI thread and draws from the pool. Main thread only.
#pragma once

#include <wx/dialog.h>

#include "ecc/get_prime_layout.h"
#include "ecc/get_prime_logic.h"

struct rand_pool;

class get_prime : public wxDialog {
public:
  get_prime(wxWindow* parent, rand_pool& pool, wxWindowID id = -1);
  ~get_prime() override;

  static const long ID_BUTTON2;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL1;
  static const long ID_STATICTEXT3;
  static const long ID_TEXTCTRL2;
  static const long ID_BUTTON5;
  static const long ID_BUTTON6;
  static const long ID_BUTTON1;
  static const long ID_TEXTCTRL3;
  static const long ID_BUTTON3;
  static const long ID_BUTTON4;
  static const long ID_CHECKBOX1;

  // What the fields hold now, as the actions read them.
  get_prime_fields fields() const;

private:
  void on_exit(wxCommandEvent& event);
  void on_hex_to_dec(wxCommandEvent& event);
  void on_dec_to_hex(wxCommandEvent& event);
  void on_random_start(wxCommandEvent& event);
  void on_next_hex(wxCommandEvent& event);
  void on_next_dec(wxCommandEvent& event);
  void show(const get_prime_fields& f);
  void on_number_focus(wxFocusEvent& event);
  void on_number_unfocus(wxFocusEvent& event);

  get_prime_layout layout_;
  get_prime_logic logic_;
};
