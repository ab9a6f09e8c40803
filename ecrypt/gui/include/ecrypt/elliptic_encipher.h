// The dialog that enciphers a file for the holder of a public key: the file,
// the recipient's key (current, from the store or from a ".pell" file), the
// base cipher, the RARU cap box and the cipher file's path, and "Do
// Encipher" (elliptic_encipher_logic.h holds what each handler does). Build
// it with the main window as parent, show it modally and destroy it; it
// always ends with wxID_CANCEL ("Exit/Cancel", the close box, a refused
// guard). When the guard refuses at construction ShowModal returns at once.
// "Do Encipher" keeps it open. Main thread only.
#pragma once

#include <optional>

#include "ecrypt/elliptic_encipher_layout.h"
#include "ecrypt/elliptic_encipher_logic.h"
#include "ecrypt/encipher_window.h"

class elliptic_encipher
    : public encipher_window<elliptic_encipher_env, elliptic_encipher_layout, encipher_fields,
                             elliptic_encipher_logic> {
public:
  elliptic_encipher(wxWindow* parent, elliptic_encipher_env& env, wxWindowID id = -1);
  ~elliptic_encipher() override;

private:
  void finish(std::optional<int> code) override;
};
