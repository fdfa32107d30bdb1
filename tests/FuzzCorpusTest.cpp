#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

// Every input a fuzzer once failed on (fuzz/corpus/TARGET/) and every seed
// (fuzz/seeds/TARGET/) goes through its entry again, each in a process of its own, since a
// fatal reading error ends the process here as it does in the game. The input passes when
// the process ends by itself with a status of the game's (0 to 3) and without any report
// of a sanitizer.

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

static const int LEAK_STATUS = 97;

static std::vector<std::string> inputsOf(const std::string& target)
{
    std::vector<std::string> files;
    for (const char* kind : {"corpus", "seeds"}) {
        const std::string folder =
            std::string(QUENDREL_SOURCE_DIR) + "/fuzz/" + kind + "/" + target;
        DIR* const dir = opendir(folder.c_str());
        if (!dir) {
            continue;
        }
        while (const dirent* const entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                files.push_back(folder + "/" + entry->d_name);
            }
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// In the child: the reader either returns (then nothing may have leaked) or ends the
// process through the log.
[[noreturn]] static void replay(const FuzzTarget& target, const std::string& bytes)
{
    target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check()) {
        std::_Exit(LEAK_STATUS);
    }
    std::exit(0);
}

static bool endedAsTheGameDoes(const int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) <= 3;
}

class NoSanitizerReport : public testing::MatcherInterface<const std::string&> {
public:
    bool MatchAndExplain(const std::string& output, testing::MatchResultListener*) const override
    {
        // Reports read "ERROR: AddressSanitizer: ...", "SUMMARY: LeakSanitizer: ..." or
        // "file:line: runtime error: ..."; a warning of a refused allocation is no report.
        return output.find("Sanitizer:") == std::string::npos
               && output.find("runtime error") == std::string::npos;
    }
    void DescribeTo(std::ostream* os) const override { *os << "holds no sanitizer report"; }
};

// The children check for leaks where the reader returned; a death ends them before the
// objects it abandoned could be freed, so the check at exit stays off. An allocation too
// big to be had gives null, as it does without the sanitizer (image headers may claim any
// size).
class ChildSanitizerOptions {
public:
    ChildSanitizerOptions()
    {
        const char* const options = std::getenv("ASAN_OPTIONS");
        hadOptions = options != nullptr;
        previous = options ? options : "";
        const std::string changed = previous + (previous.empty() ? "" : ":")
                                    + "leak_check_at_exit=0:allocator_may_return_null=1";
        setenv("ASAN_OPTIONS", changed.c_str(), 1);
    }
    ~ChildSanitizerOptions()
    {
        if (hadOptions) {
            setenv("ASAN_OPTIONS", previous.c_str(), 1);
        } else {
            unsetenv("ASAN_OPTIONS");
        }
    }

private:
    bool hadOptions;
    std::string previous;
};

class FuzzCorpusTest : public testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpusTest, EveryKeptInputAndSeedIsReadWithoutFault)
{
    const FuzzTarget* const target = findFuzzTarget(GetParam().c_str());
    ASSERT_NE(target, nullptr);
    const std::vector<std::string> files = inputsOf(target->name);
    EXPECT_FALSE(files.empty());
    ChildSanitizerOptions childOptions;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = readFile(file);
        EXPECT_EXIT(replay(*target, bytes), endedAsTheGameDoes,
                    testing::MakeMatcher(new NoSanitizerReport()));
    }
}

static std::vector<std::string> targetNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < FUZZ_TARGET_COUNT; i++) {
        names.push_back(FUZZ_TARGETS[i].name);
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzCorpusTest, testing::ValuesIn(targetNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });
