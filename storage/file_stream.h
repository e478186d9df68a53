// File streams over C files opened by virtual path, and the stream errors.
// The song save writes through c_FileStream (WriteText, then CloseFile);
// a write that cannot proceed throws c_StreamWriteError.
// Modes: "r" read an existing file, "w" create or truncate, "u" read and
// write (created if missing), "a" as "u" positioned at the end.
// Main thread only.
#pragma once

#include <cstdio>

#include "runtime/object.h"
#include "runtime/text.h"
#include "storage/data_buffer.h"

class KoStream : public Object {
 public:
  virtual int IsAtEnd() = 0;
  virtual int CloseFile() = 0;
  virtual int FileSize() = 0;
  virtual int Tell() = 0;
  virtual int SeekTo(int offset) = 0;
  virtual int ReadBytes(KoDataBuffer* buffer, int offset, int count) = 0;
  virtual int WriteBytes(KoDataBuffer* buffer, int offset, int count) = 0;
};

class KoFileStream : public KoStream {
 public:
  explicit KoFileStream(FILE* openFile);
  ~KoFileStream() override;

  // 1 at the end, 0 before it, -1 when closed.
  int IsAtEnd() override;
  // 0, or -1 when the C library reports that buffered bytes were lost.
  int CloseFile() override;
  int FileSize() override;
  int Tell() override;
  int SeekTo(int offset) override;
  // Counts are kept inside the buffer; the result is the bytes moved.
  int ReadBytes(KoDataBuffer* buffer, int offset, int count) override;
  int WriteBytes(KoDataBuffer* buffer, int offset, int count) override;
  // Pushes buffered bytes to the file and the disk; false on failure.
  bool Flush();

  FILE* file = nullptr;
  int position = 0;
  int length = 0;

 private:
  enum LastAccess { kNone, kRead, kWrite };
  // C streams need a seek between a write and a following read or back.
  void Switch(LastAccess next);
  LastAccess lastAccess = kNone;
};

// null for an unknown mode or a file that cannot be opened.
KoFileStream* OpenStream(const String& path, const String& mode);

class c_Stream : public Object {
 public:
  virtual int WriteBytes(c_DataBuffer* buffer, int offset, int count) = 0;
  virtual int CloseFile() = 0;

  // Writes all count bytes; throws c_StreamWriteError when a write stalls.
  void WriteFully(c_DataBuffer* buffer, int offset, int count);
  // Encodes text ("utf8" or "ascii") and writes it with WriteFully.
  void WriteText(const String& text, const String& encoding);
};

class c_FileStream : public c_Stream {
 public:
  // Raises "Failed to open stream" when the file cannot be opened.
  c_FileStream(const String& path, const String& mode);
  ~c_FileStream() override;
  // null when the file cannot be opened.
  static c_FileStream* Open(const String& path, const String& mode);

  int WriteBytes(c_DataBuffer* buffer, int offset, int count) override;
  // Closes and drops the native stream; -1 when buffered bytes were lost.
  int CloseFile() override;
  // KoFileStream::Flush; false when closed or on failure.
  bool Flush();

  KoFileStream* stream = nullptr;

 private:
  explicit c_FileStream(KoFileStream* native) : stream(native) {}
};

class c_StreamError : public ThrowableObject {
 public:
  explicit c_StreamError(c_Stream* failed) : stream(failed) {}
  c_Stream* stream;
};

class c_StreamWriteError : public c_StreamError {
 public:
  using c_StreamError::c_StreamError;
};
