// Linux, macOS and other POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/platform.h"

namespace zuva::platform {

const char kPageLineEnd[] = "\n";

namespace {

// What a signal that ends the process must undo first: the new page not yet
// in place (removed), and a terminal taken out of its line mode for the key
// wait (given back). Plain data, as the handler reads it.
char* volatile unfinishedPage = nullptr;  // malloc'd path, or nullptr
volatile sig_atomic_t terminalRaw = 0;
termios savedTerminal;
termios rawTerminal;

bool inForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// A background process that sets the terminal is stopped by SIGTTOU, and a
// stopped process cannot finish ending: only the foreground sets it.
void setTerminal(const termios& settings) {
  if (inForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

void undoAndReraise(int sig) {
  if (char* path = unfinishedPage) unlink(path);
  if (terminalRaw) setTerminal(savedTerminal);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// The signals that end a run, caught while there is something to undo. One
// the caller chose to ignore (a script's `trap '' INT`) stays ignored: it
// must neither end the wait nor the process.
const int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kEndSignalCount = 4;
struct sigaction previousEnd[kEndSignalCount];
bool endCaught[kEndSignalCount];
int endCatchers = 0;  // nested users: the new page, the key wait

void catchEndSignals() {
  if (endCatchers++ > 0) return;
  struct sigaction undo = {};
  undo.sa_handler = undoAndReraise;
  sigemptyset(&undo.sa_mask);
  for (int sig : kEndSignals) sigaddset(&undo.sa_mask, sig);
  for (int i = 0; i < kEndSignalCount; ++i) {
    endCaught[i] = sigaction(kEndSignals[i], nullptr, &previousEnd[i]) == 0 &&
                   previousEnd[i].sa_handler != SIG_IGN &&
                   sigaction(kEndSignals[i], &undo, nullptr) == 0;
  }
}

void releaseEndSignals() {
  if (--endCatchers > 0) return;
  for (int i = 0; i < kEndSignalCount; ++i) {
    if (endCaught[i]) sigaction(kEndSignals[i], &previousEnd[i], nullptr);
  }
}

// Holds the end signals back while the state their handler reads changes.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kEndSignals) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The page file that the new one replaces, as it was when that was made.
std::string replacedPath;
dev_t replacedDevice;
ino_t replacedInode;

void forgetUnfinished() {
  char* path;
  {
    EndSignalsHeld held;
    path = unfinishedPage;
    unfinishedPage = nullptr;
    releaseEndSignals();
  }
  std::free(path);
}

void showPrompt() {
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);
}

// Ctrl-Z during the wait: the terminal goes back to the shell as it was, and
// the process stops; SIGCONT takes the wait up again.
void stopWithTerminalRestored(int) {
  int saved = errno;
  setTerminal(savedTerminal);
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  std::raise(SIGTSTP);
  // Continued: the wait goes on, in raw mode again (the SIGCONT handler).
  std::signal(SIGTSTP, stopWithTerminalRestored);
  errno = saved;
}

void resumeWait(int) {
  int saved = errno;
  setTerminal(rawTerminal);
  errno = saved;
}

// The bytes that arrive together with a key's first one (the rest of an
// arrow's or a function key's escape sequence) belong to the key: read
// them, so that none is left for the shell. Bounded: a key held down does
// not keep the wait going.
void takeRestOfKey() {
  char rest[64];
  for (int reads = 0; reads < 8; ++reads) {
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 50) <= 0 || read(STDIN_FILENO, rest, sizeof rest) <= 0) return;
  }
}

// Reads one key, or returns when the process is no longer where the key
// could be typed (a job continued in the background: with SIGTTIN ignored,
// its read fails instead of stopping it).
void readOneKey() {
  for (;;) {
    char c;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) {
      takeRestOfKey();
      return;
    }
    if (n == 0 || errno != EINTR || !inForeground()) return;
  }
}

void waitForTerminalKey() {
  if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
    showPrompt();
    return;
  }
  rawTerminal = savedTerminal;
  rawTerminal.c_lflag &= ~(ICANON | ECHO);
  rawTerminal.c_cc[VMIN] = 1;
  rawTerminal.c_cc[VTIME] = 0;

