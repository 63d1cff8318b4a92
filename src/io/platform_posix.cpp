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
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/xattr.h>
#endif

#include "io/platform.h"

namespace zuva::platform {

const char kPageLineEnd[] = "\n";

namespace {

// What a signal that ends the process must undo first: the new page not yet
// in place (removed), and a terminal taken out of its line mode for the key
// wait (given back). Plain data, as the handler reads it. `unfinishedPage` is
// the one way the handler reaches the new page: the `path` of the NewFile
// that exists (makeNewBeside sets it, replaceWithNew and removeNew clear it).
char* volatile unfinishedPage = nullptr;
volatile sig_atomic_t terminalRaw = 0;
termios savedTerminal;
termios rawTerminal;

bool inForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// A background process that sets the terminal is stopped by SIGTTOU, and a
// stopped process cannot finish ending: only the foreground sets it.
void setTerminal(const termios& settings) {
  if (inForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

// The signals caught while there is something to undo: every one whose
// default action ends the process and that can be caught (the real-time ones
// are added at run time). One the caller chose to ignore (a script's
// `trap '' INT`) stays ignored: it must neither end the wait nor the process.
// SIGPIPE and SIGXFSZ are ignored by prepareProcess, so a failed write is
// reported instead.
const int kEndSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
};

template <typename Use>
void forEachEndSignal(Use use) {
  for (int sig : kEndSignals) use(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) use(sig);
#endif
}

constexpr int kSignalSlots = 128;  // above every signal number
struct sigaction previousEnd[kSignalSlots];
bool endCaught[kSignalSlots];
int endCatchers = 0;  // nested users: the new page, the key wait

void undoAndReraise(int sig) {
  if (char* path = unfinishedPage) unlink(path);
  if (terminalRaw) setTerminal(savedTerminal);
  // The caller's own handler (a sanitizer's, say) or the default action.
  sigaction(sig, &previousEnd[sig], nullptr);
  raise(sig);
}

void catchEndSignals() {
  if (endCatchers++ > 0) return;
  struct sigaction undo = {};
  undo.sa_handler = undoAndReraise;
  sigemptyset(&undo.sa_mask);
  forEachEndSignal([&undo](int sig) { sigaddset(&undo.sa_mask, sig); });
  forEachEndSignal([&undo](int sig) {
    if (sig >= kSignalSlots) return;
    endCaught[sig] = sigaction(sig, nullptr, &previousEnd[sig]) == 0 &&
                     previousEnd[sig].sa_handler != SIG_IGN && sigaction(sig, &undo, nullptr) == 0;
  });
}

void releaseEndSignals() {
  if (--endCatchers > 0) return;
  forEachEndSignal([](int sig) {
    if (sig < kSignalSlots && endCaught[sig]) sigaction(sig, &previousEnd[sig], nullptr);
  });
}

// Holds the end signals back while the state their handler reads changes.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    forEachEndSignal([&held](int sig) { sigaddset(&held, sig); });
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Forgets the new file's name, which the handler reads: it is removed or
// renamed already.
void forgetUnfinished(NewFile& made) {
  {
    EndSignalsHeld held;
    unfinishedPage = nullptr;
    releaseEndSignals();
  }
  std::free(made.path);
  made.path = nullptr;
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

bool namesFile(const std::string& path, std::FILE* page) {
  struct stat named, opened;
  return statRegularFile(page, opened) && statFile(path, named) && sameFile(named, opened);
}

namespace {

// Gives the new file `fd` what the page `page`, whose status is `st`, has
// beyond its bytes: owner and group, extended attributes (an ACL is the attribute
// system.posix_acl_access), then the permission bits, which set-id bits and
// an ACL's mask depend on. False when any of it cannot be given.
bool keepWhatThePageHas(int fd, std::FILE* page, const struct stat& st) {
  struct stat made;
  if (fstat(fd, &made) != 0) return false;
  // The owner first: a change of owner clears set-id bits.
  if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
      fchown(fd, st.st_uid, st.st_gid) != 0)
    return false;
#ifdef __linux__
  const int pageFd = fileno(page);
  ssize_t listed = flistxattr(pageFd, nullptr, 0);
  if (listed < 0) {
    if (errno != ENOTSUP) return false;
    listed = 0;
  }
  std::vector<char> names(static_cast<size_t>(listed) + 1);
  listed = flistxattr(pageFd, names.data(), names.size());
  if (listed < 0 && errno != ENOTSUP) return false;
  std::vector<char> value;
  for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
    const char* name = &names[at];
    const ssize_t size = fgetxattr(pageFd, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<size_t>(size) + 1);
    const ssize_t got = fgetxattr(pageFd, name, value.data(), value.size());
    if (got < 0) return false;
    // A security label (SELinux, SMACK) is the system's to give: the new
    // file has the one every new file there gets, where it may not be set.
    if (fsetxattr(fd, name, value.data(), static_cast<size_t>(got), 0) != 0 &&
        std::strncmp(name, "security.", 9) != 0)
      return false;
  }
#else
  (void)page;
#endif
  return fchmod(fd, st.st_mode & 07777) == 0;
}

}  // namespace

Beside makeNewBeside(const std::string& path, std::FILE* page, NewFile& made) {
  assert(!unfinishedPage && !made.path);
  struct stat st, named;
  if (!statRegularFile(page, st)) return Beside::failed;
  char* real = realpath(path.c_str(), nullptr);
  // A folder on the way that may not be searched (the page opened through a
  // path relative to a folder below it) refuses by permission as well: the
  // page may still be written where it is.
  if (!real) return errno == EACCES ? Beside::inPlace : Beside::failed;
  made.target = real;
  std::free(real);
  // Only while the name still names the file that was opened and checked.
  if (!statFile(made.target, named) || !sameFile(named, st)) return Beside::failed;
  size_t slash = made.target.rfind('/');
  // Room for the dot and the ending within a file name's 255 bytes.
  std::string name = made.target.substr(slash + 1, 200);
  std::string pattern = made.target.substr(0, slash + 1) + "." + name + ".XXXXXX";
  char* created = static_cast<char*>(std::malloc(pattern.size() + 1));
  if (!created) return Beside::failed;
  std::memcpy(created, pattern.c_str(), pattern.size() + 1);
  int fd;
  int error;
  {
    EndSignalsHeld held;
    catchEndSignals();
    fd = mkstemp(created);
    error = errno;
    if (fd >= 0) unfinishedPage = made.path = created;
  }
  if (fd < 0) {
    made.path = created;
    forgetUnfinished(made);
    // A folder that refuses new files by permission: the page may still be
    // written where it is. A full disk or inode table is a failure: emptying
    // the page would only lose it.
    return error == EACCES || error == EPERM || error == EROFS ? Beside::inPlace : Beside::failed;
  }
  made.file = keepWhatThePageHas(fd, page, st) ? fdopen(fd, "w+b") : nullptr;
  if (!made.file) {
    close(fd);
    removeNew(made);
    return Beside::inPlace;
  }
  return Beside::made;
}

Replaced replaceWithNew(NewFile& made, std::FILE*& page) {
  assert(made.path && made.file);
  // The name must still name the page that was checked against the inputs.
  if (!namesFile(made.target, page)) return Replaced::failed;
  int error = 0;
  {
    EndSignalsHeld held;
    if (rename(made.path, made.target.c_str()) != 0) error = errno;
  }
  if (error == EPERM || error == EBUSY || error == EXDEV) return Replaced::refused;
  if (error != 0) return Replaced::failed;
  forgetUnfinished(made);
  return Replaced::done;
}

void removeNew(NewFile& made) {
  if (made.file) std::fclose(made.file);
  made.file = nullptr;
  if (!made.path) return;
  {
    EndSignalsHeld held;
    unlink(made.path);
  }
  forgetUnfinished(made);
}

void removeUnfinished() {
  EndSignalsHeld held;
  if (char* path = unfinishedPage) unlink(path);
  unfinishedPage = nullptr;
}

bool isStandardOutput(std::FILE* page) {
  struct stat a, b;
  if (fstat(fileno(page), &a) != 0 || fstat(STDOUT_FILENO, &b) != 0 || !sameFile(a, b))
    return false;
  // A device is the console only when it is a terminal.
  return S_ISREG(a.st_mode) || S_ISFIFO(a.st_mode) || S_ISSOCK(a.st_mode) ||
         (S_ISCHR(a.st_mode) && isatty(fileno(page)));
}

void writeConsole(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

bool sameRegularFile(std::FILE* a, std::FILE* b) {
  struct stat sa, sb;
  return statRegularFile(a, sa) && statRegularFile(b, sb) && sameFile(sa, sb);
}

}  // namespace zuva::platform
