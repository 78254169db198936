/*
 * Renders an instrument definition into an 8-bit sample. renderInstrument picks the relative note
 * whose playback rate at the base note lies nearest the wanted rate. It fills a buffer of doubles
 * at that rate with the generator named by wave, runs the shared post-processing, and then
 * crossfades, trims and records the loop before scaling the peak to 127. Generators read their
 * settings through Params, which records every name asked for, so a parameter no one read is
 * reported afterwards. Noise comes from an Rng seeded only from the instrument name and an
 * optional seed parameter.
 */
#include "tools/songc/synth.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/songc/dsp_math.h"

namespace {
// Reads generator parameters and remembers which were used, so a misspelt one is an error.
struct Params {
  // The definition is held by reference and must outlive the Params.
  const InstrumentDef& inst;
  // Keys that were asked for, whether or not the instrument set them.
  std::set<std::string> used;

  // Records the key before the lookup, so a parameter that falls back to its default still counts
  // as known. A value that is present must parse completely as a number.
  double num(const std::string& key, double fallback) {
    used.insert(key);
    auto it = inst.params.find(key);
    if (it == inst.params.end()) return fallback;
    try {
      size_t n = 0;
      double v = std::stod(it->second, &n);
      if (n == it->second.size()) return v;
    } catch (const std::logic_error&) {
    }
    throw std::runtime_error(inst.name + ": parameter " + key + " is not a number");
  }
  std::string text(const std::string& key, const std::string& fallback) {
    used.insert(key);
    auto it = inst.params.find(key);
    return it == inst.params.end() ? fallback : it->second;
  }
  // Comma-separated numbers: the default "0" gives one value, and "0,4,7" gives three.
  std::vector<double> list(const std::string& key, const std::string& fallback) {
    std::string s = text(key, fallback);
    std::vector<double> values;
    size_t start = 0;
    while (start <= s.size()) {
      size_t comma = s.find(',', start);
      if (comma == std::string::npos) comma = s.size();
      values.push_back(std::stod(s.substr(start, comma - start)));
      start = comma + 1;
    }
    return values;
  }
  // Called after generator and post-processing have both read their keys, so a leftover key was
  // never asked for.
  void checkAllUsed() const {
    for (const auto& [key, value] : inst.params)
      if (!used.count(key)) throw std::runtime_error(inst.name + ": unknown parameter " + key);
  }
};

// Zero-delay-feedback state-variable filter; stable for every cutoff below half the rate.
struct Svf {
  // ic1 and ic2 are the integrator states carried from one sample to the next; low, band and high
  // hold the latest outputs.
  double ic1 = 0.0, ic2 = 0.0;
  double low = 0.0, band = 0.0, high = 0.0;
};

void svfStep(Svf& f, double input, double cutoff, double resonance, double rate) {
  double fc = cutoff;
  // The cutoff is clamped between 10 Hz and 0.45 of the rate so the tangent gain stays finite; at
  // 22050 Hz the ceiling is 9922.5 Hz.
  if (fc > rate * 0.45) fc = rate * 0.45;
  if (fc < 10.0) fc = 10.0;
  double angle = kPi * fc / rate;
  // g is the tangent of pi × fc / rate, built from the sine and cosine.
  double g = dsin(angle) / dcos(angle);
  // Resonance 0 gives k = 2 and resonance 0.5 gives k = 1; the floor at 0.05 keeps some damping as
  // resonance nears 1.
  double k = 2.0 - 2.0 * resonance;
  if (k < 0.05) k = 0.05;
  double a1 = 1.0 / (1.0 + g * (g + k));
  double a2 = g * a1;
  double a3 = g * a2;
  double v3 = input - f.ic2;
  double v1 = a1 * f.ic1 + a2 * v3;
  double v2 = f.ic2 + a2 * f.ic1 + a3 * v3;
  f.ic1 = 2.0 * v1 - f.ic1;
  f.ic2 = 2.0 * v2 - f.ic2;
  // low is v2, band is v1, and high is what remains of the input after removing k × band and low.
  f.low = v2;
  f.band = v1;
  f.high = input - k * v1 - v2;
}

// Polynomial correction around a unit jump at phase 0; it is nonzero only within dt on either side
// of the wrap.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double wrap01(double phase) { return phase - std::floor(phase); }

// Band-limited oscillator value at phase in [0, 1) with phase step dt.
double oscillator(const std::string& shape, double phase, double dt, double pw) {
  if (shape == "sine") return dsin(2.0 * kPi * phase);
  // The naive saw jumps from +1 to -1 at the wrap, and subtracting the correction smooths that
  // jump.
  if (shape == "saw") return 2.0 * phase - 1.0 - polyBlep(phase, dt);
  if (shape == "square" || shape == "pulse") {
    double v = phase < pw ? 1.0 : -1.0;
    v += polyBlep(phase, dt);
    // The falling edge sits at pw; wrap01(phase - pw + 1) moves that edge to phase 0 so the same
    // correction applies.
    v -= polyBlep(wrap01(phase - pw + 1.0), dt);
    return v;
  }
  // The triangle has no jumps, only slope changes, so it goes uncorrected: -1 at phase 0 and +1 at
  // 0.5.
  if (shape == "tri") return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
  throw std::runtime_error("unknown oscillator shape " + shape);
}

// A time constant of 0 or less disables the decay and holds 1.
double decayEnv(double t, double seconds) { return seconds <= 0.0 ? 1.0 : dexp(-t / seconds); }

// Attack, exponential decay toward a sustain level.
double ampEnv(double t, double attack, double decay, double sustain) {
  // A linear rise over attack times a decay that falls from 1 toward sustain; with sustain 0.5 at
  // t = decay, d = 0.5 + 0.5 × e^-1 ≈ 0.68.
  double a = attack > 0.0 && t < attack ? t / attack : 1.0;
  double d = decay > 0.0 ? sustain + (1.0 - sustain) * dexp(-t / decay) : 1.0;
  return a * d;
}

void renderKick(Params& p, std::vector<double>& out, double rate, Rng& rng) {
  double f0 = p.num("f0", 48), f1 = p.num("f1", 200), sweep = p.num("sweep", 0.04);
  double decay = p.num("decay", 0.3), hold = p.num("hold", 0.04), click = p.num("click", 0.3);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / rate;
    // Pitch starts at f1 and falls toward f0 with time constant sweep.
    double f = f0 + (f1 - f0) * dexp(-t / sweep);
    phase = wrap01(phase + f / rate);
    // Full level for hold seconds, then an exponential fall.
    double env = t < hold ? 1.0 : dexp(-(t - hold) / decay);
    double body = dsin(2.0 * kPi * phase) * env;
    // A 2 ms noise burst on top of the body gives the attack click.
    double transient = click * nextNoise(rng) * dexp(-t / 0.002);
    out[i] = body + transient;
  }
}

