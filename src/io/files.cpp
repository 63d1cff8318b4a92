#include "io/files.h"

#include <cassert>

#include "io/platform.h"

namespace zuva {

InputFile InputFile::open(const std::string& path) {
  if (platform::isDirectory(path)) return InputFile(nullptr);
  FILE* file = std::fopen(path.c_str(), "rb");
  // The readers ask for large blocks: through a buffer of its own, each read
  // would be split in two system calls and its last part copied twice.
  if (file) std::setvbuf(file, nullptr, _IONBF, 0);
  return InputFile(file);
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

ReplacingFile ReplacingFile::open(const std::string& path) {
  if (platform::isDirectory(path)) return ReplacingFile(path, nullptr);
  FILE* file = platform::openForWriting(path);
  // The page writer hands over large blocks; a second buffer would only copy.
  if (file) std::setvbuf(file, nullptr, _IONBF, 0);
  return ReplacingFile(path, file);
}

bool ReplacingFile::isSameFile(const InputFile& input) const {
  return platform::sameRegularFile(page_, input.file_);
}

bool ReplacingFile::isStandardOutput() const { return platform::isStandardOutput(page_); }

bool ReplacingFile::makeReady() {
  assert(page_ && way_ == Way::notChosen);
  way_ = Way::failed;
  if (!platform::isRegularFile(page_)) {
    way_ = Way::asItIs;
  } else {
    switch (platform::makeNewBeside(path_, page_, beside_)) {
      case platform::Beside::made:
        std::setvbuf(beside_.file, nullptr, _IONBF, 0);
        way_ = Way::beside;
        break;
      case platform::Beside::inPlace:
        way_ = Way::inPlace;
        break;
      case platform::Beside::failed:
        break;
    }
  }
  return way_ != Way::failed;
}

bool ReplacingFile::start() {
  if (way_ == Way::notChosen) makeReady();
  switch (way_) {
    case Way::beside:
    case Way::asItIs:
      return true;
    case Way::inPlace:
      // Emptied only while its name still names it: an orphan written
      // completely would be a page lost.
      return platform::namesFile(path_, page_) && platform::emptyRegularFile(page_);
    case Way::notChosen:
    case Way::failed:
      break;
  }
  return false;
}

bool ReplacingFile::write(const char* data, size_t size) {
  return std::fwrite(data, 1, size, target()) == size;
}

bool ReplacingFile::copyNewInPlace() {
  // The new page is complete: copied into the page only now, in the order
  // of any page written in place, and only while its name still names it.
  if (!platform::namesFile(path_, page_) || !platform::emptyRegularFile(page_) ||
      std::fseek(beside_.file, 0, SEEK_SET) != 0)
    return false;
  ByteBuffer block(size_t{128} * 1024);
  for (;;) {
    const size_t n = std::fread(block.data(), 1, block.size(), beside_.file);
    if (n == 0) return !std::ferror(beside_.file);
    if (std::fwrite(block.data(), 1, n, page_) != n) return false;
  }
}

bool ReplacingFile::commit() {
  if (!page_) return true;
  bool ok = std::fflush(target()) == 0;
  if (beside_.file) {
    if (ok) {
      switch (platform::replaceWithNew(beside_, page_)) {
        case platform::Replaced::done:
          break;
        case platform::Replaced::refused:
          ok = copyNewInPlace();
          break;
        case platform::Replaced::failed:
          ok = false;
          break;
      }
    }
    platform::removeNew(beside_);
  }
  if (page_) ok = std::fclose(page_) == 0 && ok;
  page_ = nullptr;
  return ok;
}

ReplacingFile::~ReplacingFile() {
  platform::removeNew(beside_);
  if (page_) std::fclose(page_);
}

}  // namespace zuva
