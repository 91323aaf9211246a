// The backend of the web build: a canvas in the page, its input, Web Audio
// and the page's clock. Waits yield to the browser (the build runs with
// Asyncify), so input arrives while the game sleeps or waits.
#pragma once

#include <memory>

#include "toolkit/Backend.h"

std::unique_ptr<Backend> CreateWebBackend();

// What the page's start (app/WebMain.cpp) calls besides.
// The settings file lives in the browser's storage: registers it as the
// INI layer's text store (SetIniTextStore).
void UseBrowserStorage();
// Tells the page that the game has ended; it offers a new start.
void ShowGameEnded();
