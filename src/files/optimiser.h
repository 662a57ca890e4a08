// The batch optimiser: every .ANS file of a directory re-encoded, with a log.
#pragma once

void optimize_command();
