#ifndef QUENDREL_LOG_H
#define QUENDREL_LOG_H

#include "frame/Types.h"

#define QUENDREL_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

// The one channel for failures and progress, and the one way the game ends itself on
// a fatal failure. Lines go to "log.txt" in the working folder by default.
class Log {
public:
    static Log* Instance();

    void setLogLevel(LogLevel level);

    // Long form: written when severity <= limit, formatted without a length limit.
    void log(Severity limit, Severity severity, const char* format, ...) QUENDREL_PRINTF(4, 5);
    // Short form: formatted into 1024 bytes and always written, at info.
    void log(const char* format, ...) QUENDREL_PRINTF(2, 3);
    // Writes the message (under the limit warning), to the error stream too, and ends the
    // process with status.
    [[noreturn]] void die(int status, Severity severity, const char* format, ...)
        QUENDREL_PRINTF(4, 5);

    // Starts a new run: the next line written starts the log file anew.
    void restartRun();

    static const int BUFFER_SIZE = 1024;

private:
    Log();
    bool writeLine(Severity severity, const char* text);

    static Log* _instance;
    LogLevel logLevel;
    bool firstTime;
};

#endif
