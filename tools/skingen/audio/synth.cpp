/*
 * Makes short sound effects in code, each looked up by name in a table that gives its length and a
 * recipe. A recipe adds tones, bells and noise to the sample buffer of a Mixer; all of these go
 * through Mixer::Add, which shapes them with an envelope and sums them. Noise and random times
 * draw on one generator seeded from the name, so the order of calls in a recipe affects the sound.
 * Filtering the whole buffer changes only what is already in it, so recipes do it last. The
 * finished buffer is then passed to FinishSound.
 */
#include "tools/skingen/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/skingen/audio/wav.h"
#include "tools/skingen/rng.h"

namespace skin {
namespace {

constexpr double kRate = kSampleRate;
constexpr double kRelease = 0.005;  // every component ends with its own 5 ms release

// Equal temperament from key 69 at 440 Hz: twelve keys double the frequency, so key 81 gives 880
// Hz and key 72 about 523 Hz.
double Note(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A second-order filter with the usual cookbook coefficients.
class Biquad {
 public:
  static Biquad LowPass(double f, double q) { return Make(f, q, 0); }
  static Biquad BandPass(double f, double q) { return Make(f, q, 1); }
  static Biquad HighPass(double f, double q) { return Make(f, q, 2); }
  // Filters one sample using the last two inputs and outputs, so samples must come in order. The
  // older value of each pair is overwritten first, or the newer one would be lost.
  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }
  // Keeps the filter's history while changing its coefficients, so a moving centre does not
  // restart the filter and click.
  void Retune(double f, double q, int kind) { *this = Make(f, q, kind, x1_, x2_, y1_, y2_); }

 private:
  // The kind is 0 for low-pass, 1 for band-pass and 2 for high-pass.
  static Biquad Make(double f, double q, int kind, double x1 = 0, double x2 = 0, double y1 = 0,
                     double y2 = 0) {
    // The limit keeps the frequency below half the sample rate, where the angle would reach pi and
    // the filter would break down.
    const double w = 2 * M_PI * std::min(f, kRate * 0.45) / kRate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
    double b0, b1, b2;
    if (kind == 0) {
      b0 = (1 - c) / 2;
      b1 = 1 - c;
      b2 = b0;
    } else if (kind == 1) {
      b0 = alpha;
      b1 = 0;
      b2 = -alpha;
    } else {
      b0 = (1 + c) / 2;
      b1 = -(1 + c);
      b2 = b0;
    }
    // Dividing by a0 here saves the division on each sample.
    const double a0 = 1 + alpha;
    Biquad b;
    b.b0_ = b0 / a0;
    b.b1_ = b1 / a0;
    b.b2_ = b2 / a0;
    b.a1_ = -2 * c / a0;
    b.a2_ = (1 - alpha) / a0;
    b.x1_ = x1;
    b.x2_ = x2;
    b.y1_ = y1;
    b.y2_ = y2;
    return b;
  }
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class Mixer {
 public:
  explicit Mixer(double seconds, uint64_t seed)
      : buf_(static_cast<size_t>(seconds * kRate)), rng_(seed) {}

  // Adds a component from `start` for `dur` seconds: value(t, i) times an envelope of a short
  // attack, an exponential decay of `decay` per second and the final release.
  void Add(double start, double dur, double attack, double decay,
           const std::function<double(double)>& value) {
    // Samples past the end of the buffer are dropped. The release is timed from dur, not from the
    // buffer's end, so a component that runs over is cut off without its fade.
    const size_t s0 = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>(dur * kRate);
    for (size_t i = 0; i < n && s0 + i < buf_.size(); ++i) {
      const double t = i / kRate;
      double env = std::exp(-decay * t);
      // An attack of 0 starts at full level and skips the division.
      if (attack > 0 && t < attack) env *= t / attack;
      const double left = dur - t;
      // With 2.5 ms left of the 5 ms release, the level is halved.
      if (left < kRelease) env *= left / kRelease;
      // Components are summed, so they may overlap. value is called once per sample in time order,
      // which the running phases and filters of the callers depend on.
      buf_[s0 + i] += env * value(t);
    }
  }
  // A sine (saw when saw) gliding exponentially from f0 to f1 over dur.
  void Tone(double start, double dur, double f0, double f1, double amp, double attack, double decay,
            bool saw = false, double vibrato = 0) {
    // The phase counts cycles and is summed sample by sample. Computing it from t times the
    // current frequency would give the wrong pitch during a glide.
    double phase = 0;
    Add(start, dur, attack, decay, [=](double t) mutable {
      const double k = dur > 0 ? t / dur : 0;
      // The glide has equal ratios in equal times: from 300 to 700 Hz the midpoint is about 458
      // Hz, not 500. Both frequencies must be above zero.
      double freq = f0 * std::pow(f1 / f0, k);
      // The vibrato is a fraction of the pitch, swinging 5.5 times a second; 0.04 means 4 % up and
      // down.
      if (vibrato > 0) freq *= 1 + vibrato * std::sin(2 * M_PI * 5.5 * t);
      phase += freq / kRate;
      // Wrapping to 0..1 is what makes the saw, which maps the phase straight to -1..1.
      phase -= std::floor(phase);
      return amp * (saw ? 2 * phase - 1 : std::sin(2 * M_PI * phase));
    });
  }
  // A bell: a few inharmonic partials with faster decays up the series.
  void Bell(double start, double dur, double f, double amp, double decay = 6) {
    // Each row holds a frequency ratio and a relative level. With the default decay of 6, the
    // lowest partial decays at 7.8 per second and the highest at about 22.
    const double partials[4][2] = {{1, 1}, {2.76, 0.35}, {5.4, 0.15}, {8.93, 0.06}};
    for (auto& p : partials)
      Tone(start, dur, f * p[0], f * p[0], amp * p[1], 0.002, decay * (1 + p[0] * 0.3));
  }
  // Seeded noise through a band-pass whose centre moves from f0 to f1.
  void Noise(double start, double dur, double f0, double f1, double q, double amp, double attack,
             double decay, int kind = 1) {
    Biquad filter = kind == 0 ? Biquad::LowPass(f0, q) : Biquad::BandPass(f0, q);
    size_t i = 0;
    // The filter and counter are captured by reference, which works because Add finishes before
    // they go out of scope. A moving centre is retuned once in 32 samples to avoid computing
    // coefficients for each one.
    Add(start, dur, attack, decay, [&, f0, f1, q, kind](double t) {
      if (f0 != f1 && i++ % 32 == 0) filter.Retune(f0 * std::pow(f1 / f0, t / dur), q, kind);
      return amp * filter(rng_.Signed());
    });
  }
  Rng& rng() { return rng_; }
  std::vector<double>& buffer() { return buf_; }
  void LowPass(double f) {
    // A q of 0.707 gives a flat response without a peak at the cutoff.
    Biquad b = Biquad::LowPass(f, 0.707);
    for (double& v : buf_) v = b(v);
  }

 private:
  std::vector<double> buf_;
  Rng rng_;
};

using Recipe = std::function<void(Mixer&)>;

// The length fixes the buffer size, so a recipe's components should end by then.
struct Effect {
  double seconds;
  Recipe recipe;
};

// The table is built on the first call and then kept. Names are case-sensitive: "Snd_msg" and
// "snd_msg" are different sounds.
const std::map<std::string, Effect>& Effects() {
  static const std::map<std::string, Effect> effects = {
      {"SndTouchButton", {0.04, [](Mixer& m) { m.Tone(0, 0.04, 1760, 1760, 1, 0.001, 120); }}},
      {"SndHitButton",
       {0.06,
        [](Mixer& m) {
          m.Tone(0, 0.06, 900, 600, 1, 0.001, 40);
          m.Noise(0, 0.012, 3000, 3000, 2, 1.2, 0, 200);
        }}},
      {"SndSelectBlock", {0.035, [](Mixer& m) { m.Tone(0, 0.035, 1400, 1400, 1, 0.001, 90); }}},
      {"Snd_HitCard",
       {0.07,
        [](Mixer& m) {
          m.Noise(0, 0.05, 3200, 3200, 1.5, 2, 0.001, 60);
          m.Tone(0, 0.07, 200, 160, 0.6, 0.002, 45);
        }}},
      {"snd_sort",
       {0.33,
        [](Mixer& m) {
          // Nine clicks that speed up, each gap 85 % of the one before: they start at 0, 0.05,
          // 0.0925 and so on. The last starts near 0.243 and ends near 0.268, inside the 0.33
          // seconds.
          double t = 0, gap = 0.05;
          for (int i = 0; i < 9; ++i) {
            m.Noise(t, 0.025, 2800, 2800, 1.5, 1.5, 0.001, 120);
            t += gap;
            gap *= 0.85;
          }
        }}},
      {"Snd_Throw",
       {0.14,
        [](Mixer& m) {
          m.Noise(0, 0.08, 1800, 1800, 1.2, 2, 0.001, 35);
          m.Tone(0, 0.14, 140, 80, 0.8, 0.002, 20);
        }}},
      {"Snd_Pass",
       {0.24,
        [](Mixer& m) {
          m.Bell(0, 0.12, Note(76), 0.8, 12);
          m.Bell(0.1, 0.14, Note(72), 0.8, 12);
        }}},
      {"Snd_DealCard", {0.09, [](Mixer& m) { m.Noise(0, 0.09, 4200, 4200, 2, 2, 0.002, 50); }}},
      {"Snd_DealOver",
       {0.46,
        [](Mixer& m) {
          // The three notes of a C major chord enter 80 ms apart but end together at 0.46.
          m.Bell(0, 0.46, Note(84), 0.7, 8);
          m.Bell(0.08, 0.38, Note(88), 0.7, 8);
          m.Bell(0.16, 0.3, Note(91), 0.7, 8);
        }}},
      {"Snd_Start",
       {0.72,
        [](Mixer& m) {
          m.Bell(0, 0.25, Note(79), 0.8, 8);
          m.Bell(0.2, 0.52, Note(84), 0.7, 5);
          m.Bell(0.2, 0.52, Note(88), 0.6, 5);
        }}},
      {"snd_ArrageTable",
       {0.67,
        [](Mixer& m) {
          m.Bell(0, 0.35, Note(88), 0.8, 6);
          m.Bell(0.3, 0.37, Note(84), 0.8, 6);
        }}},
      {"Snd_standoff",
       {0.75,
        [](Mixer& m) {
          m.Bell(0, 0.3, Note(81), 0.8, 7);
          m.Bell(0.2, 0.3, Note(78), 0.8, 7);
          m.Bell(0.4, 0.35, Note(74), 0.8, 6);
        }}},
      {"Snd_win",
       {1.5,
        [](Mixer& m) {
          const int notes[4] = {72, 76, 79, 84};
          // Each note lasts 0.2 seconds but the next starts after 0.12, so they overlap. The last
          // ends at 0.56, after the held chord has begun at 0.5.
          for (int i = 0; i < 4; ++i)
            m.Tone(i * 0.12, 0.2, Note(notes[i]), Note(notes[i]), 0.5, 0.005, 4, true);
          for (int n : {72, 76, 79, 84}) m.Tone(0.5, 1.0, Note(n), Note(n), 0.3, 0.01, 2.5, true);
          m.LowPass(3000);
        }}},
      {"Snd_lose",
       {1.6,
        [](Mixer& m) {
          // Three falling glides, each starting 50 ms before the previous one ends so that no gap
          // is heard.
          m.Tone(0, 0.5, Note(67), Note(64), 0.6, 0.01, 1.5, true, 0.01);
          m.Tone(0.45, 0.5, Note(64), Note(62), 0.6, 0.01, 1.5, true, 0.01);
          m.Tone(0.9, 0.7, Note(62), Note(55), 0.6, 0.01, 2.0, true, 0.02);
          m.LowPass(1500);
        }}},
      {"Snd_kanpai", {0.3, [](Mixer& m) { m.Noise(0, 0.3, 600, 3000, 2, 2, 0.08, 6); }}},
      {"Snd_Bomb",
       {1.3,
        [](Mixer& m) {
          // The final 0 selects the low-pass filter, which keeps the deep rumble that a band-pass
          // would remove.
          m.Noise(0, 1.3, 400, 120, 0.8, 3, 0.003, 3.5, 0);
          m.Tone(0, 1.0, 90, 35, 0.9, 0.003, 3);
          for (int i = 0; i < 14; ++i) {
            // The time comes from the generator that Noise also uses, so changing the noise above
            // moves these crackles too.
            const double t = m.rng().Range(0.05, 1.0);
            m.Noise(t, 0.02, 2500, 2500, 1.5, 0.8, 0, 150);
          }
        }}},
      {"Snd_feiji",
       {1.5,
        [](Mixer& m) {
          double phase = 0;
          // The saw falls from 120 to 102 Hz over the 1.5 seconds, while its level swings between
          // 0.2 and 1.0 of full 28 times a second. The phase lives outside the lambda and outlasts
          // the call to Add.
          m.Add(0, 1.5, 0.15, 0.3, [&phase](double t) {
            const double f = 120 * (1 - 0.15 * t / 1.5);
            phase += f / kRate;
            phase -= std::floor(phase);
            const double am = 0.6 + 0.4 * std::sin(2 * M_PI * 28 * t);
            return 0.7 * am * (2 * phase - 1);
          });
          m.Noise(0, 1.5, 800, 500, 0.7, 0.6, 0.2, 0.5);
          m.LowPass(2500);
        }}},
      {"Snd_rocket",
       {1.4,
        [](Mixer& m) {
          // The rising sweep ends at 1.1, 50 ms after the closing burst starts, so the two join.
          m.Noise(0, 1.1, 300, 3900, 1.5, 2.5, 0.05, 0.5);
          m.Noise(1.05, 0.35, 1500, 1500, 0.7, 3, 0.002, 9);
        }}},
      {"SndAhoo", {0.45, [](Mixer& m) { m.Tone(0, 0.45, 300, 700, 1, 0.01, 3, false, 0.04); }}},
      {"SndHi",
       {0.42,
        [](Mixer& m) {
          m.Bell(0, 0.2, Note(79), 0.8, 9);
          m.Bell(0.15, 0.27, Note(86), 0.8, 8);
        }}},
      {"Snd_msg",
       {0.23,
        [](Mixer& m) {
          m.Tone(0, 0.1, 1200, 1200, 1, 0.003, 10);
          m.Tone(0.1, 0.13, 1600, 1600, 1, 0.003, 10);
        }}},
      {"snd_msg", {0.3, [](Mixer& m) { m.Bell(0, 0.3, Note(81), 1, 9); }}},
      {"SndFa",
       {0.31,
        [](Mixer& m) {
          m.Tone(0, 0.12, 1000, 1000, 1, 0.003, 5);
          m.Tone(0.17, 0.14, 1000, 1000, 1, 0.003, 5);
        }}},
      {"snd_dang",
       {1.5,
        [](Mixer& m) {
          // The ratios are not whole numbers, which gives a metallic sound. They span 180 to 702
          // Hz, and the higher partials die away sooner.
          const double partials[5][2] = {{1, 1}, {1.47, 0.6}, {2.09, 0.4}, {2.56, 0.3}, {3.9, 0.2}};
          for (auto& p : partials)
            m.Tone(0, 1.5, 180 * p[0], 180 * p[0], p[1], 0.003, 1.8 + p[0] * 0.4);
        }}},
      {"Snd_GameStart",
       {1.0,
        [](Mixer& m) {
          m.Bell(0, 0.25, Note(79), 0.8, 7);
          m.Bell(0.15, 0.25, Note(79), 0.8, 7);
          for (int n : {84, 88, 91}) m.Bell(0.35, 0.65, Note(n), 0.6, 4);
        }}},
      {"Snd_GameWin",
       {2.0,
        [](Mixer& m) {
          // The sixth note runs from 0.7 to 0.92 and overlaps the final chord, which starts at 0.9
          // and fills the rest.
          const int notes[6] = {72, 76, 79, 84, 79, 84};
          for (int i = 0; i < 6; ++i)
            m.Tone(i * 0.14, 0.22, Note(notes[i]), Note(notes[i]), 0.5, 0.005, 4, true);
          for (int n : {72, 76, 79, 84, 88})
            m.Tone(0.9, 1.1, Note(n), Note(n), 0.3, 0.01, 2.2, true);
          m.LowPass(3000);
        }}},
  };
  return effects;
}

}  // namespace

// An unknown name leaves *out untouched.
bool SynthEffect(const std::string& name, std::vector<double>* out) {
  const auto it = Effects().find(name);
  if (it == Effects().end()) return false;
  uint32_t seed = 0;
  // The hash wraps at 32 bits; "ab" gives 97 * 31 + 98 = 3105. Reading unsigned bytes keeps it the
  // same whether or not char is signed.
  for (unsigned char c : name) seed = seed * 31 + c;
  // A new mixer and generator for each call make a name give the same samples, whatever was made
  // before it.
  Mixer m(it->second.seconds, seed);
  it->second.recipe(m);
  *out = std::move(m.buffer());
  FinishSound(*out);
  return true;
}

}  // namespace skin
