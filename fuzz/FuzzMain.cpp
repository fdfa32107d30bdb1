// One libFuzzer target: QUENDREL_FUZZ_TARGET names the entry (fuzz/FuzzEntries.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzEntries.h"

// Set once in LLVMFuzzerInitialize; every input goes to that same entry.
static FuzzEntry entry = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // QUENDREL_FUZZ_TARGET is fixed at build time; an unknown name aborts before any input runs.
    const FuzzTarget* const target = findFuzzTarget(QUENDREL_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", QUENDREL_FUZZ_TARGET);
        std::abort();
    }
    entry = target->run;
    setUpFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    entry(data, size);
    return 0;
}
