// The program entry: the program-wide objects, the wiring of the layers,
// then the toolkit, which runs the application object.
#include <wx/app.h>
#include <wx/init.h>

#include "app/app_wiring.h"
#include "app/context.h"
#include "app/paxhold_app.h"

int main(int argc, char** argv) {
  program_context ctx;
  app_wiring wiring(ctx);
  wxApp::SetInstance(paxholdApp_create(wiring.services()));
  return wxEntry(argc, argv);
}
