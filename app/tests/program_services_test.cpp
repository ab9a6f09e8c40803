/*
 * Checks two services the program hands to its parts: the file hash used by the pool, compared
 * with a direct call of the engine's hash, and the maintainer key, built from hex text held in the
 * context.
 */
#include <gtest/gtest.h>

#include "app/program_services.h"
#include "app_test_util.h"
#include "engine/file_hash.h"

using namespace app_test;

class ProgramServices : public folder_test {};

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
  // The file exists here, so the 0 comes from the requested length of 0 and not from a failed
  // open.
  EXPECT_EQ(engine_pool_hash()(none, file, 0, rand_pool::prime_hash, 0, 0), 0);
}

TEST_F(ProgramServices, MaintainerKeyComesFromTheSetting) {
  program_context ctx;
  program_domain_services domains(ctx);
  // The stretch domain comes first, because its base point supplies the hex coordinates.
  domains.set_stretch_domain();
  // Another point of stretchdom_253: its base point.
  ASSERT_EQ(ctx.stretch_dom.G.x.to_hex(ctx.maint_key.x_hex, false), 1);
  ASSERT_EQ(ctx.stretch_dom.G.y.to_hex(ctx.maint_key.y_hex, false), 1);
  // Q must come out equal to G, so the key has to be built from maint_key as it stands now.
  domains.add_maintainer_key();
  EXPECT_EQ(ctx.maint_pubkey.Q.x.compare(ctx.stretch_dom.G.x), 0);
  EXPECT_EQ(ctx.maint_pubkey.Q.y.compare(ctx.stretch_dom.G.y), 0);
  EXPECT_EQ(ctx.maint_pubkey.id, "master_01");
  EXPECT_EQ(ctx.maint_pubkey.dom_name, "stretchdom_253");
}
