/*
 * Puts the pool's questions to the user in modal dialogs, checking the thread before any window is
 * made.
 */
#include "primitives/pool_prompts_gui.h"

#include <wx/thread.h>

#include "common/ask_input.h"
#include "primitives/private_chooser.h"

wxString gui_pool_prompts::select_file(const wxString& message) {
  if (!wxThread::IsMain()) return wxString();
  return choose_private_file(message);
}

int gui_pool_prompts::ask_input(const wxString& prompt, wxString& answer) {
  if (!wxThread::IsMain()) {
    answer.clear();
    return 0;
  }
  AskInput dialog(nullptr, prompt, &answer, wxID_ANY);
  // Every modal result but 1 becomes 0, so the caller sees just two outcomes.
  return dialog.ShowModal() == 1 ? 1 : 0;
}
