#ifndef QUENDREL_FUZZDEATH_H
#define QUENDREL_FUZZDEATH_H

// Fuzz builds only. A fatal reading error is the outcome a reader is meant to have for a
// bad file, so in these builds Log::die throws a FuzzDeath back to the entry that fed the
// input, which catches it and carries on with the next input.
//
// The reader that died may have had XML documents, XPath results and attribute texts in
// hand. The harness stands in for the XML library's functions that make them (a fuzz
// binary's own definitions take precedence over the shared library's) and records what
// each input got, so that the entry can release what a death left behind
// (sweepDeadInput). Everything else a reader builds must be reachable from the object the
// entry owns, which the entry deletes after the death.

struct FuzzDeath {
    int status;
};

// Lets the harness see the game free attribute texts; before the library's first use.
void trackXmlMemory();
// Brackets one input: deaths inside throw, deaths outside end the process as usual.
void beginFuzzInput();
void endFuzzInput();
// Releases the documents, XPath results and texts this input got and still holds.
void sweepDeadInput();

#endif
