#include "backends/sdl/SdlAudio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>

#include "toolkit/Codecs.h"
#include "backends/sdl/MonotonicClock.h"

namespace {

// 256 frames at 44100 Hz: about 6 ms from a started sound to the device
// while it runs; a device that sleeps wakes and takes the sound at once.
constexpr int kWantRate = 44100;
constexpr int kWantChannels = 1;
constexpr int kWantFrames = 256;
// How long the device stays open with nothing to play: longer than the
// gap between two tones of a playback, so that a game keeps its stream.
constexpr std::int64_t kRestNs = 1000000000;
// At most this many held sounds wait behind the one playing; a device that
// stopped (it was unplugged) leaves no growing backlog.
constexpr std::size_t kMaxQueued = 4;

void Feed(void* userdata, Uint8* stream, int len);

SDL_AudioDeviceID OpenDevice(SDL_AudioSpec& have, void* userdata) {
  SDL_AudioSpec want{};
  want.freq = kWantRate;
  want.format = AUDIO_S16SYS;
  want.channels = kWantChannels;
  want.samples = kWantFrames;
  want.callback = Feed;
  want.userdata = userdata;
  SDL_AudioDeviceID dev =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (dev != 0) SDL_PauseAudioDevice(dev, 0);
  return dev;
}

// The ALSA library prints its own errors on stderr (eight lines when there
// is no sound card or server) before SDL can report one failure. SDL loads
// the library at run time and offers no way to its error handler, so it is
// reached here through the same shared library: the handler is global to
// it. Our own one-line report stays.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept open for SDL
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(QuietAlsaError);
}

// Waits until the monotonic clock reaches end_ns, by the caller's wait when
// there is one; false when that wait was cut short.
bool WaitUntil(const std::function<bool(std::int64_t)>& waitUntil, std::int64_t end_ns) {
  if (waitUntil) return waitUntil(end_ns);
  SleepUntilNs(end_ns);
  return true;
}

}  // namespace

// The device's thread takes the sound playing from here, under `lock`.
// While nothing plays it sleeps inside Feed until Play wakes it: a device
// fed silence would wake about 170 times a second for nothing, and one
// paused by SDL still does. SDL's own lock of the device is held by its
// thread meanwhile, so nothing here may call SDL_LockAudioDevice or
// SDL_PauseAudioDevice once the device runs.
struct SdlAudio::Impl {
  bool open = false;  // started
  bool silent = true;
  bool subsystem = false;  // holds a reference on SDL's audio subsystem
  bool ownDriver = false;  // started SDL's dummy driver itself
  SDL_AudioDeviceID dev = 0;
  SDL_AudioSpec have{};
  // Waves converted to the device's format, by name; under `lock` (the
  // device's thread adds to it too).
  std::unordered_map<std::string, std::vector<std::int16_t>> cache;

  // Held while the device opens, plays a sound, closes; taken before `lock`.
  SDL_mutex* device = nullptr;
  SDL_mutex* lock = nullptr;
  SDL_cond* wake = nullptr;                         // Play or Close for the sleeping device
  SDL_cond* handed = nullptr;                       // a wave was handed to the device to its end
  const std::vector<std::int16_t>* wave = nullptr;  // playing, or nullptr
  std::size_t pos = 0;
  std::uint64_t number = 0;  // of the wave playing
  // A synchronous sound whose wait has ended before the device took all of
  // it (a device that has just opened can be late by more than a buffer)
  // is held: it plays to its end, and the sounds started after it wait in
  // `queue` and follow in turn. Only the last of those may be unheld; a
  // sound started later takes its place. While nothing is held the queue
  // is empty.
  bool hold = false;
  struct Queued {
    const std::vector<std::int16_t>* wave;
    std::uint64_t number;
    bool held;
  };
  std::deque<Queued> queue;
  bool tail = false;          // a wave ended in the buffer handed out last
  std::uint64_t started = 0;  // number of the wave started last
  bool closing = false;
  // Since when the open device has had nothing to play (0: it plays, or
  // none is open). The closer, a thread of its own, closes the device
  // kRestNs after that; `rested` wakes it.
  std::int64_t idleSince = 0;
  SDL_cond* rested = nullptr;
  SDL_Thread* closer = nullptr;
  bool endCloser = false;
  // A wave started without waiting that is not converted yet: the device's
  // thread converts it before it plays it, so the sound starts a little
  // later instead of the game's next picture.
  struct Job {
    std::string name;
    std::vector<std::uint8_t> wav;
    std::uint64_t number = 0;
  };
  std::optional<Job> job;
};

