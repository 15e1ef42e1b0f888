// A shared library that loads but is no FFGL plug-in: it has no plugMain.
extern "C" __attribute__((visibility("default"))) int NotAnEffect() { return 42; }
