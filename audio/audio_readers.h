// The two file readers behind DecodeAudioFile. Each reads from an open file
// positioned at its start, leaves the file open, and fills out only on
// success.
#pragma once

#include <cstdio>

#include "audio/audio_decoder.h"

// RIFF/WAVE with PCM data, stored bytes passed through unchanged.
bool ReadWavFile(FILE* file, DecodedAudio& out);
// Ogg Vorbis decoded to interleaved 16-bit samples.
bool ReadOggFile(FILE* file, DecodedAudio& out);
