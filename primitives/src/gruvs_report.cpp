// Messages of the Gruvs primitives. A worker thread shows nothing: its
// creator learns of the failure from the result and reports it.
#include <wx/thread.h>

#include "common/report.h"
#include "gruvs_util.h"

namespace gruvs {

void news(const wxString& text) {
  if (wxThread::IsMain()) news_message(text);
}

void thrown(const wxString& text, int seconds) {
  if (wxThread::IsMain()) throw_msg(text, seconds);
}

}  // namespace gruvs
