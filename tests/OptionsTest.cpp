#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/Log.h"
#include "frame/Options.h"
#include "frame/SafeFile.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TestSupport.h"

class OptionsTest : public testing::Test {
protected:
    void SetUp() override { Options::forget(); }
    void TearDown() override { Options::forget(); }
    TempTree tree;
};

static const char* const DEFAULT_FILE =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<options>\n"
    "  <sound enabled=\"1\" musicvolume=\"64\" effectvolume=\"64\"/>\n"
    "  <game credits=\"3\"/>\n"
    "  <mouse enabled=\"1\" sensitivity=\"1\"/>\n"
    "  <key fire=\"120\" swap=\"98\" left=\"276\" right=\"275\"/>\n"
    "</options>\n";

// Writes a file of these bytes in the working folder.
static void writeFile(const char* name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

static int timesIn(const std::string& text, const std::string& part)
{
    int times = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        times++;
    }
    return times;
}

// The options read afresh from a file of these bytes in the tree's working folder.
static Options* optionsReadFrom(const TempTree& tree, const std::string& file)
{
    tree.write("work/configuration.xml", file);
    Options::forget();
    return Options::Instance();
}

TEST_F(OptionsTest, DefaultsHoldWithoutAFileAndTheFirstSetterWritesItWhole)
{
    Options* const o = Options::Instance();
    EXPECT_TRUE(o->getSoundEnabled());
    EXPECT_EQ(o->getMusicVolume(), 64);
    EXPECT_EQ(o->getEffectVolume(), 64);
    EXPECT_EQ(o->getCredits(), 3);
    EXPECT_TRUE(o->getMouseEnabled());
    EXPECT_EQ(o->getMouseSensitivity(), 1);
    EXPECT_EQ(o->getFireKey(), 120);
    EXPECT_EQ(o->getSwapKey(), 98);
    EXPECT_EQ(o->getCannonLeftKey(), 276);
    EXPECT_EQ(o->getCannonRightKey(), 275);
    EXPECT_FALSE(fileExists("configuration.xml"));
    o->setCredits(3);
    EXPECT_EQ(readFile("configuration.xml"), DEFAULT_FILE);
    EXPECT_EQ(std::system("xmllint --noout configuration.xml"), 0);
}

TEST_F(OptionsTest, AWrittenFileIsReadBack)
{
    Options* o = Options::Instance();
    o->setSoundEnabled(false);
    o->setMusicVolume(10);
    o->setEffectVolume(200);
    o->setCredits(-1);
    o->setFireKey(97);
    o->setSwapKey(121);
    o->setCannonLeftKey(108);
    o->setCannonRightKey(114);
    Options::forget();
    o = Options::Instance();
    EXPECT_FALSE(o->getSoundEnabled());
    EXPECT_EQ(o->getMusicVolume(), 10);
    EXPECT_EQ(o->getEffectVolume(), 200);
    EXPECT_EQ(o->getCredits(), -1);
    EXPECT_EQ(o->getFireKey(), 97);
    EXPECT_EQ(o->getSwapKey(), 121);
    EXPECT_EQ(o->getCannonLeftKey(), 108);
    EXPECT_EQ(o->getCannonRightKey(), 114);
}

TEST_F(OptionsTest, TheLeftKeyReachesTheFileWithTheNextSave)
{
    Options* const o = Options::Instance();
    o->setCannonLeftKey(108);
    EXPECT_FALSE(fileExists("configuration.xml"));
    o->setCannonRightKey(114);
    EXPECT_NE(readFile("configuration.xml").find("left=\"108\" right=\"114\""), std::string::npos);
}

struct SetterCase {
    int given;
    int stored;
};

TEST_F(OptionsTest, CreditsAndSensitivitySetters)
{
    const SetterCase credits[] = {{0, 1}, {-5, -1}, {-1, -1}, {7, 7}};
    for (const SetterCase& c : credits) {
        Options::Instance()->setCredits(c.given);
        EXPECT_EQ(Options::Instance()->getCredits(), c.stored) << c.given;
    }
    const SetterCase sensitivity[] = {{0, 1}, {250, 100}, {50, 50}};
    for (const SetterCase& c : sensitivity) {
        Options::Instance()->setMouseSensitivity(c.given);
        EXPECT_EQ(Options::Instance()->getMouseSensitivity(), c.stored) << c.given;
    }
}

