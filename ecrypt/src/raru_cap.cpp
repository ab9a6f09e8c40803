/*
 * Makes and removes the RARU cap, a key stream laid over a cipher's header. cap_prep derives the
 * cap key from a password and salt, cap_prep_point from a public point; both then replace the
 * primer in counter by a value that depends on the key. cap_stream yields the bytes to XOR from
 * that counter. Capping and decap_file must go through the same sequence with the same primer, or
 * the streams differ.
 */
#include "ecrypt/raru_cap.h"

#include <cstdio>
#include <cstring>

#include <wx/intl.h>

#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/kyprep.h"
#include "login/mylogin_env.h"
#include "primitives/gruvs_develop.h"

namespace {

constexpr const char* develop_failed = "Alert!!\ncouldn't develop counter in cap_prep!\nAborting";

// counter := bytes k/2 .. k/2 + c - 1 of the developed [primer | key].
int prep_counter(longnumber& counter, int c, const secure_bytes& key, int k) {
  // Holds c primer bytes followed by k key bytes and is developed as a whole. With c = 16 and k =
  // 32, the new counter is bytes 16 to 31 of the 48; k / 2 + c never exceeds c + k, so the slice
  // stays inside.
  secure_bytes buf(std::size_t(c) + std::size_t(k));
  if (buf.size() != std::size_t(c) + std::size_t(k)) {
    throw_msg("Alert!!\ncouldn't alloc buffer in cap_prep!\nAborting", 15);
    return 0;
  }
  counter.setsize(true);
  const std::size_t have = std::min<std::size_t>(counter.capacity, std::size_t(c));
  std::memcpy(buf.data(), counter.buf, have);
  std::memcpy(buf.data() + c, key.data(), std::min<std::size_t>(key.size(), std::size_t(k)));
  if (!dev_flight_3(buf.data(), std::uint32_t(c + k), 3, 3.5f)) {
    throw_msg(develop_failed, 15);
    return 0;
  }
  // The counter ends up with a capacity of exactly c bytes. cap_stream::make_block copies
  // cap_counter_len bytes straight from its buffer and depends on that.
  if (counter.capacity != std::uint32_t(c) && !counter.resize_quiet(std::uint32_t(c))) return 0;
  counter.set_bytes(buf.data() + k / 2, c);
  return 1;
}

}  // namespace

// True means text holds the intrinsic marker or a password typed the same way twice. On the false
// paths text is wiped or was empty already. Only an answer of 1 from ask counts as confirmed.
bool ask_encipher_cap(const std::function<int(wxString& text, bool& legacy)>& ask,
                      wxString& text, bool& legacy, const wxString& aborted) {
  text = intrinsic_cap_text;
  legacy = false;
  if (!ask || ask(text, legacy) != 1) {
    wipe_text(text);
    throw_msg(aborted, 3);
    return false;
  }
  if (text.empty()) {
    throw_msg(_("Empty passphrase - aborting"), 3);
    return false;
  }
  // The intrinsic marker is no secret and cannot be mistyped unnoticed, so it needs no second
  // entry.
  if (text == intrinsic_cap_text) return true;
  // A mistyped cap password would lock the file for good: typed twice.
  wxString again = intrinsic_cap_text;
  // Only a throwaway for the second question; the legacy choice from the first one stands.
  bool legacy_again = legacy;
  const int answer = ask(again, legacy_again);
  // Compared before again is wiped, and kept apart from answer so that a cancelled second entry is
  // not reported as a mismatch.
  const bool same = answer == 1 && again == text;
  wipe_text(again);
  if (answer != 1) {
    wipe_text(text);
    throw_msg(aborted, 3);
    return false;
  }
  if (!same) {
    wipe_text(text);
    throw_msg(_("The two passwords differ!\naborting."), 3);
    return false;
  }
  return true;
}