void renderSnare(Params& p, std::vector<double>& out, double rate, Rng& rng) {
  double tone = p.num("tone", 190), tdecay = p.num("tdecay", 0.06), tlevel = p.num("tlevel", 0.6);
  double nfreq = p.num("nfreq", 3200), nq = p.num("nres", 0.3), ndecay = p.num("ndecay", 0.14);
  double nlevel = p.num("nlevel", 0.9);
  Svf filter;
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / rate;
    // The tone starts 60% above its pitch and settles within a few tens of milliseconds.
    double f = tone * (1.0 + 0.6 * dexp(-t / 0.01));
    phase = wrap01(phase + f / rate);
    double body = dsin(2.0 * kPi * phase) * decayEnv(t, tdecay) * tlevel;
    svfStep(filter, nextNoise(rng), nfreq, nq, rate);
    // Band-pass noise with half the high-pass output added for extra brightness.
    double noise = (filter.band + 0.5 * filter.high) * decayEnv(t, ndecay) * nlevel;
    out[i] = body + noise;
  }
}

void renderClap(Params& p, std::vector<double>& out, double rate, Rng& rng) {
  double freq = p.num("freq", 1200), decay = p.num("decay", 0.12), spacing = p.num("spacing", 0.011);
  // The burst count is truncated from the number.
  int bursts = int(p.num("bursts", 3));
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / rate;
    double env = 0.0;
    // Burst b starts at b × spacing and lasts one spacing; with 3 bursts at 0.011 s, the tail
    // starts at 0.033 s.
    for (int b = 0; b < bursts; ++b) {
      double tb = t - b * spacing;
      if (tb >= 0.0 && tb < spacing) env += dexp(-tb / 0.0035);
    }
    double tail = t - bursts * spacing;
    if (tail >= 0.0) env += dexp(-tail / decay);
    svfStep(filter, nextNoise(rng), freq, 0.45, rate);
    out[i] = filter.band * env;
  }
}

