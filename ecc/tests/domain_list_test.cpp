// The domain list: its operations, and the ".els" file written and read,
// with a table of malformed files.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "domain_util.h"
#include "domlist_test_util.h"
#include "ecc/domain_list.h"
#include "testsupport/assert_watch.h"
#include "testsupport/step_faults.h"

using namespace dl_test;

namespace {

// Drives the domain list through its operations in memory and through the file it is written to
// and read from. A test builds a dom_list with domlist_add, often by way of fill, runs an
// operation and compares the names, in order, with the expected ones. File tests use fixtures
// found by els or a temp_folder of their own. Messages are caught by a recording_reporter, which
// has to exist before the call it listens to and is cleared or scoped so that two calls do not
// mix. Faults and crashes are put into the steps of replacing an old list.
const wxString read_ok = "ellipse list file read properly";
const wxString read_error = "error reading ellipse list file.\naborting";
// The record number counts from 1 and includes records that are skipped: a bad name between alpha
// and beta is reported as record 2.
wxString skipped(int record) {
  return wxString::Format("domain record %d of the list file has no usable name:\nskipped.", record);
}
const wxString not_written = "a domain of the list would not read back from the list file:\nnot written.";

// Walks the list by count, not by items.size(), so the two could drift apart unnoticed here;
// IndexOperations compares them separately.
std::vector<wxString> names(const dom_list& l) {
  std::vector<wxString> n;
  for (std::uint32_t i = 0; i < l.count; ++i) n.push_back(l.items[i]->name);
  return n;
}

// A list of domains "d0" .. "d<n-1>" (p256r1 values, renamed).
void fill(dom_list& l, int n) {
  // The fatal assertion leaves only fill, not the test that called it. It relies on domlist_add
  // returning the new length, so "d0" gives 1 and "d3" gives 4.
  for (int i = 0; i < n; ++i) {
    ell_domain d;
    d.name = wxString::Format("d%d", i);
    ASSERT_EQ(domlist_add(l, &d, 0), i + 1);
  }
}

// Spells an expected order by the original indices: order({3, 0, 1, 2}) is d3, d0, d1, d2.
std::vector<wxString> order(std::initializer_list<int> idx) {
  std::vector<wxString> n;
  for (int i : idx) n.push_back(wxString::Format("d%d", i));
  return n;
}

std::string els(const char* name) { return data_file(std::string("els/") + name); }

}  // namespace

// A duplicate is not an error for the caller: the result is 1 as for the first add, and the last
// argument only decides whether a message is shown. A null domain gives -1 and leaves the count
// alone.
TEST(DomainList, AddKeepsNamesUnique) {
  dom_list l;
  ell_domain d;
  {
    recording_reporter r;
    EXPECT_EQ(domlist_add(l, &d, 1), 1);
    EXPECT_EQ(domlist_add(l, &d, 0), 1);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(domlist_add(l, &d, 1), 1);
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log[0].text,
              "domain named : \"p256r1\" \nis already in domain list.\nnot imported.");
    EXPECT_EQ(r.log[0].seconds, 3);
  }
  EXPECT_EQ(domlist_add(l, nullptr, 1), -1);
  EXPECT_EQ(l.count, 1u);
  // Names compare exactly: another case is another name.
  d.name = "P256R1";
  EXPECT_EQ(domlist_add(l, &d, 1), 2);
  EXPECT_EQ(domlist_has(l, "p256r1"), 1);
  EXPECT_EQ(domlist_has(l, "p256r"), 0);
  // Clearing must also free the names: the same domain is accepted afterwards as entry 1 and not
  // taken for a duplicate.
  domlist_clear(l);
  EXPECT_EQ(l.count, 0u);
  EXPECT_EQ(domlist_add(l, &d, 0), 1);
}

TEST(DomainList, AddedDomainsAreSetUpForArithmetic) {
  dom_list l;
  ell_domain b;
  dom_brenic768(b);
  // The flag is made wrong on purpose. The entry in the list must have it back at 1, so adding
  // works it out again and does not trust the caller's value.
  b.a_m3 = 0;
  domlist_add(l, &b, 0);
  ASSERT_EQ(l.count, 1u);
  EXPECT_EQ(l.items[0]->a_m3, 1);
  EXPECT_EQ(l.items[0]->p.has_redtab, 1);
  // The list holds a copy.
  b.name = "changed";
  EXPECT_EQ(l.items[0]->name, "brenic_768_1");
}

