// googletest 1.12 captures a stream (CaptureStderr, and so the parent of every death test) in
// a file it makes in /tmp, whatever TEST_TMPDIR says; a test process killed meanwhile left it
// there, named as nothing of this project's is. The link sends every call of these three
// through here (-Wl,--wrap, CMakeLists.txt): the capture file is made, opened and removed in
// TEST_TMPDIR, the build folder's tmp/, under the name googletest gave it, and every other
// call goes on as it was. A googletest that makes the file in TEST_TMPDIR itself passes by.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
int __real_mkstemp(char* pattern);
FILE* __real_fopen(const char* path, const char* mode);
int __real_remove(const char* path);
int __wrap_mkstemp(char* pattern);
FILE* __wrap_fopen(const char* path, const char* mode);
int __wrap_remove(const char* path);
}

static const char TMP[] = "/tmp/";
static const char CAPTURE[] = "/tmp/gtest_captured_stream.";

// Where the capture file of that name goes; "" for any other path.
static std::string movedCapture(const char* path)
{
    const char* const folder = std::getenv("TEST_TMPDIR");
    if (!path || std::strncmp(path, CAPTURE, sizeof(CAPTURE) - 1) != 0 || !folder
        || !folder[0]) {
        return "";
    }
    std::string moved = folder;
    if (moved.back() != '/') {
        moved += '/';
    }
    return moved + (path + sizeof(TMP) - 1);
}

int __wrap_mkstemp(char* pattern)
{
    std::string moved = movedCapture(pattern);
    if (moved.empty()) {
        return __real_mkstemp(pattern);
    }
    const int file = __real_mkstemp(&moved[0]);
    if (file >= 0) {
        // googletest opens and removes the file by the name it keeps: its own, whose six
        // letters mkstemp chose.
        std::memcpy(pattern + std::strlen(pattern) - 6, moved.c_str() + moved.size() - 6, 6);
    }
    return file;
}

FILE* __wrap_fopen(const char* path, const char* mode)
{
    const std::string moved = movedCapture(path);
    return __real_fopen(moved.empty() ? path : moved.c_str(), mode);
}

int __wrap_remove(const char* path)
{
    const std::string moved = movedCapture(path);
    return __real_remove(moved.empty() ? path : moved.c_str());
}
