#include "frame/SafeFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "frame/Log.h"

// The path with a suffix ending in the six characters mkstemp replaces; freed with free.
static char* uniqueNameTemplate(const char* path, const char* suffix)
{
    const int length = std::snprintf(nullptr, 0, "%s%sXXXXXX", path, suffix);
    if (length < 0) {
        return nullptr;
    }
    char* const name = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (name) {
        std::snprintf(name, static_cast<size_t>(length) + 1, "%s%sXXXXXX", path, suffix);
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

bool writeFileSafely(const char* path, const char* bytes, const size_t size,
                     const WrittenFileCheck check, void* context)
{
    char* const temporary = uniqueNameTemplate(path, ".");
    if (!temporary) {
        return false;
    }
    const int descriptor = mkstemp(temporary);
    if (descriptor < 0) {
        std::free(temporary);
        return false;
    }
    // mkstemp makes the file private; the game's files get the modes any new file would.
    // A folder that keeps no modes (FAT) refuses this, which costs nothing.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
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
    char* const kept = uniqueNameTemplate(path, ".unreadable-");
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
