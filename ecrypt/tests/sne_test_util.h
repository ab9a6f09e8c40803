// Fixtures of the sign-and-encipher tests: key pairs on a domain, and the
// reader's side of a cipher file done with the readers' own pieces (header
// scan, cap removal, the holder's file key, the engine's body readers, the
// compound's split) and the signature checked by the verifier's routines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/store_io.h"
#include "ecc/builtin_domains.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "ecc/random_range.h"
#include "ecrypt/compound.h"
#include "ecrypt/ecipher_format.h"
#include "ecrypt/raru_cap.h"
#include "engine/cipher_dispatch.h"
#include "engine/file_join.h"
#include "engine/hdr_decipher.h"
#include "engine/hdr_stream.h"
#include "signing/signature_text.h"
#include "testsupport/files.h"
#include "testsupport/seeded_tap.h"

namespace sne_test {

using namespace testsupport;

// d uniform from a seed, Q = d·G.
struct key_pair {
  ell_domain dom;
  longnumber d{200, true};
  ellpoint Q;

  key_pair(bool brenic, std::uint64_t seed) {
    if (brenic) dom_brenic768(dom);
    longnumber bound(dom.q.capacity + 2);
    bound.copy(dom.q, false);
    bound.decrement();
    seeded_tap tap(seed);
    EXPECT_TRUE(draw_in_range(d, bound, tap));
    longnumber dc(d.capacity + 2, true);
    dc.copy(d, false);
    ellpt_copy(Q, dom.G);
    ell_mult(Q, dc, dom, 1);
  }
  void as_pubkey(ell_pubkey& k, const wxString& id, const wxString& holder) const {
    pubky_set(k, Q, dom.name, id, holder);
  }
  void as_privkey(ell_privkey& k, const wxString& id, const wxString& holder) {
    privky_set(k, d, dom.name, id, holder);
    ellpt_copy(k.Q, Q);
  }
};

// What the reader found in a cipher file.
struct read_result {
  std::string kid, domnam, algo;
  std::string inner_head;   // the deciphered bytes through the first "X:"
  std::string stored_name;  // the name in the inner head
  bytes document;           // the document split off the compound
  std::string signature;    // the ".ecsg" split off it
  bool verified = false;    // the signature holds under the signer's point
};

inline std::string text_of(const bytes& b) { return std::string(b.begin(), b.end()); }

// Reads the cipher file at `cipher` (in a folder of its own, where the
// restored files are written): the header plain or de-capped by `cap_text`
// (empty: plain), the file key from the recipient's d, the body by the
// elliptic reader's triple, the compound split, the signature verified on
// the signer's domain.
inline void read_back(const std::string& cipher, key_pair& recipient, const wxString& cap_text,
                      const ell_domain& signer_dom, const ellpoint& signer_Q, read_result& out) {
  const wxString wcipher = wxString::FromUTF8(cipher);
  const std::string folder = cipher.substr(0, cipher.rfind('/'));
  std::uint64_t offset = 0;
  std::string header;
  if (cap_text.empty()) {
    ASSERT_TRUE(seek_terminator(wcipher, "X:", offset, 3000));
    const bytes all = read_file(cipher);
    header.assign(all.begin(), all.begin() + std::ptrdiff_t(offset));
  } else {
    store_io::work_file snippet;
    ASSERT_EQ(1, decap_file(cap_text, wcipher, snippet, "X:",
                            cap_text == intrinsic_cap_text ? &recipient.Q : nullptr, offset,
                            false));
    header = read_text(std::string(snippet.path().utf8_str()));
  }
  char kid[201] = {}, dom[101] = {}, x[1001] = {}, y[1001] = {}, a[51] = {};
  ASSERT_EQ(std::sscanf(header.c_str(), "kid: %200s domnam: %100s Bx: %1000s By: %1000s algo: %50s",
                        kid, dom, x, y, a),
            5)
      << header;
  out.kid = kid;
  out.domnam = dom;
  out.algo = a;
  ASSERT_EQ(wxString::FromUTF8(dom), recipient.dom.name);
  ellpoint B;
  B.x.from_hex(x);
  B.y.from_hex(y);
  B.inf = 0;
  ASSERT_TRUE(ellpt_on_curve(B, recipient.dom));
  secure_bytes key;
  ASSERT_TRUE(file_key_for(recipient.dom, recipient.d, B, key));
  const wxString algo = wxString::FromUTF8(a);
  cipher_triple t;
  ASSERT_TRUE(elliptic_hdr_triple(algo, t));

  // The whole body deciphered: inner head | compound.
  const std::string plain = folder + "/.body";
  ASSERT_TRUE(decipher_by_algo2(offset, cipher.c_str(), plain.c_str(), key.data(),
                                int(key.size()), t.rounds, t.depth, t.half, 1, algo, false));
  const std::string body = text_of(read_file(plain));
  std::remove(plain.c_str());
  const std::size_t end = body.find("X:");
  ASSERT_NE(end, std::string::npos);
  out.inner_head = body.substr(0, end + 2);
  ASSERT_GE(out.inner_head.size(), 30u + 7 + 3);
  ASSERT_EQ(out.inner_head.substr(30, 7), " fnam: ");
  ASSERT_EQ(out.inner_head.substr(out.inner_head.size() - 3), " X:");
  out.stored_name = out.inner_head.substr(37, out.inner_head.size() - 40);

  // The compound under its stored name, as the readers restore it: the
  // stream names through the one-pass header reader, the block names from
  // the whole body.
  wxString restored;
  if (is_stream_base_cipher(algo)) {
    ASSERT_TRUE(decipher_hdr_file(offset, wcipher, restored, key.data(), int(key.size()),
                                  t.rounds, t.depth, t.half, 1, algo, false));
  } else {
    restored = wxString::FromUTF8(folder + "/" + out.stored_name);
    const std::string rest = body.substr(end + 2);
    std::FILE* f = std::fopen(std::string(restored.utf8_str()).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(rest.data(), 1, rest.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(std::string(restored.AfterLast('/').utf8_str()), out.stored_name);
  ASSERT_EQ(split_compound(restored), 1);
  wxString doc, sig;
  ASSERT_TRUE(compound_names(restored, doc, sig));
  out.document = read_file(std::string(doc.utf8_str()));
  out.signature = read_text(std::string(sig.utf8_str()));

  std::FILE* sf = std::fopen(std::string(sig.utf8_str()).c_str(), "rb");
  ASSERT_TRUE(sf);
  const signing::signature_read sr = signing::read_signature(sf, signing::kVerifierWidths);
  std::fclose(sf);
  ASSERT_TRUE(sr.ok());
  EXPECT_EQ(sr.domain_name(), signer_dom.name);
  longnumber r, s;
  ASSERT_TRUE(sr.numbers(r, s));
  out.verified = ell_verify_file(doc, signer_dom, signer_Q, r, s, sr.hash_name(), 0);
  std::remove(std::string(doc.utf8_str()).c_str());
  std::remove(std::string(sig.utf8_str()).c_str());
}

}  // namespace sne_test
