// The elliptic decipherer's Do Decipher action: a RARU cap taken off when
// the file has no plain header, then the body by its base cipher.
#include "ecrypt/ell_decipher.h"

#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"
#include "ecc/ell_mult.h"
#include "ecrypt/raru_cap.h"
#include "ell_decipher_parts.h"
#include "engine/hdr_stream.h"
#include "login/mylogin_env.h"

using ell_decipher_parts::cipher_path_ok;

namespace {

namespace text {
using namespace ell_decipher_parts::text;
constexpr const char* no_key = "No private key selected!\nMust select a private key first.";
constexpr const char* intrinsic_cap = "Appears to have intrinsic RARU-Cap :-)";
constexpr const char* snippet_left = "error, could not remove decapped file snippet";
constexpr const char* aborted = "Aborted, Do nothing!";
constexpr const char* attempt_failed = "attempt failed!\nTry again ?";
constexpr const char* decapped = "successful decapping!";
constexpr const char* unknown_algo = "unknown algorithm, aborting!";
}  // namespace text

}  // namespace

ell_decipher::outcome ell_decipher::on_do_decipher(const wxString& field, bool no_splice) {
  if (!guard()) return refused;
  // Asked first, since both taking off the cap and recovering the file key need the private
  // scalar.
  if (is_placeholder_key(env_.cur_privkey)) {
    news_message(text::no_key);
    return stopped;
  }
  const wxString path = first_line(field);
  head_.file_path = path;
  if (!cipher_path_ok(path)) return stopped;
  bool decapped = false;
  if (!read_ecc_header(path)) {
    // No plain header: a RARU cap, first with the key's own point d·G.
    ell_domain dom;
    domain_of_key(dom, true);
    ellpoint P;
    P.x.set_secure(true);
    P.y.set_secure(true);
    ellpt_copy(P, dom.G);
    {
      // A secure working copy, so the current key stays untouched; P starts as G, is multiplied in
      // place, and the copy is zeroed before the cap is tried.
      longnumber d(env_.cur_privkey.d.capacity + 2, true);
      d.copy(env_.cur_privkey.d, false);
      ell_mult(P, d, dom, 0);
      d.setzero();
    }
    // The snippet's header is read and the snippet goes; a header naming
    // another key may first load that one when the user agrees.
    auto take_snippet = [this](store_io::work_file& snippet, bool offer_claimed) {
      // This refills head_ from the snippet, so the key comparison below sees the key id that was
      // under the cap.
      const bool read = read_ecc_header(snippet.path());
      if (offer_claimed && head_.key_id != env_.cur_privkey.id &&
          ask_yes_no(text::contradicting) == 1 && read && !load_decipher_key(head_.key_id))
        throw_msg(text::claimed_missing, 4);
      // The path is taken before discard(), so that the check after it can still tell whether the
      // deciphered header was left on disk.
      const wxString left = snippet.path();
      snippet.discard();
      if (store_io::exists(left)) throw_msg(text::snippet_left, 5);
      return read;
    };
    {
      store_io::work_file snippet;
      // The built-in text is tried without asking; success also sets cap_offset, where the body
      // begins. If the header then fails to read, the loop below asks the user.
      if (decap_file(intrinsic_cap_text, path, snippet, hdr_end_mark, &P, head_.cap_offset,
                     false) == 1) {
        throw_msg(text::intrinsic_cap, 2);
        decapped = take_snippet(snippet, false);
      }
    }
    wxString cap_text = intrinsic_cap_text;
    bool legacy = false;
    // Ends with a readable header or when the answer is not 1. Without an ask_cap callback the
    // answer is 0, so the first round stops. The text and the legacy choice live outside the loop
    // and carry over to the next try.
    while (!decapped) {
      const int answer = env_.enc.ask_cap ? env_.enc.ask_cap(cap_text, legacy) : 0;
      if (answer != 1) {
        wipe_text(cap_text);
        throw_msg(text::aborted, 3);
        // This return skips the wiping after the loop, so P and the text are cleared here as well.
        P.x.setzero();
        P.y.setzero();
        return stopped;
      }
      store_io::work_file snippet;
      if (decap_file(cap_text, path, snippet, hdr_end_mark, &P, head_.cap_offset, legacy) != 1) {
        throw_msg(text::attempt_failed, 3);
        continue;
      }
      // Taking off the cap is not enough: the try counts only if the snippet holds a header that
      // read_ecc_header accepts.
      if (take_snippet(snippet, true)) {
        throw_msg(text::decapped, 1);
        decapped = true;
      } else {
        throw_msg(text::attempt_failed, 3);
      }
    }
    wipe_text(cap_text);
    P.x.setzero();
    P.y.setzero();
  }
  // Must be set before the dispatch, as do_decipher_cbc refuses to run without it.
  head_.pars_set = true;
  if (is_block_base_cipher(head_.algo_name))
    return decapped ? do_decipher_cbc(path, no_splice) : do_decipher(field, no_splice);
  if (is_counter_stream_base_cipher(head_.algo_name)) return stream_body(path, decapped, no_splice);
  throw_msg(text::unknown_algo, 3);
  return stopped;
}
