#include "frame/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

static void toErrorStream(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

static bool writeWhole(const int descriptor, const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(descriptor, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// A line cut short by a full card is taken back off the file, so the next line that fits
// starts a line of its own.
static bool appendLine(const int descriptor, const char* text)
{
    struct stat before;
    if (fstat(descriptor, &before) != 0) {
        return false;
    }
    if (writeWhole(descriptor, text, std::strlen(text)) && writeWhole(descriptor, "\n", 1)) {
        return true;
    }
    if (ftruncate(descriptor, before.st_size) != 0) {
        // The fragment stays; the whole line still goes to the error stream.
    }
    return false;
}

// The first line of a run starts a new file: the previous run's name goes and the file is
// made afresh, so a hard link planted at the name keeps its bytes and a link planted there
// goes with it. Later lines append without following a link, so the log writes over nothing
// but itself. The file is closed after each line, so everything written survives a crash.
static int openLogFile(const bool newRun)
{
    if (newRun) {
        unlink(LOG_FILE_NAME);
        return open(LOG_FILE_NAME, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    }
    return open(LOG_FILE_NAME, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0666);
}

// Returns true when the line went to the error stream.
bool Log::writeLine(const Severity severity, const char* text)
{
    switch (logLevel) {
    case LOG_NONE:
        return false;
    case LOG_CONSOLE: {
        FILE* const stream = severity <= SEVERITY_WARNING ? stderr : stdout;
        std::fprintf(stream, "%s\n", text);
        std::fflush(stream);
        return stream == stderr;
    }
    case LOG_FILE: {
        // A line the file cannot take whole (a full card) goes to the error stream, as when
        // the file cannot be opened.
        const int descriptor = openLogFile(firstTime);
        firstTime = false;
        if (descriptor < 0) {
            toErrorStream(text);
            return true;
        }
        const bool written = appendLine(descriptor, text);
        if (close(descriptor) != 0 || !written) {
            toErrorStream(text);
            return true;
        }
        return false;
    }
    }
    return false;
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

// The line that ends the process goes to the error stream as well as to the file, so
// whoever started the game from a terminal reads why it ended; a line already there (the
// file could not take it, or the log is the console) is not written twice. A fuzzer that
// takes the death back gets no copy, so its output stays its own.
void Log::die(const int status, const Severity severity, const char* format, ...)
{
    char text[BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    const bool written = severity <= SEVERITY_WARNING;
    const bool onErrorStream = written && writeLine(severity, text);
#ifdef QUENDREL_FUZZING
    quendrelFuzzDie(status);
#endif
    if (written && !onErrorStream && logLevel == LOG_FILE) {
        toErrorStream(text);
    }
    std::exit(status);
}