// Six detuned square waves at inharmonic ratios plus noise: hats, rides and crashes.
void renderMetal(Params& p, std::vector<double>& out, double rate, Rng& rng) {
  // Fixed frequency ratios and staggered start phases keep the six squares from lining up.
  static const double ratios[6] = {1.0, 1.4471, 1.6170, 1.9265, 2.5028, 2.6637};
  double base = p.num("base", 320), decay = p.num("decay", 0.05), noiseLevel = p.num("noise", 0.5);
  double hp = p.num("hp", 7000), attack = p.num("attack", 0.0005), bright = p.num("bright", 0.4);
  double phases[6] = {0, 0.13, 0.27, 0.41, 0.59, 0.77};
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / rate;
    double metal = 0.0;
    for (int k = 0; k < 6; ++k) {
      phases[k] = wrap01(phases[k] + base * ratios[k] / rate);
      // Each square contributes ±1, so metal lies in -6..6 before the division by 6.
      metal += phases[k] < 0.5 ? 1.0 : -1.0;
    }
    double x = metal / 6.0 + noiseLevel * nextNoise(rng);
    // hp is the filter cutoff; the output is the high band plus bright times the band-pass.
    svfStep(filter, x, hp, 0.2, rate);
    double env = (t < attack ? t / attack : 1.0) * decayEnv(t, decay);
    out[i] = (filter.high + bright * filter.band) * env;
  }
}

// Copies the three formant frequencies and gains of the named vowel and throws for any other name.
void formantGains(const std::string& vowel, double f[3], double g[3]) {
  struct Vowel {
    const char* name;
    double f[3];
    double g[3];
  };
  static const Vowel vowels[] = {
      {"a", {800, 1150, 2900}, {1.0, 0.5, 0.1}}, {"o", {450, 800, 2830}, {1.0, 0.35, 0.08}},
      {"e", {400, 1600, 2700}, {1.0, 0.3, 0.15}}, {"i", {300, 2200, 3000}, {1.0, 0.15, 0.1}},
      {"u", {325, 700, 2530}, {1.0, 0.2, 0.05}},
  };
  for (const Vowel& v : vowels) {
    if (vowel == v.name) {
      for (int k = 0; k < 3; ++k) {
        f[k] = v.f[k];
        g[k] = v.g[k];
      }
      return;
    }
  }
  throw std::runtime_error("unknown vowel " + vowel);
}

