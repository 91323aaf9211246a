// The main window in a given state, either composed by the headless
// backend and written as a PPM picture, or shown for real through SDL, so
// that the end-to-end tests can compare the two pixel for pixel.
//   e2e_window_scenario --dump FILE SCENARIO
//   e2e_window_scenario SCENARIO
// Scenarios: idle (as the program starts), werk-disabled (the options
// button disabled, as during a game), strt-pressed (headless only: the
// left button held down on the start button), stopped (headless only: a
// game started and stopped with the stop button on the player's turn),
// player-turn (headless only: a game started and run to the player's turn),
// turn-green (as player-turn, with the green field due), turn-green:N (as
// turn-green, with N points scored already),
// list-view (the best list opened from the list button), list-after:N (the
// best list opened at the end of a game with N points; list-after:N:TEXT,
// headless only, with TEXT typed into the name field), key-turn
// (headless only: a game started with Enter, on the player's first turn),
// key-point (headless only: as key-turn, then the first field's digit
// pressed, on the player's turn of level 2).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "toolkit/Resources.h"
#include "backends/headless/HeadlessBackend.h"
#include "backends/sdl/SdlBackend.h"
#include "tests/e2e/Ppm.h"

int main(int argc, char** argv) {
  bool dump = argc == 4 && std::strcmp(argv[1], "--dump") == 0;
  if (!dump && argc != 2) {
    std::fprintf(stderr, "usage: %s [--dump FILE] SCENARIO\n", argv[0]);
    return 2;
  }
  std::string scenario = argv[argc - 1];
  std::unique_ptr<Backend> backend;
  if (dump) backend = std::make_unique<HeadlessBackend>();
  else backend = CreateSdlBackend();
  if (!backend) return 1;
  InitPlatform(std::move(backend));
  RegisterEmbeddedResources();
  Application->SetTitle("QuorlX");
  Application->CreateForm(Unit1::FormQuorl);
  if (scenario == "werk-disabled") {
    Unit1::FormQuorl->werk->SetEnabled(false);
  } else if (scenario == "strt-pressed" && dump) {
    auto* h = static_cast<HeadlessBackend*>(&CurrentBackend());
    h->Move(306, 36).Press();
    h->RunScript();
  } else if (scenario == "stopped" && dump) {
    auto* h = static_cast<HeadlessBackend*>(&CurrentBackend());
    h->Click(306, 36);
    h->RunScript();
    h->Wait(500).Click(463, 36);
    h->RunScript();
  } else if (scenario == "player-turn" && dump) {
    auto* h = static_cast<HeadlessBackend*>(&CurrentBackend());
    h->Click(306, 36);
    h->RunScript();
  } else if (scenario == "turn-green" || scenario.rfind("turn-green:", 0) == 0) {
    // A game started with the start button's handler and run to the
    // player's turn; the green field is the one due. With :N the game
    // holds N points already (90: the green field wins).
    Application->ProcessMessages();
    Unit1::FormQuorl->strtClick(Unit1::FormQuorl->strt);
    if (!Unit1::folge.empty()) Unit1::folge[0] = 0;
    if (scenario.size() > 11) Unit1::punkte = std::atoi(scenario.c_str() + 11);
  } else if ((scenario == "key-turn" || scenario == "key-point") && dump) {
    auto* h = static_cast<HeadlessBackend*>(&CurrentBackend());
    h->Key(VK_RETURN);
    h->RunScript();
    if (scenario == "key-point") {
      h->Wait(10).Key(VK_0 + 1 + Unit1::folge[0]);
      h->RunScript();
    }
  } else if (scenario == "list-view") {
    Unit1::FormQuorl->showliste(false);
  } else if (scenario.rfind("list-after:", 0) == 0) {
    Unit1::punkte = std::atoi(scenario.c_str() + 11);
    Unit1::FormQuorl->showliste(true);
    // list-after:N:TEXT (headless only): TEXT typed into the name field.
    if (const auto colon = scenario.find(':', 11); colon != std::string::npos && dump) {
      auto* h = static_cast<HeadlessBackend*>(&CurrentBackend());
      h->Type(scenario.substr(colon + 1));
      h->RunScript();
    }
  } else if (scenario != "idle") {
    std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
    return 2;
  }
  Application->ProcessMessages();
  if (dump) {
    if (!WritePpm(argv[2], Application->Frame(), Unit1::FormQuorl->Width(), Unit1::FormQuorl->Height())) return 1;
  } else {
    Application->Run();
  }
  ShutdownPlatform();
  return 0;
}
