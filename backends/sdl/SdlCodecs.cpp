// Decoding of .bmp pictures through SDL's own reader. Needs no SDL_Init.
#include <SDL.h>

#include <climits>

#include "toolkit/Codecs.h"

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& out) {
  out = DecodedImage{};
  if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) return false;
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (!loaded) return false;
  // One known layout for every depth: a palette picture expands to its
  // exact palette colours, 24-bit pictures keep theirs. XBGR8888 read as a
  // 32-bit value is 0x00BBGGRR.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XBGR8888, 0);
  SDL_FreeSurface(loaded);
  if (!s) return false;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  out.width = s->w;
  out.height = s->h;
  out.pixels.resize(static_cast<std::size_t>(s->w) * s->h);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) out.pixels[static_cast<std::size_t>(y) * s->w + x] = row[x] & 0xFFFFFF;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return out.width > 0 && out.height > 0;
}
