// The front-end registry: a name finds its factory; a name taken twice or
// one front end too many stops the program with a message.
#include "pc/frontend_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::unique_ptr<pc::FrontEnd> no_front_end(std::string& error) {
  error = "none";
  return nullptr;
}

TEST(FrontEndRegistry, ANameFindsItsFactory) {
  pc::register_front_end("test-only", no_front_end);
  EXPECT_EQ(pc::find_front_end("test-only"), no_front_end);
  EXPECT_EQ(pc::find_front_end("test-other"), nullptr);
}

TEST(FrontEndRegistryDeathTest, ANameTakenTwiceStopsTheProgram) {
  pc::register_front_end("test-twice", no_front_end);
  EXPECT_DEATH(pc::register_front_end("test-twice", no_front_end), "the name is taken");
}

TEST(FrontEndRegistryDeathTest, OneTooManyStopsTheProgram) {
  static const char* names[] = {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"};
  EXPECT_DEATH(
      {
        for (const char* n : names) pc::register_front_end(n, no_front_end);
      },
      "raise MAX_FRONT_ENDS");
}

}  // namespace
