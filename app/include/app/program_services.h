// The layers the program runs on, as far as they are built, for the
// start-up and the pool:
//   engine_pool_hash()        the pool's priming hash: the engine's file hash
//                             get_lonu_hash
//   program_domain_services   the domain list's MAC checked and renewed by the
//                             engine's ".mac" files; the stretching domain, the
//                             maintainer key, the list's signature and the
//                             list reader stay with the stand-ins until the
//                             curve layer is built (a list whose MAC holds is
//                             then not read, and one whose MAC fails leads to
//                             the dom_mac question)
#pragma once

#include "app/startup.h"

pool_file_hash engine_pool_hash();

class program_domain_services : public stand_in_domain_services {
public:
  using stand_in_domain_services::stand_in_domain_services;
  bool check_mac_file(longnumber& key, const wxString& file, const wxString& mac_file) override;
  int write_mac_file(longnumber& key, const wxString& file, const wxString& hash_name,
                     const wxString& cipher_name) override;
};
