/*
 * Reads the text of a timestamp word by word to recover what it states, without judging whether it
 * is true. read_claimed_signer looks for the signer's name in a whole timestamp file, while
 * read_time_part takes the separated time part to pieces and time_summary turns those into display
 * text. The scans depend on the order of the fixed keywords, so the wording written by the maker
 * must keep to it.
 */
#include "signing/timestamp_read.h"

#include <wx/intl.h>

#include "ecc/scan_io.h"

namespace signing {

namespace {

constexpr int signer_word_width = 1000;
constexpr int signer_by_word = 20;
constexpr int signer_last_by_word = 49;

constexpr int part_word_width = 500;
constexpr int comment_width = 1000;
constexpr int part_seconds = 2;
constexpr int incomplete_seconds = 3;

}  // namespace

// Reads 20 words and expects the 20th to be "by", with the name following. Otherwise words 21 to
// 49 are searched for it. Whenever no name is found, the name stays kSignerUnknown and warning is
// set.
claimed_signer read_claimed_signer(std::FILE* f) {
  claimed_signer out;
  out.name = kSignerUnknown;
  ecc_io::field_scan word(" ", signer_word_width, " ");
  for (int k = 1; k <= signer_by_word; ++k) {
    if (!word.read(f)) {
      out.warning = kSignerNotRead;
      return out;
    }
  }
  if (word.is("by")) {
    if (!word.read(f)) {
      out.warning = kSignerNotRead;
      return out;
    }
    out.name = word.utf8();
    return out;
  }
  for (int k = signer_by_word + 1; k <= signer_last_by_word; ++k) {
    // Running out of input here is no separate case: it ends in the same warning as 49 words
    // without "by".
    if (!word.read(f)) break;
    if (word.is("by")) {
      if (!word.read(f)) {
        out.warning = kSignerStillNotRead;
        return out;
      }
      out.name = word.utf8();
      return out;
    }
  }
  out.warning = kSignerNotRead;
  return out;
}

time_part_read read_time_part(std::FILE* f) {
  time_part_read out;
  time_part_fields& t = out.fields;
  // Returns a copy of out, so the fields read before the failure reach the caller together with
  // the message.
  auto fail = [&out](const char* text, int seconds) {
    out.failure = text;
    out.seconds = seconds;
    return out;
  };
  ecc_io::field_scan word(" ", part_word_width, "");
  // The first two words are read and dropped; the second read overwrites the first.
  if (!word.read(f) || !word.read(f)) return fail("b_b read error", part_seconds);

  ecc_io::field_scan name(" Timestamping ", part_word_width, "");
  if (!name.read(f)) return fail("filename read error", part_seconds);
  t.file = name.utf8();

  // Skips words up to the keyword; false at the end of the input.
  auto up_to = [&word, f](const char* keyword) {
    while (word.read(f))
      if (word.is(keyword)) return true;
    return false;
  };
  if (!up_to("for")) return fail("date read error 0", part_seconds);
  if (!word.read(f)) return fail("client read error", part_seconds);
  t.client = word.utf8();
  if (!up_to("at:")) return fail("date read error 1", part_seconds);
  if (!word.read(f)) return fail("date read error 2", part_seconds);
  t.date = word.utf8();
  if (!word.read(f)) return fail("timeread error", part_seconds);
  t.time = word.utf8();
  if (!word.read(f)) return fail("zone read error", part_seconds);
  t.zone = word.utf8();
  // A zone may have several words, which are joined by "_" until "by" appears: "Central European
  // Time by" gives "Central_European_Time". Input that ends before "by" is reported as incomplete.
  for (;;) {
    if (!word.read(f)) return fail("incomple time file, \naborting read!", incomplete_seconds);
    if (word.is("by")) break;
    t.zone += "_";
    t.zone += word.utf8();
  }
  if (!word.read(f)) return fail("stampername read error, \naborting read", part_seconds);
  t.stamper = word.utf8();
  ecc_io::field_scan key(" using_key: ", part_word_width, "");
  if (!key.read(f)) return fail("stamper key ID read error, \naborting read", part_seconds);
  t.key_id = key.utf8();
  ecc_io::field_scan comment(" Comment: ", comment_width, "");
  if (!comment.read(f)) return fail("Comment read error\naborting read", part_seconds);
  t.comment = comment.utf8();
  return out;
}

// Fields that were not read are simply left blank between the fixed words, so this also works on
// the result of a failed read.
wxString time_summary(const time_part_fields& f) {
  wxString s = wxGetTranslation("Timestamped  ");
  s += f.file;
  s += wxGetTranslation("    for client ");
  s += f.client;
  s += wxGetTranslation("\n");
  s += wxGetTranslation("at: ");
  s += f.date;
  s += wxGetTranslation(" ");
  s += f.time;
  s += wxGetTranslation("  ");
  s += f.zone;
  s += wxGetTranslation("\n");
  s += wxGetTranslation("by stamper: ");
  s += f.stamper;
  s += wxGetTranslation("   using_key_id: ");
  s += f.key_id;
  s += wxGetTranslation("\nComment: ");
  s += f.comment;
  return s;
}

}  // namespace signing
