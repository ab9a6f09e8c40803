#include <gtest/gtest.h>

#include "app/program_services.h"
#include "app_test_util.h"
#include "engine/file_hash.h"

using namespace app_test;

class ProgramServices : public temp_folder {};

TEST_F(ProgramServices, PoolHashIsTheEngineFileHash) {
  put(path("seed.bin"), std::string(5000, 'k') + "tail");
  const wxString file = wxString::FromUTF8(path("seed.bin").c_str());
  longnumber via_pool, direct;
  ASSERT_EQ(engine_pool_hash()(via_pool, file, rand_pool::prime_length, rand_pool::prime_hash, 1,
                               0),
            1);
  ASSERT_TRUE(get_lonu_hash(direct, file, rand_pool::prime_length, rand_pool::prime_hash, true, 0));
  EXPECT_EQ(via_pool.compare(direct), 0);
  EXPECT_GT(via_pool.setsize(true), 2000u);

  recording_reporter rec;
  longnumber none;
  EXPECT_EQ(engine_pool_hash()(none, wxString::FromUTF8(path("missing").c_str()), 2011,
                               rand_pool::prime_hash, 0, 0),
            0);
  EXPECT_EQ(engine_pool_hash()(none, file, 0, rand_pool::prime_hash, 0, 0), 0);
}

TEST_F(ProgramServices, DomainListMacIsCheckedQuietlyAndRenewed) {
  program_context ctx;
  program_domain_services domains(ctx);
  put(path("ellipse_list.els"), "a domain list");
  const wxString list = wxString::FromUTF8(path("ellipse_list.els").c_str());
  longnumber key;
  key.from_hex("0123456789abcdef0123456789abcdef");
  recording_reporter rec;
  EXPECT_FALSE(domains.check_mac_file(key, list, list + ".mac")) << "no MAC file yet";
  EXPECT_TRUE(rec.log.empty()) << "the check is quiet";
  ASSERT_EQ(domains.write_mac_file(key, list, "sha4", "Gruvs_l3"), 1);
  EXPECT_NE(get(path("ellipse_list.els.mac")).find("h_algo: sha4"), std::string::npos);
  EXPECT_TRUE(domains.check_mac_file(key, list, list + ".mac"));
  put(path("ellipse_list.els"), "a domain list, altered");
  rec.log.clear();
  EXPECT_FALSE(domains.check_mac_file(key, list, list + ".mac"));
  EXPECT_TRUE(rec.log.empty());
}
