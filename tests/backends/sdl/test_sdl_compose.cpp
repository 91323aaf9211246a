// An input method's compositions through the SDL backend, as SDL hands
// them over: each state of the composition whole (one of 32 bytes or more
// in SDL's extended event), empty when it is cancelled or after its
// commit, and the commit as final text in pieces of at most 31 bytes. The
// composition shows in the focused field as it grows; committed text
// stays, a cancelled composition leaves nothing. Its text is from no key,
// so a key held through a key hold does not keep it out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backends/sdl/SdlBackend.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

namespace {

class SdlComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    InitPlatform(CreateSdlBackend(1));
    Application->CreateForm(form_);
    edit_ = new TEdit(form_);
    edit_->SetParent(form_);
    edit_->SetBounds(0, 0, 200, 20);
    // As the name field does: the first key it ever takes is upper-cased.
    edit_->OnKeyPress = [this](TObject*, char32_t& k) {
      if (!first_taken_ && k >= U'a' && k <= U'z') k += U'A' - U'a';
      first_taken_ = true;
    };
    edit_->SetFocus();
    Application->ProcessMessages();  // SDL's video is up
  }
  void TearDown() override { ShutdownPlatform(); }

  // What SDL sends for a composition's state.
  static void Composing(const std::string& text) {
    SDL_Event e{};
    e.common.timestamp = SDL_GetTicks();
    if (text.size() < SDL_TEXTEDITINGEVENT_TEXT_SIZE) {
      e.type = SDL_TEXTEDITING;
      SDL_strlcpy(e.edit.text, text.c_str(), sizeof e.edit.text);
    } else {
      e.type = SDL_TEXTEDITING_EXT;
      e.editExt.text = SDL_strdup(text.c_str());
    }
    SDL_PushEvent(&e);
  }
  // And for a commit: pieces of at most 31 bytes, of whole characters.
  static void Committed(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
      std::size_t n = std::min<std::size_t>(text.size() - at, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
      while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      e.common.timestamp = SDL_GetTicks();
      SDL_strlcpy(e.text.text, text.substr(at, n).c_str(), sizeof e.text.text);
      SDL_PushEvent(&e);
      at += n;
    }
  }
  static void Key(SDL_Keycode sym, SDL_Scancode code, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.common.timestamp = SDL_GetTicks();
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  }

  TForm* form_ = nullptr;
  TEdit* edit_ = nullptr;
  bool first_taken_ = false;
};

// A word composed and committed, one cancelled, a commit followed by a new
// composition, a composition of more than 32 bytes, each ending in the field.
TEST_F(SdlComposeTest, TheFieldShowsTheCompositionAndKeepsWhatWasCommitted) {
  const std::string longWord = "Donaudampfschifffahrtskapitänsmütze";  // 37 bytes
  // EmptiedAndCommitted: the composition emptied and the commit at once,
  // as an input method ends a composition in one of its answers.
  // PassedLeft: Left passed on by the input method after it emptied and
  // committed its composition, in SDL's order: the key first.
  enum Kind { Compose, Commit, EmptiedAndCommitted, PassedLeft, HeldKey };
  struct Step {
    Kind kind;
    std::string text;
    std::string shown;  // the field's text after it
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"composed then committed",
       {{Compose, "A", "A"},
        {Compose, "An", "An"},
        {Compose, "Anna", "Anna"},
        {Commit, "Anna", "Anna"},
        {Compose, "", "Anna"}}},
      {"emptied before the commit",
       {{Compose, "anna", "Anna"}, {EmptiedAndCommitted, "anna", "Anna"}, {Compose, "", "Anna"}}},
      // The commit comes before the key: x goes before the last letter.
      {"a key passed on after the commit",
       {{Compose, "eva", "Eva"}, {PassedLeft, "eva", "Eva"}, {Commit, "x", "Evxa"}}},
      {"cancelled", {{Compose, "Ma", "Ma"}, {Compose, "Mar", "Mar"}, {Compose, "", ""}}},
      {"corrected while composed", {{Compose, "Mari", "Mari"}, {Compose, "Marl", "Marl"}, {Commit, "Marl", "Marl"}}},
      {"a commit, then a new composition",
       {{Compose, "Anna", "Anna"},
        {Commit, "Anna ", "Anna "},
        {Compose, "", "Anna "},
        {Compose, "Mar", "Anna Mar"},
        {Compose, "Maria", "Anna Maria"}}},
      {"a long composition", {{Compose, longWord, longWord}, {Commit, longWord, longWord}, {Compose, "", longWord}}},
      {"a long composition cancelled", {{Compose, "Do", "Do"}, {Compose, longWord, longWord}, {Compose, "", ""}}},
      // Backspace held through a key hold: its repeats type nothing, the
      // input method's text is no repeat of it.
      {"after a key held through a hold",
       {{HeldKey, "", ""}, {Compose, "Anna", "Anna"}, {Commit, "Anna", "Anna"}, {Compose, "", "Anna"}}},
  };
  for (const Case& c : cases) {
    edit_->SetText("");
    first_taken_ = false;
    for (const Step& s : c.steps) {
      if (s.kind == Compose) Composing(s.text);
      if (s.kind == PassedLeft) Key(SDLK_LEFT, SDL_SCANCODE_LEFT, false);
      if (s.kind == EmptiedAndCommitted || s.kind == PassedLeft) Composing("");
      if (s.kind == Commit || s.kind == EmptiedAndCommitted || s.kind == PassedLeft) Committed(s.text);
      if (s.kind == HeldKey) {
        {
          auto hold = Application->HoldKeys();
          Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false);
          Application->ProcessMessages();
        }
        Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);
      }
      Application->ProcessMessages();
      EXPECT_EQ(edit_->Text(), s.shown) << c.name << ": after \"" << s.text << "\"";
    }
  }
}

// As the backend hands them out: a composition's states and its commit are
// text from no key; the text a key types right after its press is that key's.
TEST_F(SdlComposeTest, ACompositionIsTextFromNoKey) {
  Key(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
  Composing("Ann");
  Committed("Anna");
  Key(SDLK_a, SDL_SCANCODE_A, false);
  Committed("a");
  std::vector<InputEvent> got;
  InputEvent ev;
  while (CurrentBackend().PollEvent(ev))
    if (ev.kind == InputEvent::Text) got.push_back(ev);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[0].composing);
  EXPECT_EQ(got[0].text, "Ann");
  EXPECT_EQ(got[0].code, 0);
  EXPECT_FALSE(got[1].composing);
  EXPECT_EQ(got[1].text, "Anna");
  EXPECT_EQ(got[1].code, 0);
  EXPECT_EQ(got[2].text, "a");
  EXPECT_NE(got[2].code, 0);
}

}  // namespace
