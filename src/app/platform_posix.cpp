// Linux, macOS and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "app/platform.h"

namespace zuva::platform {

const char kPageLineEnd[] = "\n";

namespace {

termios savedTerminal;

// A signal that ends the process during the key wait must not leave the
// terminal without echo; restore it, then let the signal do its default work.
void restoreTerminalAndReraise(int sig) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void readOneByte() {
  char c;
  while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
  }
}

void waitForTerminalKey() {
  if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
  termios raw = savedTerminal;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // A signal the caller chose to ignore (a script's `trap '' INT`) stays
  // ignored: it must neither end the wait nor the process.
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction previous[4];
  bool handled[4];
  struct sigaction restore = {};
  restore.sa_handler = restoreTerminalAndReraise;
  sigemptyset(&restore.sa_mask);
  for (int i = 0; i < 4; ++i) {
    handled[i] = sigaction(signals[i], nullptr, &previous[i]) == 0 &&
                 previous[i].sa_handler != SIG_IGN && sigaction(signals[i], &restore, nullptr) == 0;
  }
  // Keys typed ahead are kept: a key sent right after the prompt appeared
  // must end the wait, not be thrown away.
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  readOneByte();
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  for (int i = 0; i < 4; ++i) {
    if (handled[i]) sigaction(signals[i], &previous[i], nullptr);
  }
}

bool statFile(const std::string& path, struct stat& st) { return stat(path.c_str(), &st) == 0; }

bool statRegularFile(std::FILE* file, struct stat& st) {
  return fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void prepareProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one just found closed.
    if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) break;
  }
  // The page is the product: a console that goes away is no reason to stop,
  // and a page that goes away is reported as a failed write.
  std::signal(SIGPIPE, SIG_IGN);
}

void waitForKeyPress() {
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);
  if (isatty(STDIN_FILENO)) waitForTerminalKey();
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return statFile(path, st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(std::FILE* file) {
  struct stat st;
  return statRegularFile(file, st);
}

std::FILE* openForWriting(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

bool emptyRegularFile(std::FILE* file) {
  if (!isRegularFile(file)) return true;
  return ftruncate(fileno(file), 0) == 0;
}

bool sameRegularFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (!statFile(a, sa) || !statFile(b, sb)) return false;
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode)) return false;
  return sameFile(sa, sb);
}

bool sameRegularFile(std::FILE* a, std::FILE* b) {
  struct stat sa, sb;
  return statRegularFile(a, sa) && statRegularFile(b, sb) && sameFile(sa, sb);
}

}  // namespace zuva::platform
