#include "frame/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/Log.h"

const char* const SAFE_WRITE_MARK = ".quendrel-saving-";

static RenameCall renameForTests = nullptr;
static SyncCall syncForTests = nullptr;
static const LockClock* lockClockForTests = nullptr;
static LockCall lockCallForTests = nullptr;

void useRenameForTests(const RenameCall call)
{
    renameForTests = call;
}

void useSyncForTests(const SyncCall call)
{
    syncForTests = call;
}

void useLockClockForTests(const LockClock* const clock)
{
    lockClockForTests = clock;
}

void useLockCallForTests(const LockCall call)
{
    lockCallForTests = call;
}

// Whether the name, not followed through a link, names that file: the same device and inode.
static bool namesFile(const char* name, const struct stat& file)
{
    struct stat named;
    return lstat(name, &named) == 0 && named.st_dev == file.st_dev && named.st_ino == file.st_ino;
}

// A network file system may report a rename failed that it carried out (a retried request
// finds its work done): it went through when the target is now the file that was moved, the
// same device and inode, and the old name is gone. Counted failed, a save would be written
// again (the table would add its result twice), and a file kept aside would be removed with
// the name that now holds its only copy.
static bool renamedOver(const char* from, const char* to, const struct stat& moved)
{
    const int renamed = renameForTests ? renameForTests(from, to) : std::rename(from, to);
    if (renamed == 0) {
        return true;
    }
    struct stat left;
    return namesFile(to, moved) && lstat(from, &left) != 0 && errno == ENOENT;
}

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

// Writes, flushes to the device and closes; the descriptor is closed in every case. Given
// the file's own name, the write counts only when that name still names the file once its
// bytes are on the device, asked before it is closed, so that its inode cannot have gone to
// another file since.
static bool writeAndClose(const int descriptor, const char* bytes, const size_t size,
                          const char* ownName = nullptr)
{
    FILE* const file = fdopen(descriptor, "wb");
    if (!file) {
        close(descriptor);
        return false;
    }
    bool written = std::fwrite(bytes, 1, size, file) == size;
    written = written && std::fflush(file) == 0;
    // Without it a handheld losing its batteries could keep the new name with no content.
    written = written && (syncForTests ? syncForTests(fileno(file)) : fsync(fileno(file))) == 0;
    struct stat info;
    written = written
              && (!ownName || (fstat(fileno(file), &info) == 0 && namesFile(ownName, info)));
    return std::fclose(file) == 0 && written;
}

// The process id that a name of the form base + SAFE_WRITE_MARK + id gives, as this game
// writes it (decimal, no sign, no leading zero, at most INT_MAX), or 0 for any other name.
static pid_t leftoverProcess(const char* name, const char* base)
{
    const size_t baseLength = std::strlen(base);
    const size_t markLength = std::strlen(SAFE_WRITE_MARK);
    if (std::strncmp(name, base, baseLength) != 0
        || std::strncmp(name + baseLength, SAFE_WRITE_MARK, markLength) != 0) {
        return 0;
    }
    const char* const digits = name + baseLength + markLength;
    if (digits[0] < '1' || digits[0] > '9') {
        return 0;
    }
    long id = 0;
    for (const char* c = digits; *c; c++) {
        if (*c < '0' || *c > '9' || id > (INT_MAX - (*c - '0')) / 10) {
            return 0;
        }
        id = id * 10 + (*c - '0');
    }
    return static_cast<pid_t>(id);
}

// A process that may not be signalled (EPERM) is running too; only "no such process" tells
// that it has ended.
static bool hasEnded(const pid_t process)
{
    return kill(process, 0) != 0 && errno == ESRCH;
}

// Removes what saves of the same file by processes that have ended left beside it, and
// whatever an earlier process with this one's id left under its name. The temporary files
// of copies still running, those of other files and every name not of this form stay: a
// running copy's save goes on, and a player's own files are never touched. Removing takes
// a link away without touching what it points to; a folder stays (and a folder under this
// process's name then fails the save).
static void sweepLeftovers(const char* path)
{
    const char* const slash = std::strrchr(path, '/');
    const char* const base = slash ? slash + 1 : path;
    if (base[0] == '\0') {
        return;
    }
    char* const folder = slash ? strndup(path, static_cast<size_t>(slash - path) + 1) : nullptr;
    DIR* const listing = opendir(folder ? folder : ".");
    std::free(folder);
    if (!listing) {
        return;
    }
    while (const dirent* const entry = readdir(listing)) {
        const pid_t process = leftoverProcess(entry->d_name, base);
        if (process > 0 && (process == getpid() || hasEnded(process))) {
            unlinkat(dirfd(listing), entry->d_name, 0);
        }
    }
    closedir(listing);
}

