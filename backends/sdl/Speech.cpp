#include "backends/sdl/Speech.h"

#include <dbus/dbus.h>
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

// Whether the desktop's screen reader is on: the accessibility bus's
// ScreenReaderEnabled, asked on the session bus (org.a11y.Bus, where the
// desktop keeps it). libdbus is found at run time like libspeechd (SDL
// has it loaded already on a desktop with a session bus); no bus, no
// accessibility bus or no answer within a second means it is off.
bool ScreenReaderOn() {
  void* lib = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
#define QX_DBUS(name) auto name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name))
  QX_DBUS(dbus_error_init);
  QX_DBUS(dbus_error_free);
  QX_DBUS(dbus_bus_get_private);
  QX_DBUS(dbus_connection_close);
  QX_DBUS(dbus_connection_unref);
  QX_DBUS(dbus_connection_set_exit_on_disconnect);
  QX_DBUS(dbus_message_new_method_call);
  QX_DBUS(dbus_message_set_auto_start);
  QX_DBUS(dbus_message_append_args);
  QX_DBUS(dbus_connection_send_with_reply_and_block);
  QX_DBUS(dbus_message_unref);
  QX_DBUS(dbus_message_iter_init);
  QX_DBUS(dbus_message_iter_get_arg_type);
  QX_DBUS(dbus_message_iter_recurse);
  QX_DBUS(dbus_message_iter_get_basic);
#undef QX_DBUS
  if (!dbus_error_init || !dbus_error_free || !dbus_bus_get_private || !dbus_connection_close ||
      !dbus_connection_unref || !dbus_connection_set_exit_on_disconnect || !dbus_message_new_method_call ||
      !dbus_message_set_auto_start || !dbus_message_append_args || !dbus_connection_send_with_reply_and_block ||
      !dbus_message_unref || !dbus_message_iter_init || !dbus_message_iter_get_arg_type || !dbus_message_iter_recurse ||
      !dbus_message_iter_get_basic)
    return false;
  DBusError err;
  dbus_error_init(&err);
  DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
  dbus_error_free(&err);
  if (!bus) return false;
  dbus_connection_set_exit_on_disconnect(bus, false);
  bool on = false;
  if (DBusMessage* ask =
          dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get")) {
    // Asking starts nothing: a desktop without the accessibility bus
    // running has no screen reader on.
    dbus_message_set_auto_start(ask, false);
    const char* iface = "org.a11y.Status";
    const char* prop = "ScreenReaderEnabled";
    dbus_message_append_args(ask, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &prop, DBUS_TYPE_INVALID);
    dbus_error_init(&err);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, ask, 1000, &err);
    dbus_error_free(&err);
    DBusMessageIter it, value;
    if (reply && dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
      dbus_message_iter_recurse(&it, &value);
      if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_BOOLEAN) {
        dbus_bool_t b = false;
        dbus_message_iter_get_basic(&value, &b);
        on = b;
      }
    }
    if (reply) dbus_message_unref(reply);
    dbus_message_unref(ask);
  }
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return on;
}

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

void Speak(std::shared_ptr<Queue> q, bool asked) {
  // A server that goes away makes a write fail, not end the program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  if (!asked && !ScreenReaderOn()) {
    // Nobody listens: the game stays silent, and says nothing about it.
    std::lock_guard<std::mutex> lock(q->mutex);
    q->silent = true;
    q->jobs.clear();
    return;
  }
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

// The thread starts with the first phrase: a game that says nothing (at
// rest, or until its first start) has loaded nothing and asked nobody.
class DispatcherSpeech : public Speech {
 public:
  explicit DispatcherSpeech(bool asked) : q_(std::make_shared<Queue>()), asked_(asked) {}
  ~DispatcherSpeech() override {
    {
      std::lock_guard<std::mutex> lock(q_->mutex);
      q_->ending = true;
    }
    q_->wake.notify_one();
  }

  void Say(const std::string& text) override {
    Begin();
    q_->Put({false, text});
  }
  void Hush() override {
    if (started_) q_->Put({true, ""});
  }

 private:
  void Begin() {
    if (started_) return;
    started_ = true;
    std::thread(Speak, q_, asked_).detach();
  }
  std::shared_ptr<Queue> q_;
  bool asked_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<Speech> StartSpeech(bool asked) { return std::make_unique<DispatcherSpeech>(asked); }
