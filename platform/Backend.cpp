/*
 * Owns the backend in use: asking for it before SetBackend aborts the program, and setting another
 * destroys the former one.
 */
#include "platform/Backend.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::unique_ptr<Backend> g_backend;
}

Backend& CurrentBackend() {
  if (!g_backend) {
    std::fprintf(stderr, "quorlx: no backend installed\n");
    std::abort();
  }
  return *g_backend;
}

void SetBackend(std::unique_ptr<Backend> backend) { g_backend = std::move(backend); }

bool HasBackend() { return g_backend != nullptr; }
