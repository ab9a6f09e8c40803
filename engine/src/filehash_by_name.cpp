// The file hash by hash name.
#include <wx/filefn.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "engine/file_hash.h"
#include "engine_report.h"
#include "file_in.h"
#include "gruvs_block.h"
#include "hash_common.h"

using namespace eng;

namespace {
constexpr std::uint32_t fixed_gruvs_bytes = 128;  // "Yeffg_7_1", "Gruvs_3"
}

bool get_lonu_hash(longnumber& result, const wxString& path, std::uint32_t L,
                   const wxString& name, bool reporting, std::int32_t offset) {
  if (!wxFileExists(path)) {
    report_thrown(reporting, _("file to hash does not exist!\nDo Nothing."), 3);
    return false;
  }
  file_in in(path);
  // The offset is widened with its sign and compared as unsigned: a negative
  // offset leaves nothing to hash. A file that would not open is refused below.
  if (in.is_open() && std::uint64_t(in.length()) <= std::uint64_t(std::int64_t(offset))) {
    report_thrown(reporting,
                  _("Warning:\nCannot determine hash of empty (or near empty) file\nreturning dummy!"),
                  10);
    set_empty_dummy(result);
    return false;
  }

  // The delegates open the file themselves, with their own reports on.
  if (name_is(name, "Yeffg_7_1")) {
    in.close();
    return hash_file_yeffg_7_1(result, path, fixed_gruvs_bytes, true, offset);
  }
  if (name_is(name, "Gruvs_3")) {
    in.close();
    return hash_file_gruvs_3(result, path, fixed_gruvs_bytes, true, offset);
  }
  if (name_is(name, "sha2")) {
    in.close();
    return sha_hash_file(result, path, 256, true, offset) == 1;
  }
  if (name_is(name, "sha4")) {
    in.close();
    return sha_hash_file(result, path, 512, true, offset) == 1;
  }
  if (name_is(name, "JH")) {
    in.close();
    return jh_hash_file(result, path, 512, true, offset) == 1;
  }

  block_hash_request rq;
  rq.L = L;
  rq.name = name;
  rq.reporting = reporting;
  rq.offset = offset;
  return run_block_hash(result, in, rq);
}
