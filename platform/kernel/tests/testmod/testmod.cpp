// A tiny shared library that the module tests load.
extern "C" int qv_testmod_answer() { return 42; }
