// What a save cut short (the editor killed, the machine down) left beside
// the file the editor is started on.
#pragma once

// Called before the file at path is loaded at start. In the directory the
// file is saved in (that of a link's target), removes the temporary files
// of saves whose process is gone. If a save that was writing over the file
// in place (a file with several names) left its complete copy, and the file
// holds other bytes, asks whether to restore that copy: yes writes it over
// the file (every name sees it) and removes it; no leaves both as they are.
void tidy_before_open(const char* path);
