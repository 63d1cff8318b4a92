#include "io/files.h"

#include <cassert>

#include "io/platform.h"

namespace zuva {

InputFile InputFile::open(const std::string& path) {
  if (platform::isDirectory(path)) return InputFile(nullptr);
  return InputFile(std::fopen(path.c_str(), "rb"));
}

ReadResult InputFile::read(char* buffer, size_t capacity) {
  const size_t n = std::fread(buffer, 1, capacity, file_);
  return {n, n == 0 && std::ferror(file_) != 0};
}

bool InputFile::isRegular() const { return platform::isRegularFile(file_); }

bool InputFile::rewind() {
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  std::clearerr(file_);
  return true;
}

void InputFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

OutputFile OutputFile::open(const std::string& path) {
  if (platform::isDirectory(path)) return OutputFile(path, nullptr);
  FILE* file = platform::openForWriting(path);
  // The page writer hands over large blocks; a second buffer would only copy.
  if (file) std::setvbuf(file, nullptr, _IONBF, 0);
  return OutputFile(path, file);
}

bool OutputFile::isSameFile(const InputFile& input) const {
  return platform::sameRegularFile(page_ ? page_ : file_, input.file_);
}

bool OutputFile::isStandardOutput() const {
  return platform::sameRegularFile(page_ ? page_ : file_, stdout);
}

bool OutputFile::startAnew() {
  assert(!page_);
  if (FILE* created = platform::createNewBeside(path_, file_)) {
    std::setvbuf(created, nullptr, _IONBF, 0);
    page_ = file_;
    file_ = created;
    return true;
  }
  return platform::emptyRegularFile(file_);
}

bool OutputFile::write(const char* data, size_t size) {
  return std::fwrite(data, 1, size, file_) == size;
}

bool OutputFile::close() {
  if (!file_) return true;
  bool ok = std::fflush(file_) == 0;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!page_) return ok;
  std::fclose(page_);
  page_ = nullptr;
  if (ok) return platform::replaceWithNew();
  platform::removeNew();
  return false;
}

OutputFile::~OutputFile() {
  if (page_) {
    std::fclose(file_);
    std::fclose(page_);
    platform::removeNew();
  } else {
    close();
  }
}

}  // namespace zuva
