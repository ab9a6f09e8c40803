// The public key list: reading the key file by the C rules, writing both
// files back, and the refusals.
#include <gtest/gtest.h>

#include "keys/key_loaders.h"
#include "keys/pub_keylist.h"
#include "keys_test_util.h"

namespace {

using namespace keys_test;

// Fixture around one key list. A test hands text to read(), which puts it in a scratch key file
// and loads it, then checks the list and the messages collected in rep.
class keylist_test : public keys_case {
protected:
  // The list is freed before each load because setkylist refuses one that already holds records.
  // One test can therefore call read() many times, but each call drops the records of the last.
  bool read(const std::string& text) {
    put_text(path("keys"), text);
    free_kylist(list);
    return setkylist(wpath("keys"), true, cur, list);
  }
  keylist list;
  // Frees what the test left in the list before the base class tears down. The result is ignored,
  // since free_kylist returns false for a list that is already empty.
  void TearDown() override {
    free_kylist(list);
    keys_case::TearDown();
  }
};

TEST_F(keylist_test, an_unchanged_store_is_written_back_byte_for_byte) {
  const std::vector<stored_key> keys = {key_on(cur, 2, "a", "Anna Ö"), key_on(other, 3, "b", "B"),
                                        key_on(cur, 4, "c", "Cé")};
  const std::string names = names_text(keys), text = keys_text(keys);
  ASSERT_TRUE(read(text)) << rep.all();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1]->dom_name, wxString(kDomStretch253Name));
  EXPECT_EQ(list[2]->holder, wxString::FromUTF8("Cé"));
  EXPECT_FALSE(list[0]->Q.inf);
  // The store goes to a second pair of files, so the comparison cannot pass on the input still
  // lying in "keys". The names text was never read in, so that file must come from the list alone.
  ASSERT_TRUE(store_kylist(wpath("keys2"), wpath("names2"), list));
  EXPECT_EQ(get_text(path("keys2")), text);
  EXPECT_EQ(get_text(path("names2")), names);
  keylist none;
  // Storing an empty list succeeds and empties both files. The same paths are reused because they
  // hold text from the store above.
  ASSERT_TRUE(store_kylist(wpath("keys2"), wpath("names2"), none));
  EXPECT_EQ(get_text(path("keys2")), "");
  EXPECT_EQ(get_text(path("names2")), "");
}

TEST_F(keylist_test, the_c_rules_decide_what_is_read) {
  const stored_key a = key_on(cur, 2, "a", "A");
  const std::string rec = keys_text({a});
  // A blank or empty file is a successful read of no records, not a missing name.
  EXPECT_TRUE(read("  "));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(read(""));
  // Text around records is skipped, and a repeated record is kept as a second entry.
  EXPECT_TRUE(read("junk " + rec + " ## more junk\n" + rec));
  EXPECT_EQ(list.size(), 2u);
  // A holder with blanks is cut at the first; the rest is skipped up to
  // " DomName:".
  EXPECT_TRUE(read("id: a  Name: John Q Public DomName: p256r1\nAx: " + a.x + " \n Ay: " + a.y));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->holder, wxString("John"));
  // Ay ends the file without a newline and is still read whole.
  EXPECT_EQ(hex_of(list[0]->Q.y), a.y);
  // An id of 400 bytes is read whole; a longer one is a damaged record,
  // never taken as its first 400 bytes.
  EXPECT_TRUE(read("id: " + std::string(400, 'i') + "  Name: A DomName: p256r1\nAx: 1 \n Ay: 2"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->id.length(), 400u);
  rep.clear();
  EXPECT_FALSE(read("id: " + std::string(450, 'i') + "  Name: A DomName: p256r1\nAx: 1 \n Ay: 2"));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(rep.kind_of(damaged_record_text(std::string(400, 'i') + "...", store_field::id, 400)),
            "news")
      << rep.all();
}

TEST_F(keylist_test, each_broken_record_fails_with_its_message_and_no_list) {
  const stored_key a = key_on(cur, 2, "a", "A");
  // Every case starts with a complete record, so the empty list checked below shows that a failure
  // also drops the records read before it.
  const std::string good = keys_text({a});
  const std::string head = "id: b  Name: B DomName: p256r1\n";
  // The first four texts stop one field later each time, and the next two hold a coordinate that
  // is not hex. In the last, the domain ends at the blank as "p256", so "r1" stands where "Ax:" is
  // due and the Ax message results.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {good + "id: b ", loader_text::name_error},
      {good + "id: b  Name: B ", loader_text::domain_error},
      {good + head, loader_text::ax_error},
      {good + head + "Ax: " + a.x + " \n", loader_text::ay_error},
      {good + head + "Ax: zz \n Ay: 1 \n", loader_text::ax_parse},
      {good + head + "Ax: 1 \n Ay: zz \n", loader_text::ay_parse},
      {good + "id: b  Name: B DomName: p256 r1\nAx: 1 \n Ay: 2 \n", loader_text::ax_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    rep.clear();
    EXPECT_FALSE(read(c.text));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(rep.kind_of(c.message), "news") << rep.all();
  }
}