TEST(DomainList, FetchCopiesByExactName) {
  dom_list l;
  ell_domain s;
  dom_stretch253(s);
  domlist_add(l, &s, 0);
  ell_domain b;
  dom_brenic768(b);
  domlist_add(l, &b, 0);
  ell_domain out;
  EXPECT_EQ(domlist_fetch(l, out, "brenic_768_1"), 1);
  EXPECT_EQ(out.name, "brenic_768_1");
  EXPECT_EQ(hex_of(out.p), hex_of(b.p));
  ell_domain untouched;
  // Differs from the stored stretchdom_253 in the case of one letter. A miss gives -1 and must not
  // touch the output, which still holds the default p256r1.
  EXPECT_EQ(domlist_fetch(l, untouched, "Stretchdom_253"), -1);
  EXPECT_EQ(untouched.name, "p256r1");
}

// Each case starts from a fresh list d0 .. d<n-1>. On success the moves and the removal return the
// index they were given, and a swap returns its second index (0 and 2 give 2). An index below 0 or
// equal to the count gives -1 and leaves the order as it was. Moving shifts the entries between
// and does not exchange two: d3 to the front of four gives d3, d0, d1, d2.
TEST(DomainList, IndexOperations) {
  struct c {
    const char* what;
    int n;
    // std::function gives the lambdas one common type, so they can stand in a table.
    std::function<std::int32_t(dom_list&)> op;
    std::int32_t result;
    std::vector<wxString> after;
  };
  const std::vector<c> cases = {
      {"front of 3", 4, [](dom_list& l) { return domlist_to_front(l, 3); }, 3, order({3, 0, 1, 2})},
      {"front of 0", 3, [](dom_list& l) { return domlist_to_front(l, 0); }, 0, order({0, 1, 2})},
      {"front of -1", 3, [](dom_list& l) { return domlist_to_front(l, -1); }, -1, order({0, 1, 2})},
      {"front of count", 3, [](dom_list& l) { return domlist_to_front(l, 3); }, -1, order({0, 1, 2})},
      {"front, empty", 0, [](dom_list& l) { return domlist_to_front(l, 0); }, -1, {}},
      {"end of 1", 4, [](dom_list& l) { return domlist_to_end(l, 1); }, 1, order({0, 2, 3, 1})},
      {"end of last", 3, [](dom_list& l) { return domlist_to_end(l, 2); }, 2, order({0, 1, 2})},
      {"end of count", 3, [](dom_list& l) { return domlist_to_end(l, 3); }, -1, order({0, 1, 2})},
      {"end, empty", 0, [](dom_list& l) { return domlist_to_end(l, 0); }, -1, {}},
      {"swap 0 2", 3, [](dom_list& l) { return domlist_swap(l, 0, 2); }, 2, order({2, 1, 0})},
      {"swap 1 1", 3, [](dom_list& l) { return domlist_swap(l, 1, 1); }, 1, order({0, 1, 2})},
      {"swap j = count", 3, [](dom_list& l) { return domlist_swap(l, 0, 3); }, -1, order({0, 1, 2})},
      {"swap i < 0", 3, [](dom_list& l) { return domlist_swap(l, -1, 0); }, -1, order({0, 1, 2})},
      {"remove 1", 3, [](dom_list& l) { return domlist_remove(l, 1); }, 1, order({0, 2})},
      {"remove count", 3, [](dom_list& l) { return domlist_remove(l, 3); }, -1, order({0, 1, 2})},
      {"remove -1", 3, [](dom_list& l) { return domlist_remove(l, -1); }, -1, order({0, 1, 2})},
      {"remove, empty", 0, [](dom_list& l) { return domlist_remove(l, 0); }, -1, {}},
      {"remove the only one", 1,
       [](dom_list& l) {
         // The second removal meets an emptied list and must give -1. The -2 stands for a first
         // removal that went wrong, so that it cannot pass for the expected -1.
         const std::int32_t r = domlist_remove(l, 0);
         return r == 0 ? domlist_remove(l, 0) : -2;
       },
       -1, {}},
  };
  for (const c& k : cases) {
    dom_list l;
    fill(l, k.n);
    EXPECT_EQ(k.op(l), k.result) << k.what;
    EXPECT_EQ(names(l), k.after) << k.what;
    // count and the vector's size have to change together, after refused operations as well.
    EXPECT_EQ(l.items.size(), l.count) << k.what;
  }
}

// Four built-in domains and one more make the five that the read returns; in this file's cases the
// result of a read equals the list's length afterwards.
TEST(ElsFile, WrittenThenReadGivesTheSameList) {
  temp_folder t;
  dom_list l;
  for (const char* n : kBuiltinNames) {
    ell_domain d;
    set_builtin(d, n);
    domlist_add(l, &d, 0);
  }
  ell_domain odd;
  odd.name = wxString::FromUTF8("Kurve_\xc3\xa4");  // a name beyond ASCII
  // A zero value has to survive the trip too, and it takes the domain away from the a = -3 case,
  // so the flag compared below is not the same for all entries.
  odd.a.set_int(0);
  domlist_add(l, &odd, 0);
  const std::string path = t.path("list.els");
  ASSERT_EQ(domlist_write(l, path), 1);

  dom_list back;
  recording_reporter r;
  EXPECT_EQ(domlist_read(back, path, 0), 5);
  EXPECT_EQ(r.texts(), std::vector<wxString>{read_ok});
  EXPECT_EQ(r.log[0].seconds, 1);
  // Fatal, because the loop below indexes the list read back by the length of the written one.
  ASSERT_EQ(names(back), names(l));
  for (std::uint32_t i = 0; i < l.count; ++i) {
    const ell_domain& a = *l.items[i];
    const ell_domain& b = *back.items[i];
    EXPECT_EQ(hex_of(a.p), hex_of(b.p));
    EXPECT_EQ(hex_of(a.a), hex_of(b.a));
    EXPECT_EQ(hex_of(a.b), hex_of(b.b));
    EXPECT_EQ(hex_of(a.q), hex_of(b.q));
    EXPECT_EQ(hex_of(a.G.x), hex_of(b.G.x));
    EXPECT_EQ(hex_of(a.G.y), hex_of(b.G.y));
    EXPECT_EQ(b.G.inf, 0);
    EXPECT_EQ(a.a_m3, b.a_m3);
  }
}

TEST(ElsFile, LayoutIsByteExact) {
  temp_folder t;
  dom_list l;
  ell_domain p;
  domlist_add(l, &p, 0);
  ell_domain s;
  dom_stretch253(s);
  domlist_add(l, &s, 0);
  const std::string path = t.path("two.els");
  ASSERT_EQ(domlist_write(l, path), 1);
  // The fixture pins the file format down to its blanks and line ends. A change of layout that the
  // reader still accepts passes the round trip above but fails here.
  EXPECT_EQ(read_text(path), read_text(els("two_builtins.els")));
  // An empty list: the opening and the closing only.
  dom_list none;
  // Written over the longer file from before, so leftovers of the old content would show as well.
  ASSERT_EQ(domlist_write(none, path), 1);
  EXPECT_EQ(read_text(path), " \n END ");
}

TEST(ElsFile, AFailedWriteLeavesTheOldFile) {
  temp_folder t;
  const std::string path = t.path("list.els");
  write_text(path, "old list");
  dom_list l;
  ell_domain p;
  domlist_add(l, &p, 0);
  recording_reporter r;
  // The missing folder must be reported and not created; the entry count further down would
  // include it.
  EXPECT_EQ(domlist_write(l, t.path("missing/list.els")), 0);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"could not open domain-list file for writing"});
  // A folder in the way.
  r.clear();
  fs::create_directory(t.path("dir.els"));
  EXPECT_EQ(domlist_write(l, t.path("dir.els")), 0);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"could not open domain-list file for writing"});
  // The two entries are list.els and dir.els. A third would be a temporary file left behind by one
  // of the refused writes.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.dir()), fs::directory_iterator()), 2);
  // A full device: written in place (never replaced), every write fails.
  if (fs::is_character_file("/dev/full")) {
    r.clear();
    EXPECT_EQ(domlist_write(l, "/dev/full"), 0);
    // Opening the device succeeds and writing to it fails, hence another message than in the two
    // cases before.
    EXPECT_EQ(r.texts(), std::vector<wxString>{"could not write domain-list file"});
    // Replacing by rename would have put an ordinary file in the device's place.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
  EXPECT_EQ(read_text(path), "old list");
}

