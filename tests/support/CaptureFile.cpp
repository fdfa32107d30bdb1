// googletest 1.12 captures a stream (CaptureStderr, and so the parent of every death test) in
// a file it makes in /tmp, whatever TEST_TMPDIR says; a test process killed meanwhile left it
// there, named as nothing of this project's is. The link sends every call of these three
// through here (-Wl,--wrap, CMakeLists.txt): the capture file is made, opened and removed in
// TEST_TMPDIR, the process's own folder in the build folder's tmp/, under the name googletest
// gave it, and every other call goes on as it was. A googletest that makes the file in
// TEST_TMPDIR itself passes by.
//
// What the wrap relies on, none of which the build checks (CaptureFile.* in
// tests/ProcessFolderTest.cpp fails where one stops holding, in every build, the ARM build's
// too):
// - googletest is linked in statically (libgtest.a, GTest::gtest): --wrap renames only the
//   references that the objects of this link make, bound at link time. A shared libgtest
//   binds its calls to the C library when it is loaded, past every wrap.
// - It calls mkstemp, fopen and remove by those names. A googletest built for 64-bit file
//   offsets on a 32-bit system (_FILE_OFFSET_BITS=64, as this project builds itself, and as
//   a distribution's armhf packages may be built with 64-bit time) calls mkstemp64 and
//   fopen64, which the C library's headers put in their place; one that made the file with
//   mkostemp or open(O_TMPFILE) would call those. None of them is wrapped.
// - The name is exactly "/tmp/gtest_captured_stream.XXXXXX" (CAPTURE and the six letters
//   mkstemp fills in); any other is passed by as it is.
// - TEST_TMPDIR is set, to a folder that is there (tests/support/TestMain.cpp sets it before
//   the tests start); without it the file stays in /tmp.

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
