// The main window created as the program creates it, in the headless
// backend, with its settings file in a folder of the test's own.
#pragma once

#include "tests/support/QuorlFixture.h"

class WindowFixture : public quorlx_test::QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    Start();
    Application->SetTitle("QuorlX");
    Application->ProcessMessages();
    backend = backend_;
  }

  HeadlessBackend* backend = nullptr;
};
