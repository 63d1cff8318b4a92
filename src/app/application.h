// The program object: the paths of one run and the commands that use them.
#pragma once

#include <string>

#include "io/files.h"

namespace zuva {

class LinksFile;        // links/links_reader.h
enum class PageResult;  // page/frame.h

// The commands are the only code that ends a run on a failure (fatalStop):
// what they call returns what went wrong instead. Each command's body sits
// with the code it drives: generatePage (and finishPage, which both page
// commands end with) in page/, testLinks in linktest/, readLinksFile in
// links/.
class Application {
 public:
  // Runs the command named by argv[1] (the usage text when there is none).
  // Returns only when the command finished; every failure ends the process.
  void run(int argc, const char* const* argv);

  // The commands; each reads its paths from the fields below.
  void showUsage();
  void testLinks();
  void generatePage();

  // The parts both page commands share. The page is opened without emptying
  // it, checked against the inputs, and started only once everything else is
  // ready; a regular file is then written beside it and put in its place
  // once complete, so a run that fails leaves an existing page as it was.

  // Opens the file at `path`, or stops the run with its message.
  InputFile openForReading(const std::string& path);
  // Opens the file at `pagePath` as it is, or stops the run with its message;
  // standard output is never the page.
  OutputFile openPage();
  // Stops the run when `page` is the open file `input`, the `role` file
  // ("picture", "links").
  void refusePageIs(const OutputFile& page, const InputFile& input, const char* role);
  // Puts `page`, written with `result`, in its place, or stops the run with
  // the message for what failed (defined with generatePage).
  void finishPage(PageResult result, OutputFile& page);
  // Checks `links`, opened from `linksPath`, and prints the success line, or
  // stops the run with the message for what is wrong with it.
  void readLinksFile(LinksFile& links);

  std::string artPath;    // ASCII picture to read (generate)
  std::string pagePath;   // HTML page to write (generate, test)
  std::string linksPath;  // links file to read (generate, test)
};

}  // namespace zuva
