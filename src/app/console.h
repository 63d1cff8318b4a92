// Console messages, the one failure path and the end-of-run pause.
#pragma once

#include <string_view>

namespace zuva {

// Writes `text`, a newline and flushes standard output. Every console message
// of the program goes through here.
void printLine(std::string_view text);

// True while every line printed so far reached standard output.
bool consoleIntact();

// Every failure that ends a run; the text of each is in console.cpp.
enum class Failure {
  notEnoughParameters,
  notACommand,           // the command word
  cannotOpenForReading,  // the path
  cannotOpenForWriting,  // the path
  pageIsInput,           // the page's path, and which input it is
  cannotRead,            // the path
  cannotWrite,           // the path
  entryBeforeKeyword,
  missingKeyword,
  outOfMemory,
};

// Removes a new page not yet in place, pauses, and ends the process with
// exit status `status`.
[[noreturn]] void endRun(int status);

// Prints the message of `failure` with the words it names filled in, pauses,
// and ends the process with exit status 1. Only the commands call it: below
// them, functions return what went wrong.
[[noreturn]] void fatalStop(Failure failure, std::string_view word = {},
                            std::string_view otherWord = {});

}  // namespace zuva
