// What a name that is not a regular file is, for the lines of the batch
// commands that leave it alone: "is a FIFO, left alone".
#pragma once
#include <sys/types.h>

const char* file_kind(mode_t mode);
