// The prime generator's actions on the texts of its fields.
#include "ecc/get_prime_logic.h"

#include <climits>
#include <cstdlib>

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "primitives/rand_pool.h"

namespace {

// v := v OR bits (1 or 3) on the lowest bits of the whole number, done as
// the addition of the bits that are missing.
void force_low_bits(longnumber& v, std::uint32_t bits) {
  v.setsize(false);
  const std::uint32_t low = std::uint32_t(v.getbit(0)) | (std::uint32_t(v.getbit(1)) << 1);
  // The missing bits are 0 in v, so adding them cannot carry and acts as an OR: for v = 5 and bits
  // = 3, low = 1, missing = 2 and v becomes 7.
  const std::uint32_t missing = bits & ~low;
  if (missing == 0) return;
  longnumber add(8);
  add.set_int(missing);
  v.addnum(add);
}

void show_both(longnumber& v, get_prime_fields& f) {
  v.to_hex(f.hex, false);
  v.to_dec(f.dec);
}

}  // namespace

std::int32_t get_prime_logic::read_byte_count(const wxString& first_line) {
  const wxScopedCharBuffer text = first_line.utf8_str();
  // strtol stops at the first character that does not fit a number and gives 0 when there is no
  // leading number.
  const long n = std::strtol(text.data(), nullptr, 10);
  // Where long has 64 bits, a bare cast could turn a huge entry into a small or negative count;
  // the clamp keeps its sign and order.
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return std::int32_t(n);
}

void get_prime_logic::on_hex_to_dec(get_prime_fields& f) {
  longnumber v(8);
  v.from_hex(f.hex);
  show_both(v, f);
}

void get_prime_logic::on_dec_to_hex(get_prime_fields& f) {
  longnumber v(8);
  v.from_dec(f.dec);
  show_both(v, f);
}

void get_prime_logic::on_random_start(get_prime_fields& f) {
  longnumber v(8);
  v.makerand(read_byte_count(f.byte_count), pool_);
  show_both(v, f);
  throw_msg(_("Startvalue for Primesearch was set!"), random_set_seconds);
}

prime_search_result get_prime_logic::on_next_hex(get_prime_fields& f, const fields_shown& shown) {
  return search(f, true, shown);
}
prime_search_result get_prime_logic::on_next_dec(get_prime_fields& f, const fields_shown& shown) {
  return search(f, false, shown);
}

prime_search_result get_prime_logic::search(get_prime_fields& f, bool from_hex,
                                            const fields_shown& shown) {
  const bool mod4 = f.only_3mod4;
  longnumber step(8);
  // The step preserves what force_low_bits sets up: adding 4 keeps v at 3 mod 4, adding 2 keeps it
  // odd. With only_3mod4 a start of 24 is forced to 27, then steps to 31, found on attempt 2.
  step.set_int(mod4 ? 4 : 2);

  longnumber v(8);
  if (from_hex) {
    v.from_hex(f.hex);
  } else {
    v.from_dec(f.dec);
    v.to_hex(f.hex, false);  // the start as typed, before it is forced
  }
  force_low_bits(v, mod4 ? 3 : 1);
  if (from_hex) v.to_dec(f.dec);  // the forced start
  if (shown) shown(f);

  const int note_seconds = from_hex ? hex_note_seconds : dec_note_seconds;
  prime_search_result r;
  for (r.attempts = 1;; ++r.attempts) {
    if (v.isprime(prime_rounds, pool_)) {
      throw_msg(wxString::Format(_("Prime found after %li attempts."), long(r.attempts)),
                found_seconds);
      // Success alone writes the candidate to the fields; after an abort they still hold the
      // start, so a repeated search begins there again.
      show_both(v, f);
      r.found = true;
      return r;
    }
    if (r.attempts % note_every == 0) {
      const int pressed = throw_msg(
          wxString::Format(_("No prime found yet\nafter %li attempts."), long(r.attempts)),
          note_seconds);
      if (pressed == 1) {
        throw_msg(_("Aborting search"), abort_seconds);
        return r;
      }
    }
    v.addnum(step);
  }
}

wxString get_prime_logic::with_breaks(const wxString& text) {
  wxString out;
  out.reserve(2 * text.length());
  for (wxUniChar c : text) {
    // Dropping old breaks first makes a second pass harmless: the text gets one break after each
    // character, newlines excepted, however often it is run.
    if (c == number_break) continue;
    out += c;
    if (c != '\n') out += number_break;
  }
  return out;
}

wxString get_prime_logic::without_breaks(const wxString& text) {
  wxString out = text;
  out.Replace(wxString(number_break), wxEmptyString);
  return out;
}
