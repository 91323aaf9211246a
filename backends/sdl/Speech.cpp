#include "backends/sdl/Speech.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <speech-dispatcher/libspeechd.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The functions of libspeechd the game uses, found at run time: the
// program does not link the library, so a machine without it starts as
// ever and one with it loads it only when speech is asked for.
struct Speechd {
  decltype(&spd_open) open = nullptr;
  decltype(&spd_close) close = nullptr;
  decltype(&spd_say) say = nullptr;
  decltype(&spd_cancel) cancel = nullptr;
  decltype(&spd_set_language) language = nullptr;

  bool Load() {
    void* lib = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    open = reinterpret_cast<decltype(open)>(dlsym(lib, "spd_open"));
    close = reinterpret_cast<decltype(close)>(dlsym(lib, "spd_close"));
    say = reinterpret_cast<decltype(say)>(dlsym(lib, "spd_say"));
    cancel = reinterpret_cast<decltype(cancel)>(dlsym(lib, "spd_cancel"));
    language = reinterpret_cast<decltype(language)>(dlsym(lib, "spd_set_language"));
    return open && close && say && cancel && language;
  }
};

// What the game and the speech thread share. The thread keeps it as long
// as it runs: a program that ends while the server is slow to answer
// does not wait for it.
struct Queue {
  struct Job {
    bool hush;
    std::string text;
  };
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool ending = false;
  bool silent = false;

  void Put(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (silent || ending) return;
      // A hush leaves what still waits unsaid.
      if (job.hush) jobs.clear();
      jobs.push_back(std::move(job));
    }
    wake.notify_one();
  }

  void GoSilent(const char* why) {
    std::fprintf(stderr, "quorlx: no speech: %s; the game plays on without it\n", why);
    std::lock_guard<std::mutex> lock(mutex);
    silent = true;
    jobs.clear();
  }
};

void Speak(std::shared_ptr<Queue> q) {
  // A server that goes away makes a write fail, not end the program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  Speechd spd;
  if (!spd.Load()) {
    q->GoSilent("libspeechd.so.2 cannot be loaded (is speech-dispatcher installed?)");
    return;
  }
  SPDConnection* c = spd.open("quorlx", "main", nullptr, SPD_MODE_SINGLE);
  if (!c) {
    q->GoSilent("the speech server cannot be reached");
    return;
  }
  spd.language(c, "de");
  for (;;) {
    Queue::Job job;
    {
      std::unique_lock<std::mutex> lock(q->mutex);
      q->wake.wait(lock, [&q] { return q->ending || !q->jobs.empty(); });
      if (q->ending) break;
      job = std::move(q->jobs.front());
      q->jobs.pop_front();
    }
    const int said = job.hush ? spd.cancel(c) : spd.say(c, SPD_MESSAGE, job.text.c_str());
    if (said < 0) {
      q->GoSilent("the speech server stopped answering");
      break;
    }
  }
  spd.close(c);
}

class DispatcherSpeech : public Speech {
 public:
  DispatcherSpeech() : q_(std::make_shared<Queue>()) { std::thread(Speak, q_).detach(); }
  ~DispatcherSpeech() override {
    {
      std::lock_guard<std::mutex> lock(q_->mutex);
      q_->ending = true;
    }
    q_->wake.notify_one();
  }

  void Say(const std::string& text) override { q_->Put({false, text}); }
  void Hush() override { q_->Put({true, ""}); }

 private:
  std::shared_ptr<Queue> q_;
};

}  // namespace

std::unique_ptr<Speech> StartSpeech() { return std::make_unique<DispatcherSpeech>(); }
