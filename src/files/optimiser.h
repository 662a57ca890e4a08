// The batch optimiser: every .ANS file of a directory re-encoded, with a log.
#pragma once
#include <string>

// The log, created in the directory worked on and shown at the end.
inline constexpr char OPTIMISER_LOG[] = "optansis.log";

// File menu "Optimize ANSIs...": the picker chooses the directory, a
// question confirms, then optimize_directory runs.
void optimize_command();

// Re-encodes every .ANS file (any case) of the current directory as a file
// whose name ends in 5 instead (PIC.ANS -> PIC.AN5), writes the log and
// loads it as the picture. False when the log could not be created (nothing
// is done then).
bool optimize_directory();

// The output name of an input name: the last character of its final
// extension becomes '5'.
std::string optimised_name(const std::string& name);

// The saving in percent, as the log shows it.
long saving_percent(long before, long after);
