// Fixtures of the own-key tests: keys whose d is stored as the store
// stores it, and the private pair written locked in either record form.
#pragma once

#include <string>
#include <vector>

#include "keys_test_util.h"
#include "testsupport/numbers.h"

namespace own_store {

using namespace keys_test;

struct own_key {
  std::string id, holder, domain, d_text;  // d_text: the stored text
};

class own_store_case : public keys_case {
protected:
  // An own key whose d is `bytes_long` seeded bytes, stored as the store does.
  own_key own(const std::string& id, const std::string& holder, std::uint64_t seed,
              std::size_t bytes_long = 32) {
    longnumber d;
    set_number(d, seeded_bytes(bytes_long, seed));
    wxString hex;
    EXPECT_TRUE(encode_stored_d(d, login.login_key, hex));
    return {id, holder, std::string(cur.name.utf8_str()), hex.ToStdString()};
  }
  static std::string names_of(const std::vector<own_key>& keys, record_form form) {
    std::string s;
    for (const own_key& k : keys)
      s += priv_name_record(form, wxString::FromUTF8(k.id), wxString::FromUTF8(k.holder));
    return s;
  }
  static std::string keys_of(const std::vector<own_key>& keys, record_form form) {
    std::string s;
    for (const own_key& k : keys)
      s += priv_key_record(form, wxString::FromUTF8(k.id), wxString::FromUTF8(k.holder),
                           wxString::FromUTF8(k.domain), k.d_text);
    return s;
  }
  void put_own(const std::vector<own_key>& names, const std::vector<own_key>& keys) {
    put_store({});
    put_locked(store_file::priv_names, names_of(names, record_form::appended));
    put_locked(store_file::priv_keys, keys_of(keys, record_form::appended));
  }
};

}  // namespace own_store
