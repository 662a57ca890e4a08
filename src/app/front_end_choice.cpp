#include "app/front_end_choice.h"

#include "pc/frontend_registry.h"
#include "pc/headless/headless.h"
#include "pc/term/colour_choice.h"

namespace app {

std::unique_ptr<pc::FrontEnd> open_front_end(const CommandLine& cl, std::string& error) {
  if (!cl.script_path.empty()) return pc::open_script(cl.script_path, error);
  // Set on every run: a run without --colours does not inherit an earlier one's.
  pc::term::set_colour_choice(cl.colours);
  const char* order[2] = {"window", "terminal"};
  int n = 2;
  if (!cl.console.empty()) {
    order[0] = cl.console.c_str();
    n = 1;
  }
  std::unique_ptr<pc::FrontEnd> fe;
  for (int i = 0; i < n && !fe; ++i) {
    pc::FrontEndFactory f = pc::find_front_end(order[i]);
    if (!f) {
      error = std::string("this build has no ") + order[i] + " front end";
      continue;
    }
    fe = f(error);
  }
  return fe;
}

}  // namespace app
