// What the prime generator dialog does, apart from any window: one method per
// button, working on the texts its fields show.
//
// Fields. `hex` and `dec` are the number in hexadecimal and in decimal, as
// the multi-line fields show them with their lines joined (first line first,
// no separator); `byte_count` is the first line of the random-start field;
// `only_3mod4` the check box. Each method rewrites the fields it names and
// leaves the others alone.
//
// on_hex_to_dec / on_dec_to_hex: v := the number read from hex (or dec);
//   both fields := v (hex normalised: lowercase, two digits per byte). A text
//   without digits is reported by the conversion and gives v = 0.
// on_random_start: v := byte_count (C strtol rules, base 10; no digits 0;
//   clamped to the signed 32-bit range) random bytes from the pool; a count
//   of 0 (or an all-zero draw) gives 1, a negative one is reported and gives
//   0. Both fields := v; "Startvalue for Primesearch was set!" (3 s).
// on_next_hex / on_next_dec: the next probable prime at or above the start
//   value made odd (OR 1), or made 3 mod 4 (OR 3) with the check box, in steps
//   of 2 (4): isprime with 5 rounds. The hexadecimal search shows the forced
//   start in dec at once; the decimal search shows the unforced start in hex
//   at once. A prime rewrites both fields and reports "Prime found after %li
//   attempts." (3 s; the prime's own test counts). Every 400 failed tests
//   "No prime found yet\nafter %li attempts." is shown (2 s from hex, 1 s
//   from dec); when the user presses its "Ok" (result 1) the search stops
//   with "Aborting search" (1 s) and the fields keep what they show.
//   `shown`, when given, is called once the start is in the fields, before
//   the first test, so that a window can show it while the search runs.
//
// Everything runs on the calling (GUI) thread and draws from the pool.
//
// Showing long numbers: a field wraps a long run of digits where the line is
// full, and the toolkit marks a break inside a word with a hyphen, which in
// a number reads as a minus sign. with_breaks(text) puts a zero-width space
// (number_break) after every character so that every place is a plain line
// break; without_breaks(text) takes them out again. A field shows the number
// with breaks only while the user is not working in it, and every reading
// of a field goes through without_breaks.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

struct rand_pool;

struct get_prime_fields {
  wxString hex = "-";
  wxString dec = "-";
  wxString byte_count = "10";
  bool only_3mod4 = false;
};

struct prime_search_result {
  bool found = false;         // false: aborted by the user
  std::int64_t attempts = 0;  // numbers tested, the last one included
};

class get_prime_logic {
public:
  static constexpr int prime_rounds = 5;
  static constexpr std::int64_t note_every = 400;
  static constexpr int random_set_seconds = 3;
  static constexpr int found_seconds = 3;
  static constexpr int hex_note_seconds = 2;
  static constexpr int dec_note_seconds = 1;
  static constexpr int abort_seconds = 1;

  explicit get_prime_logic(rand_pool& pool) : pool_(pool) {}

  void on_hex_to_dec(get_prime_fields& f);
  void on_dec_to_hex(get_prime_fields& f);
  void on_random_start(get_prime_fields& f);
  using fields_shown = std::function<void(const get_prime_fields&)>;
  prime_search_result on_next_hex(get_prime_fields& f, const fields_shown& shown = {});
  prime_search_result on_next_dec(get_prime_fields& f, const fields_shown& shown = {});

  // The byte count as on_random_start reads it.
  static std::int32_t read_byte_count(const wxString& first_line);

  static constexpr wxChar number_break = 0x200B;
  static wxString with_breaks(const wxString& text);
  static wxString without_breaks(const wxString& text);

private:
  prime_search_result search(get_prime_fields& f, bool from_hex, const fields_shown& shown);

  rand_pool& pool_;
};