// On entry counter holds the primer, on success the developed start value; key receives key_len
// bytes. legacy changes only how the password is stretched, so a file must be opened with the same
// setting it was capped with. Returns 1 or 0.
int cap_prep(const wxString& text, longnumber& salt, longnumber& counter, int counter_len,
             secure_bytes& key, const ell_domain& dom, int factor, int key_len, bool legacy) {
  longnumber out(std::uint32_t(key_len) + 2, true);
  if (legacy) {
    if (!kyprep(out, text, &salt, &dom, factor, key_len, 0)) {
      throw_msg("Alert!!\nlegacy keyprep for cap failed!\nAborting", 15);
      return 0;
    }
  } else if (!keyprep_long(out, text, &salt, &dom, factor, key_len, cap_long_block)) {
    throw_msg("Alert!!\nkeyprep_long  for cap failed!\nAborting", 15);
    return 0;
  }
  secure_bytes k{std::size_t(key_len)};
  // out was made two bytes larger than the key, so the copy is cut to key_len.
  std::memcpy(k.data(), out.buf, std::min<std::size_t>(out.capacity, std::size_t(key_len)));
  out.setzero();
  key = std::move(k);
  return prep_counter(counter, counter_len, key, key_len);
}

// Uses nothing but the point and the primer, so whoever has the recipient's public point can
// derive the same key and no salt is needed. The coordinates are joined at their used lengths: 32
// and 31 bytes give n = 65 with the two extra. setsize works on the point itself, hence the
// const_casts.
int cap_prep_point(const ellpoint& P, longnumber& counter, int counter_len, secure_bytes& key,
                   int key_len) {
  longnumber& x = const_cast<longnumber&>(P.x);
  longnumber& y = const_cast<longnumber&>(P.y);
  x.setsize(false);
  y.setsize(false);
  const std::size_t n = std::size_t(x.used) + y.used + 2;
  secure_bytes w(n);
  std::memcpy(w.data(), x.buf, x.used);
  std::memcpy(w.data() + x.used, y.buf, y.used);
  if (!dev_flight_3(w.data(), std::uint32_t(n), 3, 1.5f)) {
    throw_msg(develop_failed, 15);
    return 0;
  }
  secure_bytes k{std::size_t(key_len)};
  std::memcpy(k.data(), w.data(), std::min(n, std::size_t(key_len)));
  key = std::move(k);
  return prep_counter(counter, counter_len, key, key_len);
}

int cap_prep_pubky(const ell_pubkey& pk, longnumber& counter, int counter_len, secure_bytes& key,
                   int key_len) {
  return cap_prep_point(pk.Q, counter, counter_len, key, key_len);
}

cap_stream::cap_stream(longnumber& counter, const secure_bytes& key)
    : counter_(counter), key_(key), block_(cap_counter_len) {}

bool cap_stream::make_block() {
  // Counts up before use, so the prepared value itself yields no block: from start value v the
  // blocks come from v + 1, v + 2 and so on. Development works on a copy in block_, leaving
  // counter_ a plain counter.
  counter_.increment();
  std::memcpy(block_.data(), counter_.buf, cap_counter_len);
  if (!k_develop_f4(cap_counter_len, block_.data(), 0, nullptr, int(key_.size()), key_.data(), 2,
                    13, nullptr)) {
    throw_msg("Alert, keydevelop failed for cap!", 5);
    return false;
  }
  // Reached only after a good block, so next never hands out bytes from a failed one.
  used_ = 0;
  return true;
}

// Each call uses up one byte, and a new block is made only when the current one is spent. On
// false, out is left unset.
bool cap_stream::next(std::uint8_t& out) {
  if (used_ >= cap_counter_len && !make_block()) return false;
  out = block_[std::size_t(used_++)];
  return true;
}

// Gives one byte per character, with "?" for anything above 127, so the capped header is as many
// bytes long as the header has characters.
std::string cap_header_bytes(const wxString& header) {
  std::string out;
  out.reserve(header.length());
  for (wxString::const_iterator it = header.begin(); it != header.end(); ++it) {
    const wxUniChar c = *it;
    out += c.GetValue() <= 127 ? char(c.GetValue()) : '?';
  }
  return out;
}

