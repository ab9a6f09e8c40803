#include "ecrypt/cap_questn_layout.h"

#include "ecrypt_grid.h"

using namespace grid_align;

namespace {
constexpr int text_points = 9;
constexpr int legacy_points = 7;
const wxSize key_size(314, 20);
}  // namespace

void cap_questn_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  ecrypt_grid g(d, parent, id);

  abort = g.button(ids.button1, "Abort", "ID_BUTTON1", text_points);
  abort->SetBackgroundColour(wxColour(247, 112, 112));
  g.put(abort, centred);
  hint = g.put(g.label(ids.text1, "Label", "ID_STATICTEXT1", text_points), centred);
  capped = g.button(ids.button2, "Do Capped crypt", "ID_BUTTON2", text_points);
  capped->SetBackgroundColour(wxColour(137, 228, 252));
  g.put(capped, centred);

  g.spacer();
  key = g.field(ids.field1, "ID_TEXTCTRL1", key_size, text_points, wxEmptyString,
                wxTE_PROCESS_ENTER | wxTE_PASSWORD);
  key->SetBackgroundColour(wxColour(247, 169, 143));
  g.put(key, centred);
  g.spacer();

  g.spacer();
  g.spacer();
  legacy = g.put(
      g.box(ids.check1, "use legacy KDF", "ID_CHECKBOX1", wxDefaultSize, legacy_points), centred);

  g.finish();
}
