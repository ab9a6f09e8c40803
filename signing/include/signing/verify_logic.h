// What the verification dialog decides, apart from any window: taking the
// document and deriving its signature file name, the verify action with its
// worker, and the four ways of setting the signer's key or the system
// domain. The window (signing/gui elliptic_verify.h) builds the controls and
// forwards each event to one method here.
//
// Ports (members of verify_env): the guard, the file chooser, the public-key
// chooser and the store loader, the thread runner, and the field seam (first
// line of a field, set a text, set the result field's background). Handlers
// return std::nullopt to stay open, or the cancel code when the guard
// refused and the dialog must end.
//
// The result field: "Not evaluated yet" on (255,200,170) whenever a new
// document, signature name, key or domain is put into the fields; "Signature
// Verified" on (120,255,120) and "Signature rejected" on (255,120,120) only
// from the verify action. Before construction ends it stands on
// (251,194,194).
//
// The verify action reads the document, signature-file, key-domain, Ax and
// Ay fields as typed (first line each) and only the infinity flag of the
// shown key. Names longer than 800 characters, or without a form in the
// local encoding, are refused before any file is tested or opened. A
// document of up to 2,000,000 bytes is verified on the worker while the
// trust warning is up; the worker reads only values the action owns, which
// are counted before it starts, and writes only the status; the action joins
// it before it returns and shows the worker's held-back texts afterwards, in
// order. A second run is refused while one is in progress.
//
// Storing a typed key refuses, before anything is written, an id or holder
// that is empty, blank-only or holds white space other than the blank, and a
// holder over 400 bytes; blanks become "_". Both public store files gain
// their record, or neither does (keys/pub_store.h).
//
// "New System Domain" replaces cur_domain only when the domain file was read
// in full (domfile_read); on any failure the system domain, the fields and
// the result stay as they were, and the user is told so.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/string.h>

#include "ecc/ecdsa.h"
#include "ecc/key_records.h"
#include "keys/keys_env.h"
#include "signing/thread_runner.h"

namespace signing {

// The fields the logic reads or writes.
enum class verify_field : std::uint8_t {
  document,       // ID_TEXTCTRL1
  signature,      // ID_TEXTCTRL9
  key_id,         // ID_TEXTCTRL2
  holder,         // ID_TEXTCTRL3
  key_domain,     // ID_TEXTCTRL4
  ax,             // ID_TEXTCTRL5
  ay,             // ID_TEXTCTRL6
  system_domain,  // ID_TEXTCTRL7
  result,         // ID_TEXTCTRL8
};
inline constexpr int kVerifyFieldCount = 9;

struct rgb {
  std::uint8_t r, g, b;
  bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const rgb& o) const { return !(*this == o); }
};
inline constexpr rgb kRejectedColour{255, 120, 120};
inline constexpr rgb kValidColour{120, 255, 120};
inline constexpr rgb kPendingColour{255, 200, 170};
inline constexpr rgb kResultStartColour{251, 194, 194};

// The field seam.
struct verify_fields {
  std::function<wxString(verify_field)> first_line;
  std::function<void(verify_field, const wxString&)> set_text;
  std::function<void(verify_field, const rgb&)> set_colour;  // the result field's background
};

// The fields in memory (tests, benchmarks, fuzzing): texts by field and the
// result's background; first_line gives the text up to its first line feed.
class field_store {
public:
  wxString text[kVerifyFieldCount];
  rgb colour = kResultStartColour;
  int resets = 0;  // times the result was set to pending

  wxString& operator[](verify_field f) { return text[int(f)]; }
  verify_fields port();
};

// A file chooser's question; the answer is the chosen path, "" when
// cancelled.
struct file_request {
  wxString message;
  wxString folder;
  wxString extension;
  wxString wildcard;
};

struct verify_env {
  keys_env& keys;  // data and key folders, login, cur_domain, dom_portfolio, cur_pubkey, pool
  wxString& def_pubkey;
  wxString& last_docdir;  // no trailing separator
  const wxString& docpath;
  std::function<bool()> check_armed;
  std::function<wxString(const file_request&)> choose_file;
  // The public-key chooser: loads the chosen stored key into the record.
  std::function<void(ell_pubkey&)> choose_key;
  // The store loader: the key of that id into the record, true on success.
  std::function<bool(ell_pubkey&, const wxString&)> load_key;
  thread_runner runner;
  verify_fields fields;
};

