// The few things the program does differently per platform. Each platform has
// its own implementation file (platform_posix.cpp, platform_windows.cpp).
#pragma once

#include <cstdio>
#include <string>

namespace zuva::platform {

// The line end the program writes into pages: "\n" or "\r\n".
extern const char kPageLineEnd[];

// Makes the process safe to run from scripts, once at its start: standard
// input, output and error that are closed are opened on the null device (so
// no file the program opens takes their place), and a write to a pipe whose
// reader has gone, or past a file-size limit, fails instead of ending the
// process.
void prepareProcess();

// The end-of-run pause: prints a prompt, waits for one key press and returns.
// It waits only where someone can see it: standard input and output both a
// terminal, and the process in that terminal's foreground. Otherwise (a file,
// a pipe, closed, a background job) it prints the prompt and reads nothing,
// so a script's input is left to the script.
void waitForKey();

// True when `path` names a directory (such a path is never opened as a file).
bool isDirectory(const std::string& path);

// True when `file` is open on a regular file (not a pipe or a device).
bool isRegularFile(std::FILE* file);

// Opens `path` for writing bytes without emptying it, creating it when it does
// not exist; nullptr when it cannot. The caller owns the result (fclose).
std::FILE* openForWriting(const std::string& path);

// Empties `file` when it is a regular file; a device or a pipe is left as it
// is. False when a regular file could not be emptied.
bool emptyRegularFile(std::FILE* file);

// True when `path` still names the open regular file `page` (through
// symbolic links): it was not replaced, moved away or removed since.
bool namesFile(const std::string& path, std::FILE* page);

// A new page written beside the old one and put in its place once complete,
// so that the old page stays whole until then. One at a time: while one
// exists, a signal that ends the process removes it first (every signal
// whose default action ends the process and that the caller does not
// ignore), and so does `removeUnfinished`.
struct NewFile {
  std::FILE* file = nullptr;  // open for reading and writing, owned
  char* path = nullptr;       // malloc'd, owned: the name the signal handler removes
  std::string target;         // the page's own name, through symbolic links
};

// What became of a new page beside the old one.
enum class Beside {
  made,     // in `made`
  inPlace,  // must not be made: the page is to be written in place
  failed,   // none could be made, or the page's name no longer names `page`
};

// Makes `made` in the folder of the regular file `page`, opened from `path`,
// named with a dot, that file's name and a unique ending, with exclusive
// creation, and gives it `page`'s owner, extended attributes (its ACL among
// them) and permission bits. inPlace where the folder refuses new files by
// permission or the new file cannot keep what the page has; failed where
// the file system refuses it otherwise (no space, no inode), or `path` no
// longer names `page`.
Beside makeNewBeside(const std::string& path, std::FILE* page, NewFile& made);

// What became of the old page when the new one was to take its place.
enum class Replaced {
  done,     // the new page has the page's name; `made` holds no name any more
  refused,  // the rename was refused (EPERM, EBUSY, EXDEV): write in place
  failed,   // the page's name names another file now, or the rename failed
};

// Puts `made`, flushed, in place of the page it was made for, `page`. Where
// the platform cannot rename over an open file (Windows), it closes `page`
// first and sets it to nullptr; `page` stays open where it may be written in
// place (refused).
Replaced replaceWithNew(NewFile& made, std::FILE*& page);

// Closes and removes `made` where it still exists; the page it was made
// for stays as it was.
void removeNew(NewFile& made);

// Removes the new file that exists, if any, without closing or freeing
// anything: for a run that ends at once (the fatal stop).
void removeUnfinished();

// True when `page` is the file standard output is, so that the console's
// lines would land in it: the same regular file, pipe, FIFO or socket, or
// the same terminal. Other devices (/dev/null) never are.
bool isStandardOutput(std::FILE* page);

// Writes `size` bytes at `data` to standard output's descriptor, unbuffered
// and without allocating; errors are not reported.
void writeConsole(const char* data, size_t size);

// True when both open files are the same regular file as the file system
// sees it, however they were opened (through symbolic links, hard links and
// "./" alike), and which a path renamed or relinked meanwhile cannot fool.
// Anything that is not a regular file (a device, a pipe) never matches.
bool sameRegularFile(std::FILE* a, std::FILE* b);

}  // namespace zuva::platform
