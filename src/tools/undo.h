// One level of Undo: a snapshot of the shown rows.
#pragma once

void take_undo_snapshot();
void undo_command();
