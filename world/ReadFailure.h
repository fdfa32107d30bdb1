#ifndef QUENDREL_READFAILURE_H
#define QUENDREL_READFAILURE_H

#include "frame/Log.h"

// Why a level file did not read. The readers hand their fatal line back through this, so
// that the game can end with that line (die) and the editor can show it and carry on.
class ReadFailure {
public:
    ReadFailure();

    // Keeps the first reason given (a reader's fatal line, as it was formatted for the
    // log) and returns false, so that a reader can end with "return failure->fail(...)".
    bool fail(const char* format, ...) QUENDREL_PRINTF(2, 3);
    bool failed() const;
    // The line without its closing blanks, for a status text; "" when none.
    const char* reason() const;
    // How the game ends on a level it cannot read: the line at error, status 1.
    [[noreturn]] void die() const;

private:
    char line[Log::BUFFER_SIZE];
    char shown[Log::BUFFER_SIZE];
    bool hasFailed;
};

#endif
