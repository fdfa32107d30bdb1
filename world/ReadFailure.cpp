/*
 * Keeps the first message a reader gives, formatted once into line and cut to the log's buffer;
 * later calls change nothing. shown is a copy with trailing spaces trimmed for display, while die
 * logs the untrimmed line.
 */
#include "world/ReadFailure.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

ReadFailure::ReadFailure() : line(), shown(), hasFailed(false) {}

bool ReadFailure::fail(const char* format, ...)
{
    if (hasFailed) {
        return false;
    }
    hasFailed = true;
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::memcpy(shown, line, sizeof(shown));
    size_t length = std::strlen(shown);
    while (length > 0 && shown[length - 1] == ' ') {
        shown[--length] = '\0';
    }
    return false;
}

bool ReadFailure::failed() const
{
    return hasFailed;
}

const char* ReadFailure::reason() const
{
    return shown;
}

void ReadFailure::die() const
{
    Log::Instance()->die(1, SEVERITY_ERROR, "%s", line);
}
