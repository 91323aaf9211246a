// Speech through the desktop's speech server (speech-dispatcher), for a
// player who plays by ear. Its library is loaded only when speech is
// asked for; a server that is missing or stops answering leaves the game
// playing silently, said once on stderr. Nothing here ever holds up the
// game: the phrases go to a thread of their own.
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

// Starts the speech thread, which loads the library and connects.
std::unique_ptr<Speech> StartSpeech();
