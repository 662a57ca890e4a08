// One-line dialogs: message box, yes/no confirmation, file-name prompt.
#pragma once

// Longest file name the Save As prompt accepts (it fits on the prompt's row).
constexpr int PROMPT_NAME_MAX = 70;

void message_box(const char* text);
int confirm(const char* question);  // 1 for yes
// Lets the user type the file name on row 11, then saves the picture as an
// ANSI file under it (save_command).
void prompt_save_as();
