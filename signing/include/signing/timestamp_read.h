// The checker's two readers of timestamp text, on C formatted input
// (fscanf through ecc_io::field_scan). Nothing here reports: each reader
// names the message its caller shows.
//
// Claimed signer (the whole ".ects" file as words, " %1000s " each, counted
// from 1): word 20 "by" gives word 21; otherwise the first "by" among words
// 21 to 49 gives the word after it; otherwise "unknown". A timestamp as the
// maker writes it has "by" as word 20 and the stamper as word 21.
//
// Time part (the time file split off a timestamp): words " %500s" each.
//   two words (the "*" and the stars), " Timestamping %500s" the file name,
//   words up to "for", the client, words up to "at:", date, time, zone,
//   further words up to "by" joined to the zone with "_", the stamper,
//   " using_key: %500s" the key id, " Comment: %1000s" the comment.
// The first step that fails stops the reading; the fields read so far stay.
// Summary:
//   "Timestamped  " file "    for client " client "\nat: " date " " time
//   "  " zone "\nby stamper: " stamper "   using_key_id: " keyid
//   "\nComment: " comment
#pragma once

#include <cstdio>

#include <wx/string.h>

namespace signing {

struct claimed_signer {
  wxString name;                  // "unknown" when not found
  const char* warning = nullptr;  // the message to show, null when found
};
inline constexpr int kClaimedSignerWarningSeconds = 3;
inline constexpr const char kSignerUnknown[] = "unknown";
inline constexpr const char kSignerNotRead[] = "warning:\nCould not read claimed signer name!";
inline constexpr const char kSignerStillNotRead[] =
    "warning:\nCould still not read claimed signer name!";

claimed_signer read_claimed_signer(std::FILE* f);

struct time_part_fields {
  wxString file, client, date, time, zone, stamper, key_id, comment;
};

struct time_part_read {
  time_part_fields fields;
  const char* failure = nullptr;  // the message of the step that failed; null when complete
  int seconds = 0;
};

time_part_read read_time_part(std::FILE* f);

wxString time_summary(const time_part_fields& f);

}  // namespace signing
