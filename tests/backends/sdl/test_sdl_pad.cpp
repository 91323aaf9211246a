// The SDL backend's game controllers, through SDL's virtual joystick of
// the game-controller type: each button arrives by its place on the
// common layout (A green at the bottom, B red at the right, X blue at the
// left, Y yellow at the top), the d-pad and the left stick too, the
// others not at all; a controller plugged in after the start is heard,
// one plugged out is not.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "backends/sdl/SdlBackend.h"
#include "tests/support/VirtualPad.h"

namespace {

class SdlPadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No window: SDL hears a controller of a program without windows
    // whatever has the desktop's focus.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_ = CreateSdlBackend(1).release();
  }
  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
  }

  // Plugs in a virtual controller with every button and axis.
  void PlugIn() {
    Events();  // the backend is up
    index_ = PlugInVirtualPad();
    ASSERT_GE(index_, 0) << SDL_GetError();
    Events();  // the backend opens it
    joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
    ASSERT_NE(joystick_, nullptr);
  }

  void PlugOut() {
    SDL_JoystickDetachVirtual(index_);
    joystick_ = nullptr;
  }

  std::vector<InputEvent> Events() {
    std::vector<InputEvent> out;
    InputEvent ev;
    while (backend_->PollEvent(ev)) out.push_back(ev);
    return out;
  }

  static Backend* backend_;
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};
Backend* SdlPadTest::backend_ = nullptr;

TEST_F(SdlPadTest, ButtonsArriveByTheirPlace) {
  PlugIn();
  struct Case {
    SDL_GameControllerButton button;
    int pad;  // -1: the game hears nothing of it
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, PAD_A},
      {SDL_CONTROLLER_BUTTON_B, PAD_B},
      {SDL_CONTROLLER_BUTTON_X, PAD_X},
      {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_START, PAD_START},
      {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
      {SDL_CONTROLLER_BUTTON_GUIDE, -1},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, -1},
  };
  for (const Case& c : cases) {
    // The virtual controller's buttons are SDL's in their order.
    SDL_JoystickSetVirtualButton(joystick_, c.button, SDL_PRESSED);
    const std::vector<InputEvent> down = Events();
    SDL_JoystickSetVirtualButton(joystick_, c.button, SDL_RELEASED);
    const std::vector<InputEvent> up = Events();
    if (c.pad < 0) {
      EXPECT_TRUE(down.empty() && up.empty()) << c.button;
      continue;
    }
    ASSERT_EQ(down.size(), 1u) << c.button;
    EXPECT_EQ(down[0].kind, InputEvent::PadDown) << c.button;
    EXPECT_EQ(down[0].key, c.pad) << c.button;
    ASSERT_EQ(up.size(), 1u) << c.button;
    EXPECT_EQ(up[0].kind, InputEvent::PadUp) << c.button;
    EXPECT_EQ(up[0].key, c.pad) << c.button;
    EXPECT_EQ(up[0].device, down[0].device);
  }
  PlugOut();
  Events();
}

TEST_F(SdlPadTest, TheLeftStickArrivesAndTheRightDoesNot) {
  PlugIn();
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, -20000);
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_RIGHTX, 30000);
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
  const std::vector<InputEvent> ev = Events();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].kind, InputEvent::PadAxis);
  EXPECT_EQ(ev[0].key, PAD_AXIS_X);
  EXPECT_EQ(ev[0].x, 30000);
  EXPECT_EQ(ev[1].key, PAD_AXIS_Y);
  EXPECT_EQ(ev[1].x, -20000);
  PlugOut();
  Events();
}

// Plugged out, a controller is heard no more; plugged in again, it is.
TEST_F(SdlPadTest, PluggedOutAndInAgain) {
  PlugIn();
  SDL_Joystick* old = joystick_;
  PlugOut();
  Events();
  SDL_JoystickSetVirtualButton(old, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);  // gone: refused
  EXPECT_TRUE(Events().empty());
  PlugIn();
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  const std::vector<InputEvent> ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, InputEvent::PadDown);
  EXPECT_EQ(ev[0].key, PAD_A);
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  Events();
  PlugOut();
  Events();
}

}  // namespace
