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

// A page written beside the old one and put in its place once complete, so
// that the old page stays whole until then. One at a time.
//
// Creates an empty file in the folder of the regular file `page`, opened
// from `path` (through symbolic links), named with a dot, that file's name
// and a unique ending, made with exclusive creation, with `page`'s
// permission bits. nullptr when none can be made there (the caller writes in
// place then). Until `replaceWithNew` or `removeNew`, a signal that ends the
// process (SIGINT, SIGTERM, SIGHUP) removes it first. The caller owns the
// result (fclose it before `replaceWithNew`).
std::FILE* createNewBeside(const std::string& path, std::FILE* page);

// Puts the file made by `createNewBeside`, closed, in place of the page it
// was made for; the page's own handle must be closed first. False when that
// failed: the new file is removed and the page is left as it was.
bool replaceWithNew();

// Removes the file made by `createNewBeside`, when there is one: the page it
// was made for stays as it was.
void removeNew();

// True when both open files are the same regular file as the file system
// sees it, however they were opened (through symbolic links, hard links and
// "./" alike), and which a path renamed or relinked meanwhile cannot fool.
// Anything that is not a regular file (a device, a pipe) never matches.
bool sameRegularFile(std::FILE* a, std::FILE* b);

}  // namespace zuva::platform
