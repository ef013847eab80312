// The program entry of an Appkit program: runs its global application object.
#include <cstdio>

#include "appkit/vrt_app.h"

int main() {
  CVrtApp* const application = CVrtApp::Current();
  if (application == nullptr) {
    std::fputs("This program defines no application object.\n", stderr);
    return CVrtApp::kUnhandledExceptionExitCode;
  }
  return application->Run();
}
