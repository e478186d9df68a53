/*
 * Checks which paths the song reader refuses, with what reason, and that it accepts regular files
 * up to and including the size limit. Both tests make their files in a temporary folder and look
 * at the returned bytes as well as the result. The refusal cases run in one loop under a single
 * time limit.
 */
#include "storage/song_file_reading.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

// A socket file at path, bound for as long as the object lives.
struct BoundSocket {
  explicit BoundSocket(const std::string& path) : fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and its last byte is left out here, so the path stays terminated
    // even when it is cut to fit.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() { close(fd); }
  int fd;
  bool bound = false;
};

TEST(SongFileReading, RefusesWhatIsNoSongFileWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  BoundSocket socketFile(dir.File("socket.dat"));
  ASSERT_TRUE(socketFile.bound);
  const std::string big = dir.Write("big.dat", std::string(5 * 1024 * 1024, 'x'));
  const std::string unreadable = dir.Write("secret.dat", "VTR1");
  chmod(unreadable.c_str(), 0);

  struct Case {
    std::string path, reason;
  };
  std::vector<Case> cases = {
      {dir.path(), kNotARegularFile},
      {fifo, kNotARegularFile},
      {"/dev/zero", kNotARegularFile},
      {dir.File("socket.dat"), kNotARegularFile},
      {big, kFileTooLarge},
      {dir.File("none.dat"), "No such file or directory"},
  };
  // The superuser reads a file without read permission all the same.
  if (geteuid() != 0) cases.push_back({unreadable, "Permission denied"});
  // A read that waits (a pipe without writer, a device without end) ends the
  // test here instead of hanging it.
  alarm(20);
  for (const Case& c : cases) {
    // Starts non-empty, so the check below shows that a refusal clears the caller's bytes.
    std::string bytes = "old", reason;
    EXPECT_FALSE(ReadSongFileBytes(c.path, &bytes, &reason)) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
    EXPECT_TRUE(bytes.empty()) << c.path;
  }
  // Without this the pending alarm would end whichever test is running when the 20 seconds are up.
  alarm(0);
}

TEST(SongFileReading, ReadsRegularFilesUpToTheLargestSong) {
  TempDir dir;
  const std::string largest(kLargestSongFileBytes, 'y');
  // An empty file is a success with empty bytes, so only the returned bool tells it from a
  // refusal.
  for (const std::string& content : {std::string("VTR1 a song"), std::string(), largest}) {
    const std::string path = dir.Write("song.dat", content);
    std::string bytes, reason;
    EXPECT_TRUE(ReadSongFileBytes(path, &bytes, &reason)) << reason;
    EXPECT_EQ(bytes, content);
  }
  std::string bytes, reason;
  EXPECT_FALSE(ReadSongFileBytes(dir.Write("song.dat", largest + "z"), &bytes, &reason));
  EXPECT_EQ(reason, kFileTooLarge);
}

}  // namespace
