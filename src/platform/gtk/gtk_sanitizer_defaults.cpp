// Built into the GTK programs only under the sanitizers. LeakSanitizer is told
// what the toolkit keeps for the life of the process and never frees, by
// design: fontconfig's font cache, the D-Bus connection and the accessibility
// bridge's names. Anything of ours still reads as a leak.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:atk_bridge_adaptor_init\n";
}

// The suppressions match by name, which needs whole stacks: the toolkit's
// libraries are built without frame pointers. What the toolkit keeps is not
// news at every exit: a clock that says nothing on stderr says nothing under
// the sanitizers too.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0:print_suppressions=0";
}
