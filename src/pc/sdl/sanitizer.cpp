// Under LeakSanitizer: what SDL and the X libraries keep until the process
// ends is theirs, not a leak of ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2-2.0.so\nleak:libX11.so\nleak:libXext.so\nleak:libxcb.so\n"
         "leak:libdbus-1.so\nleak:libXcursor.so\nleak:libXi.so\nleak:libXrandr.so\n";
}
#endif
