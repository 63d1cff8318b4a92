#include "commands/failure.h"

#include <cstdio>
#include <cstdlib>

#include "io/platform.h"

namespace zuva {

namespace {

// A message: `before`, the first word, `between`, the second word, `after`.
struct FailureText {
  const char* before;
  const char* between;
  const char* after;
};

// In the order of Failure.
const FailureText kFailureTexts[] = {
    {"not enough parameters", "", ""},
    {"", " is not a recognizable command", ""},
    {"Could not open ", " file for reading", ""},
    {"Could not open ", " file for writing", ""},
    {"Could not open ", " file for writing: it is the ", " file"},
    {"Could not read ", " file", ""},
    {"Could not write ", " file", ""},
    {"did not specify either #ignore or #links keywords in links file", "", ""},
    {"did not specify eiter #ignore or #links keywords in links file", "", ""},
    {"Not enough memory", "", ""},
};
static_assert(sizeof kFailureTexts / sizeof kFailureTexts[0] ==
                  static_cast<size_t>(Failure::outOfMemory) + 1,
              "one text for each failure");

}  // namespace

void endRun(int status) {
  // A run that ends here has not put its new page in place (the exit skips
  // every destructor): the old page stays as it was.
  platform::removeUnfinished();
  platform::waitForKey();
  std::exit(status);
}

void fatalStop(Failure failure, std::string_view word, std::string_view otherWord) {
  const FailureText& text = kFailureTexts[static_cast<size_t>(failure)];
  // Written piece by piece from where each piece is, straight to the
  // descriptor: joining them, or a stream's buffer, could ask for memory,
  // and out of memory that would call this again.
  std::fflush(stdout);
  const std::string_view pieces[] = {text.before, word, text.between, otherWord, text.after, "\n"};
  for (std::string_view piece : pieces) platform::writeConsole(piece.data(), piece.size());
  endRun(1);
}

}  // namespace zuva
