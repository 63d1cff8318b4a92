// Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/platform.h"

namespace zuva::platform {

const char kPageLineEnd[] = "\r\n";

void prepareProcess() {
  // A standard stream without a handle (a process started without a console
  // or with one closed) writes to the null device instead.
  if (_fileno(stdin) < 0) (void)std::freopen("NUL", "rb", stdin);
  if (_fileno(stdout) < 0) (void)std::freopen("NUL", "wb", stdout);
  if (_fileno(stderr) < 0) (void)std::freopen("NUL", "wb", stderr);
}

namespace {

// The new page not yet in place, removed by a signal that ends the process
// (Ctrl-C, Ctrl-Break): the `path` of the NewFile that exists, the one way
// the handler reaches it.
char* volatile unfinishedPage = nullptr;
using Handler = void (*)(int);
Handler previousInt = SIG_DFL, previousTerm = SIG_DFL, previousBreak = SIG_DFL;

void removeAndReraise(int sig) {
  if (char* path = unfinishedPage) DeleteFileA(path);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void forgetUnfinished(NewFile& made) {
  unfinishedPage = nullptr;
  if (previousInt != SIG_IGN) std::signal(SIGINT, previousInt);
  if (previousTerm != SIG_IGN) std::signal(SIGTERM, previousTerm);
  if (previousBreak != SIG_IGN) std::signal(SIGBREAK, previousBreak);
  std::free(made.path);
  made.path = nullptr;
}

// True when nothing else holds the file at `path` open without letting it be
// deleted, which replacing it needs.
bool replaceable(const std::string& path) {
  HANDLE h =
      CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

void waitForKey() {
  // The command processor prints its own prompt; its result does not matter.
  (void)std::system("PAUSE");
}

bool isDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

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
  // Shared for deleting, so that holding it open does not keep it from being
  // replaced by the new page.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

bool emptyRegularFile(std::FILE* file) {
  if (!isRegularFile(file)) return true;
  return _chsize_s(_fileno(file), 0) == 0;
}

bool namesFile(const std::string& path, std::FILE* page) {
  HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION named, opened;
  bool same = GetFileInformationByHandle(h, &named) &&
              GetFileInformationByHandle(handleOf(page), &opened) && sameFile(named, opened);
  CloseHandle(h);
  return same;
}

Beside makeNewBeside(const std::string& path, std::FILE* page, NewFile& made) {
  if (unfinishedPage || !isRegularFile(page)) return Beside::failed;
  if (!namesFile(path, page)) return Beside::failed;
  if (!replaceable(path)) return Beside::inPlace;
  made.target = path;
  size_t slash = path.find_last_of("/\\:");
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string stem = path.substr(0, nameStart) + "." + path.substr(nameStart, 200) + ".";
  previousInt = std::signal(SIGINT, removeAndReraise);
  previousTerm = std::signal(SIGTERM, removeAndReraise);
  previousBreak = std::signal(SIGBREAK, removeAndReraise);
  // A signal the caller chose to ignore stays ignored.
  if (previousInt == SIG_IGN) std::signal(SIGINT, SIG_IGN);
  if (previousTerm == SIG_IGN) std::signal(SIGTERM, SIG_IGN);
  if (previousBreak == SIG_IGN) std::signal(SIGBREAK, SIG_IGN);
  DWORD error = ERROR_SUCCESS;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char ending[32];
    std::snprintf(ending, sizeof ending, "%lx%lx%x", GetCurrentProcessId(), GetTickCount(),
                  attempt);
    std::string name = stem + ending;
    char* created = static_cast<char*>(std::malloc(name.size() + 1));
    if (!created) break;
    std::memcpy(created, name.c_str(), name.size() + 1);
    unfinishedPage = made.path = created;
    // Shared for deleting: a run that ends before closing it (a failure, a
    // signal) still removes it.
    HANDLE h =
        CreateFileA(created, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = GetLastError();
    int fd = h == INVALID_HANDLE_VALUE
                 ? -1
                 : _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (h != INVALID_HANDLE_VALUE && fd < 0) CloseHandle(h);
    if (fd >= 0) {
      made.file = _fdopen(fd, "w+b");
      if (made.file) return Beside::made;
      _close(fd);
      removeNew(made);
      return Beside::failed;
    }
    unfinishedPage = nullptr;
    made.path = nullptr;
    std::free(created);
    if (error != ERROR_FILE_EXISTS) break;
  }
  forgetUnfinished(made);
  // A folder that refuses new files: the page may still be written in place.
  return error == ERROR_ACCESS_DENIED ? Beside::inPlace : Beside::failed;
}

Replaced replaceWithNew(NewFile& made, std::FILE*& page) {
  if (!made.path || !namesFile(made.target, page)) return Replaced::failed;
  // MoveFileEx needs both files closed.
  std::fclose(made.file);
  made.file = nullptr;
  std::fclose(page);
  page = nullptr;
  if (MoveFileExA(made.path, made.target.c_str(), MOVEFILE_REPLACE_EXISTING) == 0)
    return Replaced::failed;
  forgetUnfinished(made);
  return Replaced::done;
}

void removeNew(NewFile& made) {
  if (made.file) std::fclose(made.file);
  made.file = nullptr;
  if (!made.path) return;
  DeleteFileA(made.path);
  forgetUnfinished(made);
}

void removeUnfinished() {
  if (char* path = unfinishedPage) DeleteFileA(path);
  unfinishedPage = nullptr;
}

bool isStandardOutput(std::FILE* page) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE h = handleOf(page);
  if (out == INVALID_HANDLE_VALUE || out == nullptr || h == INVALID_HANDLE_VALUE) return false;
  // A console is the console; files compare by identity.
  if (GetFileType(h) == FILE_TYPE_CHAR) {
    DWORD mode;
    return GetConsoleMode(h, &mode) && GetConsoleMode(out, &mode);
  }
  BY_HANDLE_FILE_INFORMATION a, b;
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &a) &&
         GetFileInformationByHandle(out, &b) && sameFile(a, b);
}

void writeConsole(const char* data, size_t size) {
  // The C runtime's own write: in text mode, as standard output is, it writes
  // each line end as "\r\n", as the stream does.
  while (size > 0) {
    const int n = _write(_fileno(stdout), data, static_cast<unsigned>(size));
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

bool sameRegularFile(std::FILE* a, std::FILE* b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return isRegularFile(a) && isRegularFile(b) && GetFileInformationByHandle(handleOf(a), &ia) &&
         GetFileInformationByHandle(handleOf(b), &ib) && sameFile(ia, ib);
}

}  // namespace zuva::platform
