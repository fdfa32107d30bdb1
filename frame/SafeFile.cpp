#include "frame/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "frame/Log.h"

const char* const SAFE_WRITE_SUFFIX = ".saving";

// The path with the suffix after it; freed with free.
static char* joinedName(const char* path, const char* suffix)
{
    const int length = std::snprintf(nullptr, 0, "%s%s", path, suffix);
    if (length < 0) {
        return nullptr;
    }
    char* const name = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (name) {
        std::snprintf(name, static_cast<size_t>(length) + 1, "%s%s", path, suffix);
    }
    return name;
}

// Writes, flushes to the device and closes; the descriptor is closed in every case.
static bool writeAndClose(const int descriptor, const char* bytes, const size_t size)
{
    FILE* const file = fdopen(descriptor, "wb");
    if (!file) {
        close(descriptor);
        return false;
    }
    bool written = std::fwrite(bytes, 1, size, file) == size;
    written = written && std::fflush(file) == 0;
    // Without it a handheld losing its batteries could keep the new name with no content.
    written = written && fsync(fileno(file)) == 0;
    return std::fclose(file) == 0 && written;
}

// The one temporary name of a file: whatever a save killed half-way left there is removed
// before the next one starts, so leftovers never pile up. Removing takes a link away
// without touching what it points to, and the new file is made exclusively without
// following links, so nothing planted there is ever written through.
static int openFreshTemporary(const char* temporary)
{
    if (unlink(temporary) != 0 && errno != ENOENT) {
        return -1;
    }
    // Made with the mode any new file gets (through the umask).
    return open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
}

bool writeFileSafely(const char* path, const char* bytes, const size_t size,
                     const WrittenFileCheck check, void* context)
{
    char* const temporary = joinedName(path, SAFE_WRITE_SUFFIX);
    if (!temporary) {
        return false;
    }
    const int descriptor = openFreshTemporary(temporary);
    if (descriptor < 0) {
        std::free(temporary);
        return false;
    }
    bool written = writeAndClose(descriptor, bytes, size);
    written = written && (!check || check(temporary, context));
    written = written && std::rename(temporary, path) == 0;
    if (!written) {
        unlink(temporary);
    }
    std::free(temporary);
    return written;
}

bool writeXMLDocumentSafely(const xmlDocPtr doc, const char* path, const WrittenFileCheck check,
                            void* context)
{
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, "UTF-8", 1);
    if (!text || size < 0) {
        xmlFree(text);
        return false;
    }
    const bool written =
        writeFileSafely(path, reinterpret_cast<const char*>(text), static_cast<size_t>(size),
                        check, context);
    xmlFree(text);
    return written;
}

bool pathTaken(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0;
}

bool keepUnreadableFile(const char* path)
{
    // mkstemp replaces the six X with a name of its own.
    char* const kept = joinedName(path, ".unreadable-XXXXXX");
    // The new name is made first, so no copy kept before is ever replaced.
    const int descriptor = kept ? mkstemp(kept) : -1;
    bool moved = false;
    if (descriptor >= 0) {
        close(descriptor);
        moved = std::rename(path, kept) == 0;
        if (!moved) {
            unlink(kept);
        }
    }
    if (moved) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING, "Could not read %s: kept it as %s",
                             path, kept);
    } else {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Could not read %s, nor keep it aside: it will not be written", path);
    }
    std::free(kept);
    return moved;
}

bool keepCopyAside(const char* path, const char* bytes, const size_t size)
{
    char* const kept = joinedName(path, ".replaced-XXXXXX");
    const int descriptor = kept ? mkstemp(kept) : -1;
    const bool copied = descriptor >= 0 && writeAndClose(descriptor, bytes, size);
    if (copied) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "Kept a copy of %s as %s before writing over it", path, kept);
    } else {
        if (descriptor >= 0) {
            unlink(kept);
        }
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Could not keep a copy of %s aside: it is not written over", path);
    }
    std::free(kept);
    return copied;
}
