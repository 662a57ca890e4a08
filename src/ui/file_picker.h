// The file picker: a page of the current directory's listing in the edit
// area; choosing a file, entering directories, paging.
#pragma once
#include <cstdint>

constexpr int PICKER_PAGE_ENTRIES = 80;
constexpr std::uint8_t ENTRY_DIRECTORY = 0x10;  // attribute bit of a subdirectory
constexpr std::uint8_t ENTRY_FILE = 0x20;

struct FileEntry {
  char name[256];      // the full name (shown shortened when it is long)
  std::uint8_t attr;   // ENTRY_DIRECTORY or ENTRY_FILE
};

struct FilePicker {
  FileEntry file_entries[PICKER_PAGE_ENTRIES];
  int entry_count;  // entries of the last read_directory, 0-80
  // The extension of the files listed (".ANS"), matched in any case; null
  // lists every file. show_all (F2 in the picker) lists every file too.
  const char* types;
  bool show_all;
};

extern FilePicker picker;

// Fills file_entries with page `page` of the current directory's listing:
// "." and "..", the other directories, then the files, each in name order.
void read_directory(int page);

// A name relative to the directory old_dir, rewritten in place (a buffer of
// FILE_NAME_SIZE) to name the same file from the current directory when
// that has changed meanwhile: old_dir is put in front. A name that would
// not fit stays as it is.
void keep_name_across_chdir(const char* old_dir, char* name);

// mode 1 labels the middle button "[ Cancel ]", any other "[   OK   ]".
// Lists the files of `types` (see FilePicker) and every directory, starting
// in the current picture's directory. The pointer's entry shows its whole
// name below the list; a name or path typed and Enter opens it (a
// directory is entered), Esc leaves.
// Returns 1 when a file was chosen (its name is now file_name), 2 for the
// middle button, 0 when left otherwise. The current directory stays where
// the user moved to; a file_name relative to the directory it left is
// made to name the same file still (keep_name_across_chdir).
int file_picker(int mode, const char* types = nullptr);
