// A fixture that creates the main window in the headless backend, with the
// settings file in a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Unit1.h"
#include "platform/Resources.h"
#include "platform/headless/HeadlessBackend.h"
#include "settings/SharedFolder.h"

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quorlx-window-XXXXXX";
    dir = mkdtemp(tmpl);
    shared = dir + "/shared/";
    std::filesystem::create_directories(shared);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    Unit1::SetSharedFolderForTests(shared);
    CreateWindow();
  }

  void CreateWindow() {
    auto b = std::make_unique<HeadlessBackend>();
    backend = b.get();
    InitPlatform(std::move(b));
    RegisterEmbeddedResources();
    ResetState();
    Application->SetTitle("QuorlX");
    Application->CreateForm(Unit1::FormQuorl);
    Application->ProcessMessages();
  }

  // The unit's state as at program start.
  static void ResetState() {
    using namespace Unit1;
    folge.clear();
    stufe = zug = punkte = 0;
    tempo = 0;
    laeuft = computer = abbruch = klingt = letzter = gross = false;
    laut = true;
    hund = 0;
    viel = false;
    ohne = true;
    schnell = 0;
  }

  void TearDown() override {
    ShutdownPlatform();
    Unit1::FormQuorl = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string SettingsPath() const { return shared + "QuorlX.mrk"; }

  HeadlessBackend* backend = nullptr;
  std::string dir;
  std::string shared;
};
