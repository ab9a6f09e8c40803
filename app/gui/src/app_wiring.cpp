/*
 * Joins the dialogs and services to one program_context. The app_wiring constructor builds the
 * layers in dependency order and passes references to them on through services_. When the main
 * window exists, its make_tools call first gives the login layer its parent, then collects one
 * closure per menu entry from program_tools and adds the passphrase change. A closure does its
 * work only when it is called: it builds the dialog with views into the context, runs it modally
 * and returns a code. The tools share no dialog state, only the context with its pool, current
 * keys, domains and last-used folders.
 */
#include "app/app_wiring.h"

#include <wx/intl.h>

#include "app/info_actions.h"
#include "app/settings_dialog.h"
#include "common/report.h"
#include "ecc/dom_mac.h"
#include "ecc/domain_check.h"
#include "ecc/domain_list.h"
#include "ecc/domain_selector.h"
#include "ecc/get_prime.h"
#include "ecrypt/deciph_dialog.h"
#include "ecrypt/elliptic_encipher.h"
#include "ecrypt/enciph_n_authent.h"
#include "engine/pool_tap.h"
#include "gnupg/gnupg_select.h"
#include "gnupg/gpg_file_dialogs.h"
#include "gnupg/gpg_key_dialogs.h"
#include "keys/del_imp_priv.h"
#include "keys/delete_pub.h"
#include "keys/ellip_ky_sav.h"
#include "keys/ellky_load1.h"
#include "keys/key_loaders.h"
#include "keys/load_save_pub.h"
#include "primitives/seedial.h"
#include "signing/elliptic_verify.h"
#include "signing/sign_ellip.h"
#include "signing/time_verify.h"
#include "signing/timstamp.h"
#include "symmetric/advancd_symm.h"
#include "symmetric/makehash.h"

namespace {

// Shared by the domain list's menu entry and the key-creation dialog, which passes itself as
// parent so that the list opens above it. Domains picked here reach the caller through ctx, not
// through the return code.
int run_domain_selector(wxWindow* parent, program_context& ctx) {
  DomainSelector dialog(parent,
                        domain_selector_env{ctx.dom_portfolio, ctx.cur_domain, ctx.stretch_dom,
                                            ctx.login.login_key, ctx.secrets_dir,
                                            ctx.key_tray_dir, ctx.the_pool},
                        show_dom_mac);
  return dialog.ShowModal();
}

// The key tools' view of the context; the tap lives for one tool run.
keys_env keys_of(program_context& ctx, pool_tap& tap) {
  // Callers declare the tap before this view and the dialog after both. Locals are destroyed in
  // reverse order, so the dialog goes first and the tap last; keep that order when adding a tool.
  return keys_env{ctx.secrets_dir, ctx.key_tray_dir, ctx.login,       ctx.cur_domain,
                  ctx.stretch_dom, ctx.dom_portfolio, ctx.cur_privkey, ctx.cur_pubkey,
                  tap};
}
}  // namespace

