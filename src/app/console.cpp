#include "app/console.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

void printLine(std::string_view text) {
  // A console that fails does not stop the run: the page is what the user
  // asked for. Only the help command, whose output is the console, asks.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool consoleIntact() { return !std::ferror(stdout); }

void endRun(int status) {
  // A run that ends here has not put its new page in place (the exit skips
  // every destructor): the old page stays as it was.
  platform::removeNew();
  platform::waitForKey();
  std::exit(status);
}

void fatalStop(Failure failure, std::string_view word, std::string_view otherWord) {
  const FailureText& text = kFailureTexts[static_cast<size_t>(failure)];
  std::string message = text.before;
  message.append(word);
  message += text.between;
  message.append(otherWord);
  message += text.after;
  printLine(message);
  endRun(1);
}

}  // namespace zuva
