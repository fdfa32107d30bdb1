#ifndef QUENDREL_SAFEFILE_H
#define QUENDREL_SAFEFILE_H

#include <libxml/tree.h>

#include <cstddef>

// Replaces the file at path whole or not at all: the bytes go to a new file beside it, named
// path + SAFE_WRITE_SUFFIX (whatever an interrupted save left there is removed first, a link
// without touching its target), made exclusively without following links, flushed to the
// device and renamed over the target only when every step succeeded. A failure leaves the
// old file as it was and nothing beside it; a save killed half-way leaves that one name
// at most, which the next save clears. Logs nothing; the caller says what failed.
// A check, when given, is asked about the whole written file under its temporary name, and
// the target is replaced only when it accepts it.
extern const char* const SAFE_WRITE_SUFFIX;
typedef bool (*WrittenFileCheck)(const char* temporary, void* context);
bool writeFileSafely(const char* path, const char* bytes, size_t size,
                     WrittenFileCheck check = nullptr, void* context = nullptr);
// The same for a document, written in UTF-8 with indentation.
bool writeXMLDocumentSafely(xmlDocPtr doc, const char* path, WrittenFileCheck check = nullptr,
                            void* context = nullptr);

// Whether anything (a file, a folder, a link that may point nowhere) has that name.
bool pathTaken(const char* path);
// Renames a file that did not read to a new name beside it ("<path>.unreadable-" and a
// unique suffix), so that what is written at path later never replaces its bytes, and
// warns with the name it was given. False, with an error, when it could not be moved.
bool keepUnreadableFile(const char* path);
// Before a file that was read, though it is not as the game writes it, is written over:
// writes its bytes as read to a new name beside it ("<path>.replaced-" and a unique suffix),
// synced to the device, and says so with that name. False, with an error and nothing left
// under the new name, when the copy could not be made whole.
bool keepCopyAside(const char* path, const char* bytes, size_t size);

#endif