// Every disk step of replacing a list, failed with EIO or ENOSPC or ended by
// a crash: the old list stays whole (or, after a crash past the rename, the
// new one is there whole), and a failure leaves no staged file beside it.
TEST(ElsFile, EveryStepOfAReplacementFailsOrCrashesCleanly) {
  temp_folder t;
  const std::string path = t.path("list.els");
  dom_list l;
  fill(l, 2);
  ASSERT_EQ(domlist_write(l, path), 1);
  const std::string new_text = read_text(path);
  // Empties the folder first, since a crashed write may leave its staged file behind and a
  // completed one leaves the new list.
  const auto reset_old = [&] {
    for (const auto& e : fs::directory_iterator(t.dir())) fs::remove(e.path());
    write_text(path, "old list");
  };
  reset_old();
  int steps = 0;
  {
    // A run without a fault counts the disk steps, and that count bounds both loops below. The
    // counter is made after reset_old, so that the setup's own writing stays out of it.
    testsupport::step_faults faults;
    ASSERT_EQ(domlist_write(l, path), 1);
    steps = faults.count();
  }
  // With a count of 0 the loops would not run and the test would pass without having tried a
  // failure.
  ASSERT_GE(steps, 4) << "write, close, fsync, rename at the least";
  for (const int error : {EIO, ENOSPC}) {
    for (int at = 1; at <= steps; ++at) {
      SCOPED_TRACE(testing::Message() << "errno " << error << " at step " << at);
      reset_old();
      recording_reporter r;
      testsupport::step_faults faults;
      faults.fail_at(at, error);
      const int result = domlist_write(l, path);
      const std::string now = read_text(path);
      // A step may fail without the write being reported as failed; then the new list has to be
      // there complete. After a reported failure either text is allowed, because a step behind the
      // rename can fail when the new file is already in place.
      if (result == 1) {
        EXPECT_EQ(now, new_text);
      } else {
        EXPECT_EQ(r.texts(), std::vector<wxString>{"could not write domain-list file"});
        EXPECT_TRUE(now == "old list" || now == new_text) << "whole, never cut";
      }
      // One entry means the list itself and no staged file. The crash loop leaves this check out,
      // as a process that has ended cannot clean up.
      EXPECT_EQ(std::distance(fs::directory_iterator(t.dir()), fs::directory_iterator()), 1);
    }
  }
  for (int at = 1; at <= steps; ++at) {
    SCOPED_TRACE(testing::Message() << "crash at step " << at);
    reset_old();
    // The write runs in a child process that ends at the given step; the test itself goes on and
    // looks at what is left on disk.
    ASSERT_EQ(testsupport::crash_child_at(at, [&] { domlist_write(l, path); }),
              testsupport::crashed_at_step);
    const std::string now = read_text(path);
    EXPECT_TRUE(now == "old list" || now == new_text) << "whole, never cut";
  }
}

// Each fixture: the result, the names in the list, the one message.
TEST(ElsFile, MalformedFiles) {
  struct c {
    const char* file;
    std::int32_t result;
    std::vector<wxString> names;
    wxString message;
  };
  // An error does not empty the list: no_end.els, long_value.els and truncated.els report one and
  // still keep the records read before it. A file that yields no record at all is an error as
  // well, with result 0.
  const std::vector<c> cases = {
      {"text_before_id.els", 2, {"alpha", "beta"}, read_ok},
      {"no_end.els", 2, {"alpha", "beta"}, read_error},
      {"duplicate.els", 2, {"alpha", "beta"}, read_ok},
      {"long_value.els", 1, {"alpha"}, read_error},
      {"glued.els", 1, {"beta"}, read_ok},
      {"empty_list.els", 0, {}, read_error},
      {"empty_file.els", 0, {}, read_error},
      {"truncated.els", 1, {"alpha"}, read_error},
      {"end_before_record.els", 1, {"alpha"}, read_ok},
  };
  for (const c& k : cases) {
    dom_list l;
    recording_reporter r;
    EXPECT_EQ(domlist_read(l, els(k.file), 0), k.result) << k.file;
    EXPECT_EQ(names(l), k.names) << k.file;
    EXPECT_EQ(r.texts(), std::vector<wxString>{k.message}) << k.file;
    if (k.message == read_error) {
      // An error stays for 4 seconds, where the success message of the round trip test stays for
      // 1.
      EXPECT_EQ(r.log[0].seconds, 4) << k.file;
    }
  }
}

TEST(ElsFile, TheFirstOfTwoEqualNamesIsKept) {
  dom_list l;
  domlist_read(l, els("duplicate.els"), 0);
  ASSERT_EQ(l.count, 2u);
  // The value 1f belongs to the first record named alpha; a later one must not overwrite it.
  EXPECT_EQ(hex_of(l.items[0]->p), "1f");
  // With warn set the skipped record is reported before the end message.
  dom_list w;
  recording_reporter r;
  EXPECT_EQ(domlist_read(w, els("duplicate.els"), 1), 2);
  EXPECT_EQ(r.texts(), (std::vector<wxString>{"domain named : \"alpha\" \nis already in domain "
                                               "list.\nnot imported.",
                                               read_ok}));
}

TEST(ElsFile, GluedLabelAndValueAreRead) {
  dom_list l;
  domlist_read(l, els("glued.els"), 0);
  ASSERT_EQ(l.count, 1u);
  EXPECT_EQ(hex_of(l.items[0]->p), "2b");
  EXPECT_EQ(hex_of(l.items[0]->b), "9");
}

