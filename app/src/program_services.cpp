/*
 * Connects the start-up's domain steps and the pool's hash function to the curve layer and the
 * file hash, passing them the program context's fields.
 */
#include "app/program_services.h"

#include "ecc/builtin_domains.h"
#include "engine/file_hash.h"

pool_file_hash engine_pool_hash() {
  return [](longnumber& out, const wxString& path, int length, const wxString& hash_name,
            std::uint8_t report, std::uint32_t offset) -> int {
    // Must precede the unsigned conversion, which would turn -1 into 4294967295.
    if (length < 1) return 0;
    return get_lonu_hash(out, path, std::uint32_t(length), hash_name, report != 0,
                         std::int32_t(offset))
               ? 1
               : 0;
  };
}

void program_domain_services::set_stretch_domain() { dom_stretch253(ctx_.stretch_dom); }

// Needs set_stretch_domain() first, as it passes stretch_dom on. Without the leading :: the member
// would hide the free function.
void program_domain_services::add_maintainer_key() {
  ::add_maintainer_key(ctx_.maint_pubkey, ctx_.stretch_dom, ctx_.maint_key);
}

domlist_load_result program_domain_services::load_list(const dom_mac_asker& ask_dom_mac) {
  domlist_env env{ctx_.secrets_dir, ctx_.login.login_key, ctx_.dom_portfolio, ctx_.cur_domain,
                  ctx_.stretch_dom, ctx_.maint_pubkey,   ctx_.the_pool};
  return ::load_domain_list(env, ask_dom_mac);
}
