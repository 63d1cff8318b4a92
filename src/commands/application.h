// The program object: the paths of one run and the commands that use them.
#pragma once

#include <string>

#include "io/files.h"
#include "links/links_reader.h"
#include "page/page_content.h"

namespace zuva {

// The commands are the only code that ends a run on a failure (fatalStop,
// commands/failure.h): what they call returns what went wrong instead.
class Application {
 public:
  // Runs the command named by argv[1] (the usage text when there is none).
  // Returns only when the command finished; every failure ends the process.
  void run(int argc, const char* const* argv);

  // The commands; each reads its paths from the fields below.
  void showUsage();
  void writeTestPage();
  void generatePage();

  std::string artPath;    // picture to read (generate)
  std::string pagePath;   // HTML page to write (generate, test)
  std::string linksPath;  // links file to read (generate, test)

 private:
  // Opens the file at `path`, or stops the run with its message.
  InputFile openForReading(const std::string& path);
  // Opens the file at `pagePath` as it is, without emptying it, or stops the
  // run with its message; standard output is never the page.
  ReplacingFile openPage();
  // Stops the run when `page` is the open file `input`, the `role` file
  // ("picture", "links").
  void refusePageIs(const ReplacingFile& page, const InputFile& input, const char* role);
  // Chooses how `page` will be started (ReplacingFile::makeReady), or stops
  // the run with its message.
  void makeReady(ReplacingFile& page);
  // Checks `links`, the first read of the file at `linksPath`, and prints the
  // success line, or stops the run with the message for what is wrong.
  void readLinksFile(LinksFile& links);
  // The page job both page commands end with, once their inputs are open and
  // checked: prepares `content`, starts `page`, writes it and puts it in
  // place, or stops the run with the message for what failed. Before the
  // page is started a failure leaves it untouched; after, it leaves it
  // untouched unless it is written in place.
  void writePage(PageContent& content, ReplacingFile& page);
};

}  // namespace zuva
