// STUB: inert until the clipboard is built. Replace this file.
#include "tools/clipboard.h"

void cut_command() {}
void copy_command() {}
void paste_command() {}
void impose_command() {}