// On success returns 1, with the clear header in snippet and offset at the first byte after the
// capped header. On 0 offset may already have moved and must not be used. point matters only for
// the intrinsic cap and may be null otherwise.
int decap_file(const wxString& text, const wxString& capped, store_io::work_file& snippet,
               const wxString& end_mark, const ellpoint* point, std::uint64_t& offset,
               bool legacy) {
  offset = 0;
  if (!store_io::exists(capped)) {
    throw_msg("file to decap does not exist!\nDo Nothing.", 3);
    return 0;
  }
  const bool intrinsic = text == intrinsic_cap_text;
  FILE* in = std::fopen(store_io::local(capped).c_str(), "rb");
  if (!in) {
    throw_msg("Error\ncould not open file to de-cap!\nDo Nothing.", 3);
    return 0;
  }
  // Closes the input on each of the many returns below.
  struct closer {
    FILE* f;
    ~closer() { std::fclose(f); }
  } close_in{in};
  wxString folder = capped.BeforeLast('/');
  if (capped.Find('/') == wxNOT_FOUND) folder = ".";
  if (!snippet.create(folder, "decap")) {
    throw_msg("Error\ncould not open cappedfile!\nDo Nothing.", 3);
    return 0;
  }
  longnumber salt(cap_salt_len + 2), counter(cap_counter_len + 2, true);
  // Mirrors cap_front: an intrinsic cap has no salt, so its primer stands at the very start of the
  // file.
  if (!intrinsic) {
    std::uint8_t s[cap_salt_len];
    if (std::fread(s, 1, cap_salt_len, in) != std::size_t(cap_salt_len)) {
      throw_msg("Could not even read salt!\naborting", 3);
      snippet.discard();
      return 0;
    }
    salt.set_bytes(s, cap_salt_len);
    offset += cap_salt_len;
  }
  {
    secure_bytes p(cap_counter_len);
    const std::size_t got = std::fread(p.data(), 1, cap_counter_len, in);
    offset += cap_counter_len;
    if (got != std::size_t(cap_counter_len)) {
      throw_msg("Could not read counter primer!\naborting", 3);
      snippet.discard();
      return 0;
    }
    counter.set_bytes(p.data(), cap_counter_len);
  }
  secure_bytes key;
  if (intrinsic) {
    if (!point || !cap_prep_point(*point, counter, cap_counter_len, key, cap_key_len)) {
      throw_msg("could not determine cap key \nfrom point\nAborting.", 10);
      snippet.discard();
      return 0;
    }
  } else {
    ell_domain dom;
    dom_stretch1024(dom);
    if (!cap_prep(text, salt, counter, cap_counter_len, key, dom, cap_stretch_factor, cap_key_len,
                  legacy)) {
      throw_msg("Error in cap preparation!\naborting!", 5);
      snippet.discard();
      return 0;
    }
  }
  const wxScopedCharBuffer mark8 = end_mark.utf8_str();
  const std::string mark(mark8.data(), mark8.length());
  // Measured in UTF-8 bytes, the unit in which the mark is compared below.
  if (mark.size() > std::size_t(cap_end_mark_max)) {
    throw_msg("Are you Nuts!\nMore than 50 chars Endmark is crazy\nAborting!", 5);
    snippet.discard();
    return 0;
  }
  cap_stream stream(counter, key);
  std::string head;
  std::uint64_t count = 0;
  bool found = false;
  int c;
  // With a wrong key the output is noise and the mark is not expected to turn up, so the limit
  // keeps a large file from being read to its end. The limit is tested before fgetc, so no byte is
  // taken without being counted.
  while (count < cap_header_limit && (c = std::fgetc(in)) != EOF) {
    std::uint8_t s = 0;
    if (!stream.next(s)) {
      snippet.discard();
      return 0;
    }
    head += char(std::uint8_t(c) ^ s);
    ++count;
    // Tested after each byte against the end of head, so reading stops right behind the first
    // mark, which stays part of the snippet. An empty mark never matches and ends in failure.
    if (!mark.empty() && head.size() >= mark.size() &&
        head.compare(head.size() - mark.size(), mark.size(), mark) == 0) {
      found = true;
      break;
    }
  }
  // A mark that is not found brings no message here, only the 0; the caller has to tell the user.
  if (!found || !store_io::write_bytes(snippet.path(), head.data(), head.size(), false)) {
    secure_wipe(&head[0], head.size());
    snippet.discard();
    return 0;
  }
  secure_wipe(&head[0], head.size());
  // Added only now, so a successful offset is the salt (if there is one), the primer and the
  // header up to and including the mark.
  offset += count;
  return 1;
}
