/*
 * Runs the command named on the command line from a table: each row gives a command's long and
 * short form, how many parameters it needs, which path fields receive them, the console lines
 * announcing them and the member function to call. run matches argv[1] against the rows, fills the
 * path fields, prints the announcements, then calls the operation. The two page commands share
 * helpers that open the inputs and the page, refuse a page that is one of its inputs, check the
 * links file, and write and commit the page. Each helper stops the run through fatalStop on
 * failure.
 */
#include "commands/application.h"

#include "app/console.h"
#include "app/usage.h"
#include "commands/failure.h"
#include "page/generate.h"
#include "testpage/test_page.h"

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
  // Rows past a command's own lines are value-initialised, so a null `before` marks the end;
  // --help has none.
  Announcement announcements[3];
  void (Application::*operation)();
};

// Parameters are assigned in argv order: "-t out.html links.txt" sets pagePath to out.html and
// linksPath to links.txt.
const Command kCommands[] = {
    {"--help", "-h", 0, {}, {}, &Application::showUsage},
    {"--test",
     "-t",
     2,
     {&Application::pagePath, &Application::linksPath},
     {{"Testing link file. ", &Application::linksPath, ""},
      {"Output to ", &Application::pagePath, " file "}},
     &Application::writeTestPage},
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

void Application::run(int argc, const char* const* argv) {
  if (argc < 2) {
    showUsage();
    return;
  }
  const std::string word = argv[1];
  for (const Command& command : kCommands) {
    if (word != command.longForm && word != command.shortForm) continue;
    // Surplus parameters are ignored; "-g art.txt" gives argc 3, so 1 < 3 and the run stops.
    if (argc - 2 < command.parameterCount) fatalStop(Failure::notEnoughParameters);
    for (int i = 0; i < command.parameterCount; ++i) this->*command.parameters[i] = argv[2 + i];
    for (const Announcement& line : command.announcements) {
      if (!line.before) break;
      printLine(line.before + this->*line.path + line.after);
    }
    (this->*command.operation)();
    return;
  }
  // Reached only when no row matched argv[1].
  fatalStop(Failure::notACommand, word);
}

void Application::showUsage() {
  for (const char* line : kUsageLines) printLine(line);
  // The text is all this command gives: without it the run failed, though
  // there is nowhere left to say so.
  if (!consoleIntact()) endRun(1);
}

InputFile Application::openForReading(const std::string& path) {
  InputFile file = InputFile::open(path);
  if (!file.isOpen()) fatalStop(Failure::cannotOpenForReading, path);
  return file;
}

ReplacingFile Application::openPage() {
  ReplacingFile page = ReplacingFile::open(pagePath);
  if (!page.isOpen()) fatalStop(Failure::cannotOpenForWriting, pagePath);
  // The console's lines would land inside the page.
  if (page.isStandardOutput()) fatalStop(Failure::pageIsInput, pagePath, "standard output");
  return page;
}

void Application::makeReady(ReplacingFile& page) {
  if (!page.makeReady()) fatalStop(Failure::cannotWrite, pagePath);
}

void Application::refusePageIs(const ReplacingFile& page, const InputFile& input,
                               const char* role) {
  if (page.isSameFile(input)) fatalStop(Failure::pageIsInput, pagePath, role);
}

void Application::readLinksFile(LinksFile& links) {
  switch (links.readFirst()) {
    case LinksResult::ok:
      // fatalStop does not return, so no case falls into the next.
      printLine("read link file successfuly");
      return;
    case LinksResult::entryBeforeKeyword:
      fatalStop(Failure::entryBeforeKeyword);
    case LinksResult::missingKeyword:
      fatalStop(Failure::missingKeyword);
    case LinksResult::readError:
      fatalStop(Failure::cannotRead, linksPath);
  }
}

void Application::writePage(PageContent& content, ReplacingFile& page) {
  // The page is started only through this callback, so a failure while the content is prepared,
  // before the call, leaves the page untouched.
  switch (writeWholePage(content, page, [&page] { return page.start(); })) {
    case PageResult::written:
      if (page.commit()) return;
      // A commit that fails is reported as a failed write of the page.
      [[fallthrough]];
    case PageResult::writeFailed:
      fatalStop(Failure::cannotWrite, pagePath);
    case PageResult::linksReadFailed:
      fatalStop(Failure::cannotRead, linksPath);
    case PageResult::pictureReadFailed:
      fatalStop(Failure::cannotRead, artPath);
  }
}

void Application::generatePage() {
  InputFile picture = openForReading(artPath);
  ReplacingFile page = openPage();
  refusePageIs(page, picture, "picture");
  InputFile linksFile = openForReading(linksPath);
  refusePageIs(page, linksFile, "links");
  // Whether the links file can be read again from its start is passed along with it.
  LinksFile links(linksFile, linksFile.isRegular());
  readLinksFile(links);
  // Runs only after the links file was accepted, so bad links stop the run before anything is
  // prepared beside the page.
  makeReady(page);
  LinkedPage content(links, picture, picture.isRegular());
  writePage(content, page);
  printLine("finished successfuly");
}

void Application::writeTestPage() {
  // The page is opened only once the links file has been accepted.
  InputFile linksFile = openForReading(linksPath);
  LinksFile links(linksFile, linksFile.isRegular());
  readLinksFile(links);
  ReplacingFile page = openPage();
  // The test page reads no picture, so the links file is the only input to compare against.
  refusePageIs(page, linksFile, "links");
  makeReady(page);
  // True when what is written stays even if the run stops: the page is written in place, or is a
  // device or a pipe.
  TestPage content(links, !page.keepsOldPageUntilCommit());
  writePage(content, page);
  printLine("tested successfuly");
  printLine("use your browser to see if all images are seen in file " + pagePath);
}

}  // namespace zuva