// The list already holds a beta with p256r1's values. Of the file's alpha and beta only alpha is
// new, so it lands behind the old entry and the length becomes 2.
TEST(ElsFile, ReadAppendsToWhatIsThere) {
  dom_list l;
  ell_domain d;
  d.name = "beta";
  domlist_add(l, &d, 0);
  EXPECT_EQ(domlist_read(l, els("text_before_id.els"), 0), 2);
  EXPECT_EQ(names(l), (std::vector<wxString>{"beta", "alpha"}));
  EXPECT_EQ(hex_of(l.items[0]->p), hex_of(d.p));  // the old beta stays
}

TEST(ElsFile, AMissingFileIsReported) {
  dom_list l;
  recording_reporter r;
  EXPECT_EQ(domlist_read(l, els("no_such_file.els"), 0), 0);
  // The opening failure is the single message; the general read error does not follow it.
  EXPECT_EQ(r.texts(), std::vector<wxString>{"could not open domain-list file"});
}

// A name that is not text is refused where it is read: that record alone is
// skipped, the records after it are read, and what was read is written and
// read back whole.
TEST(ElsFile, ANameThatIsNotTextSkipsItsRecordOnly) {
  struct c {
    const char* file;
    std::int32_t result;
    std::vector<wxString> names;
    std::vector<wxString> messages;
  };
  const std::vector<c> cases = {
      {"name_not_text.els", 0, {}, {skipped(1), read_ok}},
      {"name_not_text_between.els", 2, {"alpha", "beta"}, {skipped(2), read_ok}},
  };
  testsupport::assert_watch w;
  for (const c& k : cases) {
    SCOPED_TRACE(k.file);
    dom_list l;
    {
      // The inner block ends this reporter before the list is written and read again, so the
      // second reporter sees that read alone.
      recording_reporter r;
      EXPECT_EQ(domlist_read(l, els(k.file), 0), k.result);
      EXPECT_EQ(names(l), k.names);
      EXPECT_EQ(r.texts(), k.messages);
    }
    temp_folder t;
    const std::string path = t.path("list.els");
    ASSERT_EQ(domlist_write(l, path), 1);
    dom_list back;
    recording_reporter r;
    EXPECT_EQ(domlist_read(back, path, 0), k.result);
    EXPECT_EQ(names(back), k.names);
    // Where the one record was skipped, an empty list is written, and reading that back is an
    // error by the rule for files without records.
    EXPECT_EQ(r.texts(), std::vector<wxString>{k.names.empty() ? read_error : read_ok});
    if (!k.names.empty()) {
      // Entry 1 is beta, the record behind the skipped one: its value shows that the reader found
      // its place again.
      EXPECT_EQ(hex_of(back.items[1]->p), "2b");
    }
  }
  EXPECT_EQ(w.count(), 0);
}

TEST(DomainList, AddRefusesAnEmptyName) {
  dom_list l;
  ell_domain d;
  d.name = "";
  recording_reporter r;
  // The last argument is 0, which silences the message for duplicates but not this one.
  EXPECT_EQ(domlist_add(l, &d, 0), -1);
  EXPECT_EQ(l.count, 0u);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"a domain without a name is not added to the list."});
}

// Names the reader would take apart (a blank in it, nothing but blanks) or
// that have no UTF-8 form: the old file stays, and no temporary file either.
TEST(ElsFile, AListThatWouldNotReadBackIsNotWritten) {
  // The last name is k and a four-byte sequence beyond 10FFFF, the end of the Unicode range.
  const wxString bad[] = {"two words", " ", "x\ny", wxString::FromUTF8("k\xf4\x9b\x9a\x99")};
  testsupport::assert_watch w;
  for (const wxString& name : bad) {
    temp_folder t;
    const std::string path = t.path("list.els");
    write_text(path, "old list");
    dom_list l;
    ell_domain good;
    domlist_add(l, &good, 0);
    ell_domain d;
    d.name = name;
    // Adding accepts these names, as it refuses just the empty one; whether a name can be read
    // back is decided when the list is written. One bad name stops the whole write, the good
    // domain included.
    ASSERT_EQ(domlist_add(l, &d, 0), 2);
    recording_reporter r;
    EXPECT_EQ(domlist_write(l, path), 0);
    EXPECT_EQ(r.texts(), std::vector<wxString>{not_written});
    EXPECT_EQ(read_text(path), "old list");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.dir()), fs::directory_iterator()), 1);
  }
  EXPECT_EQ(w.count(), 0);
}