struct FileCase {
    const char* name;
    const char* body;
    int musicVolume;
    int effectVolume;
    bool sound;
    int fireKey;
    const char* log;
};

TEST_F(OptionsTest, BadAndMissingAttributes)
{
    const FileCase cases[] = {
        {"missing music volume", "<options><sound enabled=\"0\" effectvolume=\"9\"/>"
                                 "<game/><mouse/><key/></options>",
         64, 9, false, 120, ""},
        {"no key element", "<options><sound/><game/><mouse/></options>", 64, 64, true, 120,
         "Options: failed to find the key option\n"},
        {"low 8 bits and any non-zero is on",
         "<options><sound enabled=\"2\" musicvolume=\"300\" effectvolume=\"\"/><game/>"
         "<mouse/><key fire=\" 97x\"/></options>",
         44, 64, true, 97, ""},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree local;
        const Options* const o = optionsReadFrom(local, c.body);
        EXPECT_EQ(o->getMusicVolume(), c.musicVolume);
        EXPECT_EQ(o->getEffectVolume(), c.effectVolume);
        EXPECT_EQ(o->getSoundEnabled(), c.sound);
        EXPECT_EQ(o->getFireKey(), c.fireKey);
        EXPECT_EQ(readFile("log.txt"), c.log);
    }
}

// The old file is replaced only by a whole new one, so a write that fails (a full card)
// leaves it as it was, and the setting holds in memory.
TEST_F(OptionsTest, AFailedSaveLeavesTheOldFileWhole)
{
    Options::Instance()->setCredits(5);
    const std::string before = readFile("configuration.xml");
    {
        const FileSizeLimit full(before.size() - 1);
        Options::Instance()->setCredits(7);
    }
    EXPECT_EQ(Options::Instance()->getCredits(), 7);
    EXPECT_EQ(readFile("configuration.xml"), before);
    EXPECT_EQ(filesStartingWith("configuration.xml"),
              std::vector<std::string>{"configuration.xml"});
    EXPECT_EQ(readFile("log.txt"), "Problem saving options table [Failed to save file]\n");
}

// A file the game cannot take, because it does not parse or is no document at all, keeps
// its bytes beside it, and the game goes on with the defaults, which the next save writes.
TEST_F(OptionsTest, AFileTheGameCannotTakeIsKeptAsideBeforeTheDefaultsAreWritten)
{
    const struct {
        const char* name;
        std::string file;
        const char* log;
    } cases[] = {
        {"not well-formed", "<options", "loadXMLDocument failed loading file configuration.xml\n"},
        {"compressed", gzipped(DEFAULT_FILE),
         "loadXMLDocument failed loading file configuration.xml\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree local;
        Options* const o = optionsReadFrom(local, c.file);
        EXPECT_EQ(o->getMusicVolume(), 64);
        EXPECT_EQ(o->getCredits(), 3);
        EXPECT_EQ(o->getFireKey(), 120);
        o->setEffectVolume(7);
        const std::vector<std::string> kept = filesStartingWith("configuration.xml.unreadable");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), c.file);
        EXPECT_EQ(readFile("configuration.xml"),
                  std::string(DEFAULT_FILE).replace(std::string(DEFAULT_FILE).find(
                                                        "effectvolume=\"64\""),
                                                    17, "effectvolume=\"7\""));
        EXPECT_EQ(readFile("log.txt"), std::string(c.log) + "Could not read configuration.xml: "
                                                            "kept it as " + kept[0] + "\n");
    }
}