// Pitched subtractive voice: detuned oscillators over a chord, a sub sine, a filter with its own
// envelope (or a vowel's formant bank), and an amplitude envelope.
void renderOsc(Params& p, std::vector<double>& out, double rate, double pitch, Rng& rng) {
  std::string shape = p.text("shape", "saw");
  double pw = p.num("pw", 0.5), pwmod = p.num("pwmod", 0.0), pwrate = p.num("pwrate", 0.5);
  // The voice count is truncated from the number and then checked against 1..9.
  int voices = int(p.num("voices", 1));
  double detune = p.num("detune", 0.0), sub = p.num("sub", 0.0), noise = p.num("noise", 0.0);
  std::vector<double> chord = p.list("chord", "0");
  double attack = p.num("attack", 0.003), decay = p.num("decay", 0.0), sustain = p.num("sustain", 1.0);
  double cutoff = p.num("cutoff", 18000), cutenv = p.num("cutenv", 0.0), cutdecay = p.num("cutdecay", 0.2);
  double res = p.num("res", 0.0), octave2 = p.num("octave", 0.0);
  std::string vowel = p.text("vowel", "");
  if (voices < 1 || voices > 9) throw std::runtime_error(p.inst.name + ": voices must be 1..9");
  struct Voice {
    double freq, phase, gain;
  };
  std::vector<Voice> osc;
  for (double interval : chord) {
    for (int v = 0; v < voices; ++v) {
      // spread runs evenly from -1 to +1 across the voices; with 3 voices and detune 10, the cents
      // are -10, 0 and +10.
      double spread = voices == 1 ? 0.0 : (2.0 * v / (voices - 1) - 1.0);
      double cents = spread * detune;
      double f = pitch * dpow2(interval / 12.0 + cents / 1200.0);
      // Unison voices get random start phases so they do not begin in step; a single voice starts
      // at 0.
      double start = voices == 1 ? 0.0 : double(nextRaw(rng) % 1000) / 1000.0;
      osc.push_back(Voice{f, start, 1.0});
      // The octave-up copy adds to the oscillator list but not to the count used by norm below.
      if (octave2 > 0.0) osc.push_back(Voice{f * 2.0, start, octave2});
    }
  }
  // Divides by chord size times voices, so the base voices sum to unit level and the octave copies
  // add on top.
  double norm = 1.0 / double(chord.size() * voices);
  double formantF[3] = {0, 0, 0}, formantG[3] = {0, 0, 0};
  if (!vowel.empty()) formantGains(vowel, formantF, formantG);
  Svf lowpass, formant[3];
  double subPhase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / rate;
    double width = pw + pwmod * dsin(2.0 * kPi * pwrate * t);
    double sum = 0.0;
    for (Voice& o : osc) {
      double dt = o.freq / rate;
      sum += o.gain * oscillator(shape, o.phase, dt, width);
      o.phase = wrap01(o.phase + dt);
    }
    sum *= norm;
    // The sub sine runs one octave below the pitch.
    subPhase = wrap01(subPhase + pitch * 0.5 / rate);
    sum += sub * dsin(2.0 * kPi * subPhase) + noise * nextNoise(rng);
    double x;
    // With a vowel, three resonant band-passes shape the sum, and the lowpass runs at the fixed
    // cutoff; cutenv and res are not used on this path.
    if (!vowel.empty()) {
      x = 0.0;
      for (int k = 0; k < 3; ++k) {
        svfStep(formant[k], sum, formantF[k], 0.85, rate);
        x += formant[k].band * formantG[k];
      }
      svfStep(lowpass, x, cutoff, 0.0, rate);
      x = lowpass.low;
    } else {
      // The cutoff rises by cutenv Hz at the start, and that boost decays with time constant
      // cutdecay.
      svfStep(lowpass, sum, cutoff + cutenv * dexp(-t / cutdecay), res, rate);
      x = lowpass.low;
    }
    out[i] = x * ampEnv(t, attack, decay, sustain);
  }
}

// Two-operator FM: a modulator at ratio x pitch with a decaying index, optional feedback.
void renderFm(Params& p, std::vector<double>& out, double rate, double pitch) {
  double carrier = p.num("carrier", 1.0), ratio = p.num("ratio", 1.0), index = p.num("index", 2.0);
  double idecay = p.num("idecay", 0.3), isustain = p.num("isustain", 0.0), feedback = p.num("feedback", 0.0);
  double attack = p.num("attack", 0.002), decay = p.num("decay", 0.0), sustain = p.num("sustain", 1.0);
  double detune = p.num("detune", 0.0);
  double cPhase = 0.0, c2Phase = 0.0, mPhase = 0.0, last = 0.0;
  // Carrier and modulator frequencies are multiples of the base-note pitch.
  double cf = pitch * carrier, mf = pitch * ratio;
  double c2f = cf * dpow2(detune / 1200.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / rate;
    mPhase = wrap01(mPhase + mf / rate);
    // Feedback feeds the modulator's previous output back into its own phase.
    double mod = dsin(2.0 * kPi * mPhase + feedback * last);
    last = mod;
    // The modulation index falls from index toward isustain.
    double idx = isustain + (index - isustain) * decayEnv(t, idecay);
    cPhase = wrap01(cPhase + cf / rate);
    c2Phase = wrap01(c2Phase + c2f / rate);
    double v = dsin(2.0 * kPi * cPhase + idx * mod);
    // A second carrier, detuned by cents, is averaged in only when detune is nonzero.
    if (detune != 0.0) v = 0.5 * (v + dsin(2.0 * kPi * c2Phase + idx * mod));
    out[i] = v * ampEnv(t, attack, decay, sustain);
  }
}

