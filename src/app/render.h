// zeb --render and --render-dir: pictures drawn to PNG files as the editor
// holds them after loading, with no screen and no input.
#pragma once

#include "app/command_line.h"

namespace app {

// --render FILE OUT [FILE OUT]...: each FILE (.BIN by its extension as Load
// from Binary reads it, anything else as an .ANS) drawn to OUT, "-" being
// standard output. 0 when every one was drawn, else 1 after a line on
// standard error for each that was not (2 for pairs that do not pair up).
int render_files(const CommandLine& cl);

// --render-dir DIR OUTDIR: every .ANS and .BIN file of DIR drawn to
// OUTDIR/NAME.png (OUTDIR is made when missing), with a progress bar on
// standard error when it is a terminal. Exit status as render_files.
int render_directory(const CommandLine& cl);

}  // namespace app
