// ell_verify_file: the check of a signature, u1·G + u2·Q in one joint
// multiplication over G's table.
#include <functional>

#include <wx/filefn.h>
#include <wx/intl.h>

#include "common/report.h"
#include "ecc/ell_mult.h"
#include "ecdsa_internal.h"
#include "mult_engine.h"
#include "limbs.h"

using namespace ecdsa_internal;

namespace {

constexpr int kMissingFileSeconds = 4;
constexpr int kInsecureHashSeconds = 4;

// Shows a text at once (reporting 1) or keeps it for the caller.
class verify_voice {
public:
  // Reporting wins over notes. With reporting off and notes null, the texts are dropped and the
  // caller has only the result.
  verify_voice(bool reporting, verify_notes* notes) : reporting_(reporting), notes_(notes) {}

  // The seconds are kept with the text, so show_verify_notes can later show it for the same time.
  void thrown(const wxString& text, int seconds) {
    if (reporting_)
      throw_msg(text, seconds);
    else if (notes_ != nullptr)
      notes_->push_back(verify_note{text, verify_note::kind::thrown, seconds});
  }
  void news(const wxString& text) {
    if (reporting_)
      news_message(text);
    else if (notes_ != nullptr)
      notes_->push_back(verify_note{text, verify_note::kind::news, 0});
  }

private:
  bool reporting_;
  verify_notes* notes_;
};

}  // namespace

namespace ecdsa_internal {

bool ell_verify_file_tuned(const wxString& file, const ell_domain& domain, const ellpoint& Q,
                           const longnumber& r, const longnumber& s, const wxString& hash_name,
                           std::uint8_t reporting, verify_notes* notes,
                           const verify_tuning& tuning) {
  verify_voice voice(reporting != 0, notes);
  if (!wxFileExists(file)) {
    if (reporting) throw_msg(_("File does not exist error\ncannot verify"), kMissingFileSeconds);
    return false;
  }

  longnumber h(8);
  // Only a warning: the check goes on and its result is not changed by it.
  if (hash_name == "Gruvs_l")
    voice.thrown(_("Warning: Signature employs insecure Hash algorithm.\nWill prove anyways..."),
                 kInsecureHashSeconds);
  const digest_status st = digest_by_name(h, file, hash_name, reporting != 0, reporting != 0);
  if (st == digest_status::unknown) {
    voice.news(_("Unknown Hash specifier\naborting verification!"));
    return false;
  }
  if (st != digest_status::ok) return false;

  return verify_digest(h, domain, Q, r, s, tuning);
}

// With w = s^-1, u1 = w·h and u2 = w·r, the sum u1·G + u2·Q is k·G again when Q = d·G. In the
// signing example (q = 7, h = 2, d = 4, r = 5, s = 5), w = 3, u1 = 6, u2 = 1, and 6 + 1·4 = 10 is
// 3 mod 7, the k used there.
bool verify_digest(longnumber& h, const ell_domain& domain, const ellpoint& Q,
                   const longnumber& r, const longnumber& s, const verify_tuning& tuning) {
  // The domain may be in use by other threads: read it only.
  longnumber q(8);
  ecc_internal::copy_number(q, domain.q);
  q.setsize(true);
  h.lonumod(q);

  longnumber ss(8);
  ecc_internal::copy_number(ss, s);
  // Zero has no inverse. An s of q or more is refused rather than reduced, or 5 and 12 would both
  // pass for q = 7.
  if (ss.used == 0 || ss.compare(q) >= 0) return false;

  longnumber w(8);
  if (!ss.mod_inverse(w, q)) return false;
  w.lonumod(q);
  longnumber u1(8), u2(8), rr(8);
  // multmod works in place, so each product starts from its own copy of w.
  u1.copy(w, false);
  u1.multmod(h, q);
  ecc_internal::copy_number(rr, r);
  u2.copy(w, false);
  u2.multmod(rr, q);

  ellpoint P1;
  // When the joint multiplication declines, P1 is set afresh from G, so nothing it left there
  // counts.
  if (tuning.two_products || !ecc_internal::ell_mult_joint(P1, u1, u2, Q, domain)) {
    ellpt_copy(P1, domain.G);
    ell_mult(P1, u1, domain, 1);
    ellpoint P2;
    ellpt_copy(P2, Q);
    ell_mult(P2, u2, domain, 1);
    ellpt_add(P1, P2, domain);
  }
  if (P1.inf) return false;
  // Loaded again after its use as a factor, so x is compared with r as given. Neither side is
  // reduced mod q, matching sign_with_k, which stores x unreduced.
  ecc_internal::copy_number(rr, r);
  return P1.x.compare(rr) == 0;
}

}  // namespace ecdsa_internal

bool ell_verify_file(const wxString& file, const ell_domain& domain, const ellpoint& Q,
                     const longnumber& r, const longnumber& s, const wxString& hash_name,
                     std::uint8_t reporting, verify_notes* notes) {
  return ell_verify_file_tuned(file, domain, Q, r, s, hash_name, reporting, notes,
                               verify_tuning{});
}

void show_verify_notes(const verify_notes& notes) {
  for (const verify_note& n : notes) {
    if (n.how == verify_note::kind::news)
      news_message(n.text);
    else
      throw_msg(n.text, n.seconds);
  }
}
