// The elliptic decipherer's last step: the success message and the
// splitting of a restored signature+document compound.
#include "ecrypt/ell_decipher.h"

#include "common/report.h"
#include "ecrypt/compound.h"

namespace {

namespace text {
constexpr const char* restored_ok = "Plainfile restored successfully";
// The format carries no MAC: a damaged body deciphers to damaged plaintext
// unnoticed, so the success message claims no more than that.
constexpr const char* no_integrity =
    "The cipher file format carries no integrity check: verify a signature to be sure.";
constexpr const char* verify_next = "The signature must be verified next.";
constexpr const char* compound_found =
    "recovered file is compoundfile of signature+document\nwill try to split.";
constexpr const char* split_ok =
    "splitting successful!\n you may now check validity of the signature manually\nnot done "
    "automatically for security reasons:\nmust select public signer key with due awareness!!";
constexpr const char* legacy_ok_block =
    "Legacy splitting successful!\nyou may now check validity of the signature manually\nnot "
    "done automatically for security reasons:\nmust select public signer key with due "
    "awareness!!";
constexpr const char* split_failed_block =
    "sorry, could not split compound\n File might have been damaged/tampered with in transit?";
constexpr const char* legacy_ok_stream =
    "Legacy splitting successful!\nNow manually check the sig validity\nfor security reasons no "
    "autochecking:\nYou must manually select presumed signer key with diligence!!";
constexpr const char* split_failed_stream =
    "sorry, couldn't split. Compound\nfile might have been corrupted in transfer?";
constexpr const char* marker_missing = "Warning, Splitmarker not found";
constexpr const char* stream_ok =
    "successfully deciphered!\nPlaintext was put into the\ncipherfile's folder.";
}  // namespace text

enum class split_form { none, two_markers, legacy };

// Splits a restored compound into its signature and its document beside
// it (split_compound_parts). `both_markers`: "end_sig:" then "split_here:",
// falling back to "split_here:" alone, which counts as the legacy form;
// otherwise "split_here:" alone.
split_form split_restored(const wxString& compound, bool both_markers) {
  switch (split_compound_parts(compound, both_markers)) {
    case compound_split::two_markers:
      return split_form::two_markers;
    case compound_split::split_here_alone:
      return both_markers ? split_form::legacy : split_form::two_markers;
    case compound_split::no_marker:
      throw_msg(text::marker_missing, 1);
      return split_form::none;
    case compound_split::failed:
      break;
  }
  return split_form::none;
}

}  // namespace

void ell_decipher::compound_step(const wxString& restored, bool capped, bool stream,
                                 bool no_splice) {
  wxString doc, sig;
  const bool compound = compound_names(restored, doc, sig);
  throw_msg(wxString(stream ? text::stream_ok : text::restored_ok) + "\n" +
                (compound ? text::verify_next : text::no_integrity),
            stream ? 4 : 2);
  if (no_splice || !compound) return;
  if (capped || stream) throw_msg(text::compound_found, 2);
  const split_form form = split_restored(restored, capped || stream);
  if (form == split_form::two_markers) {
    news_message(text::split_ok);
  } else if (form == split_form::legacy) {
    news_message(stream ? text::legacy_ok_stream : text::legacy_ok_block);
  } else if (capped || stream) {
    news_message(stream ? text::split_failed_stream : text::split_failed_block);
  }
  env_.def_privkey = env_.cur_privkey.id;
}
