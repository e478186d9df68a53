/*
 * Runs the streams on real files in a temporary folder and compares the position and length they
 * report with the bytes left on disk. The lower stream is taken through its read, write, update
 * and append modes, then c_FileStream through text output and a device that refuses data. The last
 * test lets the constructor raise in a child process, because raising there ends the program.
 */
#include "storage/file_stream.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

String Path(const std::string& native) { return FromLatin1(native); }

// The caller owns the buffer, which is exactly as long as the text.
c_DataBuffer* Bytes(const std::string& text) {
  c_DataBuffer* buffer = new c_DataBuffer(static_cast<int>(text.size()));
  buffer->PokeText(0, FromLatin1(text), u"ascii");
  return buffer;
}

TEST(FileStream, ReadMode) {
  TempDir dir;
  std::unique_ptr<KoFileStream> s(OpenStream(Path(dir.Write("ten", "0123456789")), u"r"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->FileSize(), 10);
  EXPECT_EQ(s->Tell(), 0);
  EXPECT_EQ(s->IsAtEnd(), 0);
  c_DataBuffer buffer(16);
  EXPECT_EQ(s->ReadBytes(&buffer, 2, 16), 10);  // kept inside the buffer: 14 fit
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data) + 2, 10), "0123456789");
  EXPECT_EQ(s->IsAtEnd(), 1);
  EXPECT_EQ(s->SeekTo(7), 7);
  // Three bytes remain after position 7, so a request for five gives three.
  EXPECT_EQ(s->ReadBytes(&buffer, 0, 5), 3);
  EXPECT_EQ(s->WriteBytes(&buffer, 0, 1), 0);  // read-only
  s->CloseFile();
  EXPECT_EQ(s->IsAtEnd(), -1);
  EXPECT_EQ(s->FileSize(), 0);
  EXPECT_EQ(s->ReadBytes(&buffer, 0, 1), 0);

  EXPECT_EQ(OpenStream(Path(dir.File("missing")), u"r"), nullptr);
  // Modes are compared as whole strings and by case, so "rw" and "R" are unknown even though the
  // file exists.
  EXPECT_EQ(OpenStream(Path(dir.File("ten")), u"rw"), nullptr);
  EXPECT_EQ(OpenStream(Path(dir.File("ten")), u"R"), nullptr);
  EXPECT_EQ(OpenStream(u"tamarind://bogus/ten", u"r"), nullptr);
}

TEST(FileStream, WriteModeTruncatesAndUpdateModeCreates) {
  TempDir dir;
  std::string file = dir.Write("f", "old content");
  std::unique_ptr<c_DataBuffer> abc(Bytes("abc"));
  {
    std::unique_ptr<KoFileStream> s(OpenStream(Path(file), u"w"));
    ASSERT_TRUE(s);
    // The old content is gone as soon as the file is opened, before the first write.
    EXPECT_EQ(s->FileSize(), 0);
    EXPECT_EQ(s->WriteBytes(abc.get(), 0, 3), 3);
    EXPECT_EQ(s->FileSize(), 3);
  }  // the destructor closes the file
  EXPECT_EQ(TempDir::Read(file), "abc");

  std::unique_ptr<KoFileStream> u(OpenStream(Path(dir.File("new")), u"u"));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->FileSize(), 0);
  u.reset(OpenStream(Path(file), u"u"));
  EXPECT_EQ(u->FileSize(), 3);
  EXPECT_EQ(u->Tell(), 0);
  c_DataBuffer buffer(4);
  EXPECT_EQ(u->ReadBytes(&buffer, 0, 1), 1);
  // C leaves a write straight after a read undefined; the stream's own seek between them makes
  // this work. The bytes "bc" replace themselves, so the length stays 3.
  EXPECT_EQ(u->WriteBytes(abc.get(), 1, 2), 2);  // write right after a read
  EXPECT_EQ(u->SeekTo(0), 0);
  EXPECT_EQ(u->ReadBytes(&buffer, 0, 4), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data), 3), "abc");
  EXPECT_EQ(u->SeekTo(10), 10);  // past the end: the C library's position
  EXPECT_EQ(u->WriteBytes(abc.get(), 0, 3), 3);
  EXPECT_EQ(u->FileSize(), 13);
  u->CloseFile();
  // The seek from 3 to 10 left a gap of seven bytes, which the system fills with zeros.
  EXPECT_EQ(TempDir::Read(file), std::string("abc") + std::string(7, '\0') + "abc");
}

TEST(FileStream, AppendModeStartsAtTheEnd) {
  TempDir dir;
  std::string file = dir.Write("ten", "0123456789");
  std::unique_ptr<KoFileStream> s(OpenStream(Path(file), u"a"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->FileSize(), 10);
  EXPECT_EQ(s->Tell(), 10);
  std::unique_ptr<c_DataBuffer> five(Bytes("abcde"));
  EXPECT_EQ(s->WriteBytes(five.get(), 0, 5), 5);
  EXPECT_EQ(s->FileSize(), 15);
  EXPECT_EQ(s->IsAtEnd(), 1);
  s->CloseFile();
  EXPECT_EQ(TempDir::Read(file), "0123456789abcde");
}

TEST(FileStream, ApplicationStreamWritesTextAndThrowsWhenWritesStall) {
  TempDir dir;
  String path = Path(dir.File("text"));
  c_FileStream* stream = c_FileStream::Open(path, u"w");
  ASSERT_NE(stream, nullptr);
  // One character each of one, two and three UTF-8 bytes; U+0800 is the lowest code that needs
  // three.
  stream->WriteText(u"Aé\u0800", u"utf8");
  EXPECT_EQ(stream->CloseFile(), 0);
  EXPECT_EQ(stream->stream, nullptr);
  delete stream;
  EXPECT_EQ(TempDir::Read(dir.File("text")), "A\xC3\xA9\xE0\xA0\x80");
  EXPECT_EQ(c_FileStream::Open(Path(dir.File("no/folder")), u"w"), nullptr);

  // This device can be opened for writing, but the writes themselves fail as if the disk were
  // full.
  c_FileStream* full = c_FileStream::Open(u"/dev/full", u"w");
  ASSERT_NE(full, nullptr);
  // A small block could wait in the C library's buffer and fail only on closing; this one reaches
  // the device during the write.
  c_DataBuffer block(8192);
  try {
    full->WriteFully(&block, 0, block.length);
    ADD_FAILURE() << "no c_StreamWriteError";
  } catch (const c_StreamWriteError& error) {
    // The error only points at the stream, which the test still has to close and delete.
    EXPECT_EQ(error.stream, full);
  }
  full->CloseFile();
  delete full;
}

TEST(FileStreamDeathTest, ConstructorRaisesWhenTheFileCannotBeOpened) {
  EXPECT_EXIT(
      {
        std::freopen("/dev/null", "r", stdin);  // the debugger prompt ends at once
        c_FileStream stream(u"/no/such/folder/file", u"r");
      },
      ::testing::ExitedWithCode(255), "");
  testing::internal::CaptureStdout();
  // The counterpart: a file that can be opened gives a stream and raises nothing.
  c_FileStream ok(u"/dev/null", u"r");
  EXPECT_NE(ok.stream, nullptr);
  testing::internal::GetCapturedStdout();
}

}  // namespace
