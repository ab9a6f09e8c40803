// Every wipe of the keys in memory writes the pool file first, under the
// login key still held: each key-holding dialog ending by its timer and the
// inactivity guard, each followed by a new start that loads the pool
// without asking for a seed file. The dialogs that end a fixed time after
// they opened count the seconds left (their title's countdown).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/context.h"
#include "app_test_util.h"
#include "ecrypt/enciph_n_authent_logic.h"
#include "engine/pool_tap.h"
#include "keys/del_imp_priv_logic.h"
#include "keys/delete_pub_logic.h"
#include "keys/ellip_ky_sav_logic.h"
#include "login/check_armed.h"
#include "signing/sign_ellip_logic.h"
#include "signing/time_verify_logic.h"
#include "signing/timstamp_logic.h"

namespace {

using namespace app_test;

constexpr const char* derived_key_hex =
    "5d1c8e04a7f3b2961e0d4c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f3e2d1c0b9a8f"
    "7e6d5c4b3a2f1e0d9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f3e2d1c0b9a8f7e6d";
constexpr const char* first_run_text = "Random Pool needs secure initialisation";

// The guard's store: the passphrase check file is never there, so the
// renewed login ends at once without a dialog.
class no_login_store : public login_store {
public:
  salt_read read_salt() override { return {}; }
  bool write_salt(const wxString&, std::int32_t) override { return false; }
  bool check_file_exists() override { return false; }
  bool read_check(longnumber&) override { return false; }
  bool check_value(longnumber&) override { return false; }
  bool write_check(longnumber&) override { return false; }
  std::unique_ptr<staged_change> stage_change(const wxString*, std::int32_t,
                                              longnumber&) override {
    return nullptr;
  }
  bool recode(longnumber&, longnumber&) override { return false; }
  bool exists(const wxString&) override { return false; }
  bool write_plain(const wxString&, const std::string&) override { return false; }
  bool lock_plain(const wxString&, longnumber&) override { return false; }
  bool lock_plain_cph(const wxString&, longnumber&) override { return false; }
  bool write_builtin_domain_list(longnumber&) override { return false; }
  int check_key_id(wxString&) override { return -1; }
  append_result append(store_file, const std::string&) override {
    return append_result::unlock_failed;
  }
};

keys_env keys_of(program_context& ctx, pool_tap& tap) {
  return keys_env{ctx.secrets_dir, ctx.key_tray_dir, ctx.login,       ctx.cur_domain,
                  ctx.stretch_dom, ctx.dom_portfolio, ctx.cur_privkey, ctx.cur_pubkey,
                  tap};
}

// Runs the timer of one dialog until it ends (at most `ticks` ticks); the
// tick's end code, or nothing when it never ended.
template <class Tick>
std::optional<int> run_out(Tick tick, int ticks) {
  for (int i = 0; i < ticks; ++i)
    if (std::optional<int> code = tick()) return code;
  return std::nullopt;
}

// The seconds left after each tick that did not end the dialog count down
// to the end `total` seconds after it opened, one tick at a time.
template <class Dialog, class Tick>
bool counts_down(Dialog& dialog, Tick tick, long long total, long long tick_seconds) {
  long long expected = total;
  for (int i = 0; i < 100; ++i) {
    if (std::optional<int> code = tick()) return expected == tick_seconds;
    expected -= tick_seconds;
    if (dialog.seconds_left() != expected) {
      ADD_FAILURE() << "after tick " << i + 1 << ": " << dialog.seconds_left() << " s left";
      return false;
    }
  }
  return false;
}

struct wipe_case {
  const char* name;
  // Wipes the keys of ctx the dialog's (or the guard's) way; true when it
  // ended as its rule says.
  std::function<bool(program_context& ctx)> wipe;
};

const wipe_case cases[] = {
    {"private-key list editor",
     [](program_context& ctx) {
       rand_pool_tap tap(ctx.the_pool);
       keys_env env = keys_of(ctx, tap);
       del_imp_priv_logic editor(env, nullptr);
       return run_out([&] { return editor.on_timer(); }, 100) == del_imp_priv_logic::left_code;
     }},
    {"public-key list editor",
     [](program_context& ctx) {
       rand_pool_tap tap(ctx.the_pool);
       keys_env env = keys_of(ctx, tap);
       delete_pub_logic editor(env, nullptr);
       return run_out([&] { return editor.on_timer(); }, 100) == delete_pub_logic::left_code;
     }},
    {"key pair editor",
     [](program_context& ctx) {
       rand_pool_tap tap(ctx.the_pool);
       keys_env env = keys_of(ctx, tap);
       ellip_ky_sav_logic editor(env, ctx.key_tray_dir, key_pair_ports{}, nullptr);
       return run_out(
                  [&]() -> std::optional<int> {
                    if (editor.on_tick() == ellip_ky_sav_logic::outcome::closes) return 0;
                    return std::nullopt;
                  },
                  100) == 0;
     }},
    {"signing dialog",
     [](program_context& ctx) {
       // As the program wires it: the dialog's timer wipes through the env.
       sign_env env{ctx.cur_privkey,
                    ctx.cur_domain,
                    ctx.dom_portfolio,
                    ctx.def_privkey,
                    ctx.def_hash,
                    ctx.docpath,
                    ctx.last_docdir,
                    ctx.the_pool,
                    nullptr,
                    nullptr,
                    nullptr,
                    nullptr,
                    nullptr,
                    [&ctx] { wipe_keys(ctx.login, ctx.cur_privkey, ctx.cur_domain); },
                    signing::joinable_thread_runner()};
       sign_ellip_logic dialog(env);
       return counts_down(dialog, [&] { return dialog.on_tick(); }, 186, 6);
     }},
    {"sign-and-encipher dialog",
     [](program_context& ctx) {
       rand_pool_tap tap(ctx.the_pool);
       keys_env keys = keys_of(ctx, tap);
       enciph_n_authent_env env{keys,         ctx.the_pool, ctx.def_privkey, ctx.def_pubkey,
                                ctx.def_hash, ctx.def_cip,  ctx.last_cipdir, ctx.cryptpath,
                                nullptr,      nullptr};
       enciph_n_authent_logic dialog(env);
       sne_fields fields;
       dialog.open(fields);
       return counts_down(dialog, [&] { return dialog.on_tick(); }, 246, 6);
     }},
    {"timestamp maker",
     [](program_context& ctx) {
       timstamp_env env{ctx.login,        ctx.cur_privkey,  ctx.cur_domain, ctx.dom_portfolio,
                        ctx.the_pool,     ctx.last_docdir,  ctx.docpath,    ctx.def_hash,
                        nullptr,          wall_clock_seconds, nullptr,      nullptr,
                        nullptr,          wxString()};
       timstamp_logic dialog(env);
       return counts_down(dialog, [&] { return dialog.stamp_timeout(); }, 330, 30);
     }},
    {"timestamp checker",
     [](program_context& ctx) {
       time_verify_env env{ctx.login,         ctx.cur_privkey, ctx.cur_domain, ctx.dom_portfolio,
                           ctx.cur_pubkey,    ctx.the_pool,    ctx.last_docdir, ctx.docpath,
                           nullptr,           nullptr,         nullptr};
       time_verify_logic dialog(env);
       return counts_down(dialog, [&] { return dialog.verify_timeout(); }, 330, 30);
     }},
    {"inactivity guard",
     [](program_context& ctx) {
       no_login_store store;
       const std::int64_t now = 5'000'000;
       ctx.login.last_activity = now - ctx.login.idle_timeout - 1;
       inactivity_guard guard(
           ctx.login, store, [now] { return now; },
           [&ctx] { wipe_keys(ctx.login, ctx.cur_privkey, ctx.cur_domain); }, nullptr);
       return guard.check_armed() == 0;
     }},
};

class WipeKeepsThePool : public folder_test {
protected:
  // A context on the test's data folder, logged in under the derived key.
  std::unique_ptr<program_context> logged_in(one_file_prompts& prompts) {
    auto ctx = std::make_unique<program_context>();
    ctx->secrets_dir = wpath("x_secrets");
    ctx->the_pool.set_file_hash(pattern_hash<7, 3>);
    ctx->the_pool.set_prompts(&prompts);
    EXPECT_TRUE(ctx->login.login_key.from_hex(derived_key_hex));
    ctx->login.logged_in = 1;
    return ctx;
  }
  std::string pool_file() const { return path("x_secrets/randpool.rnpl"); }
};

TEST_F(WipeKeepsThePool, EachTimerAndTheGuardStoreThePoolBeforeTheKeyGoes) {
  for (const wipe_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path("x_secrets"));
    fs::create_directories(path("x_secrets"));
    put(path("seed.jpg"), std::string(4000, 's'));
    recording_reporter rec;
    {
      // The first session: the pool is primed before the first login, as
      // on a first run, so no pool file exists yet.
      one_file_prompts prompts;
      prompts.file = wpath("seed.jpg");
      std::unique_ptr<program_context> ctx = logged_in(prompts);
      ctx->login.logged_in = 0;
      ASSERT_EQ(ctx->the_pool.init_pool(), 1) << rec.all();
      ctx->login.logged_in = 1;
      ASSERT_FALSE(exists(pool_file()));
      EXPECT_TRUE(c.wipe(*ctx));
      EXPECT_EQ(ctx->login.logged_in, 0);
      EXPECT_TRUE(exists(pool_file()));
      // The shutdown stores nothing under the wiped key.
      rand_pool_service service(ctx->the_pool);
      EXPECT_FALSE(store_pool_at_exit(*ctx, service));
    }
    // The next start: logged in again, the pool loads from its file.
    rec.clear();
    one_file_prompts prompts;
    std::unique_ptr<program_context> ctx = logged_in(prompts);
    EXPECT_EQ(ctx->the_pool.init_pool(), 1) << rec.all();
    EXPECT_EQ(prompts.selections, 0);
    EXPECT_FALSE(rec.saw_part(first_run_text)) << rec.all();
    EXPECT_TRUE(ctx->the_pool.ready());
  }
}

}  // namespace
