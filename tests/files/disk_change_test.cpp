// Two editors on one file: A loads it, B loads it, changes it and saves, A
// saves. A's Save asks first, naming the change; answered no, B's work
// stays; answered yes, A's picture replaces it. Without a change, no
// question.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "files/file_commands.h"
#include "support/run.h"
#include "support/shell.h"
#include "ui/ui_script.h"

namespace {

const std::string kSave = uitest::choose(6, 10, 3) + uitest::at(40, 20);  // File, Save

struct Case {
  const char* what;
  bool other_saves;  // B saves between A's load and A's save
  const char* answer;
  const char* file_shows;  // at the start of its first row
};

TEST(DiskChange, SaveAsksBeforeWritingOverAnotherEditorsSave) {
  const Case cases[] = {
      {"changed, answered no", true, "n", "Bld"},
      {"changed, answered yes", true, "y", "Ald"},
      {"unchanged", false, "y", "Ald"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::WorkDir work;
    test::write_file(work / "pic.ans", "old");
    static std::string b_run;
    b_run = c.other_saves ? std::string(ZEB_BINARY) + " --play " +
                                test::shell_quote(test::write_file(work / "b.txt", "poll 30\ntype B\npoll 100\n" + kSave +
                                                                                       "poll 50\n")) +
                                " pic.ans >/dev/null 2>&1"
                          : "";
    test::Hooks hooks;
    hooks.after_start = [] {
      open_start_file("pic.ans");
      if (!b_run.empty() && std::system(b_run.c_str()) != 0) ADD_FAILURE() << "B did not run";
    };
    const std::string question = work / "question.bin";
    const std::string script = "poll 10\ntype A\npoll 100\n" + kSave + uitest::snap(question) + uitest::key(c.answer) +
                               "poll 50\n";
    ASSERT_EQ(test::play_hooked(script, hooks), test::Ended::script);
    const uitest::Snap shown(question);
    ASSERT_TRUE(shown.ok());
    const std::string row = shown.text(0, 11, 80);
    EXPECT_EQ(row.find("pic.ans changed on disk (") != std::string::npos, c.other_saves) << row;
    if (c.other_saves) {
      EXPECT_NE(row.find("time). Save over it?"), std::string::npos) << row;
    }
    const std::string saved = test::read_text(work / "pic.ans");
    std::string text;  // the characters, without the sequences
    for (std::size_t i = 0; i < saved.size(); ++i) {
      if (saved[i] == '\x1b') {
        while (i < saved.size() && !std::isalpha(static_cast<unsigned char>(saved[i]))) ++i;
        continue;
      }
      text += saved[i];
    }
    EXPECT_EQ(text.substr(0, 3), c.file_shows) << saved;
  }
}

}  // namespace
