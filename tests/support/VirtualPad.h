// A game controller of SDL's standard layout, with every button and axis,
// plugged in through SDL's virtual joystick: for the SDL backend's tests
// and the end-to-end tests' shim. Returns its device index, or -1.
#pragma once

#include <SDL.h>

inline int PlugInVirtualPad() {
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "QuorlX test controller";
  return SDL_JoystickAttachVirtualEx(&desc);
}