namespace {

// Drops every sound that waits or plays unheld (`lock` held): a new sound
// starts, or the wait for one was cut short (`all`).
void DropUnheld(SdlAudio::Impl& m, bool all) {
  if (all) {
    m.queue.clear();
    m.hold = false;
  } else if (!m.queue.empty() && !m.queue.back().held) {
    m.queue.pop_back();
  }
  m.job.reset();
  if (!m.hold) {
    m.wave = nullptr;
    m.tail = false;
    m.pos = 0;
  }
}

void Feed(void* userdata, Uint8* stream, int len) {
  auto& m = *static_cast<SdlAudio::Impl*>(userdata);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  std::size_t n = static_cast<std::size_t>(len) / sizeof(std::int16_t), k = 0;
  SDL_LockMutex(m.lock);
  while (!m.closing && !m.wave && !m.tail && !m.job) SDL_CondWait(m.wake, m.lock);
  if (m.job && !m.closing && !(m.wave && m.hold)) {
    SdlAudio::Impl::Job job = std::move(*m.job);
    m.job.reset();
    const int rate = m.have.freq, channels = m.have.channels;
    SDL_UnlockMutex(m.lock);
    std::vector<std::int16_t> samples;
    const bool ok = SdlAudio::Convert(job.wav.data(), job.wav.size(), rate, channels, samples);
    SDL_LockMutex(m.lock);
    if (ok) {
      const auto& kept = m.cache.emplace(job.name, std::move(samples)).first->second;
      // Unless another sound started meanwhile, or the device closes.
      if (m.started == job.number && !m.job && !m.closing && !kept.empty()) {
        m.wave = &kept;
        m.number = job.number;
        m.hold = false;
        m.pos = 0;
      }
    }
  }
  const bool playing = m.wave != nullptr;
  while (m.wave && k < n) {
    const std::size_t take = std::min(n - k, m.wave->size() - m.pos);
    std::memcpy(out + k, m.wave->data() + m.pos, take * sizeof(std::int16_t));
    k += take;
    m.pos += take;
    if (m.pos >= m.wave->size()) {
      m.wave = nullptr;
      m.hold = false;
      m.pos = 0;
      if (!m.queue.empty()) {
        m.wave = m.queue.front().wave;
        m.number = m.queue.front().number;
        m.hold = m.queue.front().held;
        m.queue.pop_front();
      }
      m.tail = m.wave == nullptr;
      SDL_CondBroadcast(m.handed);
    }
  }
  if (!playing && m.tail) {
    // The device asks for more: it has the wave's last buffer playing,
    // and sleeps after this buffer of silence.
    m.tail = false;
  }
  if (!m.wave && !m.tail && !m.job && !m.closing && m.idleSince == 0) {
    m.idleSince = MonotonicNs();
    SDL_CondSignal(m.rested);
  }
  SDL_UnlockMutex(m.lock);
  std::memset(out + k, 0, (n - k) * sizeof(std::int16_t));
}

// No sound server: SDL has initialised its driver but cannot open it, and
// does not fall back by itself. Run on the dummy driver, silently.
void GoSilent(SdlAudio::Impl& m) {
  std::fprintf(stderr, "quorlx: no audio device (%s); playing silently\n", SDL_GetError());
  m.silent = true;
  SDL_AudioQuit();
  if (SDL_AudioInit("dummy") == 0) {
    m.ownDriver = !m.subsystem;
    m.dev = OpenDevice(m.have, &m);
  }
}

// Opens the device unless it is open (`device` held); false when there is
// none and the game plays silently.
bool EnsureDevice(SdlAudio::Impl& m) {
  if (m.silent) return false;
  if (m.dev != 0) return true;
  const SDL_AudioSpec before = m.have;
  SDL_LockMutex(m.lock);
  m.idleSince = MonotonicNs();  // until the first sound is handed over
  SDL_UnlockMutex(m.lock);
  m.dev = OpenDevice(m.have, &m);
  if (m.dev == 0) {
    GoSilent(m);
    return false;
  }
  // Waves converted for a device of another format are converted anew.
  if (m.have.freq != before.freq || m.have.channels != before.channels) m.cache.clear();
  SDL_CondSignal(m.rested);
  return true;
}

// Closes the device (`device` held, `lock` not): its thread may sleep in
// Feed, so it is woken for good first.
void CloseDevice(SdlAudio::Impl& m) {
  SDL_LockMutex(m.lock);
  m.closing = true;
  DropUnheld(m, true);
  SDL_CondBroadcast(m.wake);
  SDL_UnlockMutex(m.lock);
  if (m.dev != 0) SDL_CloseAudioDevice(m.dev);
  SDL_LockMutex(m.lock);
  m.dev = 0;
  m.pos = 0;
  m.tail = false;
  m.closing = false;
  m.idleSince = 0;
  SDL_UnlockMutex(m.lock);
}

// The closer: closes the device once it has had nothing to play for
// kRestNs, unless a sound starts meanwhile. Sleeps while none is open.
int RunCloser(void* userdata) {
  auto& m = *static_cast<SdlAudio::Impl*>(userdata);
  SDL_LockMutex(m.lock);
  while (!m.endCloser) {
    if (m.idleSince == 0) {
      SDL_CondWait(m.rested, m.lock);
      continue;
    }
    const std::int64_t left = m.idleSince + kRestNs - MonotonicNs();
    if (left > 0) {
      SDL_CondWaitTimeout(m.rested, m.lock, static_cast<Uint32>(left / 1000000 + 1));
      continue;
    }
    SDL_UnlockMutex(m.lock);
    SDL_LockMutex(m.device);
    SDL_LockMutex(m.lock);
    const bool still = !m.endCloser && m.idleSince != 0 && MonotonicNs() >= m.idleSince + kRestNs;
    SDL_UnlockMutex(m.lock);
    if (still) CloseDevice(m);
    SDL_UnlockMutex(m.device);
    SDL_LockMutex(m.lock);
  }
  SDL_UnlockMutex(m.lock);
  return 0;
}

// Holds the device's mutex for a scope.
class DeviceLock {
 public:
  explicit DeviceLock(SdlAudio::Impl& m) : m_(m) { SDL_LockMutex(m_.device); }
  ~DeviceLock() { SDL_UnlockMutex(m_.device); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SdlAudio::Impl& m_;
};

}  // namespace

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {
  impl_->device = SDL_CreateMutex();
  impl_->lock = SDL_CreateMutex();
  impl_->wake = SDL_CreateCond();
  impl_->handed = SDL_CreateCond();
  impl_->rested = SDL_CreateCond();
}

SdlAudio::~SdlAudio() {
  if (!impl_) return;  // left to the system
  Close();
  SDL_DestroyCond(impl_->rested);
  SDL_DestroyCond(impl_->handed);
  SDL_DestroyCond(impl_->wake);
  SDL_DestroyMutex(impl_->lock);
  SDL_DestroyMutex(impl_->device);
}

void SdlAudio::Start() {
  Impl& m = *impl_;
  if (m.open) return;
  m.open = true;
  SilenceAlsa();
  // How the desktop's sound settings show the game's stream: its name, its
  // icon and what it plays. SDL's PulseAudio driver passes on only the
  // name; the sound library takes the rest from the environment when SDL
  // connects (a value the user set stays). SDL's PipeWire driver reads the
  // role from its hint. Set here, before SDL's sound starts its threads.
  setenv("PULSE_PROP_media.role", "game", 0);
  setenv("PULSE_PROP_application.icon_name", "org.quorlx.QuorlX", 0);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "QuorlX");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
  m.endCloser = false;
  m.closer = SDL_CreateThread(RunCloser, "QuorlXAudioCloser", &m);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    m.subsystem = true;
    m.silent = false;
  } else {
    GoSilent(m);
  }
}

