#include "bench/BenchReference.h"

#include <memory>

#include "app/Unit1.h"
#include "toolkit/Codecs.h"
#include "toolkit/Resources.h"
#include "backends/headless/HeadlessBackend.h"
#include "settings/SharedFolder.h"

namespace benchref {

void ComposeIdle(std::vector<std::uint32_t>& frame, int& w, int& h) {
  Unit1::SetSharedFolderForTests("/nonexistent/");
  InitPlatform(std::make_unique<HeadlessBackend>());
  RegisterEmbeddedResources();
  Application->CreateForm(Unit1::FormQuorl);
  Application->ProcessMessages();
  // The unchecked cast relies on the HeadlessBackend handed to InitPlatform above.
  auto& b = static_cast<HeadlessBackend&>(CurrentBackend());
  // Copied out before the shutdown, as b merely refers to the platform's backend.
  frame = b.LastFrame();
  w = b.FrameWidth();
  h = b.FrameHeight();
  ShutdownPlatform();
}

bool LoadBitmap(const char* name, int& w, int& h, std::vector<std::uint32_t>& pixels) {
  RegisterEmbeddedResources();
  auto r = FindResource(RT_BITMAP, name);
  DecodedImage img;
  // Decoding into a local image leaves the caller's w, h and pixels unchanged on failure.
  if (!r || !DecodeBmp(r->data, r->size, img)) return false;
  w = img.width;
  h = img.height;
  pixels = std::move(img.pixels);
  return true;
}

std::string UserName() { return Unit1::benutzername(); }

}  // namespace benchref