// Filtered noise (and an optional swept sine) whose cutoff glides from `from` to `to` Hz:
// risers, falls and swells.
void renderSweep(Params& p, std::vector<double>& out, double rate, Rng& rng) {
  double from = p.num("from", 300), to = p.num("to", 8000), res = p.num("res", 0.5);
  double attack = p.num("attack", 0.01), decay = p.num("decay", 0.0), toneLevel = p.num("tone", 0.0);
  double toneFrom = p.num("tonefrom", from), toneTo = p.num("toneto", to), curve = p.num("curve", 1.0);
  std::string mode = p.text("mode", "band");
  Svf filter;
  double phase = 0.0;
  // total is the sample length in seconds, so u runs from 0 toward 1 across the buffer.
  double total = double(out.size()) / rate;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / rate;
    double u = t / total;
    // curve bends progress through the sweep: 1 is linear in time, and larger values hold the
    // start longer.
    double shaped = u <= 0.0 ? 0.0 : dpow(u, curve);
    // The cutoff moves geometrically, so from 300 to 8000 Hz at shaped 0.5 gives 300 × √26.67 ≈
    // 1549 Hz.
    double fc = from * dpow(to / from, shaped);
    svfStep(filter, nextNoise(rng), fc, res, rate);
    double n = mode == "low" ? filter.low : mode == "high" ? filter.high : filter.band;
    double toneF = toneFrom + (toneTo - toneFrom) * shaped;
    phase = wrap01(phase + toneF / rate);
    double env = (attack > 0.0 && t < attack ? t / attack : 1.0) * decayEnv(t, decay);
    out[i] = (n + toneLevel * dsin(2.0 * kPi * phase)) * env;
  }
}

void applyPost(Params& p, std::vector<double>& out, double rate) {
  double drive = p.num("drive", 0.0);
  if (drive > 0.0) {
    // Normalising to the peak first makes tanh see ±drive at the loudest point, whatever level the
    // generator produced.
    double peak = 0.0;
    for (double v : out) peak = std::max(peak, std::fabs(v));
    double norm = peak > 0.0 ? 1.0 / peak : 1.0;
    for (double& v : out) v = dtanh(drive * v * norm);
  }
  double hp = p.num("hp", 0.0);
  if (hp > 0.0) {
    // One-pole high-pass: each output is a × (previous output + input change).
    double a = rate / (rate + 2.0 * kPi * hp), prevIn = 0.0, prevOut = 0.0;
    for (double& v : out) {
      double y = a * (prevOut + v - prevIn);
      prevIn = v;
      prevOut = y;
      v = y;
    }
  }
  double lp = p.num("lp", 0.0);
  if (lp > 0.0) {
    // One-pole low-pass whose coefficient comes from the cutoff relative to the rate.
    double a = (2.0 * kPi * lp) / (rate + 2.0 * kPi * lp), y = 0.0;
    for (double& v : out) {
      y += a * (v - y);
      v = y;
    }
  }
  double fadeIn = p.num("fadein", 0.0) * rate;
  // A linear fade-in over fadein seconds.
  for (size_t i = 0; i < out.size() && double(i) < fadeIn; ++i) out[i] *= double(i) / fadeIn;
  double tail = p.num("tail", 0.0) * rate;
  // A linear fade over the last tail seconds, ending at 0 on the final value.
  for (size_t i = 0; double(i) < tail && i < out.size(); ++i) out[out.size() - 1 - i] *= double(i) / tail;
  // Reversal comes after the fades, so a tail fade becomes a fade-in of the reversed sound.
  if (p.num("reverse", 0.0) != 0.0 && out.size() > 1) {
    for (size_t i = 0, j = out.size() - 1; i < j; ++i, --j) std::swap(out[i], out[j]);
  }
}

// Blends the stretch before the loop end with the stretch before the loop start, so that the
// jump back to the start continues the waveform without a click.
void crossfadeLoop(std::vector<double>& out, size_t start, size_t end, size_t length) {
  // Limits the blend to the values before the start and to the loop length.
  if (length > start) length = start;
  if (length > end - start) length = end - start;
  for (size_t j = 0; j < length; ++j) {
    // The weight rises toward length / (length + 1), so the value just before the end nearly
    // becomes the value just before the start, which leads smoothly into the start.
    double w = double(j + 1) / double(length + 1);
    size_t at = end - length + j;
    // The read region [start - length, start) ends where the write region [end - length, end) can
    // begin at the earliest, so no blended value is read back.
    out[at] = out[at] * (1.0 - w) + out[start - length + j] * w;
  }
}
}  // namespace

