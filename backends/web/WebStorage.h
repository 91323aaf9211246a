// The settings file of the web build lives in the browser's storage.
#pragma once

void UseBrowserStorage();
