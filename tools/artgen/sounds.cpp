// Every sound is built from sines, filtered noise and envelopes; partials
// above the wave's Nyquist frequency are left out, so nothing aliases.
// Each wave is scaled to a peak of -1 dB and faded in and out over a few
// samples, so it neither clips nor clicks.
#include "sounds.h"

#include <cmath>

#include "raster.h"

namespace art {

const double kToneHz[5] = {262.0, 220.0, 185.0, 196.0, 131.0};

namespace {

constexpr double kTau = 6.283185307179586;

std::size_t Frames(int rate, int ms) { return std::size_t((std::int64_t(rate) * ms + 500) / 1000); }

// The weight of a partial at frequency f below the cut-off: partials fade
// out smoothly as they near it, so a moving pitch never switches one on
// or off abruptly (which would click).
double Taper(double f, double cut) { return 1.0 - Smooth(float(0.7 * cut), float(cut), float(f)); }

Wave Make(const std::string& name, int rate, int bits, int ms) {
  Wave w;
  w.name = name;
  w.rate = rate;
  w.bits = bits;
  w.ms = ms;
  w.samples.assign(Frames(rate, ms), 0.f);
  return w;
}

// Scales to the peak, then fades both ends with a raised cosine.
void Finish(Wave& w, double peak = 0.89, double fadeInMs = 0.6, double fadeOutMs = 4.0) {
  double mx = 0;
  for (float v : w.samples) mx = std::max(mx, double(std::fabs(v)));
  if (mx > 0)
    for (float& v : w.samples) v = float(v * peak / mx);
  std::size_t n = w.samples.size();
  std::size_t in = std::max<std::size_t>(6, std::size_t(w.rate * fadeInMs / 1000));
  std::size_t out = std::max<std::size_t>(8, std::size_t(w.rate * fadeOutMs / 1000));
  for (std::size_t i = 0; i < in && i < n; ++i) w.samples[i] *= float(0.5 - 0.5 * std::cos(kPi * double(i) / in));
  for (std::size_t i = 0; i < out && i < n; ++i)
    w.samples[n - 1 - i] *= float(0.5 - 0.5 * std::cos(kPi * double(i) / out));
}

// A resonant band-pass filter (peak gain 1) whose centre may move.
class BandPass {
 public:
  double Run(double x, double freq, double q, double rate) {
    double w0 = kTau * freq / rate;
    double alpha = std::sin(w0) / (2 * q);
    double a0 = 1 + alpha;
    double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w0) / a0, a2 = (1 - alpha) / a0;
    double y = b0 * x + b2 * x2_ - a1 * y1_ - a2 * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class LowPass {
 public:
  LowPass(double freq, double q, double rate) {
    double w0 = kTau * freq / rate, alpha = std::sin(w0) / (2 * q), c = std::cos(w0), a0 = 1 + alpha;
    b0_ = (1 - c) / 2 / a0;
    b1_ = (1 - c) / a0;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
  }
  double Run(double x) {
    double y = b0_ * (x + x2_) + b1_ * x1_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, b1_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A small room: four combs in parallel, then two all-passes.
class Room {
 public:
  Room(int rate, double feedback) : fb_(feedback) {
    for (double ms : {29.7, 37.1, 41.1, 43.7}) combs_.emplace_back(std::size_t(rate * ms / 1000), 0.0);
    for (double ms : {5.0, 1.7}) alls_.emplace_back(std::size_t(rate * ms / 1000), 0.0);
    ci_.assign(combs_.size(), 0);
    ai_.assign(alls_.size(), 0);
  }
  double Run(double x) {
    double s = 0;
    for (std::size_t k = 0; k < combs_.size(); ++k) {
      double& cell = combs_[k][ci_[k]];
      double y = cell;
      cell = x + y * fb_;
      ci_[k] = (ci_[k] + 1) % combs_[k].size();
      s += y;
    }
    s *= 0.25;
    for (std::size_t k = 0; k < alls_.size(); ++k) {
      double& cell = alls_[k][ai_[k]];
      double y = cell - 0.5 * s;
      cell = s + 0.5 * y;
      ai_[k] = (ai_[k] + 1) % alls_[k].size();
      s = y;
    }
    return s;
  }

 private:
  double fb_;
  std::vector<std::vector<double>> combs_, alls_;
  std::vector<std::size_t> ci_, ai_;
};

// --- N1..N5: one plucked tone at five pitches, overtones at whole
// multiples with the third the strongest.
Wave Tone(int field) {
  Wave w = Make("N" + std::to_string(field + 1), 22050, 16, 210);
  const double f0 = kToneHz[field];
  const double amp[8] = {0.42, 0.5, 1.0, 0.34, 0.2, 0.11, 0.06, 0.035};
  for (std::size_t i = 0; i < w.samples.size(); ++i) {
    double t = double(i) / w.rate;
    double attack = std::min(1.0, t / 0.004);
    double s = 0;
    for (int k = 1; k <= 8; ++k) {
      if (k * f0 >= w.rate * 0.45) break;
      double decay = std::exp(-t * (7.0 + 1.1 * k));
      s += amp[k - 1] * decay * std::sin(kTau * k * f0 * t + 0.3 * k);
    }
    w.samples[i] = float(s * attack);
  }
  Finish(w);
  return w;
}

// --- H1..H5: barks. A voiced source whose pitch jumps up and falls,
// shaped by three moving formants, with breath noise at the onset and a
// little room around it.
struct Bark {
  int ms;
  double f0Start, f0Peak, f0End;  // pitch contour, Hz
  double formant;                 // scale of the formants: smaller dogs higher
  double growl;                   // rough amplitude modulation at the onset
  std::uint64_t seed;
  double length = 0;  // seconds of voicing
};

Wave Barking(int n, const Bark& b) {
  Wave w = Make("H" + std::to_string(n), 44100, 16, b.ms);
  Rng rng(b.seed);
  BandPass f1, f2, f3, nf;
  LowPass soft(5200.0, 0.7, w.rate), soft2(5200.0, 0.7, w.rate);
  Room room(w.rate, 0.62);
  double phase = 0, jitter = 0;
  for (std::size_t i = 0; i < w.samples.size(); ++i) {
    double t = double(i) / w.rate;
    double u = t / b.length;  // 0..1 over the voiced part
    double f0;
    if (u < 0.18) f0 = b.f0Start + (b.f0Peak - b.f0Start) * std::sin(0.5 * kPi * u / 0.18);
    else f0 = b.f0End + (b.f0Peak - b.f0End) * std::exp(-(u - 0.18) * 3.2);
    jitter = 0.995 * jitter + 0.005 * rng.Gauss();
    f0 *= 1.0 + 0.03 * jitter;
    phase += f0 / w.rate;
    phase -= std::floor(phase);
    // A band-limited glottal wave: harmonics falling off with the order.
    double src = 0;
    for (int k = 1; k * f0 < 7000.0; ++k)
      src += Taper(k * f0, 7000.0) * std::sin(kTau * k * phase) / std::pow(double(k), 1.1);
    double env = 0;
    if (u < 1.0) {
      double a = std::min(1.0, t / 0.008);
      double r = u > 0.55 ? std::exp(-(u - 0.55) * 7.0) : 1.0;
      env = a * r;
    }
    double rough = 1.0 + b.growl * std::sin(kTau * 38.0 * t) * std::exp(-t * 18);
    double noise = rng.Gauss() * (0.35 * std::exp(-t * 30) + 0.08) * env;
    double x = src * env * rough * 0.25 + noise;
    // The mouth opens and closes: the formants rise and fall with it.
    double open = std::sin(kPi * Clamp(float(u), 0.f, 1.f));
    double s = 1.0 * f1.Run(x, (480 + 420 * open) * b.formant, 4.0, w.rate) +
               0.7 * f2.Run(x, (1150 + 350 * open) * b.formant, 6.0, w.rate) +
               0.35 * f3.Run(x, 2600 * b.formant, 8.0, w.rate) + 0.12 * nf.Run(noise, 3500 * b.formant, 2.0, w.rate);
    double dry = soft2.Run(soft.Run(s));
    double wet = room.Run(dry);
    w.samples[i] = float(dry + 0.22 * wet);
  }
  // Let the room die away before the end.
  std::size_t count = w.samples.size();
  std::size_t tail = std::size_t(w.rate * 0.06);
  for (std::size_t i = 0; i < tail; ++i) w.samples[count - 1 - i] *= float(std::pow(double(i) / tail, 1.5));
  Finish(w);
  return w;
}

// --- K1..K5: small bells, struck once: inharmonic partials that beat a
// little and die away, higher ones faster.
Wave Bell(int field) {
  Wave w = Make("K" + std::to_string(field + 1), 48000, 16, field == 4 ? 210 : 211);
  const double f0 = kToneHz[field] * 4.0;
  const double ratio[6] = {1.0, 2.0, 2.76, 4.07, 5.40, 8.93};
  const double amp[6] = {1.0, 0.35, 0.55, 0.18, 0.25, 0.08};
  const double decay[6] = {13.0, 16.0, 20.0, 26.0, 32.0, 48.0};
  Rng rng(700 + std::uint64_t(field));
  BandPass click;
  for (std::size_t i = 0; i < w.samples.size(); ++i) {
    double t = double(i) / w.rate;
    double s = 0;
    for (int k = 0; k < 6; ++k) {
      double f = f0 * ratio[k];
      if (f >= w.rate * 0.45) continue;
      // Two close frequencies give the slow shimmer of a real bell.
      double beat = 0.5 * (std::sin(kTau * f * t) + std::sin(kTau * (f + 2.2 + k) * t + 1.0));
      s += amp[k] * std::exp(-t * decay[k]) * beat;
    }
    // The strike: a very short burst of bright noise.
    double strike = click.Run(rng.Gauss(), 6000.0, 1.2, w.rate) * std::exp(-t * 900.0);
    w.samples[i] = float(s * std::min(1.0, t / 0.0008) + 0.5 * strike);
  }
  Finish(w, 0.89, 0.2, 14.0);
  return w;
}

// --- ERR: a harsh buzzer, two detuned square-ish voices sagging a little.
Wave Error() {
  Wave w = Make("ERR", 22050, 16, 411);
  double p1 = 0, p2 = 0;
  for (std::size_t i = 0; i < w.samples.size(); ++i) {
    double t = double(i) / w.rate;
    double f = 118.0 - 14.0 * t;
    p1 += f / w.rate;
    p2 += f * 1.045 / w.rate;
    double s = 0;
    for (int k = 1; k * f * 1.05 < 7500; ++k) {
      double a = (k % 2 ? 1.0 : 0.35) / k;
      s += a *
           (Taper(k * f, 7000) * std::sin(kTau * k * p1) + 0.8 * Taper(k * f * 1.045, 7000) * std::sin(kTau * k * p2));
    }
    double env = std::min(1.0, t / 0.006) * (t > 0.36 ? std::exp(-(t - 0.36) * 40) : 1.0);
    // A faint pulse at 12 Hz makes it rattle like a real buzzer.
    double rattle = 0.85 + 0.15 * std::sin(kTau * 12.0 * t);
    w.samples[i] = float(s * env * rattle);
  }
  Finish(w, 0.75);
  return w;
}

// A brass-like note: harmonics whose brightness follows the envelope.
double Brass(double phase, double bright, double f, double rate) {
  double s = 0;
  const double cut = rate * 0.45;
  for (int k = 1; k * f < cut && k <= 12; ++k)
    s += Taper(k * f, cut) * std::pow(bright, k - 1) * std::sin(kTau * k * phase) / k;
  return s;
}

// --- ENDEX: four sinking notes, the last one long with a sad vibrato.
Wave EndOfGame() {
  Wave w = Make("ENDEX", 11025, 8, 1127);
  const double notes[4] = {392.0, 370.0, 349.2, 329.6};
  const double starts[4] = {0.0, 0.24, 0.48, 0.72};
  const double ends[4] = {0.22, 0.46, 0.70, 1.10};
  double phase = 0;
  for (std::size_t i = 0; i < w.samples.size(); ++i) {
    double t = double(i) / w.rate;
    int k = 0;
    while (k < 3 && t >= starts[k + 1]) ++k;
    double local = t - starts[k], len = ends[k] - starts[k];
    double f = notes[k] * (k == 3 ? 1.0 + 0.018 * std::sin(kTau * 5.0 * std::max(0.0, local - 0.08)) : 1.0);
    if (k == 3) f *= 1.0 - 0.03 * Smooth(0.2f, 0.38f, float(local));
    phase += f / w.rate;
    double env = local > len ? 0.0 : std::min(1.0, local / 0.025) * std::min(1.0, (len - local) / 0.03);
    // The "wah": the tone opens after each attack and closes again.
    double bright = 0.35 + 0.35 * std::sin(kPi * Clamp(float(local / len), 0.f, 1.f));
    w.samples[i] = float(env * Brass(phase, bright, f, w.rate));
  }
  Finish(w, 0.62, 0.6, 6.0);
  return w;
}

// --- GEWO: a short rising fanfare, C E G, then a held C major chord.
Wave Win() {
  Wave w = Make("GEWO", 11025, 16, 671);
  const double notes[4] = {523.25, 659.25, 783.99, 1046.5};
  const double starts[4] = {0.0, 0.11, 0.22, 0.33};
  const double ends[4] = {0.105, 0.215, 0.325, 0.665};
  // Under the held top note the chord sounds softly: G, E and C below.
  const double chord[3] = {783.99, 659.25, 523.25};
  double phase = 0, cphase[3] = {0, 0, 0};
  for (std::size_t i = 0; i < w.samples.size(); ++i) {
    double t = double(i) / w.rate;
    int k = 0;
    while (k < 3 && t >= starts[k + 1]) ++k;
    double local = t - starts[k], len = ends[k] - starts[k];
    double vib = k == 3 ? 1.0 + 0.006 * std::sin(kTau * 6.0 * local) : 1.0;
    double f = notes[k] * vib;
    phase += f / w.rate;
    double env = local > len ? 0.0 : std::min(1.0, local / 0.012) * std::min(1.0, (len - local) / 0.02);
    if (k == 3) env *= 0.75 + 0.25 * std::exp(-local * 6);
    double bright = 0.62 - 0.2 * Sat(float(local / 0.2));
    double s = env * Brass(phase, bright, f, w.rate);
    if (k == 3) {
      for (int c = 0; c < 3; ++c) {
        cphase[c] += chord[c] * vib / w.rate;
        s += 0.45 * env * Brass(cphase[c], 0.45, chord[c], w.rate);
      }
    }
    w.samples[i] = float(s);
  }
  Finish(w, 0.62);
  return w;
}

// --- KARTE: a soft, short snap, as of a card laid on a table.
Wave Card() {
  Wave w = Make("KARTE", 11025, 8, 62);
  Rng rng(901);
  BandPass snap, body;
  for (std::size_t i = 0; i < w.samples.size(); ++i) {
    double t = double(i) / w.rate;
    double n = rng.Gauss();
    double s = 0.9 * snap.Run(n, 2200.0, 1.4, w.rate) * std::exp(-t * 140.0) +
               0.8 * body.Run(n, 520.0, 3.0, w.rate) * std::exp(-t * 60.0) +
               0.5 * std::sin(kTau * 190.0 * t) * std::exp(-t * 75.0);
    w.samples[i] = float(s);
  }
  Finish(w, 0.89, 0.4, 6.0);
  return w;
}

// --- KLICK: a tiny click, two damped rings and a breath of noise.
Wave Click() {
  Wave w = Make("KLICK", 22000, 8, 28);
  Rng rng(902);
  BandPass hiss;
  for (std::size_t i = 0; i < w.samples.size(); ++i) {
    double t = double(i) / w.rate;
    double s = std::sin(kTau * 3100.0 * t) * std::exp(-t * 520.0) +
               0.7 * std::sin(kTau * 1250.0 * t + 0.5) * std::exp(-t * 220.0) +
               0.4 * hiss.Run(rng.Gauss(), 5000.0, 1.0, w.rate) * std::exp(-t * 900.0);
    w.samples[i] = float(s);
  }
  Finish(w, 0.8, 0.15, 3.0);
  return w;
}

}  // namespace

std::vector<Wave> MakeSounds() {
  std::vector<Wave> out;
  for (int f = 0; f < 5; ++f) out.push_back(Tone(f));
  const Bark barks[5] = {
      {267, 420, 760, 380, 1.25, 0.1, 11},                                         // a small dog
      {350, 330, 600, 300, 1.0, 0.2, 12},   {363, 300, 540, 260, 0.95, 0.45, 13},  // with a growl at the start
      {376, 240, 430, 210, 0.82, 0.3, 14},                                         // a big dog
      {370, 360, 680, 330, 1.08, 0.15, 15},
  };
  const double lengths[5] = {0.14, 0.17, 0.18, 0.2, 0.16};
  for (int k = 0; k < 5; ++k) {
    Bark b = barks[k];
    b.length = lengths[k];
    out.push_back(Barking(k + 1, b));
  }
  for (int f = 0; f < 5; ++f) out.push_back(Bell(f));
  out.push_back(Error());
  out.push_back(EndOfGame());
  out.push_back(Win());
  out.push_back(Card());
  out.push_back(Click());
  return out;
}

}  // namespace art
