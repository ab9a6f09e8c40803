// The controls of the two key choosers, which stand in the same places:
// the leaving button, the title, the note, the load button, the list, and
// the idle timer.
#pragma once

#include <wx/utils.h>

struct key_chooser_ids {
  inline static const long ID_BUTTON1 = wxNewId();
  inline static const long ID_STATICTEXT1 = wxNewId();
  inline static const long ID_STATICTEXT2 = wxNewId();
  inline static const long ID_BUTTON2 = wxNewId();
  inline static const long ID_LISTBOX1 = wxNewId();
  inline static const long ID_TIMER1 = wxNewId();
};
