// The domain list dialog's actions on the list in memory and its files.
#include "ecc/domain_selector_logic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <wx/filefn.h>
#include <wx/intl.h>

#include "common/file_modes.h"
#include "common/report.h"
#include "common/store_io.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_check.h"
#include "ecc/domlist_integrity.h"
#include "ecc/scan_io.h"
#include "engine/mac_file.h"

using namespace ecc_io;

namespace {

constexpr const char* export_suffix = ".els";

// Non-ASCII characters are turned away before the narrowing to char. Path separators are not in
// the accepted set, so a domain name cannot lead out of the export directory.
bool safe_file_char(wxUniChar c) {
  if (!c.IsAscii()) return false;
  const char a = char(c.GetValue());
  return (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9') ||
         a == '_' || a == '-' || a == '.';
}

// The one-domain ".els" text, as the list writer lays out a record; false
// when the name has no UTF-8 form (it would be written as nothing).
bool export_text(ell_domain& d, std::string& text) {
  // The same frame that domlist_text puts around its records, so an exported file can be read by
  // domlist_read.
  text = " \n";
  if (!domlist_record_text(d, text)) return false;
  text += " END ";
  return true;
}

// Writes `text` into a new file beside `target` and renames it over the
// target once complete; on any failure the target is as it was and no new
// file is left. False on failure.
bool replace_file(const wxString& target, const std::string& text) {
  store_io::staged_set staged;
  // An empty name means nothing could be staged. The && chain lets commit run only after the whole
  // text was written.
  const wxString temp = staged.add(target);
  return !temp.empty() && store_io::write_bytes(temp, text.data(), text.size(), false) &&
         staged.commit();
}

}  // namespace

// Guards the handlers that index the list directly; a dialog with no row selected hands in a
// negative number.
bool domain_selector_logic::valid(int sel) const {
  return env_.portfolio.count > 0 && sel >= 0 && std::uint32_t(sel) < env_.portfolio.count;
}

// Row i describes item i, which is what lets the dialog's selection serve as a list index. Any
// change of order or count makes the rows stale, hence the reopen results below.
wxArrayString domain_selector_logic::rows() const {
  wxArrayString rows;
  for (std::uint32_t i = 0; i < env_.portfolio.count; ++i) {
    ell_domain& d = *env_.portfolio.items[i];
    rows.Add(d.name + wxString::Format("      %ld bit group order", long(elldom_qbits(d))));
  }
  return rows;
}

// Plain concatenation: secrets_dir has to end with its separator.
wxString domain_selector_logic::list_path() const {
  return env_.secrets_dir + domlist_file_name;
}

// Each character outside the accepted set becomes one underscore: "my curve/1" gives
// "my_curve_1.els". Different names can meet in one file name, as "a b" and "a/b" do, and
// on_export then asks before replacing.
wxString domain_selector_logic::export_file_name(const wxString& domain_name) {
  wxString name;
  for (wxUniChar c : domain_name) name += safe_file_char(c) ? c : wxUniChar('_');
  return name + export_suffix;
}

// domlist_remove returns the index it removed, or -1. Only the list in memory changes; the file
// follows with on_make_permanent.
bool domain_selector_logic::on_delete(int sel) {
  if (!valid(sel)) return false;
  return domlist_remove(env_.portfolio, sel) == sel;
}

// Sorts by the bit length of q, swapping neighbours until a pass makes no swap.
int domain_selector_logic::sort(bool ascending) {
  dom_list& list = env_.portfolio;
  if (list.count >= 2) {
    bool swapped = true;
    while (swapped) {
      swapped = false;
      for (std::uint32_t i = 0; i + 1 < list.count; ++i) {
        const int here = elldom_qbits(*list.items[i]);
        const int next = elldom_qbits(*list.items[i + 1]);
        // The comparison must stay strict. Domains of equal size then keep their order, and the
        // loop ends; swapping equal neighbours would set swapped in every pass.
        if (ascending ? here > next : here < next) {
          domlist_swap(list, std::int32_t(i), std::int32_t(i + 1));
          swapped = true;
        }
      }
    }
  }
  return reopen;
}

// The other domains keep their relative order: with A, B, C and sel 2 the list becomes C, A, B. An
// invalid sel changes nothing but still reopens.
int domain_selector_logic::on_move_top(int sel) {
  domlist_to_front(env_.portfolio, sel);
  return reopen;
}

int domain_selector_logic::on_move_bottom(int sel) {
  domlist_to_end(env_.portfolio, sel);
  return reopen;
}

std::optional<int> domain_selector_logic::on_import(const wxString& path) {
  if (path.empty()) return std::nullopt;
  if (path.length() > import_path_max_chars) {
    throw_msg(_("malformed filename too long\naborting!"), path_too_long_seconds);
    return std::nullopt;
  }
  if (!wxFileExists(path)) {
    throw_msg(_("Error, File does not exist!\n do nothing"), no_file_seconds);
    return std::nullopt;
  }
  // The read returns what the last domlist_add gave, normally the count. Five domains plus a file
  // of duplicates gives 5 and 5, so the dialog stays; two new ones give 7. Records added before a
  // malformed one remain, which the count comparison catches.
  const std::int32_t before = std::int32_t(env_.portfolio.count);
  const std::int32_t read = domlist_read(env_.portfolio, path, 1);
  // The rows no longer match the list once anything was added: reopen then.
  if (read != before || std::int32_t(env_.portfolio.count) != before) return reopen;
  return std::nullopt;
}

void domain_selector_logic::on_set_default(int sel) {
  if (!valid(sel)) return;
  ell_domain& d = *env_.portfolio.items[sel];
  // elldom_copy frees the old reduction table of p, so prep_redtab has to come after it, for the
  // new modulus.
  elldom_copy(env_.cur_domain, d);
  env_.cur_domain.p.prep_redtab();
  throw_msg(_("Domain ") + "\"" + d.name + "\"" + _("\nset as new default domain "),
            default_set_seconds);
}

bool domain_selector_logic::on_export(int sel, const replace_question& confirm) {
  if (!valid(sel)) return false;
  ell_domain& d = *env_.portfolio.items[sel];
  const wxString file_name = export_file_name(d.name);
  const std::string target = local_path(env_.key_tray_dir + file_name);
  struct stat st;
  // lstat looks at the name itself, so a symbolic link whose target is gone still counts as
  // existing. Without a confirm callback an existing file is kept.
  if (!target.empty() && ::lstat(target.c_str(), &st) == 0) {
    if (!confirm || !confirm(file_name)) return false;
  }
  std::string text;
  if (target.empty() || !export_text(d, text) || !replace_file(env_.key_tray_dir + file_name, text)) {
    news_message(_("could not open domain file for writing"));
    return false;
  }
  throw_msg(_("wrote domain file named: ") + file_name + _("\n to keytray directory"),
            exported_seconds);
  return true;
}

// Checks soundness first, with one attempt at repair, and runs the longer MOV test only on a
// domain that passed. A repair changes G of the list's own item, not a copy.
void domain_selector_logic::on_analyze(int sel) {
  if (!valid(sel)) return;
  ell_domain& d = *env_.portfolio.items[sel];
  if (!check_domain(d, env_.pool)) {
    throw_msg(_("Domain is not even sound!\nrecommended to delete domain!\ntry temporary fix!"),
              unsound_seconds);
    // The table was built for the old G, which find_prim_point may replace. Only a G off the curve
    // is replaced; for other failures the point stays and the second check decides.
    elldom_drop_table(d);
    if (!find_prim_point(d.G, d)) {
      throw_msg(_("cannot fix!"), cannot_fix_seconds);
      return;
    }
    if (!check_domain(d, env_.pool)) {
      throw_msg(_("Could not fix!"), cannot_fix_seconds);
      return;
    }
  }
  if (mov_test(d))
    news_message(_("Domain passed all Tests"));
  else
    news_message(_("Domain seems sound\nbut failed crypto-strength test"));
}

bool domain_selector_logic::on_make_permanent() {
  const wxString path = list_path();
  // The list is only protected once its MAC is there too; without it the
  // next start would ask about an altered list: both go in one change.
  if (!domlist_write_with_mac(env_.portfolio, path, env_.login_key)) return false;
  throw_msg(_("Wrote new domains-file\nand secured it with MAC."), permanent_seconds);
  return true;
}

wxString domain_selector_logic::params_text(int sel) {
  if (!valid(sel)) {
    throw_msg(_("No domain selected!\nAborting"), no_selection_seconds);
    return wxString();
  }
  ell_domain& d = *env_.portfolio.items[sel];
  wxString a, b, p, q, x, y;
  d.a.to_hex(a, false);
  d.b.to_hex(b, false);
  d.p.to_hex(p, false);
  d.q.to_hex(q, false);
  d.G.x.to_hex(x, false);
  d.G.y.to_hex(y, false);
  return _("Domain Name:   ") + d.name + "\n" + _("CurvePar A: ") + a + "\n" + _("CurvePar B: ") +
         b + "\n" + _("Prime Module p: ") + p + "\n" + _("Galois Group order q: ") + q + "\n" +
         _("Start with primitive Point X0: ") + x + "\n" + _("and Y0: ") + y + "\n";
}

// Throws away unsaved changes by loading the list again. The list is cleared before each refill
// because domlist_add skips names already present, so old entries would otherwise survive.
int domain_selector_logic::on_discard(const dom_mac_question& ask_dom_mac) {
  dom_list& list = env_.portfolio;
  const wxString path = list_path();
  if (check_mac_file(env_.login_key, path, path + domlist_mac_suffix, false)) {
    domlist_clear(list);
    domlist_read(list, path, 0);
  } else {
    // Without a callback the question counts as cancelled.
    switch (ask_dom_mac ? ask_dom_mac() : wxID_CANCEL) {
      case dom_mac_accept:
        renew_domlist_mac(env_.login_key, path);
        domlist_clear(list);
        domlist_read(list, path, 0);
        break;
      case dom_mac_check_all: {
        // The file is checked into a separate list, and the MAC is renewed only if that succeeds.
        // domlist_add copies each domain, so checked may go out of scope afterwards.
        dom_list checked;
        domlist_clear(list);
        if (check_list_file(path, env_.pool, checked)) {
          renew_domlist_mac(env_.login_key, path);
          for (std::uint32_t i = 0; i < checked.count; ++i)
            domlist_add(list, checked.items[i].get(), 0);
        } else {
          add_minimal_domains(list, env_.cur_domain, env_.stretch_dom, true);
        }
        break;
      }
      case dom_mac_minilist:
        domlist_clear(list);
        add_minimal_domains(list, env_.cur_domain, env_.stretch_dom, true);
        break;
      default:
        domlist_clear(list);
        add_minimal_domains(list, env_.cur_domain, env_.stretch_dom, false);
        break;
    }
  }
  // Whatever branch ran, the current domain ends as the P256r1 built-in, so this must follow the
  // calls that are handed cur_domain.
  dom_p256r1(env_.cur_domain);
  return no_choice;
}
