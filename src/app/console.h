// Console messages: every line the program prints goes through here.
#pragma once

#include <string_view>

namespace zuva {

// Writes `text`, a newline and flushes standard output. Every console message
// of the program goes through here.
void printLine(std::string_view text);

// True while every line printed so far reached standard output.
bool consoleIntact();

}  // namespace zuva