  struct sigaction job = {}, previousTstp, previousCont, previousTtin;
  sigemptyset(&job.sa_mask);
  job.sa_handler = stopWithTerminalRestored;
  bool tstpCaught = sigaction(SIGTSTP, nullptr, &previousTstp) == 0 &&
                    previousTstp.sa_handler != SIG_IGN && sigaction(SIGTSTP, &job, nullptr) == 0;
  job.sa_handler = resumeWait;
  sigaction(SIGCONT, &job, &previousCont);
  job.sa_handler = SIG_IGN;
  sigaction(SIGTTIN, &job, &previousTtin);
  catchEndSignals();
  terminalRaw = 1;
  // Keys typed ahead are kept: a key sent right after the prompt appeared
  // must end the wait, not be thrown away. The prompt comes once the
  // terminal and the signals are ready for it.
  setTerminal(rawTerminal);
  showPrompt();
  readOneKey();
  setTerminal(savedTerminal);
  terminalRaw = 0;
  releaseEndSignals();
  sigaction(SIGTTIN, &previousTtin, nullptr);
  sigaction(SIGCONT, &previousCont, nullptr);
  if (tstpCaught) sigaction(SIGTSTP, &previousTstp, nullptr);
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
  std::signal(SIGXFSZ, SIG_IGN);
}

void waitForKey() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && inForeground())
    waitForTerminalKey();
  else
    showPrompt();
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

std::FILE* createNewBeside(const std::string& path, std::FILE* page) {
  assert(!unfinishedPage);
  struct stat st, named;
  if (!statRegularFile(page, st)) return nullptr;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return nullptr;
  replacedPath = real;
  std::free(real);
  // Only while the name still names the file that was opened and checked.
  if (!statFile(replacedPath, named) || !sameFile(named, st)) return nullptr;
  replacedDevice = st.st_dev;
  replacedInode = st.st_ino;
  size_t slash = replacedPath.rfind('/');
  // Room for the dot and the ending within a file name's 255 bytes.
  std::string name = replacedPath.substr(slash + 1, 200);
  std::string pattern = replacedPath.substr(0, slash + 1) + "." + name + ".XXXXXX";
  char* created = static_cast<char*>(std::malloc(pattern.size() + 1));
  if (!created) return nullptr;
  std::memcpy(created, pattern.c_str(), pattern.size() + 1);
  int fd;
  {
    EndSignalsHeld held;
    catchEndSignals();
    fd = mkstemp(created);
    if (fd >= 0) unfinishedPage = created;
  }
  if (fd < 0) {
    forgetUnfinished();
    std::free(created);
    return nullptr;
  }
  // The owner first: a change of owner clears set-id bits.
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    // Only the owner's own or a privileged run may give it away; the new page
    // is then the writer's, as any file it makes.
  }
  std::FILE* file = fchmod(fd, st.st_mode & 07777) == 0 ? fdopen(fd, "wb") : nullptr;
  if (!file) {
    close(fd);
    removeNew();
  }
  return file;
}

bool replaceWithNew() {
  if (!unfinishedPage) return false;
  // The name must still name the page that was checked against the inputs.
  struct stat named;
  bool ok = statFile(replacedPath, named) && named.st_dev == replacedDevice &&
            named.st_ino == replacedInode;
  {
    EndSignalsHeld held;
    ok = ok && rename(unfinishedPage, replacedPath.c_str()) == 0;
    if (!ok) unlink(unfinishedPage);
  }
  forgetUnfinished();
  return ok;
}

void removeNew() {
  if (!unfinishedPage) return;
  {
    EndSignalsHeld held;
    unlink(unfinishedPage);
  }
  forgetUnfinished();
}

bool sameRegularFile(std::FILE* a, std::FILE* b) {
  struct stat sa, sb;
  return statRegularFile(a, sa) && statRegularFile(b, sb) && sameFile(sa, sb);
}

}  // namespace zuva::platform
