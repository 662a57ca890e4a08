// One-line dialogs: message box, yes/no confirmation, file-name prompt.
#pragma once
#include <string>

// Longest file name the Save As prompt accepts (it fits on the prompt's row).
constexpr int PROMPT_NAME_MAX = 70;

void message_box(const char* text);
// HEAD NAME TAIL for a message or a question about a file: host_name as the
// screen shows it (code page 437), cut at its front to "..." and its end
// where the line would be longer than width.
std::string line_with_name(const char* head, const char* host_name, const char* tail, int width);
int confirm(const char* question);  // 1 for yes
// A question with three answers on row 11: "QUESTION [YES]/[NO]/[CANCEL]".
// Y or a press on "[YES]" answers yes, N or a press on "[NO]" no; C, Esc
// and a press anywhere else cancel. Other keys are not taken as answers.
enum class Answer { yes, no, cancel };
Answer ask_yes_no_cancel(const char* question);
// The "Save As: " prompt on row 11: the user types a file name, which comes
// back in the host's encoding (host_name holds FILE_NAME_SIZE bytes). False,
// with host_name empty, when the user leaves it: Esc, or Enter on an empty
// name (a key without a character typed first leaves it empty too).
bool prompt_file_name(char* host_name);
// The Save As menu item: the prompt, then the picture saved as an ANSI file
// under the typed name (save_as_typed_name). A prompt left does nothing.
void prompt_save_as();
