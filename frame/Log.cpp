#include "frame/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

Log* Log::_instance = nullptr;

static const char* const LOG_FILE_NAME = "log.txt";

Log* Log::Instance()
{
    if (!_instance) {
        _instance = new Log();
    }
    return _instance;
}

Log::Log() : logLevel(LOG_FILE), firstTime(true) {}

void Log::setLogLevel(const LogLevel level)
{
    logLevel = level;
}

void Log::restartRun()
{
    firstTime = true;
}

void Log::writeLine(const Severity severity, const char* text)
{
    switch (logLevel) {
    case LOG_NONE:
        return;
    case LOG_CONSOLE: {
        FILE* const stream = severity <= SEVERITY_WARNING ? stderr : stdout;
        std::fprintf(stream, "%s\n", text);
        std::fflush(stream);
        return;
    }
    case LOG_FILE: {
        // The first line of a run replaces the previous run's file; the file is closed
        // after each line so that everything written survives a crash. A link planted under
        // its name is not followed, so the log writes over nothing but itself.
        const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | (firstTime ? O_TRUNC : O_APPEND);
        const char* const mode = firstTime ? "w+" : "a+";
        firstTime = false;
        const int descriptor = open(LOG_FILE_NAME, flags, 0666);
        FILE* const file = descriptor >= 0 ? fdopen(descriptor, mode) : nullptr;
        if (!file) {
            if (descriptor >= 0) {
                close(descriptor);
            }
            std::fprintf(stderr, "%s\n", text);
            std::fflush(stderr);
            return;
        }
        std::fprintf(file, "%s\n", text);
        std::fclose(file);
        return;
    }
    }
}

void Log::log(const Severity limit, const Severity severity, const char* format, ...)
{
    if (severity > limit) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length < 0) {
        va_end(args);
        return;
    }
    char* const text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!text) {
        va_end(args);
        return;
    }
    std::vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
    va_end(args);
    writeLine(severity, text);
    std::free(text);
}

void Log::log(const char* format, ...)
{
    char text[BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    log(SEVERITY_INFO, SEVERITY_INFO, "%s", text);
}

// In fuzzing builds a fatal reading error hands control back to the fuzzer.
#ifdef QUENDREL_FUZZING
void quendrelFuzzDie(int status);
#endif

void Log::die(const int status, const Severity severity, const char* format, ...)
{
    char text[BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    log(SEVERITY_WARNING, severity, "%s", text);
#ifdef QUENDREL_FUZZING
    quendrelFuzzDie(status);
#endif
    std::exit(status);
}
