#include "app/program_services.h"

#include "engine/file_hash.h"
#include "engine/mac_file.h"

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

bool program_domain_services::check_mac_file(longnumber& key, const wxString& file,
                                             const wxString& mac_file) {
  return ::check_mac_file(key, file, mac_file, true);
}

int program_domain_services::write_mac_file(longnumber& key, const wxString& file,
                                            const wxString& hash_name,
                                            const wxString& cipher_name) {
  return ::write_mac_file(key, file, hash_name, cipher_name) ? 1 : 0;
}
