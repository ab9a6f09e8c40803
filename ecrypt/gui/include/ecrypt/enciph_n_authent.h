// The sign-and-encipher dialog: the file, the output name, the recipient's
// public key, the signer's private key, the signing hash, the base cipher,
// the deterministic-signature and RARU boxes, and "Do Sign && Enciph"
// (enciph_n_authent_logic.h holds what each handler does). Build it with the
// main window as parent, show it modally and destroy it. It ends with 0 by
// "Exit/Cancel" and by its timer (which first wipes the keys, 246 s after
// opening at the earliest, never while a handler works), with wxID_CANCEL by
// the close box or a refused guard; when the guard refuses at construction
// ShowModal returns wxID_CANCEL at once. Main thread only.
#pragma once

#include <optional>

#include <wx/timer.h>

#include "ecrypt/enciph_n_authent_layout.h"
#include "ecrypt/enciph_n_authent_logic.h"
#include "ecrypt/encipher_window.h"

class enciph_n_authent
    : public encipher_window<enciph_n_authent_env, enciph_n_authent_layout, sne_fields,
                             enciph_n_authent_logic> {
public:
  enciph_n_authent(wxWindow* parent, enciph_n_authent_env& env, wxWindowID id = -1,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~enciph_n_authent() override;

  const enciph_n_authent_layout& layout() const { return layout_; }

private:
  void finish(std::optional<int> code) override;
  void end_with(std::optional<int> code);
  void sne_timeout(wxTimerEvent& event);

  const long timer_id_ = wxNewId();
  wxTimer sne_timer_;
};
