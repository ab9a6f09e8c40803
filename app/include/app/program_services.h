// The layers the program runs on, as far as they are built, for the
// start-up and the pool:
//   engine_pool_hash()        the pool's priming hash: the engine's file hash
//                             get_lonu_hash
//   program_domain_services   the stretching domains from the curve layer's
//                             built-ins, the domain list's MAC checked and
//                             renewed by the engine's ".mac" files, the list
//                             kept in the stand-in list. Until the curve
//                             layer's domain list and its integrity checks
//                             are built, the maintainer key gets its texts
//                             only, no list signature verifies and no list
//                             file is read (a list whose MAC holds is then
//                             not read; one whose MAC fails leads to the
//                             dom_mac question).
#pragma once

#include "app/context.h"
#include "app/startup.h"

pool_file_hash engine_pool_hash();

class program_domain_services : public domain_services {
public:
  explicit program_domain_services(program_context& ctx) : ctx_(ctx) {}
  void set_stretch_domain() override;
  void add_maintainer_key() override;
  bool check_mac_file(longnumber& key, const wxString& file, const wxString& mac_file) override;
  bool check_list_signature(const wxString& file) override;
  int write_mac_file(longnumber& key, const wxString& file, const wxString& hash_name,
                     const wxString& cipher_name) override;
  int read_list(const wxString& file) override;
  int add_domain(ell_domain& d) override;
  void make_stretch1024(ell_domain& d) override;

protected:
  program_context& ctx_;
};
