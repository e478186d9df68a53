// The platform game's file operations: thin forwards to the storage and
// decoder code that does the work.
#include "audio/audio_decoder.h"
#include "graphics/image_decoder.h"
#include "shell/game.h"
#include "storage/data_buffer.h"
#include "storage/paths.h"
#include "storage/text_file.h"

// The leading :: picks the free function of the same name. Without it the name lookup would stop
// at this member and the call would recurse without end. The same holds for the other forwards
// below.
int KoGame::SaveStateText(const String& text) { return ::SaveStateText(text); }

String KoGame::LoadStateText() { return ::LoadStateText(); }

String KoGame::LoadTextFile(const String& path) { return ::LoadTextFile(path); }

FILE* KoGame::OpenNativeFile(const String& path, const char* mode) {
  return ::OpenNativeFile(path, mode);
}

// This forward neither sets length nor checks the pointer, so what both hold after a failed load
// is up to the free function.
unsigned char* KoGame::LoadFileData(const String& path, int& length) {
  return ::LoadFileData(path, length);
}

String KoGlfwGame::ResolvePath(const String& path) { return ::ResolvePath(path); }

unsigned char* KoGlfwGame::DecodeImageFile(const String& path, int& width, int& height,
                                           int& depth) {
  return ::DecodeImageFile(path, width, height, depth);
}

bool KoGlfwGame::DecodeAudioFile(const String& path, DecodedAudio& out) {
  return ::DecodeAudioFile(path, out);
}
