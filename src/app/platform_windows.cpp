// Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/platform.h"

namespace zuva::platform {

const char kPageLineEnd[] = "\r\n";

void prepareProcess() {
  // A standard stream without a handle (a process started without a console
  // or with one closed) writes to the null device instead.
  if (_fileno(stdin) < 0) (void)std::freopen("NUL", "rb", stdin);
  if (_fileno(stdout) < 0) (void)std::freopen("NUL", "wb", stdout);
  if (_fileno(stderr) < 0) (void)std::freopen("NUL", "wb", stderr);
}

void waitForKeyPress() {
  // The command processor prints its own prompt; its result does not matter.
  (void)std::system("PAUSE");
}

bool isDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Identity of a regular file: volume serial number and file index.
bool regularFileId(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(h);
  return ok;
}

HANDLE handleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool isRegularFile(std::FILE* file) {
  // A disk file: consoles and pipes have types of their own.
  HANDLE h = handleOf(file);
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK;
}

std::FILE* openForWriting(const std::string& path) {
  int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

bool emptyRegularFile(std::FILE* file) {
  if (!isRegularFile(file)) return true;
  return _chsize_s(_fileno(file), 0) == 0;
}

bool sameRegularFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return regularFileId(a, ia) && regularFileId(b, ib) && sameFile(ia, ib);
}

bool sameRegularFile(std::FILE* a, std::FILE* b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return isRegularFile(a) && isRegularFile(b) && GetFileInformationByHandle(handleOf(a), &ia) &&
         GetFileInformationByHandle(handleOf(b), &ib) && sameFile(ia, ib);
}

}  // namespace zuva::platform
