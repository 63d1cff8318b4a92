#include "io/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zuva {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder with two files of the same bytes, removed afterwards.
class OpenFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zuva-files-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : {"a.txt", "b.txt"}) std::ofstream(dir_ / name) << "same bytes\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(OpenFiles, SameFileByIdentityNotByNameOrBytes) {
  fs::create_hard_link(dir_ / "a.txt", dir_ / "hard.txt");
  InputFile a = InputFile::open(path("a.txt"));
  ASSERT_TRUE(a.isOpen());
  struct Case {
    const char* name;
    bool same;
  };
  for (Case c : {Case{"a.txt", true}, Case{"hard.txt", true}, Case{"b.txt", false}}) {
    ReplacingFile page = ReplacingFile::open(path(c.name));
    ASSERT_TRUE(page.isOpen()) << c.name;
    EXPECT_EQ(page.isSameFile(a), c.same) << c.name;
  }
  // Once the name points elsewhere, the open file is still the one compared.
  ReplacingFile page = ReplacingFile::open(path("a.txt"));
  fs::rename(dir_ / "a.txt", dir_ / "moved.txt");
  fs::rename(dir_ / "b.txt", dir_ / "a.txt");
  EXPECT_TRUE(page.isSameFile(a));
  EXPECT_FALSE(page.isSameFile(InputFile::open(path("a.txt"))));
}

#ifndef _WIN32
TEST_F(OpenFiles, DevicesNeverMatchNorAreEmptied) {
  InputFile null = InputFile::open("/dev/null");
  ReplacingFile page = ReplacingFile::open("/dev/null");
  ASSERT_TRUE(null.isOpen() && page.isOpen());
  EXPECT_FALSE(page.isSameFile(null));
  // What is written to a device stays: nothing keeps an old page.
  ASSERT_TRUE(page.makeReady());
  EXPECT_FALSE(page.keepsOldPageUntilCommit());
  EXPECT_TRUE(page.start());
}
#endif

TEST_F(OpenFiles, OpeningLeavesThePageAsItIsAndMakesAMissingOne) {
  ReplacingFile page = ReplacingFile::open(path("a.txt"));
  ASSERT_TRUE(page.isOpen());
  EXPECT_EQ(readAll(dir_ / "a.txt"), "same bytes\n");
  ASSERT_TRUE(page.start());
  ASSERT_TRUE(page.write("new", 3));
  ASSERT_TRUE(page.commit());
  EXPECT_EQ(readAll(dir_ / "a.txt"), "new");

  ReplacingFile created = ReplacingFile::open(path("new.txt"));
  ASSERT_TRUE(created.isOpen());
  EXPECT_TRUE(fs::exists(dir_ / "new.txt"));
  EXPECT_EQ(fs::file_size(dir_ / "new.txt"), 0u);
}

// The names in the scratch folder, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The new page is written beside the old one, which keeps its bytes until
// the new one is complete; a page dropped before that leaves nothing behind.
TEST_F(OpenFiles, OldPageWholeUntilTheNewOneIsInPlace) {
  for (bool finished : {false, true}) {
    {
      ReplacingFile page = ReplacingFile::open(path("a.txt"));
      ASSERT_TRUE(page.isOpen() && page.makeReady());
      EXPECT_TRUE(page.keepsOldPageUntilCommit());
      // Made ready, the new file is there; the old page is as it was.
      EXPECT_EQ(namesIn(dir_).size(), 3u);
      EXPECT_EQ(readAll(dir_ / "a.txt"), "same bytes\n");
      ASSERT_TRUE(page.start());
      ASSERT_TRUE(page.write("new", 3));
      EXPECT_EQ(readAll(dir_ / "a.txt"), "same bytes\n");
      std::vector<std::string> names = namesIn(dir_);
      ASSERT_EQ(names.size(), 3u);
      EXPECT_EQ(names[0].rfind(".a.txt.", 0), 0u) << names[0];
      if (finished) {
        ASSERT_TRUE(page.commit());
      }
    }
    EXPECT_EQ(readAll(dir_ / "a.txt"), finished ? "new" : "same bytes\n");
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"a.txt", "b.txt"}));
  }
}

// Once the page's name names another file, or none, starting it writes
// nothing anywhere: not into the file opened, which no name reaches, and not
// over what the name names now.
TEST_F(OpenFiles, APageWhoseNameChangedIsNotStarted) {
  const struct {
    const char* name;
    void (*change)(const fs::path& dir);
  } changes[] = {
      {"removed", [](const fs::path& dir) { fs::remove(dir / "a.txt"); }},
      {"moved over", [](const fs::path& dir) { fs::rename(dir / "b.txt", dir / "a.txt"); }},
      {"moved away", [](const fs::path& dir) { fs::rename(dir / "a.txt", dir / "c.txt"); }},
  };
  for (const auto& c : changes) {
    for (bool readyFirst : {false, true}) {
      SetUp();
      ReplacingFile page = ReplacingFile::open(path("a.txt"));
      ASSERT_TRUE(page.isOpen()) << c.name;
      c.change(dir_);
      const std::vector<std::string> before = namesIn(dir_);
      // Made ready apart or by start itself: a failed choice never starts.
      if (readyFirst) {
        EXPECT_FALSE(page.makeReady()) << c.name;
      }
      EXPECT_FALSE(page.start()) << c.name;
      EXPECT_EQ(namesIn(dir_), before) << c.name;
      for (const std::string& name : before)
        EXPECT_EQ(readAll(dir_ / name), "same bytes\n") << c.name << ": " << name;
    }
  }
}

}  // namespace
}  // namespace zuva
