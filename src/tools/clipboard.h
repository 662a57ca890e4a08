// The clipboard of the Edit menu: Cut, Copy, Paste and Impose.
#pragma once

void cut_command();
void copy_command();
void paste_command();
void impose_command();
