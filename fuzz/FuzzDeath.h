#ifndef QUENDREL_FUZZDEATH_H
#define QUENDREL_FUZZDEATH_H

// Fuzz builds only. A fatal reading error is the outcome a reader is meant to have for a
// bad file, so in these builds Log::die throws a FuzzDeath back to the entry that fed the
// input, which catches it and carries on with the next input.
//
// The reader that died may have had XML documents, XPath results and attribute texts in
// hand; the library's allocations are tracked per input so that the entry can release
// those left behind by a death (sweepDeadInput). Everything else a reader builds must be
// reachable from the object the entry owns, which the entry deletes after the death.

struct FuzzDeath {
    int status;
};

// Routes the XML library's allocations through the tracker; before its first use.
void trackXmlMemory();
// Brackets one input: deaths inside throw, deaths outside end the process as usual.
void beginFuzzInput();
void endFuzzInput();
// Frees what the XML library allocated during this input and still holds.
void sweepDeadInput();

#endif
