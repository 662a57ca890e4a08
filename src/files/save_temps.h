// The files a save puts beside its target, and the removal of those that a
// process killed mid-save left behind. A save writes ".NAME.PID-N.zeb-tmp";
// a file with several hard links is then kept, complete, as
// ".NAME.PID-N.zeb-copy" while its bytes are written over the original in
// place. PID is the saving process, N counts its saves.
#pragma once
#include <cstddef>

namespace save_temps {

enum class Kind { Temp, Copy };

// The name of kind for a save of target (a path; its directory is kept) by
// process pid, its n-th; false when it does not fit in size bytes.
bool make_name(const char* target, long pid, unsigned n, Kind kind, char* out, std::size_t size);

// True when entry (a bare file name) is exactly of this naming; then kind,
// pid and the target's bare name (in base, of base_size bytes) are set.
bool parse_name(const char* entry, Kind* kind, long* pid, char* base, std::size_t base_size);

// Removes from the directory open as dir_fd the files of this naming whose
// process is no longer running, that are regular files and belong to the
// user: a temporary file always, a kept copy only once the file it was made
// for holds the same bytes (else it may be the only complete copy of the
// picture).
void remove_stale_at(int dir_fd);

// The kept copy, in the directory open as dir_fd, of a save of base (a bare
// name) that its process did not live to finish and that holds other bytes
// than base: its name goes to out (of out_size bytes). False when there is
// none; of several, the newest.
bool find_orphan_copy(int dir_fd, const char* base, char* out, std::size_t out_size);

}  // namespace save_temps
