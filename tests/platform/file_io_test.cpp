// Tests for ReadAllBytes and WriteAllBytes: exact bytes, empty files, atomic
// replacement and clean failures.
#include "platform/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace nf {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "/file-io-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    return names;
  }

  std::string dir_;
};

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 37) ^ (i >> 8));
  return bytes;
}

TEST_F(FileIoTest, RoundTripKeepsEveryByte) {
  // Sizes around the read buffer's first guess and growth.
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{65537}, size_t{300000}}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string path = dir_ + "/data.bin";
    const std::vector<uint8_t> bytes = Pattern(size);
    ASSERT_TRUE(WriteAllBytes(path, bytes));
    const auto read = ReadAllBytes(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"data.bin"}) << "no temporary file is left behind";
}

TEST_F(FileIoTest, ReplacingSwapsTheWholeFileAtOnce) {
  const std::string path = dir_ + "/Screenshot.png";
  ASSERT_TRUE(WriteAllBytes(path, Pattern(10000)));
  // A reader that opened the old file keeps seeing all of it: the new file
  // arrives by rename, not by truncating and rewriting the old one in place.
  const int reader = open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  const std::vector<uint8_t> replacement = {1, 2, 3};
  ASSERT_TRUE(WriteAllBytes(path, replacement));
  std::vector<uint8_t> old(10000);
  EXPECT_EQ(read(reader, old.data(), old.size()), 10000);
  EXPECT_EQ(old, Pattern(10000));
  close(reader);
  EXPECT_EQ(ReadAllBytes(path), replacement);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Screenshot.png"});
}

TEST_F(FileIoTest, ReadingWhatIsNotAFileGivesNothing) {
  EXPECT_FALSE(ReadAllBytes(dir_ + "/missing").has_value());
  EXPECT_FALSE(ReadAllBytes(dir_).has_value());
  EXPECT_FALSE(ReadAllBytes("").has_value());
}

TEST_F(FileIoTest, FailedWriteLeavesNothingBehind) {
  EXPECT_FALSE(WriteAllBytes(dir_ + "/no/such/folder/file", Pattern(10)));
  EXPECT_FALSE(fs::exists(dir_ + "/no"));

  // The rename onto a folder fails after the temporary file was written.
  const std::string folder = dir_ + "/taken";
  fs::create_directories(folder + "/inside");
  EXPECT_FALSE(WriteAllBytes(folder, Pattern(10)));
  EXPECT_TRUE(fs::is_directory(folder + "/inside"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken"});
}

// Run as root, a save once put a plain file where /dev/full was. Only a
// regular file or nothing is replaced; anything else is left as it is.
TEST_F(FileIoTest, OnlyARegularFileOrNothingIsReplaced) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string folder = dir_ + "/folder";
  fs::create_directories(folder);
  const std::string link = dir_ + "/link";
  WriteAllBytes(dir_ + "/target", {1});
  fs::create_symlink(dir_ + "/target", link);
  struct Case {
    const char* what;
    std::string path;
    bool written;
  };
  const Case cases[] = {
      {"a missing file", dir_ + "/new", true},
      {"a regular file", dir_ + "/target", true},
      {"a fifo", fifo, false},
      {"a folder", folder, false},
      {"a symbolic link", link, false},
      {"a device", "/dev/null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(WriteAllBytes(c.path, {7, 8, 9}, &error), c.written);
    EXPECT_EQ(error.empty(), c.written) << error;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  for (const std::string& name : Entries()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

// A killed save leaves its temporary behind; the next run clears those of its
// own file and nothing else.
TEST_F(FileIoTest, StaleTemporariesOfAFileAreRemoved) {
  const std::string path = dir_ + "/Screenshot.png";
  for (const char* name : {"Screenshot.png.tmp-a1B2c3", "Screenshot.png.tmp-Zz9999", "Other.png.tmp-a1B2c3",
                           "Screenshot.png.tmp-keep-me", "Screenshot.png"}) {
    WriteAllBytes(dir_ + "/" + name, {1});
  }
  RemoveStaleTemporaries(path);
  std::vector<std::string> left = Entries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Other.png.tmp-a1B2c3", "Screenshot.png", "Screenshot.png.tmp-keep-me"}));
}

}  // namespace
}  // namespace nf
