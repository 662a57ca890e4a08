// The picture as it was last loaded or saved, and the rescue file written
// when the program is told to end while the picture differs from that.
#pragma once

// The Canvas now matches what a file holds (called after a load or a save).
void note_picture_stored();
// No file holds the Canvas as it stands (a save that lost the colours).
void forget_picture_stored();
// True when the Canvas shows something that no load or save has matched.
bool picture_unstored();

// Writes the Canvas with the ANSI writer to a new file "zeb-rescue-N.ans"
// (the lowest N free) in the first place that takes it: the current
// directory, the home directory, $XDG_RUNTIME_DIR, $TMPDIR or the system's
// temporary directory (paths of any length). It gets the picture file's
// permission bits (0600 for a picture of no file, and at most 0600 in the
// last two places). Returns its full path, or an empty string when it could
// not be written anywhere (errno says why, for the current directory).
const char* write_rescue_file();
