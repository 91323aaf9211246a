// PlaySound: finding the wave resource and handing it to the backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/Backend.h"
#include "toolkit/Resources.h"
#include "toolkit/Sound.h"

namespace {

// A backend that records the waves it is asked to play and does nothing
// else.
class WaveRecorder : public Backend {
 public:
  struct Call {
    std::string name;
    const std::uint8_t* data;
    std::size_t size;
    bool async;
  };
  std::vector<Call>* calls;
  explicit WaveRecorder(std::vector<Call>* c) : calls(c) {}

  void PlayWave(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async) override {
    calls->push_back({name, wav, size, async});
  }
  std::uint32_t Ticks() override { return 0; }
  void Sleep(std::uint32_t) override {}
  std::uint64_t Seed() override { return 0; }
  void CreateWindow(const std::string&, int, int) override {}
  void SetCaption(const std::string&) override {}
  void SetIcon(const std::vector<CursorImage>&) override {}
  void ShowWindow() override {}
  void DestroyWindow() override {}
  void Present(const std::uint32_t*, int, int) override {}
  TPoint WindowPosition() override { return {0, 0}; }
  void SetWindowPosition(TPoint) override {}
  void Minimize() override {}
  void ShowMessage(const std::string&, const std::string&, int) override {}
  bool PollEvent(InputEvent&) override { return false; }
  bool TakeCloseRequest() override { return false; }
  void PlaceWindowUnderPointer(TPoint) override {}
  void WaitEvent(std::uint32_t) override {}
  TPoint PointerPosition() override { return {0, 0}; }
  void WarpPointer(TPoint) override {}
  std::string ClipboardText() override { return {}; }
  CursorHandle CreateCursor(const CursorImage&) override { return nullptr; }
  void SetCursor(CursorHandle, bool) override {}
};

const std::uint8_t kKarte[] = {1, 2, 3};
const std::uint8_t kHndPicture[] = {4, 5};
const ResourceEntry kTable[] = {
    {"WAVE", "KARTE", kKarte, sizeof kKarte},
    {"BITMAP", "HND", kHndPicture, sizeof kHndPicture},
};

class PlaySoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetResourceTable(kTable, std::size(kTable));
    SetBackend(std::make_unique<WaveRecorder>(&calls));
  }
  void TearDown() override {
    SetBackend(nullptr);
    SetResourceTable(nullptr, 0);
  }
  std::vector<WaveRecorder::Call> calls;
};

TEST_F(PlaySoundTest, FindsTheWaveWhateverTheCaseAndPassesTheMode) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    bool async;
  };
  const Case cases[] = {
      {"karte", SND_RESOURCE, false},
      {"Karte", SND_RESOURCE | SND_ASYNC, true},
      {"KARTE", SND_ASYNC, true},
      {"karte", SND_SYNC, false},
  };
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_TRUE(PlaySound(c.name, c.flags)) << c.name;
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0].name, "KARTE");
    EXPECT_EQ(calls[0].data, kKarte);
    EXPECT_EQ(calls[0].size, sizeof kKarte);
    EXPECT_EQ(calls[0].async, c.async) << c.name << " flags " << c.flags;
  }
}

TEST_F(PlaySoundTest, ANameThatIsNotAWavePlaysNothing) {
  // "hnd" is a picture, not a sound; "" and "kart" are nothing at all.
  for (const char* name : {"klick", "hnd", "", "kart", "karte "}) {
    EXPECT_FALSE(PlaySound(name, SND_RESOURCE)) << name;
    EXPECT_FALSE(PlaySound(name, SND_RESOURCE | SND_ASYNC)) << name;
  }
  EXPECT_TRUE(calls.empty());
}

}  // namespace
