#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <unordered_map>

#include "platform/Codecs.h"

namespace {

// 512 frames at 44100 Hz: about 12 ms from a queued sound to the device.
constexpr int kWantRate = 44100;
constexpr int kWantChannels = 1;
constexpr int kWantFrames = 512;

SDL_AudioDeviceID OpenDevice(SDL_AudioSpec& have) {
  SDL_AudioSpec want{};
  want.freq = kWantRate;
  want.format = AUDIO_S16SYS;
  want.channels = kWantChannels;
  want.samples = kWantFrames;
  want.callback = nullptr;  // fed through SDL_QueueAudio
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

}  // namespace

struct SdlAudio::Impl {
  bool open = false;
  bool silent = true;
  bool subsystem = false;  // holds a reference on SDL's audio subsystem
  bool ownDriver = false;  // started SDL's dummy driver itself
  SDL_AudioDeviceID dev = 0;
  SDL_AudioSpec have{};
  std::unordered_map<std::string, std::vector<std::int16_t>> cache;

  std::uint32_t BufferMs() const {
    if (have.freq <= 0) return 0;
    return static_cast<std::uint32_t>((have.samples * 1000 + have.freq - 1) / have.freq);
  }
};

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {}

SdlAudio::~SdlAudio() { Close(); }

void SdlAudio::Open() {
  Impl& m = *impl_;
  if (m.open) return;
  m.open = true;
  SilenceAlsa();
  // How the desktop's sound settings name the game's stream.
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "QuorlX");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    m.subsystem = true;
    m.dev = OpenDevice(m.have);
  }
  if (m.dev != 0) {
    m.silent = false;
    return;
  }
  // No sound server: SDL has initialised ALSA but cannot open it, and
  // does not fall back by itself. Run on the dummy driver, silently.
  std::fprintf(stderr, "quorlx: no audio device (%s); playing silently\n", SDL_GetError());
  m.silent = true;
  SDL_AudioQuit();
  if (SDL_AudioInit("dummy") == 0) {
    m.ownDriver = !m.subsystem;
    m.dev = OpenDevice(m.have);
  }
}

void SdlAudio::Close() {
  Impl& m = *impl_;
  if (!m.open) return;
  if (m.dev != 0) SDL_CloseAudioDevice(m.dev);
  if (m.subsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else if (m.ownDriver) {
    SDL_AudioQuit();
  }
  m = Impl{};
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
                    bool async) {
  Impl& m = *impl_;
  if (m.silent) {
    // Keep the game's timing: a synchronous sound takes its length.
    WavInfo info;
    if (!async && ParseWav(wav, size, info)) SDL_Delay(info.durationMs);
    return;
  }
  auto it = m.cache.find(name);
  if (it == m.cache.end()) {
    std::vector<std::int16_t> samples;
    if (!Convert(wav, size, m.have.freq, m.have.channels, samples)) return;
    it = m.cache.emplace(name, std::move(samples)).first;
  }
  const std::vector<std::int16_t>& samples = it->second;
  SDL_LockAudioDevice(m.dev);
  SDL_ClearQueuedAudio(m.dev);
  SDL_QueueAudio(m.dev, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
  SDL_UnlockAudioDevice(m.dev);
  if (async) return;

  // Wait until the device has taken the last sample, then for one buffer
  // more, which it needs to play it. A device that stops meanwhile (it was
  // unplugged) ends the wait, and so does a deadline well past the end.
  std::uint32_t frames = static_cast<std::uint32_t>(samples.size() / m.have.channels);
  std::uint32_t lengthMs = static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(frames) * 1000 + m.have.freq - 1) / m.have.freq);
  std::uint32_t start = SDL_GetTicks();
  while (SDL_GetQueuedAudioSize(m.dev) > 0) {
    if (SDL_GetAudioDeviceStatus(m.dev) != SDL_AUDIO_PLAYING) return;
    if (SDL_GetTicks() - start > lengthMs + 1000) return;
    SDL_Delay(1);
  }
  SDL_Delay(m.BufferMs());
}
