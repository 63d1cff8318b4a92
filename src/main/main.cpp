// The process entry: run the command the arguments name, then pause.
#include <new>
#include <stdexcept>

#include "commands/application.h"
#include "commands/failure.h"
#include "io/platform.h"

namespace {

// Every allocation that fails, wherever it is asked for, ends the run here
// with a message and status 1 rather than an abort. fatalStop allocates
// nothing, so the handler is never entered again from within.
void outOfMemory() { zuva::fatalStop(zuva::Failure::outOfMemory); }

}  // namespace

int main(int argc, char** argv) {
  zuva::platform::prepareProcess();
  std::set_new_handler(outOfMemory);
  {
    zuva::Application application;
    try {
      application.run(argc, argv);
    } catch (const std::length_error&) {
      // A size beyond what may be asked for at all, which no allocation sees.
      outOfMemory();
    } catch (const std::bad_alloc&) {
      outOfMemory();
    }
    zuva::platform::waitForKey();
  }
  return 0;
}
