// The application object: registers the picture handlers and the window
// reporter, creates the main window (which runs the start-up), shows it and
// makes it the top window. The program-wide context and the wiring of the
// layers are made by the program entry and outlive the application.
#pragma once

#include <wx/app.h>

#include "app/paxhold_frame.h"

class paxholdApp : public wxApp {
public:
  explicit paxholdApp(frame_services& services) : services_(services) {}
  ~paxholdApp() override;
  bool OnInit() override;

private:
  frame_services& services_;
};

// The toolkit's build-option check, then a new application object.
paxholdApp* paxholdApp_create(frame_services& services);
