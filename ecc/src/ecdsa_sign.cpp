// ell_sign_file: the signature of one file with a random or a deterministic
// ephemeral key.
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include "common/report.h"
#include "ecdsa_internal.h"
#include "limbs.h"
#include "primitives/rand_pool.h"

using namespace ecdsa_internal;

namespace {

constexpr int kMissingFileSeconds = 4;
constexpr int kShortDigestSeconds = 10;
constexpr int kHashFailedSeconds = 5;
constexpr int kDevelopFailedSeconds = 3;
constexpr int kAbsorbRounds = 3;

void report_dysfunctional_key() {
  news_message(_("Intruder alert!\n dysfunctional ephemeral key\nnear impossible to happen "
                 "accidentally!!!\naborting immediately!"));
  news_message(_("Check integrity of Quillmark immediately!"));
}

// k from the digest, d and the word; the pool is not used. False after the
// report when d cannot be developed.
bool deterministic_k(longnumber& k, longnumber& h, const longnumber& d, wxString* word,
                     longnumber& q) {
  const std::uint32_t n = q.used;
  const std::uint32_t work = secret_work_bytes(h) + secret_work_bytes(d);
  longnumber w(work, true);
  w.copy(h, false);
  longnumber e(work, true);
  ecc_internal::copy_number(e, d);
  if (!e.lonu_develop_ln2(0, 0)) {
    throw_msg(_(" error in randomizing fun"), kDevelopFailedSeconds);
    return false;
  }
  w.lonu_absorb_b(kAbsorbRounds, &e, n, 0, 0);
  w.setsize(true);
  if (word != nullptr) {
    if (word->length() > kEcdsaWordMaxChars) {
      news_message(_("Alert! suggested determinate excessively long\n truncating!"));
      word->Truncate(kEcdsaWordMaxChars);
    }
    // Bytes in text order, the first one lowest; an unconvertible word
    // counts as empty.
    const wxCharBuffer bytes = word->mb_str(wxConvLocal);
    const std::size_t L = bytes.data() != nullptr ? bytes.length() : 0;
    if (L > 0) {
      longnumber wn(std::uint32_t(L) + 2, true);
      std::memcpy(wn.buf, bytes.data(), L);
      wn.counted = 0;
      wn.setsize(true);
      w.lonu_absorb_b(kAbsorbRounds, &wn, w.used, 0, 0);
    }
    w.setsize(true);
  }
  w.lonumod(q);
  k.copy(w, false);
  k.setsize(true);
  return true;
}

}  // namespace

int ell_sign_file(const wxString& file, const ell_domain& domain, const longnumber& d,
                  longnumber& r, longnumber& s, wxString& hash_name, std::uint8_t progress,
                  std::uint8_t deterministic, wxString* word, rand_pool& pool) {
  if (!wxFileExists(file)) {
    throw_msg(_("File does not exist error\ncannot sign"), kMissingFileSeconds);
    return -1;
  }
  longnumber q(8);
  ecc_internal::copy_number(q, domain.q);
  q.setsize(true);
  const std::uint32_t n = q.used;

  longnumber h(8);
  digest_status st = digest_by_name(h, file, hash_name, true, progress != 0);
  if (st == digest_status::unknown) {
    news_message(_("unknown hash,\n using Yeffg_7_1 instead"));
    hash_name = "Yeffg_7_1";
    st = digest_by_name(h, file, hash_name, true, progress != 0);
  }
  h.setsize(true);
  // A digest that failed is reported alone: the size warning speaks of a
  // signature that is not going to be made.
  if (st != digest_status::ok) {
    throw_msg(_(" hash calculation failed"), kHashFailedSeconds);
    return -1;
  }
  if (n > digest_bytes_by_name(hash_name))
    throw_msg(_("Hash size is smaller than domain size.\nQuestionable practice!\n\nPlease "
                "consider discarding this signature\nand redo with larger hash"),
              kShortDigestSeconds);

  longnumber k(secret_work_bytes(q), true);
  if (deterministic) {
    if (!deterministic_k(k, h, d, word, q)) return -1;
  } else if (!draw_ephemeral(k, q, pool)) {
    return -1;  // the pool has said why
  }

  // k must lie in [1, q-2]; a small k is only suspicious.
  longnumber t(secret_work_bytes(q), true);
  t.copy(k, false);
  t.ensure_capacity(k.capacity + 1);  // k + 2 must not wrap
  t.increment();
  t.increment();
  if (t.compare(q) > 0 || k.used == 0) {
    report_dysfunctional_key();
    return -1;
  }
  t.set_int(kEcdsaSmallKeyBound);
  if (k.compare(t) < 0) {
    news_message(_("Alert!\n dysfunctionally small ephemeral key\nnear impossible to happen "
                   "accidentally!!!"));
    news_message(_("If not done on purpose, check integrity of Quillmark immediately!"));
  }

  if (!sign_with_k(r, s, h, k, d, domain, q)) {
    report_dysfunctional_key();
    return -1;
  }
  return 0;
}
