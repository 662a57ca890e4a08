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
// (the lowest N free) in the current directory, or in the home directory
// when the current one takes no files; returns its full path, or an empty
// string when it could not be written (errno says why).
const char* write_rescue_file();
