/*
 * Cuts a file in two at a marker, and finds the offset just past a delimiter. Both jobs rest on
 * scan_past, which hands the bytes before the match to a sink (the head file, or one that drops
 * them) and leaves the reader just behind the match. finish_tail then copies what remains to the
 * tail file. Results are 1 for success and 0 for failure.
 */
#include "common/file_split.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <wx/intl.h>

#include "block_io.h"
#include "common/report.h"

using namespace qk_io;

namespace {

constexpr int warning_seconds = 1;
constexpr int delimiter_error_seconds = 3;

// The three files of a split, opened in order with their messages.
struct split_files {
  stdio_file in, head, tail;

  // The input is opened first, so a missing source leaves existing output files untouched; opening
  // an output with "wb" empties it at once. Streams already open when a later one fails are closed
  // by their destructors.
  bool open(const wxString& path, const wxString& head_name, const wxString& tail_name) {
    if (!in.open(path, "rb")) {
      news_message(_("could not open file to split"));
      return false;
    }
    if (!head.open(split_output_path(path, head_name), "wb")) {
      news_message(_("could not open splicehead file"));
      return false;
    }
    if (!tail.open(split_output_path(path, tail_name), "wb")) {
      news_message(_("could not open splicetail file"));
      return false;
    }
    return true;
  }
};

void report_head_write() { throw_msg(_("Warning, couldn't write first outfile"), warning_seconds); }
void report_tail_write() { throw_msg(_("Warning, couldn't write second outfile"), warning_seconds); }
void report_read() { news_message(_("could not read file to split")); }

auto head_sink(std::FILE* head) {
  return [head](const std::uint8_t* p, std::size_t n) { return write_all(head, p, n); };
}

// Copies the rest of the input to the tail and closes the outputs; 1 or 0
// with the failure reported.
int finish_tail(split_files& f, block_reader& r) {
  const copy_status c = copy_rest(r, f.tail.get());
  const bool head_ok = f.head.close();
  // close() stands first in the condition so that the tail is closed even after a failed copy.
  // Buffered bytes may be refused only here, so a full disk can show up at closing rather than
  // during the copy.
  const bool tail_ok = f.tail.close() && c != copy_status::write_failed;
  // A read failure is reported ahead of any output failure, so the user sees one message for the
  // whole step.
  if (c == copy_status::read_failed) {
    report_read();
    return 0;
  }
  if (!head_ok) {
    report_head_write();
    return 0;
  }
  if (!tail_ok) {
    report_tail_write();
    return 0;
  }
  return 1;
}

}  // namespace

// Outputs go beside the source: "/a/b.txt" with "head" gives "/a/head". A path without a slash
// gives the bare name, relative to the working directory.
wxString split_output_path(const wxString& path, const wxString& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == wxString::npos) return name;
  return path.Left(slash) + "/" + name;
}

// The marker ends up in neither output: "ab--cd" split at "--" gives "ab" and "cd". An input
// without the marker goes whole into the head, leaves the tail empty and still returns 1. An input
// shorter than the marker does the same, but without the warning.
int split_file(const wxString& path, const wxString& head_name, const wxString& tail_name,
               const wxString& marker) {
  if (marker.empty()) return 0;
  split_files f;
  if (!f.open(path, head_name, tail_name)) return 0;
  const std::string m = marker_bytes(marker);
  block_reader r(f.in.get(), m.size());

  const scan_status s = scan_past(r, m, head_sink(f.head.get()));
  switch (s) {
    case scan_status::found:
      return finish_tail(f, r);
    case scan_status::short_input:
    case scan_status::not_found: {
      // Closing both files before testing either result lets both be flushed even when the head
      // failed.
      const bool head_ok = f.head.close();
      const bool tail_ok = f.tail.close();
      if (!head_ok) {
        report_head_write();
        return 0;
      }
      if (!tail_ok) {
        report_tail_write();
        return 0;
      }
      // The whole input is in the head; callers take that as a success.
      if (s == scan_status::not_found) throw_msg(_("Warning, Splitmarker not found"), warning_seconds);
      return 1;
    }
    case scan_status::sink_failed:
      report_head_write();
      return 0;
    case scan_status::read_failed:
      report_read();
      return 0;
  }
  return 0;
}

