#include "app/console.h"

#include <cstdio>

namespace zuva {

void printLine(std::string_view text) {
  // A console that fails does not stop the run: the page is what the user
  // asked for. Only the help command, whose output is the console, asks.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool consoleIntact() { return !std::ferror(stdout); }

}  // namespace zuva
