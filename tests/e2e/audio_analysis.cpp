/*
 * Measures recorded sound held as float samples: loudness, onsets, pitch, harmonic content and the
 * sequence of notes played. Ranges are half-open sample indices, and an end past the recording is
 * cut to its size. Pitch is found in the time domain, by comparing the signal with a copy of
 * itself shifted by a candidate period; TrackNotes does this for a given list of pitches,
 * EstimatePitch for a whole frequency range. The functions share no state and can be called in any
 * order.
 */
#include "tests/e2e/audio_analysis.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Normalised squared difference of x[at, at+n) and its copy `lag` later:
// 0 for a perfectly periodic signal with that period, about 1 for noise.
double Difference(const std::vector<float>& x, size_t at, size_t n, size_t lag) {
  double diff = 0, energy = 0;
  for (size_t j = at; j < at + n; ++j) {
    double a = x[j], b = x[j + lag];
    diff += (a - b) * (a - b);
    energy += a * a + b * b;
  }
  // Silence matches itself at every lag, so it is scored 1.0, as no match.
  return energy > 0 ? diff / energy : 1.0;
}

}  // namespace

double NoteNameHz(const std::string& name) {
  static const char* kClasses[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                   "F#", "G-", "G#", "A-", "A#", "B-"};
  if (name.size() != 3 || name[2] < '0' || name[2] > '9') return 0;
  for (int c = 0; c < 12; ++c)
    if (name.compare(0, 2, kClasses[c]) == 0) {
      // Semitones counted from "C-0": "A-4" gives 9 + 12 * 4 = 57, the reference that yields 440
      // Hz.
      int note = c + 12 * (name[2] - '0');
      return 440.0 * std::pow(2.0, (note - 57) / 12.0);
    }
  return 0;
}

double Rms(const std::vector<float>& x, size_t begin, size_t end) {
  end = std::min(end, x.size());
  if (begin >= end) return 0;
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(end - begin));
}

float PeakAbs(const std::vector<float>& x, size_t begin, size_t end) {
  float peak = 0;
  for (size_t i = begin; i < std::min(end, x.size()); ++i) peak = std::max(peak, std::fabs(x[i]));
  return peak;
}

// Returns x.size() when no sample exceeds the threshold.
size_t FindOnset(const std::vector<float>& x, size_t from, float threshold) {
  for (size_t i = from; i < x.size(); ++i)
    if (std::fabs(x[i]) > threshold) return i;
  return x.size();
}

std::vector<size_t> OnsetsAfterSilence(const std::vector<float>& x, size_t begin, size_t end,
                                       float threshold, size_t silence) {
  std::vector<size_t> onsets;
  size_t quiet = 0;
  for (size_t i = begin; i < std::min(end, x.size()); ++i) {
    if (std::fabs(x[i]) <= threshold) {
      ++quiet;
      continue;
    }
    // The quiet count restarts at each loud sample, so the short dips around a wave's zero
    // crossings add no onsets as long as silence is longer than they are. Sound already present at
    // begin has no silence before it and is not reported unless silence is 0.
    if (quiet >= silence) onsets.push_back(i);
    quiet = 0;
  }
  return onsets;
}

double EstimatePitch(const std::vector<float>& x, size_t begin, size_t end, int rate, double minHz,
                     double maxHz) {
  end = std::min(end, x.size());
  size_t maxLag = static_cast<size_t>(rate / minHz) + 2;
  size_t minLag = std::max<size_t>(2, static_cast<size_t>(rate / maxHz));
  // Each lag compares the same n samples, so the sums are comparable; this check leaves n above
  // maxLag and keeps x[j + lag] inside the range.
  if (end <= begin + 2 * maxLag) return 0;
  size_t n = end - begin - maxLag;
  // Cumulative-mean-normalised difference: the first dip under the
  // threshold is the period, which avoids picking a multiple of it.
  std::vector<double> d(maxLag + 1, 1.0);
  double running = 0;
  // Starts at 1 rather than minLag because the running mean needs the differences of all shorter
  // lags.
  for (size_t lag = 1; lag <= maxLag; ++lag) {
    double diff = 0;
    for (size_t j = begin; j < begin + n; ++j) {
      double delta = double(x[j]) - x[j + lag];
      diff += delta * delta;
    }
    running += diff;
    d[lag] = running > 0 ? diff * lag / running : 1.0;
  }
  size_t best = 0;
  for (size_t lag = minLag; lag < maxLag; ++lag) {
    if (d[lag] < 0.15) {
      while (lag + 1 < maxLag && d[lag + 1] < d[lag]) ++lag;
      best = lag;
      break;
    }
  }
  if (best == 0) return 0;
  double a = d[best - 1], b = d[best], c = d[best + 1];
  // A parabola through the three points places the minimum between whole lags. With a = 0.12, b =
  // 0.02, c = 0.06 the shift is 0.03 / 0.14 = 0.214, so at 44100 Hz a best lag of 100 gives 440.06
  // Hz instead of 441.
  double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
  return rate / (best + shift);
}

