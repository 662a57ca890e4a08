// The answers of real terminals to the editor's start-up queries (kitty
// keyboard flags, DECRQM of the pixel mouse mode, the cell size, the device
// attributes) are taken as answers, never typed: whole, split anywhere,
// with the second part late, or the answers not coming at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/term/caps.h"
#include "pc/term/decoder.h"

using pc::term::Event;
using pc::term::EventType;
using pc::term::InputAssembler;

namespace {

struct Terminal {
  const char* name;
  const char* answers;  // what it sends back for ESC[?u ESC[?1016$p ESC[16t ESC[>c ESC[c
  bool sixel;
};

const Terminal kTerminals[] = {
    {"xterm 379", "\x1b[?1016;2$y\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false},
    {"xterm with window ops", "\x1b[?1016;2$y\x1b[6;17;9t\x1b[?64;1;2;4;6;9;15;16;17;18;21;22;28c", true},
    {"tmux", "\x1b[?1;2c", false},
    {"tmux 3.3", "\x1b[>84;0;0c\x1b[?1;2c", false},
    {"GNU screen 4.9", "\x1b[>83;40900;0c\x1b[?1;2c", false},
    {"tmux 3.4", "\x1b[?1016;0$y\x1b[?1;2;4c", true},
    {"kitty", "\x1b[?0u\x1b[?1016;2$y\x1b[6;20;10t\x1b[?62;c", false},
    {"foot", "\x1b[?0u\x1b[?1016;2$y\x1b[6;17;8t\x1b[?62;4;22;28c", true},
    {"VTE", "\x1b[?1016;0$y\x1b[6;17;8t\x1b[?65;1;9c", false},
    {"Linux console", "\x1b[?6c", false},
};

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

void feed(InputAssembler& in, const std::string& s, std::int64_t at) {
  auto b = bytes(s);
  in.feed(b.data(), b.size(), at);
}

// Everything but answers: what would reach the picture.
int typed(const std::vector<Event>& ev) {
  int n = 0;
  for (const Event& e : ev) n += e.type == EventType::Key || e.type == EventType::Mouse;
  return n;
}

const Event* attributes(const std::vector<Event>& ev) {
  for (const Event& e : ev)
    if (e.type == EventType::Attributes) return &e;
  return nullptr;
}

TEST(TermAnswers, WholeAnswersAreNeverTyped) {
  for (const Terminal& t : kTerminals) {
    InputAssembler in;
    in.expect_answers(0);
    feed(in, t.answers, 10);
    std::vector<Event> ev;
    in.take(10, ev);
    EXPECT_EQ(typed(ev), 0) << t.name;
    const Event* a = attributes(ev);
    ASSERT_NE(a, nullptr) << t.name;
    EXPECT_EQ(a->value == 1, t.sixel) << t.name;
    EXPECT_TRUE(in.empty()) << t.name;
  }
}

// Only GNU screen before 5.0 holds a lone ESC (while the mouse is
// reported), and needs the question that lets it go.
TEST(TermAnswers, ScreenThatHoldsALoneEscIsKnown) {
  struct Case {
    const char* answers;
    bool holds;
  } cases[] = {{"\x1b[>83;40900;0c\x1b[?1;2c", true},
               {"\x1b[>83;50000;0c\x1b[?1;2c", false},
               {"\x1b[>84;0;0c\x1b[?1;2c", false},
               {"\x1b[>41;379;0c\x1b[?64;1;2c", false},
               {"\x1b[?6c", false}};
  for (const Case& c : cases) {
    InputAssembler in;
    in.expect_answers(0);
    feed(in, c.answers, 10);
    std::vector<Event> ev;
    in.take(10, ev);
    pc::term::Caps caps;
    for (const Event& e : ev) caps.take_answer(e);
    EXPECT_EQ(caps.holds_lone_esc(), c.holds) << testing::PrintToString(std::string(c.answers));
  }
  // The answer to the question passed through: the held ESC is the Esc key,
  // and the answer is typed nowhere.
  InputAssembler in;
  feed(in, "\x1b\x1b[0n", 10);
  std::vector<Event> ev;
  in.take(10, ev);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].word, 0x011B);
  EXPECT_EQ(ev[1].type, EventType::StatusReport);
}

// The answers still owed when the terminal is to go back to the shell: the
// start-up queries' until their last answer, the polls' once the terminal
// has shown that it answers them, each for the answers' wait.
TEST(TermAnswers, AnswersOwedAtTheEnd) {
  using pc::term::Caps;
  const std::int64_t wait = InputAssembler::ANSWER_WAIT_MS;
  Event status{};
  status.type = EventType::StatusReport;
  Event attrs{};
  attrs.type = EventType::Attributes;

  Caps caps;
  EXPECT_EQ(caps.answers_due_until(), -1) << "nothing asked";
  caps.queries_sent(100);
  EXPECT_EQ(caps.answers_due_until(), 100 + wait);
  caps.take_answer(attrs);
  EXPECT_EQ(caps.answers_due_until(), -1) << "the queries' last answer came";

  caps.poll_sent(300);
  EXPECT_EQ(caps.answers_due_until(), -1) << "no poll answered yet: the terminal may answer none";
  caps.take_answer(status);
  EXPECT_EQ(caps.answers_due_until(), -1) << "the poll was answered";
  caps.poll_sent(500);
  caps.poll_sent(700);
  EXPECT_EQ(caps.answers_due_until(), 700 + wait) << "two owed, the last sent at 700";
  caps.take_answer(status);
  EXPECT_EQ(caps.answers_due_until(), 700 + wait) << "one still owed";
  caps.take_answer(status);
  EXPECT_EQ(caps.answers_due_until(), -1);
  caps.take_answer(status);  // one more than asked for owes nothing
  caps.poll_sent(900);
  EXPECT_EQ(caps.answers_due_until(), 900 + wait);
}

