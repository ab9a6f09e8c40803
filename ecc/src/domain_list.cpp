// The domain list and its ".els" file.
#include "ecc/domain_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <wx/intl.h>

#include "common/report.h"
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
// missing or malformed.
bool read_record(std::FILE* f, ell_domain& d) {
  field_scan name("", els_token_max, "");
  if (!name.read(f)) return false;
  d.name = name.utf8();
  for (const els_field& fd : els_fields) {
    field_scan value(fd.label, els_token_max, "");
    if (!value.read(f)) return false;
    field_of(d, fd).from_hex(value.utf8());
  }
  d.G.inf = 0;
  return true;
}

bool write_domain(std::FILE* f, ell_domain& d) {
  wxString p, a, b, q, x, y;
  d.p.to_hex(p, false);
  d.a.to_hex(a, false);
  d.b.to_hex(b, false);
  d.q.to_hex(q, false);
  d.G.x.to_hex(x, false);
  d.G.y.to_hex(y, false);
  const wxScopedCharBuffer name = d.name.utf8_str();
  return std::fprintf(f, "ID: %s \n", name.data()) >= 0 &&
         std::fprintf(f, "MODUL: %s \n", static_cast<const char*>(p.mb_str())) >= 0 &&
         std::fprintf(f, "coeff_A: %s \n", static_cast<const char*>(a.mb_str())) >= 0 &&
         std::fprintf(f, "coeff_B: %s \n", static_cast<const char*>(b.mb_str())) >= 0 &&
         std::fprintf(f, "q_MODUL: %s \n", static_cast<const char*>(q.mb_str())) >= 0 &&
         std::fprintf(f, "X0: %s \n", static_cast<const char*>(x.mb_str())) >= 0 &&
         std::fprintf(f, "Y0: %s \n \n", static_cast<const char*>(y.mb_str())) >= 0;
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
  field_scan token("", els_token_max, "");
  bool found = false;
  while (token.read(f.get())) {
    if (token.is("ID:")) {
      found = true;
      break;
    }
  }
  if (!found) {
    throw_msg(read_error_text(), read_error_seconds);
    return 0;
  }
  std::int32_t result = 0;
  for (;;) {
    {
      ell_domain scratch;
      if (!read_record(f.get(), scratch)) {
        throw_msg(read_error_text(), read_error_seconds);
        return result;
      }
      result = domlist_add(list, &scratch, warn);
    }
    for (;;) {
      if (!token.read(f.get())) {
        throw_msg(read_error_text(), read_error_seconds);
        return result;
      }
      if (token.is("ID:")) break;
      if (token.is("END")) {
        throw_msg(_("ellipse list file read properly"), read_done_seconds);
        return result;
      }
    }
  }
}

int domlist_write(const dom_list& list, const wxString& path) {
  // The list goes to a new file beside the old one, which it replaces only
  // once it is complete: a failed write leaves the old list as it was. A
  // path that names something other than a regular file (a device, a pipe)
  // is written in place, never replaced.
  const std::string target = local_path(path);
  struct stat st;
  const bool in_place = !target.empty() && ::lstat(target.c_str(), &st) == 0 &&
                        !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
  std::string temp = target + ".XXXXXX";
  std::FILE* raw = nullptr;
  if (in_place) {
    raw = std::fopen(target.c_str(), "w");
  } else if (!target.empty()) {
    const int fd = ::mkstemp(&temp[0]);
    if (fd >= 0) {
      raw = ::fdopen(fd, "w");
      if (raw == nullptr) {
        ::close(fd);
        std::remove(temp.c_str());
      }
    }
  }
  if (raw == nullptr) {
    news_message(_("could not open domain-list file for writing"));
    return 0;
  }
  c_file f(raw);
  bool ok = std::fputs(" \n", f.get()) >= 0;
  for (std::uint32_t i = 0; ok && i < list.count; ++i) ok = write_domain(f.get(), *list.items[i]);
  ok = ok && std::fputs(" END ", f.get()) >= 0;
  ok = std::fflush(f.get()) == 0 && ok;
  ok = std::fclose(f.release()) == 0 && ok;
  if (!in_place) {
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
  }
  if (!ok) {
    news_message(_("could not write domain-list file"));
    return 0;
  }
  return 1;
}
