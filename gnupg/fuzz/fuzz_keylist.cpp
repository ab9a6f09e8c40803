// libFuzzer target: the colon walk of both key lists over any gpg answer.
// The input becomes lines as the runner stores them (output_lines), then
// both walks read them. Promises checked: the arrays of a list stay
// parallel, the count is that of the arrays and within the limits, every
// index within the list gives a key and every other index none, and the
// chosen id only ever takes a listed key id.
#include <string>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/report.h"
#include "gnupg/gnupg_state.h"
#include "gnupg/gpg_keylist.h"
#include "gnupg/output_lines.h"

namespace {

class quiet_reporter : public headless_reporter {
public:
  int news(const wxString&) override { return 1; }
  int thrown(const wxString&, int) override { return 1; }
};

void check(bool ok) {
  if (!ok) std::abort();
}

void check_list(const gnupg_state& st, bool priv, int n, const wxString& old_id) {
  const wxArrayString& kid = priv ? st.gpg_priv_kid : st.gpg_pub_kid;
  const std::size_t size = kid.size();
  check(n >= 0 && std::size_t(n) == size);
  check(size <= std::size_t((priv ? gpg_priv_limit : gpg_pub_limit) + 1));
  if (priv) {
    check(st.gpg_priv_len.size() == size && st.gpg_priv_algo.size() == size &&
          st.gpg_priv_uid.size() == size && st.gpg_priv_fpr.size() == size &&
          st.gpg_priv_lines.size() == size);
  } else {
    check(st.gpg_pub_len.size() == size && st.gpg_pub_algo.size() == size &&
          st.gpg_pub_uid.size() == size && st.gpg_pub_lines.size() == size);
  }
  for (long i = -2; i < long(size) + 2; ++i) {
    const gpg_key k = priv ? priv_key_at(st, i) : pub_key_at(st, i);
    const bool inside = i >= 0 && i < long(size);
    check(k.present == inside);
    if (!inside) check(k.kid.empty() && k.uid.empty() && k.line.empty() && k.fpr.empty());
    if (inside) check(k.line.StartsWith(k.kid.Right(8)));
  }
  const wxString& id = priv ? st.gpg_priv_id : st.gpg_pub_id;
  check(id == old_id || kid.Index(id) != wxNOT_FOUND);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  msg_dialog_on = true;
  set_reporter(&reporter);
  wxArrayString lines;
  output_lines decoder;
  decoder.feed(reinterpret_cast<const char*>(data), size, lines);
  decoder.finish(lines);

  gnupg_state st;
  // The first byte chooses the chosen indexes, so the refresh is reached.
  st.gpg_priv_sel = size > 0 ? std::int32_t(data[0] % 8) - 1 : 0;
  st.gpg_pub_sel = size > 1 ? std::int32_t(data[1] % 8) - 1 : 0;
  st.gpg_priv_id = "before";
  st.gpg_pub_id = "before";
  check_list(st, true, read_privkeylist(st, lines), "before");
  check_list(st, false, read_pubkeylist(st, lines), "before");
  // A second walk replaces the lists wholesale.
  check_list(st, true, read_privkeylist(st, lines), st.gpg_priv_id);
  set_reporter(nullptr);
  return 0;
}

// The seeds of this target are committed as they were made, by hand and
// from the program's writers; there is nothing to regenerate.
void fuzz_write_seeds(const std::string&) {}
