// A batch run from the command line (many files, one after another): its
// progress bar on standard error and its exit status.
#pragma once
#include <string>

namespace app::batch {

// Exit statuses of a batch.
constexpr int kAllWritten = 0;
constexpr int kSomeNotWritten = 1;
constexpr int kBadUsage = 2;

// kAllWritten when nothing failed, else kSomeNotWritten.
int exit_status(long not_written);

// Starts the bar for total files. It is drawn only when standard error is a
// terminal; elsewhere every call here but print_line does nothing.
void start(long total);
// One more file done; the bar is redrawn at most every tenth of a second
// and for the last file.
void step();
// Writes lines of the run's output (text as it is, line ends included) to
// standard output in one write, keeping the bar out of the way when both go
// to one terminal.
void print_line(const std::string& text);
// 0, or the errno of the first write to standard output that failed since
// start (a full disk, a closed pipe): the run's output is then incomplete.
int output_error();
// Writes a line (line end included) to standard error, where the bar is:
// the bar is cleared first and drawn again after it.
void print_error(const std::string& text);
// Draws the bar a last time and ends its line.
void finish();

// The bar's text: files done of total, the rate and the time left, fitted
// to width columns. elapsed is in seconds since start.
std::string bar_text(long done, long total, double elapsed, int width);

}  // namespace app::batch
