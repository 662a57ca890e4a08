/*
 * Keeps a fixed table of name and factory pairs, searched by exact name in the order of
 * registration.
 */
#include "pc/frontend_registry.h"

#include <cstring>

namespace pc {

namespace {
struct Entry {
  const char* name;
  FrontEndFactory factory;
};
// Constant-initialised, so the table is ready before a static initialiser in another source file
// registers here.
Entry g_entries[8];
int g_count = 0;
}  // namespace

bool register_front_end(const char* name, FrontEndFactory factory) {
  if (g_count < 8) g_entries[g_count++] = {name, factory};
  return true;
}

FrontEndFactory find_front_end(const char* name) {
  for (int i = 0; i < g_count; ++i)
    if (std::strcmp(g_entries[i].name, name) == 0) return g_entries[i].factory;
  return nullptr;
}

}  // namespace pc