// The closures hold ctx by reference, the window as a plain pointer and their own copy of
// check_armed. They must therefore not be called after the frame or its context is gone.
menu_tools program_tools(paxholdFrame& frame, std::function<bool()> check_armed) {
  program_context& ctx = frame.context();
  wxWindow* parent = &frame;
  // The slot number is the numeric value of the menu_entry. A slot not assigned below stays an
  // empty function; change_passphrase is one, because its dialog needs the login layer, which this
  // function does not receive.
  menu_tools tools;
  tools[std::size_t(menu_entry::settings)] = [parent, &ctx, check_armed] {
    Settings dialog(parent, wxID_ANY, ctx, check_armed);
    dialog.ShowModal();
    // The dialog's result is dropped: accepted, cancelled or refused by the guard, the tool
    // reports 0. Accepted values are in ctx by then, and the frame writes them to the settings
    // file later.
    return 0;
  };
  tools[std::size_t(menu_entry::seed_rng)] = [parent, &ctx] {
    Seedial dialog(parent, ctx.the_pool, wxID_ANY);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::domain_dialog)] = [parent, &ctx] {
    return run_domain_selector(parent, ctx);
  };
  tools[std::size_t(menu_entry::make_prime)] = [parent, &ctx] {
    get_prime dialog(parent, ctx.the_pool, -1);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::hardened_encrypt)] = [parent, &ctx] {
    // The environment takes its values from ctx when the entry is chosen, not when the tools are
    // made, so a default cipher or folder changed in between is the one the dialog gets.
    advancd_symm dialog(parent, advancd_symm_env{ctx.the_pool, ctx.stretch_dom, ctx.def_cip,
                                                 ctx.last_cipdir, ctx.cryptpath},
                        -1);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::make_hash)] = [parent, &ctx] {
    makehash dialog(parent, makehash_env{ctx.last_docdir, ctx.docpath}, -1);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::check_domain)] = [&ctx] {
    // Both tests are passed as callables, so check_domain_verdict decides when they run. Only a
    // return of exactly 1 counts as passed; 0 or a negative code becomes false.
    check_domain_verdict([&ctx] { return check_domain(ctx.cur_domain, ctx.the_pool) == 1; },
                         [&ctx] { return mov_test(ctx.cur_domain) == 1; });
    return 0;
  };
  // The two information boxes go through the reporting seam: its titled
  // box is the toolkit's modal message box with Ok, centred, without parent.
  tools[std::size_t(menu_entry::view_domain)] = [&ctx] {
    // The text is built at each call, so the box shows the domain that is current now, even if it
    // was changed after the menu was set up.
    titled_message(wxGetTranslation(view_domain_caption), domain_view_text(ctx.cur_domain));
    return 0;
  };
  tools[std::size_t(menu_entry::gpg_select)] = [parent, &ctx] {
    gpg_env env{ctx.gnupg, show_gpg_prompt};
    // env is a local of this call and is declared before the dialog, so it is still there while
    // the dialog is being destroyed.
    gnupg_select dialog(env, parent);
    return dialog.ShowModal();
  };
  tools[std::size_t(menu_entry::gpg_manage_priv)] = [parent, &ctx] {
    gpg_env env{ctx.gnupg, show_gpg_prompt};
    gpg_manag_priv dialog(key_manager_env{env, ctx.key_tray_dir, show_key_file_chooser}, parent);
    return dialog.ShowModal();
  };
  tools[std::size_t(menu_entry::gpg_manage_pub)] = [parent, &ctx] {
    gpg_env env{ctx.gnupg, show_gpg_prompt};
    gpg_add_pub dialog(key_manager_env{env, ctx.key_tray_dir, show_key_file_chooser}, parent);
    return dialog.ShowModal();
  };
  tools[std::size_t(menu_entry::load_save_public)] = [parent, &ctx, check_armed] {
    // A fresh tap is made for each run and ends with it. Nothing that outlives this call may keep
    // the tap or the env built on it.
    rand_pool_tap tap(ctx.the_pool);
    keys_env env = keys_of(ctx, tap);
    LoadSave_ell_pub dialog(parent, env, check_armed, -1);
    return dialog.ShowModal();
  };
  tools[std::size_t(menu_entry::edit_pubkeys)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    keys_env env = keys_of(ctx, tap);
    DeletePubEllky dialog(parent, env, check_armed);
    return dialog.ShowModal();
  };
  tools[std::size_t(menu_entry::ellip_sign)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    keys_env keys = keys_of(ctx, tap);
    // Tells a timeout apart from an ordinary end of the dialog. It sits on this call's stack and
    // the wipe callback below sets it through a reference, which is valid because ShowModal
    // returns before the variable goes.
    bool timed_out = false;
    // The fields are filled by position, so a field added to or moved in sign_env must be matched
    // here. The callbacks capture keys by reference and may run only while this tool does.
    sign_env env{ctx.cur_privkey,
                 ctx.cur_domain,
                 ctx.dom_portfolio,
                 ctx.def_privkey,
                 ctx.def_hash,
                 ctx.docpath,
                 ctx.last_docdir,
                 ctx.the_pool,
                 nullptr,  // the dialog's own file selectors
                 nullptr,
                 [&keys, &ctx](const wxString& id) {
                   // Puts the private key stored under id into the context's current private key,
                   // the same record that the first field of env hands to the dialog. A successful
                   // load is thus visible there without copying anything back.
                   return load_privky_store(keys, ctx.cur_privkey, id);
                 },
                 [&keys, check_armed] {
                   // The signing dialog is created after this callback, so it cannot be captured
                   // as parent. The active window is looked up when the chooser opens instead.
                   ellky_load1 chooser(wxGetActiveWindow(), keys, check_armed);
                   chooser.ShowModal();
                 },
                 check_armed,
                 // Only the dialog's timer wipes through here.
                 [&ctx, &timed_out] {
                   timed_out = true;
                   // Goes straight to wipe_keys and not through the guard, so no login dialog is
                   // opened from here. The caller learns of the wipe from the changed return code.
                   wipe_keys(ctx.login, ctx.cur_privkey, ctx.cur_domain);
                 },
                 signing::joinable_thread_runner()};
    sign_ellip dialog(parent, env);
    const int r = dialog.ShowModal();
    // After a timeout the dialog's own code is replaced. If ShowModal gave 0 but the timer had
    // wiped the keys, the controller still receives signing_timed_out.
    return timed_out ? menu_controller::signing_timed_out : r;
  };
  tools[std::size_t(menu_entry::create_privkey)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    keys_env env = keys_of(ctx, tap);
    ellip_ky_sav dialog(parent,
                        ellip_ky_sav_env{env, ctx.key_tray_dir, check_armed,
                                         [&ctx](longnumber* x, int n) {
                                           // Random numbers for the new key come from the
                                           // context's pool, and the fill's return code is passed
                                           // on unchanged for the dialog to judge.
                                           return ctx.the_pool.fill_lonu(x, n);
                                         },
                                         [&ctx](wxWindow* p) { return run_domain_selector(p, ctx); }},
                        -1);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::edit_privkeys)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    keys_env env = keys_of(ctx, tap);
    Del_imp_priv dialog(parent, env, check_armed);
    return dialog.ShowModal();
  };
  tools[std::size_t(menu_entry::ellip_decrypt)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    // The store view and the encipher view below use the same tap, so one object serves the whole
    // run of the dialog.
    store_env store{ctx.secrets_dir, ctx.login, tap};
    deciph_dialog_env env{ell_encipher_env{ctx.cur_domain, ctx.dom_portfolio, tap, check_armed, {}},
                          store,
                          ctx.cur_privkey,
                          ctx.def_privkey,
                          ctx.last_cipdir,
                          ctx.cryptpath,
                          [&ctx, &tap, check_armed](wxWindow* owner) {
                            // The key view is rebuilt each time the chooser opens, but over the
                            // tap of the surrounding run. The owner comes in as a parameter
                            // because the decryption dialog does not exist yet when this callback
                            // is written.
                            keys_env keys = keys_of(ctx, tap);
                            ellky_load1 chooser(owner, keys, check_armed, -1);
                            chooser.ShowModal();
                          },
                          {}};
    deciph_dialog dialog(parent, env, -1);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::ellip_encrypt)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    keys_env keys = keys_of(ctx, tap);
    // Built on the same keys view as the other key tools, with the default recipient and cipher
    // added. The result of ShowModal is not used and the tool reports 0.
    elliptic_encipher_env env{keys,           ctx.def_pubkey, ctx.def_cip, ctx.last_cipdir,
                              ctx.cryptpath, check_armed,    nullptr};
    elliptic_encipher dialog(parent, env);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::ellip_verify)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    keys_env keys = keys_of(ctx, tap);
    signing::verify_env env{keys, ctx.def_pubkey, ctx.last_docdir, ctx.docpath, check_armed,
                            nullptr, nullptr, nullptr, {}, {}};
    elliptic_verify dialog(parent, env, -1);
    return dialog.ShowModal();
  };
  tools[std::size_t(menu_entry::sign_encrypt)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    // This tool needs both sides: keys gives access to the stores, while the default private key
    // and hash serve signing and the default public key and cipher serve encryption.
    keys_env keys = keys_of(ctx, tap);
    enciph_n_authent_env env{keys,          ctx.the_pool, ctx.def_privkey, ctx.def_pubkey,
                             ctx.def_hash,  ctx.def_cip,  ctx.last_cipdir, ctx.cryptpath,
                             check_armed,   nullptr};
    enciph_n_authent dialog(parent, env, -1);
    dialog.ShowModal();
    return 0;
  };
  // The four file operations: each dialog gets the runner, the folders, the
  // guard and the re-login flag; the key managers open from inside them.
  auto file_tool = [parent, &ctx, check_armed](auto open_dialog) {
    // Returns the closure that goes into the menu slot; nothing is opened yet. For gpg_sign,
    // choosing the entry runs this closure, which builds env and tools afresh and then calls
    // open_dialog, which creates gnupg_sign. open_dialog is a generic parameter because each
    // lambda passed in has its own type, and it is captured by copy because the original is a
    // temporary.
    return [parent, &ctx, check_armed, open_dialog] {
      gpg_env env{ctx.gnupg, show_gpg_prompt};
      gpg_tool_env tools{env,
                         ctx.last_docdir,
                         ctx.docpath,
                         ctx.last_cipdir,
                         ctx.cryptpath,
                         show_key_file_chooser,
                         nullptr,
                         check_armed,
                         ctx.login.relogin_failed};
      // tools is a local passed by reference, so open_dialog must finish with its dialog before it
      // returns. The four callers do so by running it modally on their own stack.
      return open_dialog(tools, key_manager_env{env, ctx.key_tray_dir, show_key_file_chooser},
                         parent);
    };
  };
  tools[std::size_t(menu_entry::gpg_sign)] =
      file_tool([](gpg_tool_env& t, key_manager_env k, wxWindow* p) {
        gnupg_sign dialog(t, k, p);
        return dialog.ShowModal();
      });
  tools[std::size_t(menu_entry::gpg_verify)] =
      file_tool([](gpg_tool_env& t, key_manager_env k, wxWindow* p) {
        gpg_verify dialog(t, k, p);
        return dialog.ShowModal();
      });
  tools[std::size_t(menu_entry::gpg_encrypt)] =
      file_tool([](gpg_tool_env& t, key_manager_env k, wxWindow* p) {
        gpg_enc_dialog dialog(t, k, p);
        return dialog.ShowModal();
      });
  // The key manager parameter is left unnamed because this dialog takes none. It must stay in the
  // signature, since file_tool passes the same three arguments to each of its callers.
  tools[std::size_t(menu_entry::gpg_decrypt)] =
      file_tool([](gpg_tool_env& t, key_manager_env, wxWindow* p) {
        gpg_dec_dialog dialog(t, p);
        return dialog.ShowModal();
      });
  tools[std::size_t(menu_entry::make_timestamp)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    keys_env keys = keys_of(ctx, tap);
    // The clock is handed over as a function, not as a number, so the time is read when the dialog
    // asks for it and not when the menu entry is chosen.
    timstamp dialog(parent,
                    timstamp_env{ctx.login, ctx.cur_privkey, ctx.cur_domain, ctx.dom_portfolio,
                                 ctx.the_pool, ctx.last_docdir, ctx.docpath, ctx.def_hash,
                                 check_armed, wall_clock_seconds, nullptr, nullptr, nullptr,
                                 ctx.secrets_dir},
                    keys);
    return dialog.ShowModal();
  };
  tools[std::size_t(menu_entry::check_timestamp)] = [parent, &ctx, check_armed] {
    rand_pool_tap tap(ctx.the_pool);
    keys_env keys = keys_of(ctx, tap);
    // The dialog takes its own environment and the keys view separately; both refer to the same
    // context, so a key loaded through one is seen through the other.
    time_verify dialog(parent,
                       time_verify_env{ctx.login, ctx.cur_privkey, ctx.cur_domain,
                                       ctx.dom_portfolio, ctx.cur_pubkey, ctx.the_pool,
                                       ctx.last_docdir, ctx.docpath, check_armed, nullptr,
                                       nullptr},
                       keys);
    return dialog.ShowModal();
  };
  tools[std::size_t(menu_entry::about)] = [] {
    titled_message(wxGetTranslation(about_caption), about_text());
    return 0;
  };
  return tools;
}

