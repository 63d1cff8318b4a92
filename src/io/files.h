// Files opened by path, as bytes: the edge between the commands and the disk.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "io/bytes.h"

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

  friend class OutputFile;
};

// A page opened for writing: created when missing, started anew only on
// request. Owns its handles. A regular file is written beside it and put in
// its place by `close`, so until then it stays as it was (see platform.h).
class OutputFile : public ByteSink {
 public:
  // Opens `path` for writing, leaving its bytes as they are. Check `isOpen`.
  static OutputFile open(const std::string& path);
  OutputFile(OutputFile&& other) noexcept
      : path_(std::move(other.path_)), file_(other.file_), page_(other.page_) {
    other.file_ = other.page_ = nullptr;
  }
  OutputFile& operator=(OutputFile&&) = delete;
  // A page not closed yet stays as it was.
  ~OutputFile() override;

  bool isOpen() const { return file_ != nullptr; }
  // True when both are open on the same regular file.
  bool isSameFile(const InputFile& input) const;
  // True when it is the same regular file as standard output.
  bool isStandardOutput() const;
  // Starts the page from its first byte, before anything is written: a
  // regular file gets a new file beside it; where none can be made there, it
  // is emptied in place. A device or a pipe is left as it is. False when
  // that failed.
  bool startAnew();
  bool write(const char* data, size_t size) override;
  // Flushes and closes, putting the new page in the old one's place; false
  // if that failed, and then the old page stays as it was.
  bool close();

 private:
  OutputFile(std::string path, FILE* file) : path_(std::move(path)), file_(file) {}
  std::string path_;
  FILE* file_;            // where the bytes go
  FILE* page_ = nullptr;  // the page itself while a new file is written
};

}  // namespace zuva
