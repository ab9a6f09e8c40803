// The domain list and its ".els" file.
#include "ecc/domain_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>

#include <wx/intl.h>

#include "common/file_modes.h"
#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"
#include "ecc/scan_io.h"

using namespace ecc_io;

namespace {

constexpr int duplicate_seconds = 3;
constexpr int read_error_seconds = 4;
constexpr int read_done_seconds = 1;

bool valid(const dom_list& list, std::int32_t i) {
  return i >= 0 && std::uint32_t(i) < list.count;
}

bool same_name(const ell_domain& d, const wxString& name) {
  // wxString's == compares length and characters exactly.
  return d.name == name;
}

wxString read_error_text() { return _("error reading ellipse list file.\naborting"); }

// The six labelled values of a record, in file order.
struct els_field {
  const char* label;  // scan text before the conversion
  longnumber ell_domain::*number;
  bool of_base_point;  // x or y of G rather than a member number
  bool is_y;
};

longnumber& field_of(ell_domain& d, const els_field& f) {
  if (f.of_base_point) return f.is_y ? d.G.y : d.G.x;
  return d.*(f.number);
}

const els_field els_fields[] = {
    {" MODUL: ", &ell_domain::p, false, false},
    {" coeff_A: ", &ell_domain::a, false, false},
    {" coeff_B: ", &ell_domain::b, false, false},
    {" q_MODUL:  ", &ell_domain::q, false, false},
    {" X0:  ", nullptr, true, false},
    {" Y0:  ", nullptr, true, true},
};

// Name and the six values after a token "ID:". False when any part is
// missing or malformed; `named` false when the name is not text that reads
// back to its own bytes (or reads as nothing), the rest being read as usual.
bool read_record(std::FILE* f, ell_domain& d, bool& named) {
  field_scan name("", els_token_max, "");
  if (!name.read(f)) return false;
  named = utf8_exact(name.value(), std::strlen(name.value()), d.name) && !d.name.empty();
  elldom_drop_table(d);
  for (const els_field& fd : els_fields) {
    field_scan value(fd.label, els_token_max, "");
    if (!value.read(f)) return false;
    field_of(d, fd).from_hex(value.utf8());
  }
  d.G.inf = 0;
  return true;
}

std::string hex_text(longnumber& n) {
  wxString h;
  n.to_hex(h, false);
  return std::string(h.mb_str());
}

}  // namespace

int domlist_record_text(ell_domain& d, std::string& out) {
  std::string name;
  if (!utf8_bytes(d.name, name)) return 0;
  out += "ID: " + name + " \n";
  out += "MODUL: " + hex_text(d.p) + " \n";
  out += "coeff_A: " + hex_text(d.a) + " \n";
  out += "coeff_B: " + hex_text(d.b) + " \n";
  out += "q_MODUL: " + hex_text(d.q) + " \n";
  out += "X0: " + hex_text(d.G.x) + " \n";
  out += "Y0: " + hex_text(d.G.y) + " \n \n";
  return 1;
}

namespace {

bool same_domain(ell_domain& a, ell_domain& b) {
  return a.name == b.name && hex_text(a.p) == hex_text(b.p) && hex_text(a.a) == hex_text(b.a) &&
         hex_text(a.b) == hex_text(b.b) && hex_text(a.q) == hex_text(b.q) &&
         hex_text(a.G.x) == hex_text(b.G.x) && hex_text(a.G.y) == hex_text(b.G.y);
}

enum class read_end { done, malformed };

// The records of an open list file, added to `list`; `report` off for the
// writer's own check, which shows nothing.
read_end read_records(std::FILE* f, dom_list& list, std::uint8_t warn, bool report,
                      std::int32_t& result) {
  field_scan token("", els_token_max, "");
  result = 0;
  bool found = false;
  while (token.read(f)) {
    if (token.is("ID:")) {
      found = true;
      break;
    }
  }
  if (!found) return read_end::malformed;
  for (int record = 1;; ++record) {
    {
      ell_domain scratch;
      bool named = false;
      if (!read_record(f, scratch, named)) return read_end::malformed;
      if (named) {
        result = domlist_add(list, &scratch, warn);
      } else if (report) {
        throw_msg(wxString::Format(
                      _("domain record %d of the list file has no usable name:\nskipped."), record),
                  read_error_seconds);
      }
    }
    for (;;) {
      if (!token.read(f)) return read_end::malformed;
      if (token.is("ID:")) break;
      if (token.is("END")) return read_end::done;
    }
  }
}

// True when the list text reads back, by the reader above, as exactly the
// list it was made from.
bool reads_back_as(const std::string& text, const dom_list& list) {
  c_file f(::fmemopen(const_cast<char*>(text.data()), text.size(), "r"));
  if (!f) return false;
  dom_list back;
  std::int32_t result = 0;
  const read_end end = read_records(f.get(), back, 0, false, result);
  if (list.count == 0) return end == read_end::malformed && back.count == 0;
  if (end != read_end::done || back.count != list.count) return false;
  for (std::uint32_t i = 0; i < list.count; ++i)
    if (!same_domain(*list.items[i], *back.items[i])) return false;
  return true;
}

bool same_bytes(const std::string& path, const std::string& text) {
  c_file f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  std::string got;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f.get())) > 0) got.append(block, n);
  return std::ferror(f.get()) == 0 && got == text;
}

}  // namespace

