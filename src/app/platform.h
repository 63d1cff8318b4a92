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
// reader has gone fails instead of ending the process.
void prepareProcess();

// The end-of-run pause: prints a prompt, waits for one key press and returns.
// When standard input is not a terminal (a file, a pipe, closed) it reads
// nothing, so a script's input is left to the script.
void waitForKeyPress();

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

// True when both paths name the same existing regular file as the file system
// sees it (through symbolic links, hard links and "./" alike). Anything that
// is not a regular file (a device, a pipe, a missing path) never matches.
bool sameRegularFile(const std::string& a, const std::string& b);

// The same for two open files, which a path renamed or relinked after it was
// checked cannot fool.
bool sameRegularFile(std::FILE* a, std::FILE* b);

}  // namespace zuva::platform
