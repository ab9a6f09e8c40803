// Ephemeral keys prepared in advance: the record, its preparation on the
// signing dialog's worker thread and the signature that spends it.
#include <cstdio>

#include <wx/filefn.h>
#include <wx/intl.h>

#include "common/report.h"
#include "ecc/ell_mult.h"
#include "ecdsa_internal.h"
#include "limbs.h"
#include "primitives/rand_pool.h"

using namespace ecdsa_internal;

namespace {

constexpr std::uint8_t kFreedFill = 0x0D;
constexpr int kMissingFileSeconds = 4;
constexpr int kShortDigestSeconds = 10;
constexpr int kHashFailedSeconds = 5;
constexpr int kBusySeconds = 4;

const char* const kClearedName = "empty";

// The end of a failed preparation.
int prep_failed(sigstate& st, const wxString& text) {
  if (!text.empty()) print_bare(text, stdout);
  st.k.setzero();
  st.kinv.setzero();
  st.ready = 0;
  st.used = 1;
  st.dom = nullptr;
  st.busy.store(0, std::memory_order_release);
  return 0;
}

}  // namespace

sigstate::sigstate() : ready(0), used(1), busy(0), k(8, true), kinv(8, true), r(8), dom(nullptr) {}

sigstate::~sigstate() { sigstate_free(*this); }

void sigstate_init(sigstate& st) {
  st.k.setzero();
  st.kinv.setzero();
  st.r.setzero();
  st.dom = nullptr;
  st.dom_name.clear();
  st.ready = 0;
  st.used = 1;
  st.busy.store(0, std::memory_order_release);
}

void sigstate_free(sigstate& st) {
  st.k.fillbytes(kFreedFill);
  st.kinv.fillbytes(kFreedFill);
  st.dom = nullptr;
  st.ready = 0;
  st.used = 1;
}

void sigstate_clear(sigstate& st) {
  st.kinv.setzero();
  st.k.setzero();
  st.ready = 0;
  st.dom_name = kClearedName;
  st.used = 1;
}

int prep_ephem(sigstate& st, const ell_domain& domain, std::uint8_t threads, rand_pool& pool) {
  st.busy.store(1, std::memory_order_release);
  st.dom = &domain;
  st.dom_name = domain.name;

  longnumber q(8);
  ecc_internal::copy_number(q, domain.q);
  q.setsize(true);

  // The record's locked blocks are taken once, large enough for the
  // signature that spends them (see ell_sign_pre).
  st.k.ensure_capacity(secret_work_bytes(q));
  st.kinv.ensure_capacity(secret_work_bytes(q));

  // A pool that cannot give the bytes has said so itself (off the GUI
  // thread that text goes to standard error); the next signature falls back.
  if (!draw_ephemeral(st.k, q, pool)) return prep_failed(st, wxString());

  longnumber t(secret_work_bytes(q), true);
  t.copy(st.k, false);
  t.ensure_capacity(st.k.capacity + 1);
  t.increment();
  t.increment();
  if (t.compare(q) > 0) return prep_failed(st, _("alert, strange ephemeral key, aborting!"));

  if (!st.k.mod_inverse(st.kinv, q))
    return prep_failed(st, _("Warning: could not determine inv of ephemeral key."));
  st.kinv.lonumodulo_qqq(q);

  ellpoint P;
  ellpt_copy(P, domain.G);
  longnumber kk(secret_work_bytes(q), true);
  kk.copy(st.k, false);
  ell_mult(P, kk, domain, threads);
  ecc_internal::copy_number(st.r, P.x);

  st.dom_name = domain.name;
  st.dom = nullptr;
  st.ready = 1;
  st.used = 0;
  st.busy.store(0, std::memory_order_release);
  return 1;
}

int ell_sign_pre(sigstate& st, const wxString& file, const ell_domain& domain,
                 const longnumber& d, longnumber& r, longnumber& s, wxString& hash_name,
                 rand_pool& pool) {
  // The worker may still be drawing from the pool and writing the record:
  // neither may be touched until it has been joined.
  if (st.busy.load(std::memory_order_acquire) != 0) {
    throw_msg(_("ephemeral key still in preparation\ncannot sign yet"), kBusySeconds);
    return -1;
  }
  if (st.ready == 0 || st.dom_name != domain.name || st.used == 1)
    return ell_sign_file(file, domain, d, r, s, hash_name, 1, 0, nullptr, pool);

  if (!wxFileExists(file)) {
    throw_msg(_("File does not exist error\ncannot sign"), kMissingFileSeconds);
    return -1;
  }
  longnumber q(8);
  ecc_internal::copy_number(q, domain.q);
  q.setsize(true);

  longnumber h(8);
  digest_status dst = digest_by_name(h, file, hash_name, true, true);
  if (dst == digest_status::unknown) {
    news_message(_("unknown hash,\n using Yeffg_7_1 instead"));
    hash_name = "Yeffg_7_1";
    dst = digest_by_name(h, file, hash_name, true, true);
  }
  h.setsize(true);
  // A digest that failed is reported alone: the size warning speaks of a
  // signature that is not going to be made.
  if (dst != digest_status::ok) {
    throw_msg(_(" hash calculation failed"), kHashFailedSeconds);
    return -1;
  }
  if (ecdsa_internal::digest_bytes_by_name(hash_name) < q.used)
    throw_msg(_("Hash size is smaller than domain size.\nQuestionable practice!\n\nPlease "
                "consider discarding this signature\nand redo with larger hash"),
              kShortDigestSeconds);

  // s := kinv·(h + d·r) mod q. k is spent with this signature and wiped
  // right after it: its locked block serves as the work number, so the
  // signature itself takes no locked memory (kinv is below q, so the
  // product leaves it as it is).
  h.lonumodulo_q(q);
  longnumber rr(8);
  ecc_internal::copy_number(rr, st.r);
  longnumber& t = st.k;
  ecc_internal::copy_number(t, d);
  t.mulmod(rr, q, 1);
  t.addmod(h, q, 1);
  t.mulmod(st.kinv, q, 1);

  ecc_internal::copy_number(r, st.r);
  s.copy(t, false);
  sigstate_clear(st);
  return 0;
}