// Members are initialised in the order the class declares them, whatever the order here: domains_
// must come before login_, and services_ last, since it refers to the others. The callbacks
// capture this, so the object has to stay where it was built; program_login cannot be copied,
// which rules out copying this class too. The login layer asks its dom_mac question without a
// parent, while the frame passes its own window to show_dom_mac.
app_wiring::app_wiring(program_context& ctx)
    : pool_(ctx.the_pool),
      domains_(ctx),
      login_(ctx, domains_, [] { return show_dom_mac(nullptr); }),
      services_{ctx,
                fs_,
                env_,
                pool_,
                login_.service(),
                domains_,
                [this] { return login_.check_armed(); },
                show_dom_mac,
                [this](paxholdFrame& frame) {
                  // The tools are made before the start-up runs: its login
                  // dialogs take the window as parent from here on.
                  login_.set_main_window(&frame);
                  // Runs first because it returns a whole new set of tools; the passphrase entry
                  // is then added to that set. In the reverse order it would be lost.
                  menu_tools tools = program_tools(frame, [this] { return login_.check_armed(); });
                  tools[std::size_t(menu_entry::change_passphrase)] =
                      login_.change_passphrase_tool(&frame);
                  return tools;
                }} {
  // Both are set while main is still building its objects, before wxEntry, so the pool has its
  // prompts and file hash by the time the start-up uses it.
  ctx.the_pool.set_prompts(&prompts_);
  ctx.the_pool.set_file_hash(engine_pool_hash());
}
