#include "pc/frontend_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {
struct Entry {
  const char* name;
  FrontEndFactory factory;
};
constexpr int MAX_FRONT_ENDS = 8;
Entry g_entries[MAX_FRONT_ENDS];
int g_count = 0;

[[noreturn]] void refuse(const char* name, const char* why) {
  std::fprintf(stderr, "zeb: cannot register the front end \"%s\": %s\n", name, why);
  std::abort();
}
}  // namespace

// Registration runs before main: a front end that is dropped or shadowed
// would only show later as a choice that is missing, so the program stops.
bool register_front_end(const char* name, FrontEndFactory factory) {
  if (find_front_end(name)) refuse(name, "the name is taken");
  if (g_count >= MAX_FRONT_ENDS) refuse(name, "raise MAX_FRONT_ENDS in pc/frontend_registry.cpp");
  g_entries[g_count++] = {name, factory};
  return true;
}

FrontEndFactory find_front_end(const char* name) {
  for (int i = 0; i < g_count; ++i)
    if (std::strcmp(g_entries[i].name, name) == 0) return g_entries[i].factory;
  return nullptr;
}

}  // namespace pc
