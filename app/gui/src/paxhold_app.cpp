/*
 * Installs the image handlers and the reporter before creating the frame, because the frame's
 * constructor already loads pictures and runs the start-up with its messages.
 */
#include "app/paxhold_app.h"

#include <wx/image.h>

#include "common/gui_reporter.h"

paxholdApp::~paxholdApp() = default;

bool paxholdApp::OnInit() {
  wxInitAllImageHandlers();
  install_gui_reporter();
  auto* frame = new paxholdFrame(nullptr, wxID_ANY, services_);
  frame->Show();
  SetTopWindow(frame);
  return true;
}

paxholdApp* paxholdApp_create(frame_services& services) {
  wxAppConsoleBase::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "quilmk");
  return new paxholdApp(services);
}
