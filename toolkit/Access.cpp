#include "toolkit/Access.h"

#include "toolkit/Backend.h"

void Announce(const std::string& text) {
  if (HasBackend() && !text.empty()) CurrentBackend().Announce(text);
}

void HushAnnouncements() {
  if (HasBackend()) CurrentBackend().Hush();
}

bool ReducedMotion() { return HasBackend() && CurrentBackend().ReducedMotion(); }
