#include "app/console.h"

#include <cstdio>
#include <cstdlib>

#include "app/platform.h"

namespace zuva {

void printLine(std::string_view text) {
  // A console that fails does not stop the run: the page is what the user
  // asked for. Only the help command, whose output is the console, asks.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool consoleIntact() { return !std::ferror(stdout); }

void waitForKey() { platform::waitForKeyPress(); }

void endRun(int status) {
  // A run that ends here has not put its new page in place (the exit skips
  // every destructor): the old page stays as it was.
  platform::removeNew();
  waitForKey();
  std::exit(status);
}

void fatalStop(std::string_view message) {
  printLine(message);
  endRun(1);
}

}  // namespace zuva