// The window title is set only where it can be given back.
TEST(TermAnswers, TitleOnlyWhereTheTerminalKeepsTitles) {
  using pc::term::Caps;
  for (const char* term : {"xterm-256color", "xterm", "tmux-256color", "screen", "alacritty", "xterm-kitty"})
    EXPECT_TRUE(Caps::keeps_titles(term)) << term;
  for (const char* term : {"rxvt-unicode-256color", "rxvt", "st-256color", "st"}) EXPECT_FALSE(Caps::keeps_titles(term)) << term;
  EXPECT_TRUE(Caps::keeps_titles(nullptr));
  EXPECT_TRUE(Caps::keeps_titles("stterm-256color")) << "a name that only starts with st";
}

// Split at every byte, the second part arriving well past the Esc key's
// wait (a slow link), but while the answers are due.
TEST(TermAnswers, SplitAndLateAnswersAreNeverTyped) {
  for (const Terminal& t : kTerminals) {
    const std::string all = t.answers;
    for (std::size_t cut = 1; cut < all.size(); ++cut) {
      InputAssembler in;
      in.expect_answers(0);
      std::vector<Event> ev;
      feed(in, all.substr(0, cut), 5);
      in.take(5, ev);
      in.take(400, ev);  // the program polls while the rest is on its way
      feed(in, all.substr(cut), 600);
      in.take(600, ev);
      EXPECT_EQ(typed(ev), 0) << t.name << " cut at " << cut;
      EXPECT_NE(attributes(ev), nullptr) << t.name << " cut at " << cut;
    }
  }
}

// Later still: the wait for the answers is over and the start of one was
// given up on; the rest, when it comes, is dropped, not typed. A lone ESC
// given up on is the Esc key (it may have been one).
TEST(TermAnswers, AnswersLaterThanTheWaitAreNotTyped) {
  const std::int64_t late = InputAssembler::ANSWER_WAIT_MS + 500;
  const std::string da = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  for (std::size_t cut = 1; cut < da.size(); ++cut) {
    InputAssembler in;
    in.expect_answers(0);
    std::vector<Event> ev;
    feed(in, da.substr(0, cut), 5);
    in.take(late, ev);
    EXPECT_TRUE(in.empty()) << cut;
    const int esc = typed(ev);
    EXPECT_LE(esc, cut == 1 ? 1 : 0) << cut;  // a lone ESC may have been the Esc key
    feed(in, da.substr(cut), late + 10);
    in.take(late + 10, ev);
    EXPECT_EQ(typed(ev), esc) << "the rest was typed, cut at " << cut;
  }
}

// A terminal that answers nothing (a bare pty): keys still come through,
// the Esc key once the wait for answers is over.
TEST(TermAnswers, NoAnswersAtAll) {
  InputAssembler in;
  in.expect_answers(0);
  std::vector<Event> ev;
  feed(in, "ab", 20);
  in.take(20, ev);
  EXPECT_EQ(typed(ev), 2);
  feed(in, "\x1b", 30);
  in.take(100, ev);
  EXPECT_EQ(typed(ev), 2) << "an ESC waits while answers are due";
  EXPECT_EQ(in.deadline(), InputAssembler::ANSWER_WAIT_MS);
  in.take(InputAssembler::ANSWER_WAIT_MS, ev);
  ASSERT_EQ(typed(ev), 3);
  EXPECT_EQ(ev.back().word, 0x011B);
  // Once the answers came, the Esc key waits only its usual while.
  in.answers_done();
  feed(in, "\x1b", 2000);
  in.take(2000 + InputAssembler::ESC_WAIT_MS, ev);
  EXPECT_EQ(typed(ev), 4);
}

// Forged answers are bounded before anything is computed from them.
TEST(TermAnswers, NumbersAreBounded) {
  std::vector<Event> ev;
  const std::string s = "\x1b[6;99999999;99999999t\x1b[<0;99999999999;99999999999M";
  auto b = bytes(s);
  EXPECT_EQ(pc::term::decode(b.data(), b.size(), true, ev), b.size());
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].type, EventType::CellSize);
  EXPECT_LE(ev[0].value, 99999);
  EXPECT_LE(ev[0].value2, 99999);
  EXPECT_LE(ev[1].x, 99999);
  EXPECT_LE(ev[1].y, 99999);
}

}  // namespace
