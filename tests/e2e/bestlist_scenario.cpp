// The main window with the best-list screen open, reading the settings
// file as the program does; either composed by the headless backend and
// written as a PPM picture, or shown for real through SDL so that the
// end-to-end tests can type into it and compare it pixel for pixel.
//   e2e_bestlist_scenario [--dump FILE] SCENARIO
// Scenarios: view (opened from the list button), after:N (opened at the
// end of a game with N points).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "platform/Resources.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/e2e/Ppm.h"

int main(int argc, char** argv) {
  bool dump = argc == 4 && std::strcmp(argv[1], "--dump") == 0;
  if (!dump && argc != 2) {
    std::fprintf(stderr, "usage: %s [--dump FILE] SCENARIO\n", argv[0]);
    return 2;
  }
  std::string scenario = argv[argc - 1];
  bool after = scenario.rfind("after:", 0) == 0;
  if (!after && scenario != "view") {
    std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
    return 2;
  }
  std::unique_ptr<Backend> backend;
  if (dump) backend = std::make_unique<HeadlessBackend>();
  else backend = CreateSdlBackend();
  if (!backend) return 1;
  InitPlatform(std::move(backend));
  RegisterEmbeddedResources();
  Application->SetTitle("QuorlX");
  Application->CreateForm(Unit1::FormQuorl);
  if (after) Unit1::punkte = std::atoi(scenario.c_str() + 6);
  Unit1::FormQuorl->showliste(after);
  Application->ProcessMessages();
  if (dump) {
    if (!WritePpm(argv[2], Application->Frame(), Unit1::FormQuorl->Width(), Unit1::FormQuorl->Height())) return 1;
  } else {
    Application->Run();
  }
  ShutdownPlatform();
  return 0;
}