void SdlAudio::Open() {
  Start();
  DeviceLock hold(*impl_);
  EnsureDevice(*impl_);
}

void SdlAudio::Close() {
  Impl& m = *impl_;
  if (!m.open) return;
  SDL_LockMutex(m.lock);
  m.endCloser = true;
  SDL_CondSignal(m.rested);
  SDL_UnlockMutex(m.lock);
  SDL_WaitThread(m.closer, nullptr);
  m.closer = nullptr;
  {
    DeviceLock hold(m);
    CloseDevice(m);
  }
  if (m.subsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else if (m.ownDriver) {
    SDL_AudioQuit();
  }
  m.open = false;
  m.silent = true;
  m.subsystem = m.ownDriver = false;
  m.have = SDL_AudioSpec{};
  m.cache.clear();
  m.started = 0;
}

namespace {
// What the device's thread may still reach once it was left to the system.
SdlAudio::Impl* g_left_to_system = nullptr;
}  // namespace

void SdlAudio::LeaveToSystem() {
  Impl& m = *impl_;
  if (!m.open) return;
  SDL_LockMutex(m.device);  // a close under way ends first
  SDL_LockMutex(m.lock);
  m.endCloser = true;
  SDL_CondSignal(m.rested);
  // The close sound, waited for, is handed to the device to its end.
  const std::uint32_t limit = SDL_GetTicks() + 200;
  while (m.hold && static_cast<std::int32_t>(limit - SDL_GetTicks()) > 0) SDL_CondWaitTimeout(m.handed, m.lock, 10);
  DropUnheld(m, true);
  ++m.started;  // a wave being converted now is not started
  SDL_UnlockMutex(m.lock);
  SDL_UnlockMutex(m.device);
  // The device's thread sleeps in Feed until the process ends.
  g_left_to_system = impl_.release();
}

bool SdlAudio::Silent() const { return impl_->silent; }
int SdlAudio::Rate() const { return impl_->have.freq; }
int SdlAudio::Channels() const { return impl_->have.channels; }
int SdlAudio::BufferFrames() const { return impl_->have.samples; }

bool SdlAudio::Convert(const std::uint8_t* wav, std::size_t size, int rate, int channels,
                       std::vector<std::int16_t>& out) {
  if (!wav || size == 0 || size > 0x7FFFFFFF || rate <= 0 || channels <= 0 || channels > 8) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(wav, static_cast<int>(size));
  if (!rw) return false;
  SDL_AudioSpec spec{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return false;
  // The whole wave is converted in one go with SDL_AudioCVT: SDL 2.26's
  // SDL_AudioStream keeps back the last 512 input frames of a resampled
  // wave even after a flush (46 ms of an 11025 Hz sound).
  SDL_AudioCVT cvt;
  int built =
      SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, static_cast<Uint8>(channels), rate);
  bool ok = false;
  if (built >= 0) {
    std::vector<Uint8> work(static_cast<std::size_t>(len) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
    SDL_memcpy(work.data(), buf, len);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (built == 0) cvt.len_cvt = cvt.len;  // already in the device's format
    if (built == 0 || SDL_ConvertAudio(&cvt) == 0) {
      std::size_t samples = static_cast<std::size_t>(cvt.len_cvt) / sizeof(std::int16_t);
      samples -= samples % static_cast<std::size_t>(channels);
      out.resize(samples);
      SDL_memcpy(out.data(), work.data(), samples * sizeof(std::int16_t));
      ok = true;
    }
  }
  SDL_FreeWAV(buf);
  return ok;
}

void SdlAudio::Play(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async,
                    const std::function<bool(std::int64_t)>& waitUntil) {
  Impl& m = *impl_;
  const std::int64_t start = MonotonicNs();
  DeviceLock hold(m);
  if (!EnsureDevice(m)) {
    // Keep the game's timing: a synchronous sound takes its length.
    WavInfo info;
    if (async || !ParseWav(wav, size, info)) return;
    WaitUntil(waitUntil, start + static_cast<std::int64_t>(info.durationMs) * 1000000);
    return;
  }
  SDL_LockMutex(m.lock);
  auto it = m.cache.find(name);
  if (it == m.cache.end() && async) {
    if (!wav || size == 0) {
      SDL_UnlockMutex(m.lock);
      return;
    }
    // Converted and started by the device's thread, after the sounds held.
    DropUnheld(m, false);
    m.idleSince = 0;
    m.job = Impl::Job{name, std::vector<std::uint8_t>(wav, wav + size), ++m.started};
    SDL_CondSignal(m.wake);
    SDL_UnlockMutex(m.lock);
    return;
  }
  if (it == m.cache.end()) {
    SDL_UnlockMutex(m.lock);
    std::vector<std::int16_t> converted;
    if (!Convert(wav, size, m.have.freq, m.have.channels, converted)) return;
    SDL_LockMutex(m.lock);
    it = m.cache.emplace(name, std::move(converted)).first;
  }
  const std::vector<std::int16_t>& samples = it->second;
  const std::uint64_t number = ++m.started;
  DropUnheld(m, false);
  if (m.hold) {
    if (m.queue.size() >= kMaxQueued) m.queue.pop_front();
    if (!samples.empty()) m.queue.push_back({&samples, number, false});
  } else {
    m.wave = samples.empty() ? nullptr : &samples;
    m.number = number;
    m.tail = samples.empty();  // nothing to play: heard at the next buffer
  }
  m.idleSince = 0;
  SDL_CondSignal(m.wake);
  SDL_UnlockMutex(m.lock);
  if (async) return;
  // A synchronous sound ends on the clock, its length after it started,
  // wherever the device's own buffers stand. The device takes it a buffer
  // ahead, so it has it whole by then, unless the device had to open for
  // it first: then it is held, what is left plays to its end and the
  // sounds started next follow it.
  const std::int64_t frames = static_cast<std::int64_t>(samples.size() / m.have.channels);
  const std::int64_t end = start + frames * 1000000000 / m.have.freq;
  const bool waited = WaitUntil(waitUntil, end);
  SDL_LockMutex(m.lock);
  if (!waited) {
    if (m.started == number) DropUnheld(m, true);  // cut off at the next buffer
  } else if (m.wave && m.number == number) {
    m.hold = true;
  } else {
    for (Impl::Queued& q : m.queue)
      if (q.number == number) q.held = true;
  }
  SDL_UnlockMutex(m.lock);
}
