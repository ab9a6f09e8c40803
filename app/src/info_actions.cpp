/*
 * Builds the texts of the domain view and the about box and turns two domain tests into one
 * verdict. The text builders only return their result, while check_domain_verdict shows its
 * message itself.
 */
#include "app/info_actions.h"

#include <wx/intl.h>
#include <wx/version.h>

#include "common/report.h"

namespace {
// to_hex fills a text passed to it; returning that text lets the call stand inside a chain of <<.
wxString hex(longnumber& n) {
  wxString s;
  n.to_hex(s, false);
  return s;
}
}  // namespace

wxString domain_view_text(ell_domain& d) {
  wxString t;
  t << _("Domain Name:   ") << d.name << "\n";
  t << _("CurvePar A: ") << hex(d.a) << "\n";
  t << _("CurvePar B: ") << hex(d.b) << "\n";
  t << _("Prime Module p: ") << hex(d.p) << "\n";
  t << _("Galois Group order q: ") << hex(d.q) << "\n";
  t << _("Start with primitive Point X0: ") << hex(d.G.x) << "\n";
  t << _("and Y0: ") << hex(d.G.y) << "\n";
  return t;
}

wxString wxbuildinfo(int format) {
  wxString info(wxVERSION_STRING);
  // Any format other than 1 gives the bare library version.
  if (format == 1) {
    info << "-Linux";
#if wxUSE_UNICODE
    info << "-Unicode build";
#else
    info << "-ANSI build";
#endif
  }
  return info;
}

wxString about_text() {
  wxString t = wxbuildinfo(1);
  t << "\n" << _("Quillmark b55 ");
  t << "\n" << _("signer and verifier");
  t << "\n" << _(" and pubkey-enciphering");
  t << "\n" << _(" version \"Kestrel\" including Timestamping");
  t << "\n" << _(" build_12_07_18, b55");
  return t;
}

void check_domain_verdict(const std::function<bool()>& check_domain,
                          const std::function<bool()>& mov_test) {
  // mov_test runs only on a domain that passed this check, so an unsound one gets exactly one
  // message.
  if (!check_domain()) {
    throw_msg(_("Domain is not even sound!"), unsound_seconds);
    return;
  }
  if (mov_test()) {
    news_message(_("Domain passed all Tests"));
  } else {
    news_message(_("Domain seems sound\nbut failed crypto-strength test"));
  }
}
