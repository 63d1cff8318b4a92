/*
 * Picks the command named by the first argument from a fixed table, copies the words after it into
 * the path fields in the table's order, prints that command's announcement lines and calls its
 * member function. The helpers below open the picture, links and page files, and stop the run
 * through fatalStop when a file cannot be opened or the page would be standard output or one of
 * the inputs.
 */
#include "app/application.h"

#include <cstring>

#include "app/console.h"

namespace zuva {

namespace {

using PathField = std::string Application::*;

// One console line announcing a command: `before` + the path + `after`.
struct Announcement {
  const char* before;
  PathField path;
  const char* after;
};

struct Command {
  const char* longForm;
  const char* shortForm;
  int parameterCount;
  PathField parameters[3];  // the fields the parameters go to, in order
  Announcement announcements[3];
  void (Application::*operation)();
};

// Unlisted parameters and announcements are value-initialized, so an announcement with a null
// `before` ends the list; help has none.
const Command kCommands[] = {
    {"--help", "-h", 0, {}, {}, &Application::showUsage},
    {"--test",
     "-t",
     2,
     {&Application::pagePath, &Application::linksPath},
     {{"Testing link file. ", &Application::linksPath, ""},
      {"Output to ", &Application::pagePath, " file "}},
     &Application::testLinks},
    {"--generate",
     "-g",
     3,
     {&Application::artPath, &Application::pagePath, &Application::linksPath},
     {{"Generating tovrin specified in file ", &Application::artPath, ""},
      {"Output to ", &Application::pagePath, " file "},
      {"Links in ", &Application::linksPath, " file "}},
     &Application::generatePage},
};

}  // namespace

InputFile Application::openForReading(const std::string& path) {
  InputFile file = InputFile::open(path);
  if (!file.isOpen()) fatalStop(Failure::cannotOpenForReading, path);
  return file;
}

OutputFile Application::openPage() {
  OutputFile page = OutputFile::open(pagePath);
  if (!page.isOpen()) fatalStop(Failure::cannotOpenForWriting, pagePath);
  // The console's lines would land inside the page.
  if (page.isStandardOutput()) fatalStop(Failure::pageIsInput, pagePath, "standard output");
  return page;
}

// Compares the open handles, not the paths.
void Application::refusePageIs(const OutputFile& page, const InputFile& input, const char* role) {
  if (page.isSameFile(input)) fatalStop(Failure::pageIsInput, pagePath, role);
}

void Application::run(int argc, const char* const* argv) {
  if (argc < 2) {
    showUsage();
    return;
  }
  const std::string word = argv[1];
  for (const Command& command : kCommands) {
    if (word != command.longForm && word != command.shortForm) continue;
    // Counts only the words after the command; extra ones are ignored. For "-t page.html
    // links.txt", argc is 4, leaving 2 as needed.
    if (argc - 2 < command.parameterCount) fatalStop(Failure::notEnoughParameters);
    // For --test, argv[2] becomes pagePath and argv[3] linksPath.
    for (int i = 0; i < command.parameterCount; ++i) this->*command.parameters[i] = argv[2 + i];
    for (const Announcement& line : command.announcements) {
      if (!line.before) break;
      printLine(line.before + this->*line.path + line.after);
    }
    (this->*command.operation)();
    return;
  }
  fatalStop(Failure::notACommand, word);
}

}  // namespace zuva
