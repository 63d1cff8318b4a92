// The failures that end a run, their messages, and the one way a run ends on
// one of them.
#pragma once

#include <string_view>

namespace zuva {

// Every failure that ends a run; the text of each is in failure.cpp.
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
// them, functions return what went wrong. Allocates nothing, so that it also
// serves when memory has run out.
[[noreturn]] void fatalStop(Failure failure, std::string_view word = {},
                            std::string_view otherWord = {});

}  // namespace zuva
