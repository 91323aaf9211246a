// Preloaded into the game by an end-to-end test: SDL cannot make a
// renderer, as on a display that offers nothing to draw with.
extern "C" void* SDL_CreateRenderer(void*, int, unsigned) { return nullptr; }
