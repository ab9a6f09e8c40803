// The program's thorough check of the domain list during a recoding.
#include "login/recode.h"

#include <utility>

program_domain_list::program_domain_list(dom_list& portfolio, ell_domain& cur_domain,
                                         ell_domain& stretch_dom, ell_pubkey& maint_pubkey,
                                         dom_mac_asker ask, rand_pool& pool)
    : program_domain_list(portfolio, cur_domain, stretch_dom, maint_pubkey, std::move(ask)) {
  pool_ = &pool;
}

bool program_domain_list::passes_check(const wxString& list_path) {
  // Without a random pool the check cannot run and counts as failed, so the recoding falls back to
  // the minimal list.
  if (pool_ == nullptr) return false;
  // A scratch list: only the verdict leaves this function, and the program's portfolio is not
  // changed.
  dom_list checked;
  return check_list_file(list_path, *pool_, checked);
}
