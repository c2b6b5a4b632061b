// Linked into the sanitizer builds of the programs on Qt: Qt, fontconfig and
// the platform plugins keep allocations until the process ends, which the
// leak checker would report as leaks. Every other check stays on; the
// environment's ASAN_OPTIONS still come on top of this default.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