void domlist_init(dom_list& list) {
  list.items.clear();
  list.items.shrink_to_fit();
  list.count = 0;
}

void domlist_free(dom_list& list) { domlist_init(list); }

void domlist_clear(dom_list& list) {
  list.items.clear();
  list.count = 0;
}

int domlist_has(const dom_list& list, const wxString& name) {
  for (std::uint32_t i = 0; i < list.count; ++i)
    if (same_name(*list.items[i], name)) return 1;
  return 0;
}

std::int32_t domlist_fetch(const dom_list& list, ell_domain& dst, const wxString& name) {
  for (std::uint32_t i = 0; i < list.count; ++i) {
    if (!same_name(*list.items[i], name)) continue;
    elldom_copy(dst, *list.items[i]);
    return std::int32_t(i);
  }
  return -1;
}

std::int32_t domlist_to_front(dom_list& list, std::int32_t index) {
  if (list.count == 0 || !valid(list, index)) return -1;
  for (std::int32_t i = index; i > 0; --i) list.items[i].swap(list.items[i - 1]);
  return index;
}

std::int32_t domlist_swap(dom_list& list, std::int32_t i, std::int32_t j) {
  if (!valid(list, i) || !valid(list, j)) return -1;
  list.items[i].swap(list.items[j]);
  return j;
}

std::int32_t domlist_to_end(dom_list& list, std::int32_t index) {
  if (list.count == 0 || !valid(list, index)) return -1;
  for (std::uint32_t i = std::uint32_t(index); i + 1 < list.count; ++i)
    list.items[i].swap(list.items[i + 1]);
  return index;
}

std::int32_t domlist_remove(dom_list& list, std::int32_t index) {
  if (list.count == 0 || !valid(list, index)) return -1;
  list.items.erase(list.items.begin() + index);
  list.count = std::uint32_t(list.items.size());
  return index;
}

std::int32_t domlist_add(dom_list& list, ell_domain* domain, std::uint8_t warn) {
  if (domain == nullptr) return -1;
  // The list file could not give a nameless domain back.
  if (domain->name.empty()) {
    throw_msg(_("a domain without a name is not added to the list."), read_error_seconds);
    return -1;
  }
  if (domlist_has(list, domain->name)) {
    if (warn)
      throw_msg(_("domain named : ") + "\"" + domain->name + "\"" +
                    _(" \nis already in domain list.\nnot imported."),
                duplicate_seconds);
    return std::int32_t(list.count);
  }
  try {
    auto copy = std::make_unique<ell_domain>();
    if (!elldom_copy(*copy, *domain)) throw std::bad_alloc();
    elldom_check_a3(*copy);
    list.items.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    news_message(_("Error reallocating root pointer in ellipse list!\nFatal!! \nPlease exit program!"));
    return -1;
  }
  list.count = std::uint32_t(list.items.size());
  return std::int32_t(list.count);
}

std::int32_t domlist_read(dom_list& list, const wxString& path, std::uint8_t warn) {
  c_file f = open_file(path, "r");
  if (!f) {
    news_message(_("could not open domain-list file"));
    return 0;
  }
  std::int32_t result = 0;
  if (read_records(f.get(), list, warn, true, result) == read_end::done)
    throw_msg(_("ellipse list file read properly"), read_done_seconds);
  else
    throw_msg(read_error_text(), read_error_seconds);
  return result;
}

int domlist_text(const dom_list& list, std::string& text) {
  // The reader must give back every record: a name it would split or could
  // not decode would cut the list at that record on the next start.
  text = " \n";
  bool renders = true;
  for (std::uint32_t i = 0; renders && i < list.count; ++i)
    renders = domlist_record_text(*list.items[i], text) == 1;
  text += " END ";
  if (renders && reads_back_as(text, list)) return 1;
  text.clear();
  return 0;
}

int domlist_write(const dom_list& list, const wxString& path) {
  // The list goes to a new file beside the old one, which it replaces only
  // once it is complete: a failed write leaves the old list as it was. A
  // path that names something other than a regular file (a device, a pipe)
  // is written in place, never replaced.
  std::string text;
  if (!domlist_text(list, text)) {
    news_message(_("a domain of the list would not read back from the list file:\nnot written."));
    return 0;
  }
  const std::string target = local_path(path);
  struct stat st;
  const bool in_place = !target.empty() && ::lstat(target.c_str(), &st) == 0 &&
                        !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
  bool ok = false;
  if (in_place) {
    std::FILE* raw = std::fopen(target.c_str(), "w");
    if (raw == nullptr) {
      news_message(_("could not open domain-list file for writing"));
      return 0;
    }
    ok = std::fwrite(text.data(), 1, text.size(), raw) == text.size();
    ok = std::fflush(raw) == 0 && ok;
    ok = close_written(raw) && ok;
  } else {
    // The staged file is flushed to disk before the rename: a power loss
    // must not leave the list's name on a file without its content.
    store_io::staged_set staged;
    const wxString temp = target.empty() ? wxString() : staged.add(path);
    if (temp.empty()) {
      news_message(_("could not open domain-list file for writing"));
      return 0;
    }
    ok = store_io::write_bytes(temp, text.data(), text.size(), false) &&
         same_bytes(store_io::local(temp), text) && staged.commit();
  }
  if (!ok) {
    news_message(_("could not write domain-list file"));
    return 0;
  }
  return 1;
}
