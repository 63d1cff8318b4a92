// The program object: the paths of one run and the commands that use them.
#pragma once

#include <string>

#include "app/files.h"
#include "links/links_reader.h"
#include "links/string_list.h"

namespace zuva {

class Application {
 public:
  // Runs the command named by argv[1] (the usage text when there is none).
  // Returns only when the command finished; every failure ends the process.
  void run(int argc, const char* const* argv);

  // The commands; each reads its paths from the fields below.
  void showUsage();
  void testLinks();
  void generatePage();

  // The page is opened without emptying it, checked against the inputs, and
  // started only once everything else is ready; a regular file is then
  // written beside it and put in its place once complete, so a run that
  // fails leaves an existing page as it was.
  //
  // Stops the run when `pagePath` names the file at `inputPath`, the `role`
  // file ("picture", "links"); checked by path, before the page is opened.
  void refusePageAt(const std::string& inputPath, const char* role);
  // Opens the file at `pagePath` as it is, or stops the run with its message;
  // standard output is never the page.
  OutputFile openPage();
  // The same check as `refusePageAt` on the open files.
  void refusePageIs(const OutputFile& page, const InputFile& input, const char* role);
  // Starts `page` from its first byte just before it is written, or stops
  // the run.
  void startPage(OutputFile& page);

  // Opens the file at `linksPath`, or stops the run with its message.
  InputFile openLinksFile();
  // Prints the success line for a links file read with `result`, or stops the
  // run with the message for what is wrong with it.
  void reportLinksResult(LinksResult result);
  // Fills the two lists (expected empty) from `file`, opened from
  // `linksPath`, as the one above; closes it.
  void readLinksFile(InputFile& file, StringList& ignoreList, StringList& linkList);
  // Reads `file`, opened from `linksPath` and found sound already, once more
  // from its start, handing its entries to `visitor`; stops the run with
  // "Could not read" when that now fails, as the file changed or failed
  // meanwhile.
  void rereadLinksFile(InputFile& file, LinksVisitor& visitor);

  std::string artPath;    // ASCII picture to read (generate)
  std::string pagePath;   // HTML page to write (generate, test)
  std::string linksPath;  // links file to read (generate, test)
};

}  // namespace zuva
