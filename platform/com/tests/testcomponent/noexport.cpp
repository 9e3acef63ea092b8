// A loadable library that is no component: it exports no DllGetClassObject.

extern "C" __attribute__((visibility("default"))) int QvTestNothing() { return 0; }
