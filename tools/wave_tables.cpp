#include "tools/wave_tables.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

// Band-limited edges overshoot (by up to a fifth of a step where a ramp and
// the saw jump together), so the tables play a little lower than the waves
// to keep the waves' headroom: four voices at volume 8 stay below full
// scale in every sound setting.
constexpr double kLevel = 0.82;

// The cycle's discrete Fourier transform, X[k] for k = 0 .. n - 1.
std::vector<std::complex<double>> Transform(const std::vector<int16_t>& cycle) {
  const size_t n = cycle.size();
  std::vector<std::complex<double>> x(n);
  for (size_t k = 0; k < n; ++k)
    for (size_t i = 0; i < n; ++i)
      x[k] += static_cast<double>(cycle[i]) *
              std::polar(1.0, -2 * kPi * static_cast<double>(k * i % n) / static_cast<double>(n));
  return x;
}

// `frames` samples of one cycle of the Fourier series c[0] + sum over h of
// 2 Re(c[h] e^(2 pi i h t)).
std::vector<int16_t> Synthesize(const std::vector<std::complex<double>>& c, int frames) {
  std::vector<int16_t> table;
  for (int m = 0; m < frames; ++m) {
    double v = c[0].real();
    for (size_t h = 1; h < c.size(); ++h)
      v += 2 * (c[h] * std::polar(1.0, 2 * kPi * static_cast<double>(h) * m / frames)).real();
    table.push_back(static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)));
  }
  return table;
}

}  // namespace

std::vector<int16_t> CleanTable(const std::vector<int16_t>& cycle, int harmonics) {
  const std::vector<std::complex<double>> x = Transform(cycle);
  const int n = static_cast<int>(cycle.size());
  const int frames = CleanTableFrames(harmonics);
  const int highest = std::min(harmonics, n / 2);
  std::vector<std::complex<double>> c(static_cast<size_t>(highest + 1));
  for (int h = 0; h <= highest; ++h) {
    // Linear interpolation between the table's frames passes harmonic h at
    // sinc^2(h / frames) of its level.
    const double u = kPi * h / frames;
    const double droop = h == 0 ? 1.0 : std::pow(std::sin(u) / u, 2);
    c[static_cast<size_t>(h)] = kLevel * x[static_cast<size_t>(h)] / double(n) / droop;
  }
  // The harmonic at half the cycle's rate counts once: split between +h and
  // -h as the others are, the series passes through every sample.
  if (highest == n / 2) c[static_cast<size_t>(highest)] /= 2.0;
  return Synthesize(c, frames);
}

// The staircase's series: each sample held for one 64th of the cycle is the
// cycle's harmonic h (of the 64 it has, repeating) shaped by the hold,
// sin(pi h / n) / (pi h), and delayed by half a step.
std::vector<int16_t> ChipTable(const std::vector<int16_t>& cycle, int frames) {
  const std::vector<std::complex<double>> x = Transform(cycle);
  const int n = static_cast<int>(cycle.size());
  const int highest = static_cast<int>(0.35 * frames);
  std::vector<std::complex<double>> c(static_cast<size_t>(highest) + 1);
  c[0] = kLevel * x[0] / double(n);
  for (int h = 1; h <= highest; ++h) {
    const double hold = kLevel * std::sin(kPi * h / n) / (kPi * h);
    c[static_cast<size_t>(h)] = x[static_cast<size_t>(h % n)] * std::polar(hold, -kPi * h / n);
  }
  return Synthesize(c, frames);
}