// The status of one verification on the worker.
struct verify_status {
  std::uint8_t verified = 0;
  verify_notes notes;
};

// The verification worker: borrowed pointers into the running action.
// Entry() copies the two names, verifies quietly and fills the status.
class ver_Thread {
public:
  ver_Thread(verify_status* status, const wxString* file, const ell_domain* domain,
             const ellpoint* point, const longnumber* r, const longnumber* s,
             const wxString* hash)
      : status_(status), file_(file), domain_(domain), point_(point), r_(r), s_(s),
        hash_(hash) {}
  int Entry();

private:
  verify_status* status_;
  const wxString* file_;
  const ell_domain* domain_;
  const ellpoint* point_;
  const longnumber* r_;
  const longnumber* s_;
  const wxString* hash_;
};

class verify_logic {
public:
  static constexpr int cancel_code = 5101;  // wxID_CANCEL
  static constexpr std::int64_t worker_max_bytes = 2000000;
  static constexpr std::size_t holder_max_bytes = 400;

  explicit verify_logic(verify_env& env);
  ~verify_logic();
  verify_logic(const verify_logic&) = delete;
  verify_logic& operator=(const verify_logic&) = delete;

  // Construction: the guard (false: the dialog ends at once), then the
  // default public key while cur_pubkey is the placeholder, the key shown
  // and the result set to pending.
  bool open();

  // Taking a document.
  std::optional<int> sel_verify_file();
  void enter_verify_file();
  // A drop the file-drop adapter accepted (one existing file).
  void drop_verify_file(const wxString& name);

  std::optional<int> ecsg_verify();

  std::optional<int> load_pubky_file();
  std::optional<int> sel_verify_pubkey();
  std::optional<int> store_ext_pubky();
  std::optional<int> load_domfile();

  const ell_pubkey& signer_key() const { return signer_key_; }
  const wxString& doc_path() const { return doc_path_; }
  const wxString& sig_path() const { return sig_path_; }
  // The worker of the run in progress (null outside steps 9 to 11).
  const ver_Thread* ver_thread() const { return ver_thread_; }

private:
  bool guard() { return !env_.check_armed || env_.check_armed(); }
  // The file chosen in the key tray among "*.<extension>" files; empty when
  // none was (or no chooser is set).
  wxString choose_in_tray(const char* message, const char* extension);
  wxString field(verify_field f) const;
  void set(verify_field f, const wxString& text);
  void reset_result();
  void show_result(bool verified);
  void show_signer_key();
  void take_document(wxString name);
  void publish();

  verify_env& env_;
  wxString doc_path_;
  wxString sig_path_;
  ell_pubkey signer_key_;
  ver_Thread* ver_thread_ = nullptr;
  bool running_ = false;
};

