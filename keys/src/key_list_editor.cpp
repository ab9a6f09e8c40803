/*
 * Lists the names of a key store for the editor and the choosers, and ends an editor left idle by
 * wiping the keys.
 */
#include "keys/key_list_editor.h"

#include <vector>

#include "common/dialog_logic.h"
#include "login/login_state.h"

void list_store_names(keys_env& env, store_file names, int width, wxArrayString& rows,
                      wxArrayString& ids, wxArrayString* holders) {
  store_env store = store_of(env);
  store_access access(store, names, store_access::mode::read_only);
  if (!access.unlocked()) return;
  std::vector<name_entry> entries;
  list_name_records(access.path(), width, entries);
  access.relock();
  // Entry i lands at the same index in each array, which lets callers turn a row number into an
  // id.
  for (const name_entry& e : entries) {
    rows.Add(e.id + "  " + e.name);
    ids.Add(e.id);
    if (holders) holders->Add(e.name);
  }
}

bool key_list_editor::open() {
  if (!guard()) return false;
  idle_count_ = 0;
  busy_scope busy(nostop_);
  list_store_names(env_, names_, width_, rows_, key_ids_, &holders_);
  return true;
}

std::optional<int> key_list_editor::on_timer() {
  ++idle_count_;
  // Ticks are counted even while nostop_ holds, so an overdue wipe happens at the first tick after
  // it clears.
  if (idle_count_ <= idle_limit || nostop_) return std::nullopt;
  wipe_keys(env_.login, env_.cur_privkey, env_.cur_domain);
  return left_code;
}
