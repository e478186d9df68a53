/*
 * Reads and writes C files while keeping its own position and length, so that Tell, FileSize and
 * IsAtEnd need not ask the C library. OpenStream maps a mode to an fopen mode and wraps the file;
 * c_FileStream owns such a stream and deletes it on closing. Text passes from WriteText through
 * WriteFully to WriteBytes, and a write that moves nothing becomes a c_StreamWriteError.
 */
#include "storage/file_stream.h"

#include <unistd.h>

#include <algorithm>

#include "runtime/runtime_error.h"
#include "storage/paths.h"

KoFileStream::KoFileStream(FILE* openFile) : file(openFile) {
  // The length is measured here by going to the end and back; from then on WriteBytes keeps it up
  // to date.
  std::fseek(file, 0, SEEK_END);
  long end = std::ftell(file);
  length = end > 0 ? static_cast<int>(end) : 0;
  std::fseek(file, 0, SEEK_SET);
}

KoFileStream::~KoFileStream() { CloseFile(); }

int KoFileStream::IsAtEnd() {
  if (!file) return -1;
  return position == length ? 1 : 0;
}

int KoFileStream::CloseFile() {
  if (!file) return 0;
  // Closing flushes what is still buffered, so a full disk may show only here. The handle is gone
  // even on failure, so the fields are reset either way.
  int result = std::fclose(file) == 0 ? 0 : -1;
  file = nullptr;
  position = 0;
  length = 0;
  lastAccess = kNone;
  return result;
}

int KoFileStream::FileSize() { return file ? length : 0; }

int KoFileStream::Tell() { return file ? position : 0; }

int KoFileStream::SeekTo(int offset) {
  if (!file) return 0;
  std::fseek(file, offset, SEEK_SET);
  // Asking the C library keeps the position true when it refuses a seek, as for a negative offset.
  position = static_cast<int>(std::ftell(file));
  lastAccess = kNone;
  return position;
}

void KoFileStream::Switch(LastAccess next) {
  if (lastAccess != kNone && lastAccess != next) std::fseek(file, 0, SEEK_CUR);
  lastAccess = next;
}

// A buffer of 16 with offset 2 and count 16 gives 14. Comparing count with the remaining room
// avoids adding offset and count, which could overflow.
static int CountInside(KoDataBuffer* buffer, int offset, int count) {
  if (!buffer || !buffer->data || offset < 0 || count <= 0 || offset >= buffer->length) return 0;
  return std::min(count, buffer->length - offset);
}

int KoFileStream::ReadBytes(KoDataBuffer* buffer, int offset, int count) {
  if (!file) return 0;
  count = CountInside(buffer, offset, count);
  if (count == 0) return 0;
  Switch(kRead);
  int got = static_cast<int>(std::fread(buffer->data + offset, 1, count, file));
  position += got;
  return got;
}

int KoFileStream::WriteBytes(KoDataBuffer* buffer, int offset, int count) {
  if (!file) return 0;
  count = CountInside(buffer, offset, count);
  if (count == 0) return 0;
  Switch(kWrite);
  int put = static_cast<int>(std::fwrite(buffer->data + offset, 1, count, file));
  position += put;
  // Overwriting inside the file leaves the length alone; 3 bytes written at position 10 make it
  // 13.
  if (position > length) length = position;
  // After a failed flush the C library goes on taking bytes into its buffer
  // and reports them as written; a stream in error writes nothing more.
  return std::ferror(file) ? 0 : put;
}

bool KoFileStream::Flush() {
  if (!file) return false;
  // The order matters: fsync covers only bytes that fflush has already handed to the system.
  if (std::fflush(file) != 0) return false;
  return fsync(fileno(file)) == 0;
}

KoFileStream* OpenStream(const String& path, const String& mode) {
  FILE* file = nullptr;
  if (mode == u"r") {
    file = OpenNativeFile(path, "rb");
  } else if (mode == u"w") {
    file = OpenNativeFile(path, "wb");
  } else if (mode == u"u" || mode == u"a") {
    // "rb+" keeps the content but needs an existing file; "wb+" creates one but empties it, so it
    // comes second.
    file = OpenNativeFile(path, "rb+");
    if (!file) file = OpenNativeFile(path, "wb+");
  }
  if (!file) return nullptr;
  KoFileStream* stream = new KoFileStream(file);
  if (mode == u"a") stream->SeekTo(stream->FileSize());
  return stream;
}

void c_Stream::WriteFully(c_DataBuffer* buffer, int offset, int count) {
  while (count > 0) {
    int written = WriteBytes(buffer, offset, count);
    if (written <= 0) throw c_StreamWriteError(this);
    count -= written;
    offset += written;
  }
}

void c_Stream::WriteText(const String& text, const String& encoding) {
  // Three bytes for each UTF-16 unit are enough for UTF-8: a single unit needs at most three, and
  // a surrogate pair needs four for its two units.
  c_DataBuffer buffer(static_cast<int>(text.size()) * 3);
  int count = buffer.PokeText(0, text, encoding);
  WriteFully(&buffer, 0, count);
}

c_FileStream::c_FileStream(const String& path, const String& mode)
    : stream(OpenStream(path, mode)) {
  if (!stream) RaiseError(u"Failed to open stream");
}

c_FileStream::~c_FileStream() { CloseFile(); }

c_FileStream* c_FileStream::Open(const String& path, const String& mode) {
  KoFileStream* native = OpenStream(path, mode);
  return native ? new c_FileStream(native) : nullptr;
}

int c_FileStream::WriteBytes(c_DataBuffer* buffer, int offset, int count) {
  return stream ? stream->WriteBytes(buffer, offset, count) : 0;
}

int c_FileStream::CloseFile() {
  if (!stream) return 0;
  int result = stream->CloseFile();
  delete stream;
  stream = nullptr;
  return result;
}

bool c_FileStream::Flush() { return stream && stream->Flush(); }