// Each field at its width is read whole, one byte more is a damaged record
// naming the record's id.
TEST_F(keylist_test, a_field_longer_than_its_width_is_a_damaged_record) {
  const struct {
    store_field field;
    int width;
  } fields[] = {{store_field::id, kylist_text_width},     {store_field::holder, kylist_text_width},
                {store_field::domain, kylist_text_width}, {store_field::x, kylist_coord_width},
                {store_field::y, kylist_coord_width}};
  for (const auto& f : fields) {
    for (int extra : {0, 1}) {
      SCOPED_TRACE(std::string(store_field_name(f.field)) + (extra ? " one over" : " at width"));
      // The letter a is also a nonzero hex digit, so one filler suits names and coordinates, and
      // the length of a coordinate printed back equals the digits read.
      const std::string v(std::size_t(f.width + extra), 'a');
      // Puts the long value in the field under test and a short one in the others, so only one
      // field can be at fault.
      const auto pick = [&](store_field g, const std::string& short_value) {
        return g == f.field ? v : short_value;
      };
      const std::string id = pick(store_field::id, "k1");
      const std::string text = "id: " + id + "  Name: " + pick(store_field::holder, "A") +
                               " DomName: " + pick(store_field::domain, "p256r1") +
                               "\nAx: " + pick(store_field::x, "1") +
                               " \n Ay: " + pick(store_field::y, "2") + " \n \n";
      rep.clear();
      if (extra == 0) {
        ASSERT_TRUE(read(text)) << rep.all();
        ASSERT_EQ(list.size(), 1u);
        // Indexed by the store_field value below, so the order here must follow that enumeration.
        const wxString got[] = {list[0]->id, list[0]->holder, list[0]->dom_name,
                                hex_of(list[0]->Q.x), hex_of(list[0]->Q.y)};
        EXPECT_EQ(got[int(f.field)].length(), v.size());
        free_kylist(list);
      } else {
        EXPECT_FALSE(read(text));
        EXPECT_TRUE(list.empty());
        // An overlong id is shown as its first 400 bytes and "..."; for the other fields the
        // message carries the short id "k1".
        const std::string shown = f.field == store_field::id ? v.substr(0, 400) + "..." : id;
        EXPECT_EQ(rep.kind_of(damaged_record_text(shown, f.field, f.width)), "news") << rep.all();
      }
    }
  }
}

TEST_F(keylist_test, refusals_of_a_filled_list_a_clear_nostop_and_unopenable_files) {
  ASSERT_TRUE(read(keys_text({key_on(cur, 2, "a", "A")})));
  // The file is still valid, so the filled list is the only ground for refusal, and its one record
  // must survive.
  EXPECT_FALSE(setkylist(wpath("keys"), true, cur, list));
  EXPECT_EQ(rep.kind_of(kylist_text::not_empty), "thrown 3");
  EXPECT_EQ(list.size(), 1u);
  keylist other_list;
  // Uses an empty list, so that the false flag alone causes the refusal.
  EXPECT_FALSE(setkylist(wpath("keys"), false, cur, other_list));
  EXPECT_EQ(rep.kind_of(kylist_text::nostop_clear), "thrown 3");
  rep.clear();
  // A file that is not there fails without a message, unlike the two refusals above.
  EXPECT_FALSE(setkylist(wpath("missing"), true, cur, other_list));
  EXPECT_TRUE(rep.messages().empty());

  put_text(path("names"), "old names");
  // Each path in turn lies in a directory that does not exist, while the other file has known
  // content to check afterwards.
  EXPECT_FALSE(store_kylist(wpath("no/keys"), wpath("names"), list));
  EXPECT_EQ(rep.kind_of(kylist_text::key_open), "thrown 8");
  EXPECT_FALSE(store_kylist(wpath("keys"), wpath("no/names"), list));
  EXPECT_EQ(rep.kind_of(kylist_text::name_open), "thrown 8");
  // Neither file is truncated unless both open.
  EXPECT_EQ(get_text(path("keys")), keys_text({key_on(cur, 2, "a", "A")}));
  EXPECT_EQ(get_text(path("names")), "old names");
  EXPECT_TRUE(free_kylist(list));
  // The first call had a record to free and returns true; on the emptied list the result is false.
  EXPECT_FALSE(free_kylist(list));
}

}  // namespace