// The temporary name of path for this process; freed with free.
static char* temporaryName(const char* path)
{
    char suffix[64];
    std::snprintf(suffix, sizeof(suffix), "%s%ld", SAFE_WRITE_MARK,
                  static_cast<long>(getpid()));
    return joinedName(path, suffix);
}

bool writeFileSafely(const char* path, const char* bytes, const size_t size,
                     const WrittenFileCheck check, void* context)
{
    char* const temporary = temporaryName(path);
    if (!temporary) {
        return false;
    }
    sweepLeftovers(path);
    // Made exclusively without following links, so nothing planted there is written
    // through, and with the mode any new file gets (through the umask).
    const int descriptor = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (descriptor < 0) {
        std::free(temporary);
        return false;
    }
    struct stat made;
    const bool known = fstat(descriptor, &made) == 0;
    bool written = writeAndClose(descriptor, bytes, size) && known;
    written = written && (!check || check(temporary, context));
    // The one step that others see: the target is the old file whole, or the new one.
    written = written && renamedOver(temporary, path, made);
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

// In nanoseconds, so that the wait is counted from the very start: one cut to whole
// milliseconds ended the wait up to a millisecond early. 64 bits hold 292 years of uptime.
static long long lockClockNow()
{
    if (lockClockForTests) {
        return lockClockForTests->now();
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

static void lockPause(const long long nanoseconds)
{
    if (lockClockForTests) {
        lockClockForTests->pause(nanoseconds);
        return;
    }
    const struct timespec pause = {static_cast<time_t>(nanoseconds / 1000000000LL),
                                   static_cast<long>(nanoseconds % 1000000000LL)};
    nanosleep(&pause, nullptr);
}

static int tryLock(const int descriptor)
{
    const int operation = LOCK_EX | LOCK_NB;
    return lockCallForTests ? lockCallForTests(descriptor, operation)
                            : flock(descriptor, operation);
}

// Polled rather than blocking, so that a copy hung with the lock held is waited for no longer
// than the wait: a peer's read and write of a small file take milliseconds. A try that a
// signal interrupts is one more refusal: tried again at once, a lock call that fails so every
// time would spin for ever.
FolderLock::FolderLock(const char* folder, const int waitMilliseconds)
    : descriptor(open(folder, O_RDONLY | O_DIRECTORY)), grantedToCaller(true)
{
    if (descriptor < 0) {
        return;
    }
    const long long PAUSE_NANOSECONDS = 5000000LL;
    const long long deadline = lockClockNow() + waitMilliseconds * 1000000LL;
    while (tryLock(descriptor) != 0) {
        const int failure = errno;
        // Refused while another copy holds it, or interrupted: tried again until the wait is
        // over. Any other failure means no lock here.
        if (failure != EWOULDBLOCK && failure != EINTR) {
            return;
        }
        if (lockClockNow() >= deadline) {
            grantedToCaller = false;
            return;
        }
        lockPause(PAUSE_NANOSECONDS);
    }
}

FolderLock::~FolderLock()
{
    if (descriptor >= 0) {
        close(descriptor);
    }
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
    struct stat unreadable;
    if (descriptor >= 0) {
        close(descriptor);
        moved = lstat(path, &unreadable) == 0 && renamedOver(path, kept, unreadable);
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

// Another program may take the copy's name away while its bytes go in (a copy of the game
// that looks through the copies without the working folder's lock removes an empty one), or
// give it to another file: the copy is then no copy, and only the file made here goes with
// the name.
bool keepCopyAside(const char* path, const char* bytes, const size_t size)
{
    char* const kept = joinedName(path, ".replaced-XXXXXX");
    const int descriptor = kept ? mkstemp(kept) : -1;
    struct stat made;
    const bool known = descriptor >= 0 && fstat(descriptor, &made) == 0;
    const bool copied = descriptor >= 0 && writeAndClose(descriptor, bytes, size, kept) && known;
    if (copied) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "Kept a copy of %s as %s before writing over it", path, kept);
    } else {
        if (known && namesFile(kept, made)) {
            unlink(kept);
        }
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Could not keep a copy of %s aside: it is not written over", path);
    }
    std::free(kept);
    return copied;
}
