// Files opened by path, as bytes: the edge between the commands and the disk.
#pragma once

#include <cstdio>
#include <string>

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
  size_t read(char* buffer, size_t capacity, bool& error) override;
  void close();

 private:
  explicit InputFile(FILE* file) : file_(file) {}
  FILE* file_;

  friend class OutputFile;
};

// A file opened for writing: created when missing, emptied only on request.
// Owns its handle.
class OutputFile : public ByteSink {
 public:
  // Opens `path` for writing, leaving its bytes as they are. Check `isOpen`.
  static OutputFile open(const std::string& path);
  OutputFile(OutputFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile() override;

  bool isOpen() const { return file_ != nullptr; }
  // True when both are open on the same regular file.
  bool isSameFile(const InputFile& input) const;
  // Empties a regular file, before anything is written; a device or a pipe
  // is left as it is. False when that failed.
  bool makeEmpty();
  bool write(const char* data, size_t size) override;
  // Flushes and closes; false if that failed.
  bool close();

 private:
  explicit OutputFile(FILE* file) : file_(file) {}
  FILE* file_;
};

}  // namespace zuva
