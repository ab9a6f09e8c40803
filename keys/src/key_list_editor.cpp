#include "keys/key_list_editor.h"

#include <vector>

#include "common/dialog_logic.h"
#include "login/login_state.h"

bool key_list_editor::open() {
  if (!guard()) return false;
  idle_count_ = 0;
  busy_scope busy(nostop_);
  store_env store = store_of(env_);
  store_access access(store, names_, store_access::mode::read_only);
  if (!access.unlocked()) return true;
  std::vector<name_entry> entries;
  list_name_records(access.path(), width_, entries);
  access.relock();
  for (const name_entry& e : entries) {
    rows_.Add(e.id + "  " + e.name);
    key_ids_.Add(e.id);
    holders_.Add(e.name);
  }
  return true;
}

std::optional<int> key_list_editor::on_timer() {
  ++idle_count_;
  if (idle_count_ <= idle_limit || nostop_) return std::nullopt;
  wipe_keys(env_.login, env_.cur_privkey, env_.cur_domain);
  return left_code;
}
