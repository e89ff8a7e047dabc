// lazy_bundle.cpp — a bundle executable for the bundle tests: it calls a function that no
// library defines, but only when asked to, so it loads and answers as long as that call is
// never made (the way a bundle's functions are bound as they are first called).
extern "C" int qm_lazy_bundle_missing();

extern "C" __attribute__((visibility("default"))) int QMLazyBundleAnswer(int callMissing)
{
    return callMissing != 0 ? qm_lazy_bundle_missing() : 42;
}
