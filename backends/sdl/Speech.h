// Speech through the desktop's speech server (speech-dispatcher), for a
// player who plays by ear: when asked for (--sprechen), or when the
// desktop's screen reader is on, as the accessibility bus says at the
// game's first phrase. Its library is loaded only then; a server that is
// missing or stops answering leaves the game playing silently, said once
// on stderr. Nothing here ever holds up the game: the phrases go to a
// thread of their own.
#pragma once

#include <memory>
#include <string>

class Speech {
 public:
  virtual ~Speech() = default;
  // Says the phrase after those still to be said.
  virtual void Say(const std::string& text) = 0;
  // Cuts off what is being said and what waits.
  virtual void Hush() = 0;
};

// The speech of the game; asked: --sprechen, else only with a screen reader.
std::unique_ptr<Speech> StartSpeech(bool asked);