// The texts of the dialog and its actions.
namespace verify_text {
inline constexpr const char* not_evaluated = "Not evaluated yet";
inline constexpr const char* verified = "Signature Verified";
inline constexpr const char* rejected = "Signature rejected";
inline constexpr const char* start_result = "Verification result";

inline constexpr const char* default_key_failed = "Could not load default public key!";
inline constexpr int default_key_seconds = 5;
inline constexpr const char* empty_id = "empty";

inline constexpr const char* select_document = "Select a file to have its signature tested";
inline constexpr const char* suffix_question =
    "Do you really want to verify a signature of\na signature file or a timestamp ?\nThis would "
    "be very unusual!";
inline constexpr const char* signature_missing =
    "Watch out!\nThe given Signature File\ndoes not exist in the documents folder!\n"
    "Verification not possible.";
inline constexpr int signature_missing_seconds = 10;
inline constexpr const char* name_updated = "signature file name updated!";
inline constexpr int name_updated_seconds = 1;

inline constexpr const char* document_head = "File:\n";
inline constexpr const char* document_tail = "\n does not exist !?!??";
inline constexpr const char* too_long =
    "Name of the file to prove or of its signature file\nhas more than 800 characters:\n";
inline constexpr const char* not_local =
    "Name of the file to prove or of its signature file\nhas no form in the local encoding:\n";
inline constexpr const char* not_verified = "\nNothing verified.";
inline constexpr const char* no_length = "Could not read the length of\n";
inline constexpr const char* size_format =
    "File is longer than %ld MB.\nMay take long to hash,\nno precalculation!";
inline constexpr int size_seconds = 4;
inline constexpr const char* no_signature_file = "ECCS-Signature-File does not exist";
inline constexpr const char* open_error = "file opening error";
inline constexpr const char* domain_error = "Domnam read error";
inline constexpr const char* r_error = "Parameter r read error";
inline constexpr const char* s_error = "Parameter s read error";
inline constexpr const char* hash_error = "Warning, \ncould not read Hash specifier";
inline constexpr const char* fallback_hash = "Yeffg_7_1";
inline constexpr const char* unknown_hash = "warning: unknown Hash specifier!";
inline constexpr int unknown_hash_seconds = 5;
inline constexpr const char* conflict_head = "Domain name conflict!\nSignature claimed domain: ";
inline constexpr const char* conflict_middle = "\n                  key claimed domain: ";
inline constexpr const char* conflict_tail =
    "\n You Must get this straight! \nWill not prove in ambiguous domain!";
inline constexpr const char* no_domain =
    "key/signature_domain doesn't match any in the ellipse portfolio\n\nCAN NOT VERIFY !\n\n"
    "Please import domain matching key-domain!";
inline constexpr int no_domain_seconds = 10;
inline constexpr const char* off_curve =
    "Public key is incompatible with own domain\n will not even try to verify!";
inline constexpr const char* not_created = "Can't create the precalc thread!\ntrying direct call!";
inline constexpr const char* not_run = "Can't run the precalc thread!\ntrying direct call!";
inline constexpr int thread_seconds = 3;
inline constexpr const char* trust =
    "Make sure you trust the\nsource of the presumed signers public key!\n\nTrust in the "
    "signature depends on\ntrust in the authenticity of the public key!";
inline constexpr int trust_seconds = 20;
inline constexpr const char* verified_note =
    "Verified!\nHolder of public Key signed this file\n with corresponding private Key.";
inline constexpr int verified_seconds = 20;
inline constexpr const char* rejected_note =
    "Rejected!\nSignature does not correspond\n to File and/or public Key.";

inline constexpr const char* choose_pell = "Choose a public key-file to use just now.";
inline constexpr const char* pell_rejected = "Rejecting key!\naborting load.";
inline constexpr int pell_rejected_seconds = 2;
inline constexpr const char* pell_domain_unknown =
    "key domain unknown\n will not load!\nresetting to last valid key";
inline constexpr const char* pell_off_curve =
    "key is incompatible with own domain\n will not load!\nresetting to last valid key";

inline constexpr const char* store_domain_unknown =
    "key domain doesn't match any in the ellipse portfolio\n\nCAN NOT Validate Key, will not "
    "import !\n\nPlease import domain matching key-domain first!";
inline constexpr int store_domain_seconds = 10;
inline constexpr const char* store_off_curve = "key is incompatible with own domain\n will not store!";
inline constexpr const char* id_in_use =
    "\nThis key ID is already in use \n Please import with changed ID!\nnot importing!";

inline constexpr const char* choose_domain = "Choose an ellipcurve domain-file to load";
inline constexpr const char* domain_missing = "Error, File does not exist!\n do nothing";
inline constexpr const char* domain_too_long =
    "Name of the domain file has more than 800 characters:\n";
inline constexpr const char* domain_not_local =
    "Name of the domain file has no form in the local encoding:\n";
inline constexpr const char* domain_kept = "\nThe system domain stays ";
inline constexpr const char* domain_kept_tail = " as it was.";
inline constexpr const char* domain_not_read = "Domain file not loaded!";
inline constexpr const char* domain_report_head = "Domain: ";
inline constexpr const char* domain_report_size = " has Group order size \n of %i bytes";
inline constexpr const char* domain_on_curve = "\n simple test: d0 is in elliptic curve!";
inline constexpr const char* domain_off_curve =
    "\n simple test failed: d0 is NOT! in elliptic curve!\n aborting recommended!";
}  // namespace verify_text

}  // namespace signing