// Gives 8363 Hz when base plus relative note is 49 and doubles every 12 semitones, so 49 with
// relativeNote 12 gives 16726 Hz.
double sampleRateFor(int baseNote, int relativeNote) {
  return 8363.0 * dpow2(double(baseNote + relativeNote - 49) / 12.0);
}

RenderedSample renderInstrument(const InstrumentDef& inst) {
  RenderedSample result;
  // The relative note whose playback rate at the base note lies nearest the wanted rate.
  int best = 0;
  double bestError = 1e30;
  // Tries every relative note from -96 to 95.
  for (int r = -96; r <= 95; ++r) {
    double rate = sampleRateFor(inst.baseNote, r);
    // Error is the larger rate over the smaller, never below 1. For base 49 and 22050 Hz, r = 17
    // gives 22327 Hz (1.0126) and beats r = 16 at 21073 Hz (1.0464).
    double error = rate > inst.rate ? rate / inst.rate : inst.rate / rate;
    if (error < bestError) {
      bestError = error;
      best = r;
    }
  }
  result.relativeNote = int8_t(best);
  // Renders at the chosen rate, not the wanted one, so the sample plays at the base note's pitch
  // under the header's relative note.
  double rate = sampleRateFor(inst.baseNote, best);
  double pitch = noteHz(inst.baseNote);
  size_t count = size_t(inst.seconds * rate + 0.5);
  if (count < 2) throw std::runtime_error(inst.name + ": the sample is shorter than two values");
  std::vector<double> out(count, 0.0);
  // An FNV-1a hash of the name seeds the noise.
  uint32_t seed = 2166136261u;
  for (char c : inst.name) seed = (seed ^ uint8_t(c)) * 16777619u;
  Rng rng = makeRng(seed);
  Params p{inst, {}};
  // Reading seed through Params also marks it as used; 0 keeps the name-only seed.
  uint32_t extraSeed = uint32_t(p.num("seed", 0));
  if (extraSeed) rng = makeRng(seed ^ extraSeed);
  if (inst.wave == "kick") renderKick(p, out, rate, rng);
  else if (inst.wave == "snare") renderSnare(p, out, rate, rng);
  else if (inst.wave == "clap") renderClap(p, out, rate, rng);
  else if (inst.wave == "metal") renderMetal(p, out, rate, rng);
  else if (inst.wave == "osc") renderOsc(p, out, rate, pitch, rng);
  else if (inst.wave == "fm") renderFm(p, out, rate, pitch);
  else if (inst.wave == "sweep") renderSweep(p, out, rate, rng);
  else throw std::runtime_error(inst.name + ": unknown wave " + inst.wave);
  applyPost(p, out, rate);
  // Runs after applyPost so that the post-processing keys count as used.
  p.checkAllUsed();

  if (inst.loopMode != "none") {
    // Loop points in seconds are rounded to the nearest value index.
    size_t start = size_t(inst.loopStart * rate + 0.5);
    size_t end = size_t(inst.loopEnd * rate + 0.5);
    if (end > count) throw std::runtime_error(inst.name + ": loop ends after the sample");
    if (end < start + 16) throw std::runtime_error(inst.name + ": loop shorter than 16 values");
    // Only forward loops are crossfaded; ping-pong loops turn around at their ends instead of
    // jumping.
    if (inst.loopMode == "forward" && inst.crossfade > 0.0)
      crossfadeLoop(out, start, end, size_t(inst.crossfade * rate + 0.5));
    // Values after the loop end are dropped.
    out.resize(end);
    result.loopStart = uint32_t(start);
    result.loopLength = uint32_t(end - start);
    result.loopType = inst.loopMode == "forward" ? 1 : 2;
  }
  double peak = 0.0;
  for (double v : out) peak = std::max(peak, std::fabs(v));
  // The peak is scaled to 127, so a peak of 0.5 gives scale 254; a silent buffer gets scale 0 and
  // stays all zero.
  double scale = peak > 0.0 ? 127.0 / peak : 0.0;
  result.data.resize(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    double v = std::floor(out[i] * scale + 0.5);
    // The clamps keep rounded values inside int8_t.
    if (v > 127.0) v = 127.0;
    if (v < -128.0) v = -128.0;
    result.data[i] = int8_t(v);
  }
  return result;
}
