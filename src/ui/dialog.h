// One-line dialogs: message box, yes/no confirmation, file-name prompt.
#pragma once

void message_box(const char* text);
int confirm(const char* question);  // 1 for yes
