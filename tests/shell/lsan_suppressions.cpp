// Font and X libraries keep process-wide caches that they never free; the
// leak checker is told to ignore those, and only those.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libX11.so\n"
         "leak:libXft.so\n"
         "leak:libtcl8.6.so\n"
         "leak:libtk8.6.so\n";
}
