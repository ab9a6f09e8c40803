/*
 * Runs the dialog that stirs typed text into the random pool: cancelling or closing ends it with
 * 0, developing ends it with the remix result, so a caller reads 0 for a failed remix too.
 */
#include "primitives/seedial.h"

const long Seedial::ID_BUTTON2 = wxNewId();
const long Seedial::ID_STATICTEXT1 = wxNewId();
const long Seedial::ID_STATICTEXT2 = wxNewId();
const long Seedial::ID_BUTTON1 = wxNewId();
const long Seedial::ID_TEXTCTRL1 = wxNewId();

Seedial::Seedial(wxWindow* parent, rand_pool& pool, wxWindowID id, const wxPoint&,
                 const wxSize&)
    : pool_(pool) {
  layout_.build(this, parent, id,
                {ID_BUTTON2, ID_STATICTEXT1, ID_STATICTEXT2, ID_BUTTON1, ID_TEXTCTRL1});
  SetEscapeId(wxID_NONE);
  Bind(wxEVT_BUTTON, &Seedial::OnCancel, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &Seedial::OnDevelop, this, ID_BUTTON1);
  Bind(wxEVT_TEXT_ENTER, &Seedial::OnDevelop, this, ID_TEXTCTRL1);
  Bind(wxEVT_CLOSE_WINDOW, &Seedial::OnCloseWindow, this);
  // May prompt the user before the dialog appears; pool_remix gives 0 on an uninitialised pool.
  if (pool_.needs_init) pool_.init_pool();
}

Seedial::~Seedial() = default;

void Seedial::finish(int code) {
  // EndModal is valid only while ShowModal runs.
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void Seedial::OnCancel(wxCommandEvent&) { finish(0); }
void Seedial::OnCloseWindow(wxCloseEvent&) { finish(0); }

void Seedial::OnDevelop(wxCommandEvent&) {
  last_result_ = pool_remix(pool_, pool_.env().scratch_lonu, layout_.text->GetLineText(0));
  finish(last_result_);
}
