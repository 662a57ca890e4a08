// zeb --optimize FILE|DIR...: the batch optimiser without the screen.
#pragma once

namespace app {

struct CommandLine;

// Optimises every FILE and the .ANS files of every DIR among the operands,
// each output beside its input; the log lines and the total go to standard
// output. Returns the batch's exit status.
int run_optimize(const CommandLine& cl);

}  // namespace app
