// Preloaded into the game by an end-to-end test: SDL cannot give the window
// a framebuffer, as on a display that offers nothing to draw with.
extern "C" void* SDL_GetWindowSurface(void*) { return nullptr; }
