// The login dialogs' storage on the real files of the data folder: the salt
// and check files of salt_files.h, the lock routines of locked_file.h, the
// key store of keystore.h and recode_keystore of recode.h. It draws the
// cipher padding and nonces from the program's pool and asks `domains`
// about the domain list while recoding.
#pragma once

#include "engine/pool_tap.h"
#include "login/mylogin_env.h"
#include "login/recode.h"

class file_login_store : public login_store {
public:
  file_login_store(const wxString& secrets_dir, login_state& login, rand_pool& pool,
                   recode_domain_list& domains);

  salt_read read_salt() override;
  bool write_salt(const wxString& salt_hex, std::int32_t factor) override;
  bool check_file_exists() override;
  bool read_check(longnumber& r) override;
  bool check_value(longnumber& key) override;
  bool write_check(longnumber& key) override;
  std::unique_ptr<staged_change> stage_change(const wxString* salt_hex, std::int32_t factor,
                                              longnumber& new_key) override;
  bool recode(longnumber& new_key, longnumber& old_key) override;
  bool exists(const wxString& name) override;
  bool write_plain(const wxString& name, const std::string& bytes) override;
  bool lock_plain(const wxString& name, longnumber& key) override;
  bool lock_plain_cph(const wxString& name, longnumber& key) override;
  bool write_builtin_domain_list(longnumber& key) override;
  blank_result write_blank_store(const std::string& content, bool with_list,
                                 longnumber& key) override;
  void repair() override;
  int check_key_id(wxString& id) override;
  append_result append(store_file f, const std::string& bytes) override;
  append_result append_all(const std::vector<store_append>& records) override;

  class pending_change;

private:
  friend class pending_change;
  const wxString& secrets_dir_;
  login_state& login_;
  rand_pool_tap tap_;
  store_env env_;
  recode_domain_list& domains_;
  // The staged change the next recode() joins (null: it commits alone).
  pending_change* pending_ = nullptr;
};
