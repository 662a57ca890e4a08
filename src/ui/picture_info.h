// File > Picture info...: the picture's SAUCE record (title, author, group,
// comment lines) shown and edited in the edit area, with its date and sizes.
#pragma once

// Comment lines the dialog shows and edits; lines beyond them are kept.
constexpr int INFO_COMMENT_ROWS = 8;

void picture_info_command();
