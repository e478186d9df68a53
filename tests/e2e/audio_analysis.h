// Measurements on captured audio for the end-to-end tests: level, onset,
// fundamental frequency (a difference-function pitch estimator, robust for
// square, saw and triangle waves where zero crossings and simple peak picking
// are not), harmonic profiles for comparing timbres, and a frame-by-frame
// note track against a list of expected pitches.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Concert pitch of a note name as the tracker shows it ("C-3", "F#3", "A-4"):
// A-4 is 440 Hz, equal temperament. 0 for a name that is no note.
double NoteNameHz(const std::string& name);

double Rms(const std::vector<float>& x, size_t begin, size_t end);
float PeakAbs(const std::vector<float>& x, size_t begin, size_t end);
// First index at or after `from` whose magnitude exceeds `threshold`;
// x.size() when there is none.
size_t FindOnset(const std::vector<float>& x, size_t from, float threshold);
// Sample-exact note starts in x[begin, end): every index whose magnitude
// exceeds `threshold` after at least `silence` samples that do not.
std::vector<size_t> OnsetsAfterSilence(const std::vector<float>& x, size_t begin, size_t end,
                                       float threshold, size_t silence);

// Fundamental frequency of x[begin, end) in Hz between minHz and maxHz, or 0
// when the signal is not periodic enough.
double EstimatePitch(const std::vector<float>& x, size_t begin, size_t end, int rate,
                     double minHz = 40.0, double maxHz = 2000.0);

// Magnitudes of harmonics 1..count of f0 in x[begin, end) (Hann window),
// scaled to unit length, so that two profiles compare by their distance.
std::vector<double> HarmonicProfile(const std::vector<float>& x, size_t begin, size_t end, int rate,
                                    double f0, int count);
double ProfileDistance(const std::vector<double>& a, const std::vector<double>& b);

// One stretch of the note track: samples [begin, end) in which every frame
// matched expected pitch number `note`.
struct NoteRun {
  int note = -1;
  size_t begin = 0, end = 0;
};
// Slides a window over x[begin, end) and labels each hop with the expected
// pitch (index into `pitchesHz`) whose period fits best, or -1 for silence or
// no fit; returns the runs of equal labels that last at least `minSamples`.
std::vector<NoteRun> TrackNotes(const std::vector<float>& x, size_t begin, size_t end, int rate,
                                const std::vector<double>& pitchesHz, size_t minSamples);
