// iCE colours and the picture's SAUCE record: a load takes the mode from the
// record and the file's own ESC[?33h / ESC[?33l, a save marks an iCE picture.
#pragma once

// The mode a loaded .ANS file asks for: on when its record has the iCE
// flag or when it sets bright backgrounds (ESC[100-107m, 256-colour or
// 24-bit) and never ESC[5m, unless an ESC[?33h or ESC[?33l of the file
// says otherwise (the last one counts); off for a file that says nothing.
bool loaded_file_wants_ice();

// Before a save: with iCE colours on, sets the iCE flag of picture_sauce,
// first making a minimal record (ANSi, 80 columns, `rows` lines, the IBM VGA
// font) when the picture has none. With the mode off the record stays as it
// is.
void mark_ice_in_sauce(int rows);

// A save with the mode off of a picture whose record keeps the iCE flag
// starts with ESC[?33l, so that the file loads again as it was seen (the
// flag alone would bring iCE colours back).
bool save_needs_ice_off();

// Gives picture_sauce the minimal record a save makes: ANSi, 80 columns,
// `rows` lines, the IBM VGA font, blank text fields.
void make_picture_sauce(int rows);
inline constexpr char ICE_OFF_SEQUENCE[] = "\x1b[?33l";