// A file with another root, or with an element given twice, is read all the same: the
// children of any root, and each element that is given once, so the player's settings hold.
// The first save writes the file as the game writes it, so a copy of the bytes as they were
// read is kept beside it first, once.
TEST_F(OptionsTest, AFileNotAsTheGameWritesItIsReadAndCopiedAsideBeforeTheFirstSave)
{
    const struct {
        const char* name;
        std::string file;
        int fireKey;
        const char* log;
    } cases[] = {
        {"another root",
         "<?xml version=\"1.0\"?>\r\n<!-- mine -->\r\n<settings>\r\n"
         "  <sound musicvolume=\"5\"/>\r\n  <game credits=\"9\"/>\r\n"
         "  <mouse sensitivity=\"4\"/>\r\n  <key fire=\"97\"/>\r\n</settings>\r\n",
         97,
         "checkRootNode failed [root node not options]\n"
         "Options load failed [root node not options]\n"},
        {"two key elements",
         "<options><sound musicvolume=\"5\"/><game credits=\"9\"/><mouse sensitivity=\"4\"/>"
         "<key fire=\"97\"/><key fire=\"98\"/></options>",
         120, "Options: the key option is given more than once, so none of it is read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree local;
        Options* const o = optionsReadFrom(local, c.file);
        EXPECT_EQ(o->getMusicVolume(), 5);
        EXPECT_EQ(o->getCredits(), 9);
        EXPECT_EQ(o->getMouseSensitivity(), 4);
        EXPECT_EQ(o->getFireKey(), c.fireKey);
        EXPECT_EQ(filesStartingWith("configuration.xml"),
                  std::vector<std::string>{"configuration.xml"});
        EXPECT_EQ(readFile("configuration.xml"), c.file);
        EXPECT_EQ(readFile("log.txt"), c.log);
        o->setEffectVolume(7);
        o->setEffectVolume(8);
        const std::vector<std::string> kept = filesStartingWith("configuration.xml.replaced-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), c.file);
        EXPECT_EQ(filesStartingWith("configuration.xml").size(), 2u);
        const std::string written = readFile("configuration.xml");
        EXPECT_NE(written.find("musicvolume=\"5\" effectvolume=\"8\""), std::string::npos);
        EXPECT_NE(written.find("credits=\"9\""), std::string::npos);
        EXPECT_EQ(readFile("log.txt"), std::string(c.log) + "Kept a copy of configuration.xml as "
                                           + kept[0] + " before writing over it\n");
    }
}

// Without its copy such a file is never written over: the save fails and says so, and a
// later save that can make the copy writes the file.
TEST_F(OptionsTest, AFileWhoseCopyCannotBeMadeIsNotWrittenOver)
{
    const std::string file =
        "<settings><!-- " + std::string(2000, 'x') + " --><game credits=\"9\"/></settings>";
    tree.write("work/configuration.xml", file);
    Options* const o = Options::Instance();
    {
        const FileSizeLimit full(1000); // holds the new file, not the copy
        o->setCredits(5);
    }
    EXPECT_EQ(readFile("configuration.xml"), file);
    EXPECT_EQ(filesStartingWith("configuration.xml"),
              std::vector<std::string>{"configuration.xml"});
    const std::string log = readFile("log.txt");
    EXPECT_EQ(log.substr(log.find("Could not")),
              "Could not keep a copy of configuration.xml aside: it is not written over\n"
              "Problem saving options table [Failed to save file]\n");
    o->setCredits(6);
    const std::vector<std::string> kept = filesStartingWith("configuration.xml.replaced-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), file);
    EXPECT_NE(readFile("configuration.xml").find("credits=\"6\""), std::string::npos);
}

// A save that makes the copy but cannot write the file (a full card) leaves the file to be
// read again by the next run: its save finds the copy of those bytes standing and makes no
// other, so runs whose save fails do not each leave one and fill the card.
TEST_F(OptionsTest, TheCopyOfTheSameBytesIsMadeOnceOverRunsWhoseSaveFails)
{
    const std::string file = "<settings><game credits=\"9\"/></settings>";
    tree.write("work/configuration.xml", file);
    const std::string blocked = temporaryNameOf("configuration.xml");
    makeFolders(blocked); // every save fails after the copy
    for (int run = 0; run < 3; run++) {
        Options::forget();
        Options::Instance()->setCredits(5 + run);
    }
    const std::vector<std::string> kept = filesStartingWith("configuration.xml.replaced-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), file);
    EXPECT_EQ(readFile("configuration.xml"), file);
    ASSERT_EQ(rmdir(blocked.c_str()), 0);
    Options::forget();
    Options::Instance()->setCredits(8);
    EXPECT_EQ(filesStartingWith("configuration.xml.replaced-"), kept);
    EXPECT_NE(readFile("configuration.xml").find("credits=\"8\""), std::string::npos);
    const std::string log = readFile("log.txt");
    EXPECT_EQ(timesIn(log, "Kept a copy of configuration.xml as " + kept[0]), 1) << log;
    EXPECT_EQ(timesIn(log, "A copy of configuration.xml is already kept as " + kept[0] + "\n"), 3)
        << log;
}

// Only a file of the game's copies' form that holds the very bytes stands for the copy;
// anything else under such a name is left as it is and a copy of its own is made. A link
// to the file itself would lose its bytes when the file is replaced, and a FIFO is never
// opened to wait on (a look-through that waits is let go after ten seconds and fails).
TEST_F(OptionsTest, OnlyAFileOfTheSameBytesStandsForTheCopy)
{
    const std::string file = "<settings><game credits=\"9\"/></settings>";
    const struct {
        const char* name;
        std::function<void(const char*)> plant;
        bool fifo;
    } cases[] = {
        {"other bytes of the same length",
         [&](const char* name) {
             writeFile(name, std::string(file).replace(file.find('9'), 1, "8"));
         },
         false},
        {"the same bytes and more", [&](const char* name) { writeFile(name, file + "\n"); },
         false},
        {"a link to the file itself",
         [](const char* name) { ASSERT_EQ(symlink("configuration.xml", name), 0); }, false},
        {"a FIFO", [](const char* name) { ASSERT_EQ(mkfifo(name, 0644), 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree local;
        writeFile("configuration.xml", file);
        const char* const planted = "configuration.xml.replaced-Old123";
        c.plant(planted);
        struct stat before;
        ASSERT_EQ(lstat(planted, &before), 0);
        Options::forget();
        {
            std::unique_ptr<FifoWatchdog> watchdog;
            if (c.fifo) {
                watchdog.reset(new FifoWatchdog({planted}));
            }
            Options::Instance()->setCredits(5);
            EXPECT_FALSE(watchdog && watchdog->hadToRelease()) << "the look-through waited";
        }
        const std::vector<std::string> kept = filesStartingWith("configuration.xml.replaced-");
        EXPECT_EQ(kept.size(), 2u);
        if (kept.size() != 2u) {
            continue;
        }
        const std::string made = kept[0] == planted ? kept[1] : kept[0];
        EXPECT_EQ(readFile(made), file);
        struct stat after;
        ASSERT_EQ(lstat(planted, &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_NE(readFile("configuration.xml").find("credits=\"5\""), std::string::npos);
    }
}

// A run killed between making the copy's name and writing its bytes leaves it empty: the
// next save that copies the file removes it. An empty file under a name the game does not
// give its copies is the player's and stays.
TEST_F(OptionsTest, AnEmptyCopyLeftByAnUnfinishedSaveIsRemoved)
{
    const std::string file = "<settings><game credits=\"9\"/></settings>";
    tree.write("work/configuration.xml", file);
    tree.write("work/configuration.xml.replaced-Ab3dE9", "");
    tree.write("work/configuration.xml.replaced-mine", "");
    Options::Instance()->setCredits(5);
    const std::vector<std::string> kept = filesStartingWith("configuration.xml.replaced-");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "configuration.xml.replaced-mine"), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "configuration.xml.replaced-Ab3dE9"), 0);
    const std::string made = kept[0] == "configuration.xml.replaced-mine" ? kept[1] : kept[0];
    EXPECT_EQ(readFile(made), file);
    EXPECT_EQ(readFile("configuration.xml.replaced-mine"), "");
    EXPECT_NE(readFile("configuration.xml").find("credits=\"5\""), std::string::npos);
    EXPECT_NE(readFile("log.txt").find("Removed configuration.xml.replaced-Ab3dE9, an empty copy "
                                       "left by a save that did not finish\n"),
              std::string::npos);
}

// A link planted under the file's name is replaced by the new file; what it points to is
// only read.
TEST_F(OptionsTest, ALinkPlantedAtTheFileIsReplacedNotFollowed)
{
    const std::string planted = std::string(DEFAULT_FILE).replace(
        std::string(DEFAULT_FILE).find("credits=\"3\""), 11, "credits=\"9\"");
    tree.write("victim", planted);
    ASSERT_EQ(symlink("../victim", "configuration.xml"), 0);
    Options* const o = Options::Instance();
    EXPECT_EQ(o->getCredits(), 9);
    o->setCredits(3);
    EXPECT_EQ(readFile(tree.path("victim")), planted);
    struct stat info;
    ASSERT_EQ(lstat("configuration.xml", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readFile("configuration.xml"), DEFAULT_FILE);
}

// The log's lines after the first so many bytes.
static std::string logSince(const size_t bytes)
{
    return readFile("log.txt").substr(bytes);
}

// Another copy of the game making its copy of the file holds the working folder's lock from
// before the copy's name is made until its bytes are in. A save meanwhile waits for it, and
// after the whole wait takes it for hung: it writes nothing and keeps the bytes for the next
// save, which finds the other's copy and makes none of its own. The other's copy, empty while
// it is being made, is never taken for one that an unfinished save left and removed.
TEST_F(OptionsTest, ACopyThatAnotherCopyOfTheGameIsMakingIsNeverRemoved)
{
    const std::string file = "<settings><game credits=\"9\"/></settings>";
    tree.write("work/configuration.xml", file);
    Options* const o = Options::Instance();
    int made = -1; // in the other copy's process
    FolderLockHolder other(
        [&made] {
            char name[] = "configuration.xml.replaced-XXXXXX";
            made = mkstemp(name);
        },
        [&made, &file] {
            if (write(made, file.data(), file.size()) != static_cast<ssize_t>(file.size())
                || fsync(made) != 0) {
                _exit(1);
            }
        });
    ASSERT_TRUE(other.holds());
    const std::vector<std::string> copy = filesStartingWith("configuration.xml.replaced-");
    ASSERT_EQ(copy.size(), 1u);
    size_t logged = readFile("log.txt").size();
    {
        // The lock's own clock, a fake one that reads the same on any machine.
        const FakeLockClock clock(0, 1000);
        o->setCredits(5);
        EXPECT_GE(clock.now(), FolderLock::SAVE_WAIT_MILLISECONDS * 1000000LL);
    }
    EXPECT_EQ(filesStartingWith("configuration.xml.replaced-"), copy);
    EXPECT_EQ(readFile("configuration.xml"), file);
    EXPECT_EQ(logSince(logged),
              "Problem saving options table [Failed to lock the working folder]\n");

    ASSERT_TRUE(other.release());
    logged = readFile("log.txt").size();
    o->setCredits(6);
    EXPECT_EQ(filesStartingWith("configuration.xml.replaced-"), copy);
    EXPECT_EQ(readFile(copy[0]), file);
    EXPECT_NE(readFile("configuration.xml").find("credits=\"6\""), std::string::npos);
    EXPECT_EQ(logSince(logged), "A copy of configuration.xml is already kept as " + copy[0] + "\n");
}

// The lines of a log that begin with the text, each less the text.
static std::vector<std::string> linesAfter(const std::string& log, const std::string& start)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, start.size(), start) == 0) {
            found.push_back(line.substr(start.size()));
        }
    }
    return found;
}

// Two copies of the game that read the same file, not as the game writes it, and save at the
// same moment both write it, and its bytes are copied aside once: every copy that either log
// says is kept is there with those bytes. Each copy logs to its own error stream, beside the
// working folder.
TEST_F(OptionsTest, TwoCopiesSavingAtOnceBothSaveAndKeepOneWholeCopy)
{
    const std::string file = "<settings><game credits=\"9\"/></settings>";
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        const TempTree local;
        writeFile("configuration.xml", file);
        const auto logOf = [&local](const int copy) {
            return local.path("copy" + std::to_string(copy) + ".log");
        };
        Options* o = nullptr; // in each copy's process
        const bool saved = runCopiesTogether(
            2,
            [&](const int copy) {
                const int stream = open(logOf(copy).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (stream < 0 || dup2(stream, 1) != 1 || dup2(stream, 2) != 2) {
                    _exit(1);
                }
                Log::Instance()->setLogLevel(LOG_CONSOLE);
                Options::forget();
                o = Options::Instance();
            },
            [&o](const int copy) { o->setCredits(5 + copy); });
        EXPECT_TRUE(saved);
        for (int copy = 0; copy < 2; copy++) {
            const std::string log = readFile(logOf(copy));
            EXPECT_EQ(log.find("Problem saving"), std::string::npos) << log;
            for (const std::string& kept :
                 linesAfter(log, "Kept a copy of configuration.xml as ")) {
                const std::string name = kept.substr(0, kept.find(' '));
                EXPECT_TRUE(fileExists(name)) << log;
                EXPECT_EQ(readFile(name), file) << name;
            }
        }
        const std::vector<std::string> made = filesStartingWith("configuration.xml.replaced-");
        EXPECT_EQ(made.size(), 1u);
        if (!made.empty()) {
            EXPECT_EQ(readFile(made[0]), file);
        }
        EXPECT_NE(readFile("configuration.xml").find("<options>"), std::string::npos);
    }
}
