// Loop points written into audio files for game engines and audio
// libraries: Vorbis comments LOOPSTART and LOOPLENGTH (in frames) in FLAC
// and Ogg Vorbis files, and in WAV files a `smpl` chunk with one forward
// loop (its end the loop's last frame). The WAV chunk goes in through
// libsndfile while the file is written; the comments are added to the
// finished file in place. Called by the audio file writer, main thread.
#pragma once

#include <sndfile.h>

#include <string>

#include "render/audio_file_writer.h"
#include "render/export_options.h"

// Before the first frame is written; false when libsndfile refuses it.
bool SetWavLoop(SNDFILE* file, const LoopPoints& loop);

// Adds LOOPSTART and LOOPLENGTH to the closed FLAC or Ogg Vorbis file at
// `path`; false with a reason.
bool AddLoopComments(const std::string& path, AudioFileType type, const LoopPoints& loop,
                     std::string* error);
