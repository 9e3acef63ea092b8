// A library with code and its own resources.
extern "C" __attribute__((visibility("default"))) int qv_versionlib_answer() { return 42; }
