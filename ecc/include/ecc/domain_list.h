// The domain list (the "ellipse portfolio"): the ordered list of known curve
// domains, unique by name, with its list file ".els".
//
// Records. `dom_list` owns its domain records; `items` holds exactly `count`
// of them in list order. Only the operations below change either field.
// Names compare exactly (length and characters, case counting). A domain in
// the list has had elldom_check_a3 run on it when it was added.
//
// Results. Index operations return the index they were given (swap: j), or
// -1 when refused (list unchanged); see each line. domlist_add returns the
// count after the call, or -1. Nothing is thrown; memory shortage is
// reported and leaves the list as it was.
//
// domlist_init / domlist_free / domlist_clear: empty the list (free also
//   gives back the array; clear keeps it).
// domlist_has(list, name)              1 present, 0 absent.
// domlist_fetch(list, dst, name)       index of the first entry of that name
//                                      copied into dst, or -1 (dst untouched).
// domlist_to_front(list, i)            entry i to position 0; -1 when i is
//                                      out of range.
// domlist_swap(list, i, j)             exchanges two entries; j, or -1.
// domlist_to_end(list, i)              entry i to the last position; i, or -1.
// domlist_remove(list, i)              deletes entry i; i, or -1.
// domlist_add(list, domain, warn)      appends a copy unless the name is
//                                      present (then the unchanged count; with
//                                      warn 1 "domain named : ..." is shown);
//                                      null domain or empty name: -1 (the
//                                      latter with a message).
// domlist_read(list, path, warn)       appends the domains of a ".els" file:
//                                      the result of the add of the last
//                                      complete record (0 when none); records
//                                      added before a malformed one stay. A
//                                      record whose name is not UTF-8 that
//                                      reads back to its own bytes is skipped
//                                      with a message giving its number.
// domlist_record_text(d, text)         appends d's record as the list file
//                                      holds it, 1; 0 (text unchanged) when
//                                      the name has no UTF-8 form.
// domlist_text(list, text)             text := the file as domlist_write
//                                      writes it, 1; 0 and an empty text when
//                                      the reader would not give back the
//                                      same list.
// domlist_write(list, path)            1 when the whole file was written; 0
//                                      with a message otherwise (an existing
//                                      file is then left as it was). The text
//                                      is first read back by the reader and
//                                      must give the same list (a name with a
//                                      blank, or without a UTF-8 form, fails
//                                      the write), and the written file must
//                                      hold that text, before it replaces the
//                                      old one.
//
// The ".els" layout, as written: " \n", then per domain "ID: <name> \n",
// "MODUL: <p> \n", "coeff_A: <a> \n", "coeff_B: <b> \n", "q_MODUL: <q> \n",
// "X0: <Gx> \n", "Y0: <Gy> \n \n", then " END " with no line end. Names in
// UTF-8; numbers as lowercase hexadecimal, top byte first ("0" for zero).
// The reader takes white-space separated tokens of at most els_token_max
// bytes (longer runs split), skips tokens up to "ID:", reads name and the six
// labelled values with C formatted-input rules (" MODUL: %498s" ...), skips
// tokens other than "ID:" / "END" between records, and stops at "END" after
// a record ("ellipse list file read properly") or at the end of the file or
// a malformed record ("error reading ellipse list file.\naborting").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "ecc/ellpoint.h"

struct dom_list {
  std::vector<std::unique_ptr<ell_domain>> items;
  std::uint32_t count = 0;

  dom_list() = default;
  dom_list(const dom_list&) = delete;
  dom_list& operator=(const dom_list&) = delete;
};

// The widest token of the list file and the scan formats built from it.
constexpr int els_token_max = 498;

void domlist_init(dom_list& list);
void domlist_free(dom_list& list);
int domlist_has(const dom_list& list, const wxString& name);
std::int32_t domlist_fetch(const dom_list& list, ell_domain& dst, const wxString& name);
std::int32_t domlist_to_front(dom_list& list, std::int32_t index);
std::int32_t domlist_swap(dom_list& list, std::int32_t i, std::int32_t j);
std::int32_t domlist_to_end(dom_list& list, std::int32_t index);
std::int32_t domlist_remove(dom_list& list, std::int32_t index);
void domlist_clear(dom_list& list);
std::int32_t domlist_add(dom_list& list, ell_domain* domain, std::uint8_t warn);
std::int32_t domlist_read(dom_list& list, const wxString& path, std::uint8_t warn);
int domlist_record_text(ell_domain& d, std::string& text);
int domlist_text(const dom_list& list, std::string& text);
int domlist_write(const dom_list& list, const wxString& path);
