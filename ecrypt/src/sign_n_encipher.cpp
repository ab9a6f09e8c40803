#include "ecrypt/sign_n_encipher.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include <wx/filename.h>
#include <wx/intl.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "common/store_io.h"
#include "ecc/builtin_domains.h"
#include "ecc/ecdsa.h"
#include "ecrypt/compound.h"
#include "ecrypt/ecipher_format.h"
#include "ecrypt/raru_cap.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"
#include "engine/file_hash.h"
#include "engine/gruvfish_file.h"
#include "engine/hdr_stream.h"
#include "engine/stream_cnt.h"
#include "engine/stream_flight.h"
#include "engine/threefish_file.h"
#include "login/locked_file.h"
#include "login/mylogin_env.h"
#include "common/text_utils.h"
#include "signing/sign_ellip_logic.h"
#include "signing/signature_text.h"

namespace st = sne_text;

namespace {

wxString tr(const char* text) { return wxGetTranslation(text); }

struct cipher_row {
  const char* name;
  const char* marker;
};
// Index of the dialog's cipher choice to base cipher and the marker the
// locking engine appends to its output.
const cipher_row cipher_rows[sne_cipher_count] = {
    {"Gruvs_l", "_l"},   {"Gruvs_lb", "_lb"},  {"Gruvs_lc", "_lc"},  {"Gruvs_ld", "_ld"},
    {"aes", "_ae"},      {"threefish", "_tf"}, {"W_ryo_9h", "_1b"},  {"F_cnt_1c", "_1c"},
    {"F_cnt_1d", "_1d"}, {"flightx", "_fx"},   {"chimera", "_ff"},
};
const char* const hash_names[sne_hash_count] = {"sha2",    "sha4",    "JH",     "skein",
                                                "Gruvs_b", "Gruvs_c", "Gruvs_d"};

// The private work folder's name as store_io makes it (".qk" + 6 random
// characters), to measure the body's path before the folder exists.
constexpr const char* work_folder_sample = ".qkXXXXXX";

bool readable(const wxString& path) {
  const std::string l = store_io::local(path);
  if (l.empty()) return false;
  std::FILE* f = std::fopen(l.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The engine's longest plain path (local bytes) for the cipher's family.
std::size_t engine_path_max(const wxString& cipher) {
  const cipher_info* c = find_cipher(cipher);
  if (!c) return 0;
  switch (c->family) {
    case cipher_family::counter_mt: return counter_cipher_path_max;
    case cipher_family::flight: return flight_cipher_path_max;
    case cipher_family::threefish: return threefish_file_path_max;
    case cipher_family::gruvfish: return gruvfish_encipher_path_max;
    case cipher_family::feistel:
    case cipher_family::aes: return block_cipher_path_max;
  }
  return 0;
}

bool domain_by_name(sign_n_encipher_env& env, const wxString& name, ell_domain& out) {
  if (name == env.enc.cur_domain.name) {
    elldom_copy(out, env.enc.cur_domain);
    return true;
  }
  return domlist_fetch(env.enc.portfolio, out, name) >= 0;
}

// The header file is still there when the output takes its name: when the
// output would be that very name (free until the work file took it), the
// work file moves to another name, or removing it would remove the output.
bool apart_from(store_io::work_file& wf, const wxString& folder, const wxString& stem,
                const wxString& output) {
  if (!names_one_file(output, wf.path())) return true;
  store_io::work_file first = std::move(wf);
  return wf.create(folder, stem);  // the stem is taken: a unique suffix
}

void step_failed(const char* text) { throw_msg(tr(text), st::step_failed_seconds); }

}  // namespace

wxString sne_hash_name(int index) {
  if (index < 0 || index >= sne_hash_count) return wxString();
  return hash_names[index];
}

wxString sne_cipher_name(int index) {
  if (index < 0 || index >= sne_cipher_count) return wxString();
  return cipher_rows[index].name;
}

const char* sne_cipher_marker(int index) {
  if (index < 0 || index >= sne_cipher_count) return nullptr;
  return cipher_rows[index].marker;
}

sign_n_encipher::sign_n_encipher(sign_n_encipher_env& env, ecipher_steps* steps)
    : env_(env), steps_(steps ? steps : &default_steps_) {}

sign_n_encipher::outcome sign_n_encipher::run(const sign_n_encipher_request& req) {
  if (env_.enc.guard && !env_.enc.guard()) return refused;
  if (!req.recipient || !req.signer) return stopped;
  const ell_pubkey& recipient = *req.recipient;
  ell_privkey& signer = *req.signer;
  pool_tap& pool = env_.enc.pool;

  // The two domains: U for the encipherment, S for the signature.
  ell_domain U, S;
  if (!domain_by_name(env_, recipient.dom_name, U)) {
    throw_msg(tr(st::unknown_cipher_ellipse) + "\"" + recipient.dom_name + "\"" +
                  tr(st::cannot_encipher),
              st::unknown_ellipse_seconds);
    return stopped;
  }
  if (!domain_by_name(env_, signer.dom_name, S)) {
    throw_msg(tr(st::unknown_sign_ellipse) + "\"" + signer.dom_name + "\"" + tr(st::cannot_sign),
              st::unknown_ellipse_seconds);
    return stopped;
  }
  if (is_placeholder_key(signer)) {
    throw_msg(tr(sign_text::placeholder_key), sign_text::placeholder_key_seconds);
    return stopped;
  }
  // The verifier reads the domain name as a token of at most 50 bytes.
  {
    std::string name;
    if (!utf8_bytes(signer.dom_name, name) ||
        name.size() > std::size_t(signing::kVerifierWidths.domain)) {
      throw_msg(tr(sign_text::domain_name_long), sign_text::domain_name_long_seconds);
      return stopped;
    }
  }
  const wxString hash = sne_hash_name(req.hash);
  const wxString cipher = sne_cipher_name(req.cipher);
  if (hash.empty() || cipher.empty()) {
    news_message(tr(st::no_choice));
    return stopped;
  }

  // The determinate word; a cancelled or timed-out question signs
  // deterministically without one.
  wxString word;
  struct word_wipe {
    wxString& w;
    ~word_wipe() { wipe_text(w); }
  } wipe_word{word};
  if (req.deterministic) {
    ask_input(tr(st::word_prompt), word);
    if (word.length() > kEcdsaWordMaxChars) {
      news_message(tr(st::word_too_long));
      word.Truncate(kEcdsaWordMaxChars);
    }
  }

  const wxString document = req.document;
  if (document.empty() || !store_io::exists(document)) {
    throw_msg(tr(st::no_document), 3);
    return stopped;
  }
  if (document.length() > std::size_t(max_digest_path_chars)) {
    throw_msg(tr(sign_text::path_long), sign_text::path_long_seconds);
    return stopped;
  }
  // Where the work files go: the document's folder ("." for a bare name).
  const wxFileName doc_fn(document);
  wxString folder = doc_fn.GetPath();
  if (folder.empty()) folder = document.StartsWith("/") ? wxString("/") : wxString(".");
  const wxString doc_name = doc_fn.GetFullName();
  {
    const wxString body_probe =
        (folder == "/" ? wxString() : folder) + "/" + work_folder_sample + "/" + body_source_name;
    const std::string local = store_io::local(body_probe);
    if (body_probe.length() > locked_path_max_chars || local.empty() ||
        local.size() > engine_path_max(cipher)) {
      news_message(tr(st::work_path_long));
      return stopped;
    }
  }
  // The header as the readers must read it back, measured with coordinates
  // as long as p (B's real ones are no longer).
  {
    longnumber px(U.p.used + 4);
    px.copy(U.p, false);
    longnumber py(U.p.used + 4);
    py.copy(U.p, false);
    const std::string probe = ecipher_header(recipient.id, U.name, px, py, cipher);
    const wxString why =
        header_refusal(recipient.id, U.name, probe, req.cap, is_stream_base_cipher(cipher));
    if (!why.empty()) {
      news_message(why);
      return stopped;
    }
  }
  if (names_one_file(req.output, document)) {
    news_message(tr(st::output_is_document));
    return stopped;
  }

  // The signature.
  longnumber r, s;
  wxString hash_used = hash;
  if (ell_sign_file(document, S, signer.d, r, s, hash_used, 1, req.deterministic ? 1 : 0,
                    word.empty() ? nullptr : &word, env_.signer_pool) != 0) {
    throw_msg(tr(st::signing_failed), 2);
    return stopped;
  }

  // The signature work file's stem: the document's name and 2 pool bytes.
  std::uint8_t name_b[2];
  if (!pool.get_bytes(name_b, 2)) {
    throw_msg(tr(st::draw_failed), 3);
    return stopped;
  }
  longnumber name_no(4);
  name_no.set_bytes(name_b, 2);
  wxString name_hex;
  name_no.to_hex(name_hex, false);

  if (!readable(document)) {
    throw_msg(tr(st::cannot_open), 3);
    return stopped;
  }
  std::string sig;
  if (!signing::signature_text(signer.dom_name, r, s, hash_used, sig)) {
    step_failed(st::compound_failed);
    return failed;
  }
  sig.pop_back();  // "\nHash: " name, then "  end_sig:" directly

  // The compound, then the inner head in front of it.
  store_io::work_file compound, head_file, header_file;
  store_io::work_folder work;
  if (!compound.create(folder, doc_name + compound_stem_suffix) ||
      !write_compound(pool, wxString::FromUTF8(sig.c_str()), document, compound.path(),
                      doc_name + name_hex, steps_)) {
    step_failed(st::compound_failed);
    return failed;
  }
  throw_msg(tr(st::signature_created), 2);

  std::uint8_t rnd[hdr_random_prefix_bytes];
  if (!draw_inner_random(pool, rnd)) {
    throw_msg(tr(st::draw_failed), 3);
    return stopped;
  }
  std::string head = inner_head(rnd, inner_head_name(document + compound_suffix), 0);
  secure_wipe(rnd, sizeof rnd);
  const bool head_ok = head_file.create(folder, doc_name + head_stem_suffix) &&
                       steps_->write(head_file.path(), head.data(), head.size());
  secure_wipe(&head[0], head.size());
  if (!head_ok) {
    step_failed(st::head_failed);
    return failed;
  }
  if (!work.create_beside(document)) {
    step_failed(st::body_source_failed);
    return failed;
  }
  const wxString body_source = work.file(body_source_name);
  if (!steps_->join(head_file.path(), compound.path(), body_source)) {
    step_failed(st::body_source_failed);
    return failed;
  }
  head_file.discard();
  compound.discard();

  // The file key and B = k·Q on U.
  ellpoint Q;
  ellpt_copy(Q, recipient.Q);
  if (!coordinate_below_p(Q.x, U) || !coordinate_below_p(Q.y, U) || !ellpt_on_curve(Q, U)) {
    box_message(tr(st::off_curve));
    return stopped;
  }
  ellpoint B;
  secure_bytes key;
  if (!agree_file_key(U, Q, pool, B, key)) {
    throw_msg(tr(st::draw_failed), 3);
    return stopped;
  }

  // The body.
  bool locked = false;
  {
    longnumber key_no(std::uint32_t(key.size()) + 4, true);
    key_no.set_bytes(key.data(), std::int32_t(key.size()));
    key.clear();
    locked = steps_->lock(pool, body_source, key_no, cipher, true);
  }
  if (!locked) {
    step_failed(st::lock_failed);
    return failed;
  }
  const wxString body = body_source + sne_cipher_marker(req.cipher);

  // The header, plain or capped.
  const std::string header = ecipher_header(recipient.id, U.name, B.x, B.y, cipher);
  {
    const wxString why =
        header_refusal(recipient.id, U.name, header, req.cap, is_stream_base_cipher(cipher));
    if (!why.empty()) {
      news_message(why);
      return stopped;
    }
  }
  std::string front;
  if (req.cap) {
    wxString text;
    bool legacy = false;
    if (!ask_encipher_cap(env_.enc.ask_cap, text, legacy, tr(st::aborted))) return stopped;
    const cap_front_texts say{tr(st::draw_failed), tr(st::cap_point_failed),
                              tr(st::cap_password_failed)};
    const bool capped = cap_front(pool, recipient.Q, text, legacy, header, front, say);
    wipe_text(text);
    if (!capped) return stopped;
  } else {
    front = header;
  }
  if (!header_file.create(folder, header_stem) ||
      !apart_from(header_file, folder, header_stem, req.output) ||
      !steps_->write(header_file.path(), front.data(), front.size())) {
    step_failed(st::header_failed);
    return failed;
  }

  // The output: header file | body, renamed onto the output only complete.
  if (!steps_->join(header_file.path(), body, req.output)) {
    step_failed(st::output_failed);
    return failed;
  }
  header_file.discard();
  work.discard();

  throw_msg(tr(st::enciphered), 2);
  throw_msg(tr(st::success), 10);
  env_.def_privkey = signer.id;
  env_.def_pubkey = recipient.id;
  return enciphered;
}
