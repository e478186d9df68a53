// Spectral measurements of held notes for the sound tests: a windowed FFT
// of a steady stretch, split into the energy at the note's harmonics and
// the energy between them (folded images, noise), and the level of each
// harmonic against the ideal wave's. Header only; test code.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace spectrum {

constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 FFT; x.size() must be a power of two.
inline void Fft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
        w *= step;
      }
    }
  }
}

// Power per bin of x[begin, begin + n) under a 4-term Blackman-Harris window
// (side lobes at -92 dB), bins 0 .. n/2.
inline std::vector<double> PowerSpectrum(const std::vector<float>& x, size_t begin, size_t n) {
  std::vector<std::complex<double>> bins(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = 2 * kPi * static_cast<double>(i) / static_cast<double>(n);
    const double w =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    bins[i] = w * x[begin + i];
  }
  Fft(bins);
  std::vector<double> power(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) power[k] = std::norm(bins[k]);
  return power;
}

struct Split {
  std::vector<double> harmonics;  // power of harmonic h at [h], [0] unused
  double inside = 0;              // all of harmonics 1 .. lastCounted
  double beyond = 0;              // harmonics above lastCounted
  double between = 0;             // not at any harmonic: folded, inharmonic
};

// Splits the spectrum of a note at `hz` (rate `rate`, n points) into its
// harmonics (the main lobe, 4 bins either side, of each) and what lies
// between them. Bins below 8 Hz (the window's own DC lobe, 4 bins of 1.3 Hz
// at 32768 points) are left out, so a C-0 (16.4 Hz) keeps its fundamental.
inline Split SplitHarmonics(const std::vector<double>& power, size_t n, int rate, double hz,
                            int lastCounted) {
  Split s;
  const double binHz = static_cast<double>(rate) / static_cast<double>(n);
  const int count = static_cast<int>(rate / 2 / hz);
  s.harmonics.assign(static_cast<size_t>(count) + 1, 0.0);
  constexpr double kLobe = 4.5;
  for (size_t k = 0; k < power.size(); ++k) {
    const double f = static_cast<double>(k) * binHz;
    if (f < 8.0) continue;
    const int h = static_cast<int>(std::lround(f / hz));
    if (h >= 1 && h <= count && std::fabs(f - h * hz) <= kLobe * binHz) {
      s.harmonics[static_cast<size_t>(h)] += power[k];
      (h <= lastCounted ? s.inside : s.beyond) += power[k];
    } else {
      s.between += power[k];
    }
  }
  return s;
}

inline double Db(double powerRatio) { return 10 * std::log10(std::max(powerRatio, 1e-30)); }

// Harmonic amplitudes (power) of one cycle of a periodic wave, [h] for
// h = 0 .. cycle.size() / 2.
inline std::vector<double> CycleHarmonics(const std::vector<double>& cycle) {
  const size_t n = cycle.size();
  std::vector<double> power(n / 2 + 1);
  for (size_t h = 0; h <= n / 2; ++h) {
    std::complex<double> sum = 0;
    for (size_t i = 0; i < n; ++i)
      sum += cycle[i] * std::polar(1.0, -2 * kPi * static_cast<double>(h * i) / n);
    power[h] = std::norm(sum);
  }
  return power;
}

}  // namespace spectrum