std::vector<double> HarmonicProfile(const std::vector<float>& x, size_t begin, size_t end, int rate,
                                    double f0, int count) {
  end = std::min(end, x.size());
  std::vector<double> profile(static_cast<size_t>(count), 0.0);
  if (end <= begin) return profile;
  size_t n = end - begin;
  double norm = 0;
  for (int k = 1; k <= count; ++k) {
    // Correlates with a sine and cosine at exactly k * f0, so harmonics need not fall on the bins
    // of a Fourier transform.
    double re = 0, im = 0, w = 2 * kPi * k * f0 / rate;
    for (size_t j = 0; j < n; ++j) {
      // The Hann window fades both ends, which limits leakage from one harmonic into another.
      double hann = 0.5 - 0.5 * std::cos(2 * kPi * j / (n - 1));
      double v = x[begin + j] * hann;
      re += v * std::cos(w * j);
      im -= v * std::sin(w * j);
    }
    profile[k - 1] = std::sqrt(re * re + im * im);
    norm += profile[k - 1] * profile[k - 1];
  }
  norm = std::sqrt(norm);
  // Scaling to unit length makes profiles independent of loudness; a silent range stays all zeros.
  if (norm > 0)
    for (double& v : profile) v /= norm;
  return profile;
}

double ProfileDistance(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

std::vector<NoteRun> TrackNotes(const std::vector<float>& x, size_t begin, size_t end, int rate,
                                const std::vector<double>& pitchesHz, size_t minSamples) {
  end = std::min(end, x.size());
  const size_t window = static_cast<size_t>(rate / 40);  // 25 ms
  const size_t hop = static_cast<size_t>(rate / 200);    // 5 ms
  std::vector<NoteRun> runs;
  size_t maxLag = 0;
  // The margin exceeds the longest lag tried below (1.015 periods + 1), so no comparison reads
  // past end.
  for (double hz : pitchesHz) maxLag = std::max(maxLag, static_cast<size_t>(rate / hz * 1.03) + 2);
  NoteRun current;
  auto close = [&](size_t at) {
    current.end = at;
    // Drops unmatched stretches and runs too short to be a note.
    if (current.note < 0 || current.end - current.begin < minSamples) return;
    // A short unmatched stretch inside one note does not split it.
    if (!runs.empty() && runs.back().note == current.note &&
        current.begin - runs.back().end < minSamples)
      runs.back().end = current.end;
    else
      runs.push_back(current);
  };
  for (size_t at = begin; at + window + maxLag <= end; at += hop) {
    int label = -1;
    if (Rms(x, at, at + window) > 0.01) {
      double bestScore = 0.15;  // a fit must be this good to count
      for (size_t k = 0; k < pitchesHz.size(); ++k) {
        double period = rate / pitchesHz[k];
        // Tries lags within about 1.5% of the nominal period, to allow for rounding to whole
        // samples and slight detuning.
        for (size_t lag = static_cast<size_t>(period * 0.985);
             lag <= static_cast<size_t>(period * 1.015) + 1; ++lag) {
          double score = Difference(x, at, window, lag);
          if (score < bestScore) {
            bestScore = score;
            label = static_cast<int>(k);
          }
        }
      }
    }
    size_t centre = at + window / 2;
    if (label != current.note) {
      // Must come before current is overwritten, since it stores the run that ends here.
      close(centre);
      current.note = label;
      current.begin = centre;
    }
  }
  close(end);
  // The long window labels a note only once it fills the window: move each
  // start back to the first point from which two periods of the note follow.
  for (NoteRun& run : runs) {
    double period = rate / pitchesHz[static_cast<size_t>(run.note)];
    size_t span = static_cast<size_t>(2 * period);
    // The guard prevents the unsigned subtraction from wrapping near the start of the range.
    size_t from = run.begin > begin + window + hop ? run.begin - window - hop : begin;
    // Searches forward in steps of 0.5 ms; if nothing fits, the run keeps its start.
    for (size_t at = from; at < run.begin; at += static_cast<size_t>(rate / 2000)) {
      bool fits = false;
      for (size_t lag = static_cast<size_t>(period * 0.985);
           !fits && lag <= static_cast<size_t>(period * 1.015) + 1; ++lag)
        fits = at + span + lag <= end && Rms(x, at, at + span) > 0.01 &&
               Difference(x, at, span, lag) < 0.15;
      if (fits) {
        run.begin = at;
        break;
      }
    }
  }
  return runs;
}
