#ifndef QUENDREL_SAFEFILE_H
#define QUENDREL_SAFEFILE_H

#include <libxml/tree.h>

#include <cstddef>

// Replaces the file at path whole or not at all, also with other copies of the game saving
// it at the same time: the bytes go to a new file beside it whose name is path +
// SAFE_WRITE_MARK + this process's id, made exclusively without following links, flushed to
// the device and renamed over the target only when every step succeeded, so a reader finds
// the old file or the new one, never a part. A rename reported failed counts as done when
// the target is now the file written and the temporary name is gone (a network file system
// may report a retried rename failed). A failure leaves the old file as it was and
// nothing of this save beside it. A save killed half-way leaves its one name; every save
// first removes those of processes that have ended (and of this process's id), and never a
// name of any other form or a running copy's file. Logs nothing; the caller says what failed.
// A check, when given, is asked about the whole written file under its temporary name, and
// the target is replaced only when it accepts it.
extern const char* const SAFE_WRITE_MARK;
typedef bool (*WrittenFileCheck)(const char* temporary, void* context);
bool writeFileSafely(const char* path, const char* bytes, size_t size,
                     WrittenFileCheck check = nullptr, void* context = nullptr);
// The same for a document, written in UTF-8 with indentation.
bool writeXMLDocumentSafely(xmlDocPtr doc, const char* path, WrittenFileCheck check = nullptr,
                            void* context = nullptr);
// For tests: the call that moves the written file over the target in place of rename
// (null puts rename back), to stand for a file system that reports a rename failed after
// carrying it out.
typedef int (*RenameCall)(const char* from, const char* to);
void useRenameForTests(RenameCall call);
// For tests: the call that flushes a written file to the device in place of fsync (null puts
// fsync back), to stand for another program acting on the file's name while it is written.
typedef int (*SyncCall)(int descriptor);
void useSyncForTests(SyncCall call);
// For tests: the clock the folder lock counts its wait by (nanoseconds of a clock that never
// goes back) and the pause between its tries, in place of CLOCK_MONOTONIC and nanosleep (null
// puts them back), to stand for a wait that starts at any moment on a machine of any speed.
struct LockClock {
    long long (*now)();
    void (*pause)(long long nanoseconds);
};
void useLockClockForTests(const LockClock* clock);
// For tests: the call that tries the folder lock in place of flock (null puts flock back), to
// stand for a lock call that a signal interrupts every time.
typedef int (*LockCall)(int descriptor, int operation);
void useLockCallForTests(LockCall call);

// An advisory lock on a folder (flock on the folder itself, opened for reading), held from
// construction to destruction, so that copies of the game that read a file there, change
// it and write it back take turns. A copy that holds it longer than the wait is taken for
// hung: the lock is not granted, and the caller writes nothing. A try that a signal
// interrupts counts as refused. Where the folder cannot be locked at all (a file system that
// refuses such locks, as a network one may) no copy can hold it either, and the caller goes
// on as the only one would.
class FolderLock {
public:
    // How long a save waits for another copy of the game to let go of the working folder.
    static constexpr int SAVE_WAIT_MILLISECONDS = 2000;

    FolderLock(const char* folder, int waitMilliseconds);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether the caller may write: no other copy holds the lock.
    bool granted() const { return grantedToCaller; }

private:
    int descriptor;
    bool grantedToCaller;
};

// Whether anything (a file, a folder, a link that may point nowhere) has that name.
bool pathTaken(const char* path);
// Renames a file that did not read to a new name beside it ("<path>.unreadable-" and a
// unique suffix), so that what is written at path later never replaces its bytes, and
// warns with the name it was given. False, with an error, when it could not be moved.
bool keepUnreadableFile(const char* path);
// Before a file that was read, though it is not as the game writes it, is written over:
// writes its bytes as read to a new name beside it ("<path>.replaced-" and a unique suffix),
// synced to the device, and says so with that name. False, with an error and nothing of the
// copy left under the new name, when the copy could not be made whole or the name no longer
// names it once written (another program took the name away or gave it to another file).
bool keepCopyAside(const char* path, const char* bytes, size_t size);

#endif
