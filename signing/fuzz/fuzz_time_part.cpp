// libFuzzer target: the timestamp checker's reader of the time part.
// Promises checked: over any bytes the reader ends (a complete read has no
// failure text, a failed one names its step) and the summary holds every
// field read; and the input taken as the maker's fields (six texts split
// at zero bytes) makes a time file that reads back complete, each field
// the word the maker wrote.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "signing/timestamp_read.h"
#include "signing/timestamp_text.h"

namespace {

// The result is returned by value, so the stream can be closed here before any caller looks at the
// fields.
signing::time_part_read read_bytes(const void* data, std::size_t size) {
  // An empty input gets an empty temporary file because fmemopen may refuse a size of 0. The
  // const_cast only satisfies fmemopen's signature: mode "rb" never writes to the fuzzer's buffer.
  std::FILE* f = size == 0 ? std::tmpfile() : fmemopen(const_cast<void*>(data), size, "rb");
  fuzz::promise(f != nullptr, "the input opens");
  signing::time_part_read r = signing::read_time_part(f);
  std::fclose(f);
  return r;
}

// Tells whether a word can be expected to survive the round trip: it must not be empty, and its
// width counts UTF-8 bytes, not characters, so a two-byte letter uses up two.
bool fits(const wxString& w, std::size_t width) {
  if (w.empty()) return false;
  const wxScopedCharBuffer b = w.utf8_str();
  return b.length() <= width;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const signing::time_part_read any = read_bytes(data, size);
  const wxString summary = signing::time_summary(any.fields);
  // An empty field passes trivially, since searching for an empty string succeeds at position 0;
  // after an early failure only the fields that hold text are really tested.
  for (const wxString* field :
       {&any.fields.file, &any.fields.client, &any.fields.date, &any.fields.time, &any.fields.zone,
        &any.fields.stamper, &any.fields.key_id, &any.fields.comment})
    fuzz::promise(summary.find(*field) != wxString::npos, "the summary shows every field");
  if (any.failure != nullptr) fuzz::promise(any.seconds > 0, "a failure has its seconds");

  // The maker's side.
  std::vector<std::string> parts(1);
  // Each zero byte closes the current part, and neighbouring zeros give empty parts: the bytes a,
  // 0, 0, b become "a", "" and "b".
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back().push_back(char(data[i]));
    }
  }
  // Pads short inputs with empty texts and drops surplus parts, so the indexes 0 to 5 below always
  // exist.
  parts.resize(6);
  signing::timing_fields t;
  t.stamped_path = wxString::FromUTF8(parts[0].c_str());
  t.client = wxString::FromUTF8(parts[1].c_str());
  t.zone = wxString::FromUTF8(parts[2].c_str());
  t.stamper = wxString::FromUTF8(parts[3].c_str());
  t.key_id = wxString::FromUTF8(parts[4].c_str());
  t.comment = wxString::FromUTF8(parts[5].c_str());
  // A fixed time keeps runs repeatable; the expected date and time below are derived from this
  // same value.
  const std::int64_t when = 1709647629;
  const wxString text = signing::timing_text(t, when);
  std::string file;
  fuzz::promise(signing::time_file_bytes(text, file), "the timing text has a UTF-8 form");
  // The expected values come from the maker's own helpers, not from the raw parts, because the
  // read-back is compared with the words as written.
  const wxString name = signing::timing_file_name(t.stamped_path);
  const wxString client = signing::timing_word(t.client);
  const wxString zone = signing::timing_word(t.zone);
  const wxString stamper = signing::timing_word(t.stamper);
  const wxString key = signing::timing_word(t.key_id);
  const wxString comment = signing::timing_word(t.comment);
  // Outside these limits the round trip is not promised, and the input has then only tested the
  // raw read and the making of the text.
  if (fits(name, 500) && fits(client, 500) && fits(zone, 500) && fits(stamper, 500) &&
      fits(key, 500) && fits(comment, 1000)) {
    const signing::time_part_read back = read_bytes(file.data(), file.size());
    fuzz::promise(back.failure == nullptr, "a maker's time file reads complete",
                  back.failure ? back.failure : "");
    fuzz::promise(back.fields.file == name && back.fields.client == client &&
                      back.fields.zone == zone && back.fields.stamper == stamper &&
                      back.fields.key_id == key && back.fields.comment == comment &&
                      back.fields.date == signing::local_date(when) &&
                      back.fields.time == signing::local_time(when),
                  "each field reads back as written");
  }
  return 0;
}

void fuzz_write_seeds(const std::string& dir) {
  const fuzz::fs::path d(dir);
  fuzz::fs::create_directories(d);
  signing::timing_fields t{"/home/u/my report.pdf", "ACME Ltd", "MEZ", "Jane Roe", "jr01",
                           "first version"};
  std::string file;
  signing::time_file_bytes(signing::timing_text(t, 1709647629), file);
  fuzz::put(d / "maker_form", file);
  // The explicit length 37 keeps the embedded zeros, where a plain literal would end at the first
  // one; it splits into exactly six parts.
  fuzz::put(d / "fields", std::string("/a/b c.txt\0client\0MEZ\0Stamper\0id\0note", 37));
  fuzz::put(d / "cut_after_zone",
            std::string("\n* *** \n\nTimestamping f for c\nat: 2024-01-01 10:00:00 MEZ "));
  // Only blanks stand between the time "t" and "by" here, where the other seeds have a zone word.
  fuzz::put(d / "long_zone", std::string("\n* *** \n\nTimestamping f for c\nat: d t  \nby s "
                                         "using_key: k\nComment: c\n* *** \n"));
  // Everything is on one line, and two words, "a b", follow "using_key:" before the comment.
  fuzz::put(d / "blank_key", std::string("* ** Timestamping f for c at: d t z by s using_key: "
                                         "a b Comment: c"));
}
