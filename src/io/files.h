// Files opened by path, as bytes: the edge between the commands and the disk.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "io/bytes.h"
#include "io/platform.h"

namespace zuva {

// A file opened for reading. Owns its handle; closes it when destroyed.
class InputFile : public ByteSource {
 public:
  // Opens `path` for reading; a directory counts as a file that cannot be
  // opened. Check `isOpen`.
  static InputFile open(const std::string& path);
  InputFile(InputFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile() override { close(); }

  bool isOpen() const { return file_ != nullptr; }
  // True for a regular file: one that reads the same bytes again after
  // `rewind` (unless something else changes it meanwhile).
  bool isRegular() const;
  // Goes back to the first byte; false when the file cannot.
  bool rewind() override;
  ReadResult read(char* buffer, size_t capacity) override;
  void close();

 private:
  explicit InputFile(FILE* file) : file_(file) {}
  FILE* file_;

  friend class ReplacingFile;
};

// A page opened for writing, and the one owner of what replaces it: created
// when missing, started anew only on request, and put in place by `commit`.
// A regular file is written to a new file beside it (platform::NewFile) that
// takes its name once complete, so until then it stays as it was; it is
// written in place instead only where the folder refuses new files, or the
// new file cannot keep the page's owner, ACL or extended attributes, or the
// rename is refused (then the complete new page is copied into it). Owns its
// handles and the new file: a page dropped before `commit` stays as it was.
class ReplacingFile : public ByteSink {
 public:
  // Opens `path` for writing, leaving its bytes as they are. Check `isOpen`.
  static ReplacingFile open(const std::string& path);
  ReplacingFile(ReplacingFile&& other) noexcept
      : path_(std::move(other.path_)),
        page_(other.page_),
        beside_(std::move(other.beside_)),
        way_(other.way_) {
    other.page_ = nullptr;
    other.beside_ = platform::NewFile();
  }
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  // A page not committed yet stays as it was (unless written in place).
  ~ReplacingFile() override;

  bool isOpen() const { return page_ != nullptr; }
  // True when both are open on the same regular file.
  bool isSameFile(const InputFile& input) const;
  // True when it is the file standard output is (see platform.h).
  bool isStandardOutput() const;
  // Chooses how the page will be started, touching nothing of it: a regular
  // file gets its new file beside it now, where it may. False when that
  // failed, and when the page's name no longer names the file opened (it was
  // replaced, moved or removed meanwhile). At most once, before `start`,
  // which otherwise calls it.
  bool makeReady();
  // After `makeReady`: true when the page is written to a new file, so a
  // page left unfinished leaves the old one as it was; false when it is
  // written in place, or is a device or a pipe, where what is written stays.
  bool keepsOldPageUntilCommit() const { return beside_.file != nullptr; }
  // Starts the page from its first byte, before anything is written: a
  // regular file written in place is emptied; a new file beside it, a
  // device or a pipe is left as it is. False when that failed (or
  // `makeReady` did): then nothing has been touched.
  bool start();
  bool write(const char* data, size_t size) override;
  // Flushes and closes, putting the new page in the old one's place; false
  // if that failed, and then the old page stays as it was (unless it was
  // written in place).
  bool commit();

 private:
  ReplacingFile(std::string path, FILE* page) : path_(std::move(path)), page_(page) {}
  // Where the bytes go: the new file, or the page itself.
  FILE* target() const { return beside_.file ? beside_.file : page_; }
  bool copyNewInPlace();

  std::string path_;
  FILE* page_;  // the page as opened
  platform::NewFile beside_;
  // What makeReady chose.
  enum class Way { notChosen, beside, inPlace, asItIs, failed };
  Way way_ = Way::notChosen;
};

}  // namespace zuva
