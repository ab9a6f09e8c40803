#include "app/program_services.h"

#include "ecc/builtin_domains.h"
#include "engine/file_hash.h"
#include "engine/mac_file.h"

namespace {
constexpr const char* maintainer_id = "master_01";
constexpr const char* maintainer_holder = "Program_Maintainer(T.Brenic)";
}  // namespace

pool_file_hash engine_pool_hash() {
  return [](longnumber& out, const wxString& path, int length, const wxString& hash_name,
            std::uint8_t report, std::uint32_t offset) -> int {
    if (length < 1) return 0;
    return get_lonu_hash(out, path, std::uint32_t(length), hash_name, report != 0,
                         std::int32_t(offset))
               ? 1
               : 0;
  };
}

void program_domain_services::set_stretch_domain() { dom_stretch253(ctx_.stretch_dom); }

void program_domain_services::add_maintainer_key() {
  ctx_.maint_pubkey.dom_name = ctx_.stretch_dom.name;
  ctx_.maint_pubkey.id = maintainer_id;
  ctx_.maint_pubkey.holder = maintainer_holder;
}

bool program_domain_services::check_mac_file(longnumber& key, const wxString& file,
                                             const wxString& mac_file) {
  return ::check_mac_file(key, file, mac_file, true);
}

bool program_domain_services::check_list_signature(const wxString&) { return false; }

int program_domain_services::write_mac_file(longnumber& key, const wxString& file,
                                            const wxString& hash_name,
                                            const wxString& cipher_name) {
  return ::write_mac_file(key, file, hash_name, cipher_name) ? 1 : 0;
}

int program_domain_services::read_list(const wxString&) { return 0; }

int program_domain_services::add_domain(ell_domain& d) { return ctx_.dom_portfolio.add(d); }

void program_domain_services::make_stretch1024(ell_domain& d) { dom_stretch1024(d); }
