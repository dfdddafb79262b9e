// The sanitizers' defaults for every program of a ZOL_SANITIZE build; ASAN_OPTIONS and
// UBSAN_OPTIONS in the environment still override them.

extern "C" {

// Leaks are not checked: Qt, fontconfig and the platform plugin keep caches until exit that
// the leak checker reports at every program's end.
const char* __asan_default_options() { return "detect_leaks=0:strict_init_order=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
