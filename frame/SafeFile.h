#ifndef QUENDREL_SAFEFILE_H
#define QUENDREL_SAFEFILE_H

#include <libxml/tree.h>

#include <cstddef>

// Replaces the file at path whole or not at all: the bytes go to a new file of a unique
// name beside it, made exclusively (so no planted link is followed), flushed to the device
// and renamed over the target only when every step succeeded. A failure leaves the old
// file as it was and nothing beside it. Logs nothing; the caller says what failed.
// A check, when given, is asked about the whole written file under its temporary name, and
// the target is replaced only when it accepts it.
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

#endif