// Splits like split_file but also leaves out what lies between the two markers: "ab--cd==ef" with
// "--" and "==" gives "ab" and "ef". Unlike split_file, a marker that is not found makes this
// return 0, although the head file has been written by then.
int split_file_restart(const wxString& path, const wxString& head_name,
                       const wxString& tail_name, const wxString& marker,
                       const wxString& restart_marker) {
  if (marker.empty() || restart_marker.empty()) return 0;
  split_files f;
  if (!f.open(path, head_name, tail_name)) return 0;
  const std::string m1 = marker_bytes(marker);
  const std::string m2 = marker_bytes(restart_marker);
  // One reader serves both scans, so its buffer is sized for the longer marker; the second scan
  // goes on from bytes the first one left in the window.
  block_reader r(f.in.get(), std::max(m1.size(), m2.size()));

  switch (scan_past(r, m1, head_sink(f.head.get()))) {
    case scan_status::found:
      break;
    case scan_status::short_input:
      if (!f.head.close()) report_head_write();
      return 0;
    case scan_status::not_found:
      if (!f.head.close()) {
        report_head_write();
        return 0;
      }
      throw_msg(_("Warning, Splitmarker 1 not found"), warning_seconds);
      return 0;
    case scan_status::sink_failed:
      report_head_write();
      return 0;
    case scan_status::read_failed:
      report_read();
      return 0;
  }

  // The bytes between the two markers go nowhere.
  const auto drop = [](const std::uint8_t*, std::size_t) { return true; };
  // This scan starts right behind the first marker, so a restart marker that lies before it or
  // overlaps it is not seen.
  switch (scan_past(r, m2, drop)) {
    case scan_status::found:
      return finish_tail(f, r);
    case scan_status::short_input:
      if (!f.head.close()) report_head_write();
      return 0;
    case scan_status::not_found:
      if (!f.head.close()) {
        report_head_write();
        return 0;
      }
      throw_msg(_("Warning, Restartmarker not found"), warning_seconds);
      return 0;
    case scan_status::sink_failed:
      return 0;
    case scan_status::read_failed:
      report_read();
      return 0;
  }
  return 0;
}

// On success *position is the offset of the first byte after the delimiter: "ab" in "xxab" gives
// 4. In other cases it stays 0 and the result is 0; a delimiter that is simply not found brings no
// message.
int seek_delimiter(const wxString& path, const wxString& delimiter, std::int64_t* position,
                   std::uint64_t limit) {
  *position = 0;
  // The length is kept as a 16-bit count, as the stored formats were made.
  const std::uint16_t n = std::uint16_t(delimiter.length());
  if (n == 0) {
    throw_msg(_("Zero Terminator length - are you nuts?"), delimiter_error_seconds);
    return 0;
  }
  std::string d(n, '\0');
  for (std::uint16_t i = 0; i < n; ++i) {
    const wxUniChar c = delimiter[i];
    if (c.GetValue() <= 127) {
      d[i] = char(c.GetValue());
      continue;
    }
    // Characters above 127 are turned into the single byte they have in the current C locale, so
    // the outcome depends on that locale; one without a single-byte form ends the search.
    const int b = std::wctob(wint_t(c.GetValue()));
    if (b == EOF) {
      news_message(_("Error: Illegal symbol in delimiter\nAborting!"));
      return 0;
    }
    d[i] = char(b);
  }
  stdio_file in;
  if (!in.open(path, "rb")) {
    news_message(_("could not open target file"));
    return 0;
  }
  // A window ending at the n-th byte is always compared; later ones only
  // while they end within the limit. Reading further cannot change the answer.
  const std::uint64_t readable = std::max<std::uint64_t>(n, limit);
  block_reader r(in.get(), n, readable);
  const auto drop = [](const std::uint8_t*, std::size_t) { return true; };
  switch (scan_past(r, d, drop)) {
    case scan_status::found:
      *position = std::int64_t(r.consumed());
      return 1;
    case scan_status::read_failed:
      news_message(_("could not read target file"));
      return 0;
    default:
      return 0;
  }
}

int seek_delimiter(const wxString& path, const wxString& delimiter, std::int32_t* position,
                   std::uint32_t limit) {
  std::int64_t wide = 0;
  const int ok = seek_delimiter(path, delimiter, &wide, std::uint64_t(limit));
  // An offset that does not fit 32 bits counts as not found, so a caller never gets a wrapped
  // number.
  if (ok != 1 || wide > INT32_MAX) {
    *position = 0;
    return 0;
  }
  *position = std::int32_t(wide);
  return 1;
}
