// The batch optimiser: .ANS files re-encoded, each beside itself as a file
// whose name ends in 5 (PIC.ANS -> PIC.AN5), with a line of log each. The
// File menu runs it over one directory and shows the log; the command line
// runs it over many files and directories and prints the log.
//
// A batch never writes outside the names it makes: every output and the log
// go to a new file beside their name, renamed into place, and a name that
// is a link, a pipe or anything but a regular file is left alone. It works
// on each directory through one descriptor, opened once: the listing, every
// input and every output, so that a directory renamed or swapped for a link
// during the run cannot send a read or a write elsewhere. An input of a
// directory that is a link, a pipe, a socket or a device is left alone too.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// The log, created in the directory worked on and shown at the end.
inline constexpr char OPTIMISER_LOG[] = "optansis.log";

// File menu "Optimize ANSIs...": the picker chooses the directory, a
// question confirms, then optimize_directory runs.
void optimize_command();

// Re-encodes every .ANS file (any case) of the current directory, writes the
// log and loads it as the picture. False when the log could not be created
// or is not a regular file (nothing is done then).
bool optimize_directory();

// One file of a batch.
struct OptimiserInput {
  int dir = -1;         // its directory, open for the whole batch
  bool named = false;   // named by the user: a link is followed
  std::string name;     // its name in that directory
  std::string shown;    // the name the log gives it
  std::string problem;  // why it cannot be worked on; empty when it can
  dev_t dev = 0;        // the file
  ino_t ino = 0;
  long size = 0;        // its length
  dev_t dir_dev = 0;    // its directory: outputs of one name in two
  ino_t dir_ino = 0;    //   directories are two outputs
};

// The .ANS files of the directory open as dir (the extension in any case,
// names starting with a dot and directories skipped), in name order. Each is
// named in the log by shown_prefix and its name; one that cannot be looked
// at, or is no regular file, comes with its problem set. False (errno set)
// when the directory cannot be read.
bool find_ansi_files(int dir, const std::string& shown_prefix, std::vector<OptimiserInput>& out);
// A file named on its own: name in the directory open as dir, shown as the
// log shows it. One that is no regular .ANS file (through a link, which the
// user named) comes back with its problem set.
OptimiserInput optimiser_input(int dir, const std::string& name, const std::string& shown);

// Starts a batch over these inputs: the counters at 0, and every input known
// so that no output is written over one of them.
void optimiser_start(const std::vector<OptimiserInput>& inputs);
// Works on one input in its directory (for the first input of each output
// name only: a second input with the same output is not written). The
// outputs are put in place in groups, the disk synced once for each:
// returns the log lines (line ends included) of the group this input
// completed, else nothing.
std::string optimise_file(const OptimiserInput& in);
// Puts the current group's outputs in place and returns their log lines:
// after the last input of a directory, before the batch leaves it.
std::string optimiser_settle();
// Removes what saves killed midway left in the directory open as dir: once
// per directory of a batch, after its last file.
void optimiser_tidy_directory(int dir);
// The rule and the total line that end the log.
std::string optimiser_total();
// The inputs of this batch that got no output.
long optimiser_not_written();

// The output name of an input name: the last character of its final
// extension becomes '5'.
std::string optimised_name(const std::string& name);

// The saving in percent, as the log shows it.
long saving_percent(long before, long after);

// A name as the log writes it: control characters become '?' (safe_name),
// so that the log reads back as the same text.
std::string log_name(const std::string& name);
