#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/Codecs.h"
#include "platform/sdl/MonotonicClock.h"

namespace {

// 256 frames at 44100 Hz: about 6 ms from a started sound to the device
// while it runs; a device that sleeps wakes and takes the sound at once.
constexpr int kWantRate = 44100;
constexpr int kWantChannels = 1;
constexpr int kWantFrames = 256;
// How long the device stays open with nothing to play: longer than the
// gap between two tones of a playback, so that a game keeps its stream.
constexpr std::int64_t kRestNs = 1000000000;

void Feed(void* userdata, Uint8* stream, int len);

SDL_AudioDeviceID OpenDevice(SDL_AudioSpec& have, void* userdata) {
  SDL_AudioSpec want{};
  want.freq = kWantRate;
  want.format = AUDIO_S16SYS;
  want.channels = kWantChannels;
  want.samples = kWantFrames;
  want.callback = Feed;
  want.userdata = userdata;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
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
  SDL_cond* wake = nullptr;   // Play or Close for the sleeping device
  SDL_cond* handed = nullptr;  // a wave was handed to the device to its end
  const std::vector<std::int16_t>* wave = nullptr;  // playing, or nullptr
  std::size_t pos = 0;
  bool tail = false;          // a wave ended in the buffer handed out last
  std::uint64_t started = 0;  // number of the wave playing (or played last)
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

void Feed(void* userdata, Uint8* stream, int len) {
  auto& m = *static_cast<SdlAudio::Impl*>(userdata);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  std::size_t n = static_cast<std::size_t>(len) / sizeof(std::int16_t), k = 0;
  SDL_LockMutex(m.lock);
  while (!m.closing && !m.wave && !m.tail && !m.job) SDL_CondWait(m.wake, m.lock);
  if (m.job && !m.closing) {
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
        m.pos = 0;
      }
    }
  }
  if (m.wave) {
    k = std::min(n, m.wave->size() - m.pos);
    std::memcpy(out, m.wave->data() + m.pos, k * sizeof(std::int16_t));
    m.pos += k;
    if (m.pos >= m.wave->size()) {
      m.wave = nullptr;
      m.tail = true;
      SDL_CondBroadcast(m.handed);
    }
  } else if (m.tail) {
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
  m.wave = nullptr;
  m.job.reset();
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
  m.wave = nullptr;
  m.tail = false;
  m.job.reset();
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
  if (!wav || size == 0 || size > 0x7FFFFFFF || rate <= 0 || channels <= 0 || channels > 8)
    return false;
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
  int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                static_cast<Uint8>(channels), rate);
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

void SdlAudio::Play(const std::string& name, const std::uint8_t* wav, std::size_t size,
                    bool async, const std::function<bool(std::int64_t)>& waitUntil) {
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
    // Converted and started by the device's thread.
    m.wave = nullptr;
    m.tail = false;
    m.pos = 0;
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
  m.job.reset();
  m.wave = samples.empty() ? nullptr : &samples;
  m.pos = 0;
  m.tail = samples.empty();  // nothing to play: heard at the next buffer
  m.idleSince = 0;
  const std::uint64_t number = ++m.started;
  SDL_CondSignal(m.wake);
  SDL_UnlockMutex(m.lock);
  if (async) return;
  // A synchronous sound ends on the clock, its length after it started,
  // wherever the device's own buffers stand; the wave has been handed to
  // the device whole by then (the device takes it a buffer ahead), else
  // the wait goes on until it has. A device that stops meanwhile (it was
  // unplugged) ends the wait at a limit well past the end.
  const std::int64_t frames = static_cast<std::int64_t>(samples.size() / m.have.channels);
  const std::int64_t end = start + frames * 1000000000 / m.have.freq;
  if (!WaitUntil(waitUntil, end)) {
    SDL_LockMutex(m.lock);
    if (m.started == number) m.wave = nullptr;  // cut it off at the next buffer
    SDL_UnlockMutex(m.lock);
    return;
  }
  const std::uint32_t limit = SDL_GetTicks() + 1000;
  SDL_LockMutex(m.lock);
  while (m.wave && m.started == number) {
    const std::int32_t left = static_cast<std::int32_t>(limit - SDL_GetTicks());
    if (left <= 0 || SDL_AUDIO_PLAYING != SDL_GetAudioDeviceStatus(m.dev)) break;
    SDL_CondWaitTimeout(m.handed, m.lock, static_cast<Uint32>(std::min<std::int32_t>(left, 10)));
  }
  SDL_UnlockMutex(m.lock);
}
