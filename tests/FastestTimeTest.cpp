#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/Log.h"
#include "frame/SafeFile.h"
#include "tests/support/TestSupport.h"
#include "world/FastestTime.h"

class FastestTimeTest : public testing::Test {
protected:
    void SetUp() override { FastestTime::forget(); }
    void TearDown() override { FastestTime::forget(); }
    TempTree tree;
};

struct Row {
    std::string name;
    std::string game;
    int level;
    int time;
};

static std::string rowsOf(const FastestTime* table)
{
    std::string text;
    for (int i = 0; i < table->getCount(); i++) {
        const FastestTimeEntry* const e = table->getEntry(i);
        text += std::string(e->name) + ":" + e->game + ":" + std::to_string(e->level) + "/"
                + std::to_string(e->time) + " ";
    }
    return text;
}

static std::string tableFile(const std::vector<Row>& rows)
{
    std::string text = "<?xml version=\"1.0\"?>\n<fastesttimes>\n";
    for (const Row& r : rows) {
        text += "  <fastesttime name=\"" + r.name + "\" game=\"" + r.game + "\" level=\""
                + std::to_string(r.level) + "\" score=\"" + std::to_string(r.time) + "\"/>\n";
    }
    return text + "</fastesttimes>\n";
}

// Ten rows whose tenth has 3 levels in 200 s.
static void fillTable(FastestTime* table)
{
    for (int i = 0; i < 9; i++) {
        table->addHS("AAA", "g.gms", 5, 100 + i);
    }
    table->addHS("TEN", "g.gms", 3, 200);
}

TEST_F(FastestTimeTest, ResultsRankByLevelsThenTimeAndTiesKeepTheirOrder)
{
    FastestTime* const table = FastestTime::Instance();
    EXPECT_EQ(table->getCount(), 0);
    table->addHS("A", "one.gms", 2, 100);
    table->addHS("B", "one.gms", 2, 90);
    table->addHS("C", "two.gms", 3, 500);
    table->addHS("D", "one.gms", 2, 90);
    EXPECT_EQ(rowsOf(table), "C:two.gms:3/500 B:one.gms:2/90 D:one.gms:2/90 A:one.gms:2/100 ");
    EXPECT_EQ(std::system("xmllint --noout quendrel.hsc"), 0);
    EXPECT_EQ(filesStartingWith("quendrel.hsc"), std::vector<std::string>{"quendrel.hsc"});

    FastestTime::forget();
    EXPECT_EQ(rowsOf(FastestTime::Instance()),
              "C:two.gms:3/500 B:one.gms:2/90 D:one.gms:2/90 A:one.gms:2/100 ");
}

// A table file may hold any int: ranking must not take differences that overflow.
TEST_F(FastestTimeTest, ExtremeLevelsAndTimesRankInOrder)
{
    const int low = -2147483647 - 1;
    const int high = 2147483647;
    tree.write("work/quendrel.hsc", tableFile({{"A", "g.gms", 1, low},
                                               {"B", "g.gms", 1, 5},
                                               {"C", "g.gms", low, 1},
                                               {"D", "g.gms", high, high}}));
    EXPECT_EQ(rowsOf(FastestTime::Instance()),
              "D:g.gms:2147483647/2147483647 A:g.gms:1/-2147483648 B:g.gms:1/5 "
              "C:g.gms:-2147483648/1 ");
}

TEST_F(FastestTimeTest, AFullTableTakesOnlyAResultAsGoodAsItsTenthRow)
{
    struct Case {
        int level;
        int time;
        bool enters;
    };
    const Case cases[] = {{3, 200, true}, {3, 201, false}, {4, 999, true},
                          {2, 0, false},  {3, 0, true},    {2, 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.time));
        FastestTime::forget();
        std::remove("quendrel.hsc");
        FastestTime* const table = FastestTime::Instance();
        fillTable(table);
        const std::string before = readFile("quendrel.hsc");
        EXPECT_EQ(table->checkAddHS("other.gms", c.level, c.time), c.enters);
        table->addHS("NEW", "other.gms", c.level, c.time);
        ASSERT_EQ(table->getCount(), 10);
        const std::string rows = rowsOf(table);
        EXPECT_EQ(rows.find("NEW") != std::string::npos, c.enters);
        EXPECT_EQ(rows.find("TEN") == std::string::npos, c.enters);
        EXPECT_EQ(readFile("quendrel.hsc") == before, !c.enters);
    }
}

TEST_F(FastestTimeTest, ATableWithRoomTakesAnyResult)
{
    FastestTime* const table = FastestTime::Instance();
    for (int i = 0; i < 9; i++) {
        table->addHS("AAA", "g.gms", 5, 100);
    }
    EXPECT_TRUE(table->checkAddHS("g.gms", 0, 100000));
    table->addHS("LOW", "g.gms", 0, 100000);
    EXPECT_EQ(table->getCount(), 10);
    EXPECT_STREQ(table->getEntry(9)->name, "LOW");
    EXPECT_EQ(table->getEntry(10), nullptr);
}

TEST_F(FastestTimeTest, ATwelveRowFileLoadsAsTheBestTenAndIsRewrittenWithThem)
{
    std::vector<Row> rows;
    for (int i = 0; i < 11; i++) {
        rows.push_back({"P" + std::to_string(i), "g.gms", i % 3, 100 - i});
    }
    rows.push_back({"TIE", "g.gms", 0, 97}); // as good as the tenth (P3): takes its place
    tree.write("work/quendrel.hsc", tableFile(rows));
    const std::string best = "P8:g.gms:2/92 P5:g.gms:2/95 P2:g.gms:2/98 P10:g.gms:1/90 "
                             "P7:g.gms:1/93 P4:g.gms:1/96 P1:g.gms:1/99 P9:g.gms:0/91 "
                             "P6:g.gms:0/94 TIE:g.gms:0/97 ";
    EXPECT_EQ(rowsOf(FastestTime::Instance()), best);
    EXPECT_EQ(std::system("xmllint --noout quendrel.hsc"), 0);
    const std::string file = readFile("quendrel.hsc");
    EXPECT_EQ(file.find("P0"), std::string::npos);
    EXPECT_EQ(file.find("\"P3\""), std::string::npos);
    FastestTime::forget();
    EXPECT_EQ(rowsOf(FastestTime::Instance()), best);
}

TEST_F(FastestTimeTest, OddRowsReadAsTheFormatSays)
{
    tree.write("work/quendrel.hsc",
               "<fastesttimes><!-- kept by hand --><other name=\"X\"/>"
               "<fastesttime name=\"AB\" game=\"g.gms\" level=\"2\" score=\"fast\"/>"
               "</fastesttimes>");
    FastestTime* const table = FastestTime::Instance();
    EXPECT_EQ(rowsOf(table), "AB:g.gms:2/0 ");
}

TEST_F(FastestTimeTest, NoFileOrABrokenOneGivesAnEmptyTable)
{
    EXPECT_EQ(FastestTime::Instance()->getCount(), 0);
    EXPECT_FALSE(fileExists("quendrel.hsc"));
    FastestTime::forget();
    tree.write("work/quendrel.hsc", "<fastesttimes><fastesttime");
    EXPECT_EQ(FastestTime::Instance()->getCount(), 0);
}

// Every save writes the file as it stands then, with this run's unsaved results added: a
// table put there meanwhile (another copy's, or one the player restored) is kept, and the
// next Instance() reads it again.
TEST_F(FastestTimeTest, TheTableDeletedByItsScreenSavesTheFileAsItStandsAndIsReadAgain)
{
    FastestTime* const table = FastestTime::Instance();
    table->addHS("XY", "g.gms", 1, 10);
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"XY\""), std::string::npos);
    tree.write("work/quendrel.hsc", tableFile({{"ZZ", "h.gms", 2, 5}}));
    delete table;
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"ZZ\""), std::string::npos);
    tree.write("work/quendrel.hsc", tableFile({{"ZZ", "h.gms", 2, 5}, {"YY", "h.gms", 1, 5}}));
    EXPECT_EQ(rowsOf(FastestTime::Instance()), "ZZ:h.gms:2/5 YY:h.gms:1/5 ");
}

// Two copies of the game that each add results at once, both having read the table
// before, leave every result in it: each save reads the file again and writes it back as
// one step.
TEST_F(FastestTimeTest, TwoCopiesAddingResultsAtOnceKeepEveryOne)
{
    FastestTime* table = nullptr; // in each copy's process
    const bool added = runCopiesTogether(
        2, [&table](int) { table = FastestTime::Instance(); },
        [&table](const int copy) {
            for (int i = 0; i < 5; i++) {
                const std::string name = std::string(copy == 0 ? "A0" : "B0") + std::to_string(i);
                table->addHS(name.c_str(), "g.gms", 1, 10 * i + copy);
            }
            delete table;
        });
    EXPECT_TRUE(added);
    EXPECT_EQ(rowsOf(FastestTime::Instance()),
              "A00:g.gms:1/0 B00:g.gms:1/1 A01:g.gms:1/10 B01:g.gms:1/11 A02:g.gms:1/20 "
              "B02:g.gms:1/21 A03:g.gms:1/30 B03:g.gms:1/31 A04:g.gms:1/40 B04:g.gms:1/41 ");
}

// A copy that holds the table's lock and never lets go (hung) is waited for a bounded
// time: the save is then reported failed and its result kept, and the next save after
// that copy has gone writes it. The wait is read off the lock's own clock, a fake one here,
// so it is the same on a machine of any speed: the whole wait, and not a pause more.
TEST_F(FastestTimeTest, ASaveWaitsForAHungCopyOnlySoLongAndKeepsItsResult)
{
    FastestTime* const table = FastestTime::Instance();
    FolderLockHolder hung;
    ASSERT_TRUE(hung.holds());
    const long long step = 1000;
    const FakeLockClock clock(0, step);
    table->addHS("NEW", "g.gms", 2, 10);
    const long long waited = clock.now() - step;
    const long long wait = FolderLock::SAVE_WAIT_MILLISECONDS * 1000000LL;
    EXPECT_GE(waited, wait);
    EXPECT_LT(waited, wait + 10000000LL);
    EXPECT_EQ(readFile("log.txt"), "loadXMLDocument failed loading file quendrel.hsc\n"
                                   "Problem saving high score table [Failed to lock the "
                                   "working folder]\n");
    EXPECT_FALSE(fileExists("quendrel.hsc"));
    EXPECT_EQ(rowsOf(table), "NEW:g.gms:2/10 ");

    ASSERT_TRUE(hung.release());
    delete table;
    EXPECT_EQ(rowsOf(FastestTime::Instance()), "NEW:g.gms:2/10 ");
}

// On a full card the table is still read, shown and added to; only the file stays as it
// was, and nothing of the attempts is left beside it.
TEST_F(FastestTimeTest, AFailedSaveIsLoggedAndTheTableGoesOnInMemory)
{
    tree.write("work/quendrel.hsc", tableFile({{"OLD", "a-rather-long-game-name.gms", 1, 10},
                                               {"TWO", "a-rather-long-game-name.gms", 1, 20}}));
    const std::string before = readFile("quendrel.hsc");
    const std::string failed = "Problem saving high score table [Failed to save file]\n";
    {
        // Every table written is longer than the file (the header names its encoding), and
        // the three log lines fit.
        ASSERT_GT(before.size(), 3 * failed.size());
        const FileSizeLimit full(before.size());
        FastestTime* const table = FastestTime::Instance(); // reading writes the rows back
        table->addHS("NEW", "g.gms", 2, 10);
        EXPECT_EQ(rowsOf(table), "NEW:g.gms:2/10 OLD:a-rather-long-game-name.gms:1/10 "
                                 "TWO:a-rather-long-game-name.gms:1/20 ");
        delete table; // as the closing fastest-times screen does
    }
    EXPECT_EQ(readFile("quendrel.hsc"), before);
    EXPECT_EQ(filesStartingWith("quendrel.hsc"), std::vector<std::string>{"quendrel.hsc"});
    EXPECT_EQ(readFile("log.txt"), failed + failed + failed);
}

// A table that did not read keeps its bytes beside it, each time under a name of its own,
// and the new table starts empty: nothing written later replaces them.
TEST_F(FastestTimeTest, AnUnreadableTableIsKeptAsideAndANewOneStarts)
{
    const std::string good = tableFile({{"OLD", "g.gms", 3, 100}});
    const std::string cases[] = {
        good.substr(0, good.size() - 10),
        "not a table at all",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fastesttimes><fastesttime name=\"\xE9\" "
        "game=\"g.gms\" level=\"1\" score=\"2\"/></fastesttimes>\n",
        gzipped(good),
    };
    std::vector<std::string> kept;
    for (const std::string& file : cases) {
        SCOPED_TRACE(kept.size());
        FastestTime::forget();
        Log::Instance()->restartRun();
        tree.write("work/quendrel.hsc", file);
        FastestTime* const table = FastestTime::Instance();
        EXPECT_EQ(table->getCount(), 0);
        table->addHS("NEW", "g.gms", 1, 5);
        FastestTime::forget();
        EXPECT_EQ(rowsOf(FastestTime::Instance()), "NEW:g.gms:1/5 ");

        const std::vector<std::string> names = filesStartingWith("quendrel.hsc.unreadable");
        ASSERT_EQ(names.size(), kept.size() + 1);
        std::string added;
        for (const std::string& name : names) {
            if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
                added = name;
            }
        }
        kept.push_back(added);
        EXPECT_EQ(readFile(added), file);
        EXPECT_EQ(readFile("log.txt"), "loadXMLDocument failed loading file quendrel.hsc\n"
                                       "Could not read quendrel.hsc: kept it as "
                                           + added + "\n");
    }
}

// A save that finds the file damaged (cut short by a copy over it) keeps it aside and
// writes the rows it read last, those shown, with the results still waiting: each once,
// also one that an earlier save could not write and one that a save since has written.
TEST_F(FastestTimeTest, ASaveThatFindsTheFileDamagedWritesTheRowsItReadLast)
{
    tree.write("work/quendrel.hsc", tableFile({{"A", "g.gms", 5, 10},
                                               {"B", "g.gms", 4, 10},
                                               {"C", "g.gms", 3, 10},
                                               {"D", "g.gms", 2, 10},
                                               {"E", "g.gms", 1, 10}}));
    FastestTime* const table = FastestTime::Instance();
    const std::string blocker = temporaryNameOf("quendrel.hsc");
    ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
    table->addHS("ONE", "g.gms", 3, 5); // waits: the card refused it
    ASSERT_EQ(rmdir(blocker.c_str()), 0);

    std::vector<std::string> cuts;
    const std::string results[] = {"TWO", "THREE"};
    for (const std::string& result : results) {
        SCOPED_TRACE(result);
        cuts.push_back(readFile("quendrel.hsc").substr(0, 60 * cuts.size() + 60));
        tree.write("work/quendrel.hsc", cuts.back());
        table->addHS(result.c_str(), "g.gms", result == "TWO" ? 0 : 4, 1);
    }
    const std::string all = "A:g.gms:5/10 THREE:g.gms:4/1 B:g.gms:4/10 ONE:g.gms:3/5 "
                            "C:g.gms:3/10 D:g.gms:2/10 E:g.gms:1/10 TWO:g.gms:0/1 ";
    EXPECT_EQ(rowsOf(table), all);
    FastestTime::forget();
    EXPECT_EQ(rowsOf(FastestTime::Instance()), all);

    std::vector<std::string> kept;
    for (const std::string& name : filesStartingWith("quendrel.hsc.unreadable")) {
        kept.push_back(readFile(name));
    }
    std::sort(kept.begin(), kept.end());
    std::sort(cuts.begin(), cuts.end());
    EXPECT_EQ(kept, cuts);
}

// A rename that moves the file and then reports failure (as a network file system may)
// counts as done: the result is not kept waiting, so the next save does not add it a second
// time and push another player's row out of a full table.
TEST_F(FastestTimeTest, AResultWhoseRenameWentThroughIsInOneRowOnly)
{
    std::vector<Row> rows;
    std::string expected = "NEW:g.gms:5/50 ";
    for (int i = 0; i < 10; i++) {
        rows.push_back({"P" + std::to_string(i), "g.gms", 5, 100 + i});
        expected += i < 9 ? "P" + std::to_string(i) + ":g.gms:5/" + std::to_string(100 + i) + " "
                          : "";
    }
    tree.write("work/quendrel.hsc", tableFile(rows));
    FastestTime* const table = FastestTime::Instance();
    useRenameForTests([](const char* from, const char* to) { return std::rename(from, to) - 1; });
    table->addHS("NEW", "g.gms", 5, 50);
    useRenameForTests(nullptr);
    delete table; // saves again, as the closing screen does
    EXPECT_EQ(rowsOf(FastestTime::Instance()), expected);
    EXPECT_EQ(readFile("log.txt"), "");
}

// A link planted at the table's temporary name is taken away, and what it points to is
// left alone.
TEST_F(FastestTimeTest, ALinkPlantedBesideTheTableIsNotFollowed)
{
    tree.write("victim", "precious");
    ASSERT_EQ(symlink("../victim", temporaryNameOf("quendrel.hsc").c_str()), 0);
    FastestTime::Instance()->addHS("NEW", "g.gms", 1, 5);
    EXPECT_EQ(readFile(tree.path("victim")), "precious");
    EXPECT_EQ(std::system("xmllint --noout quendrel.hsc"), 0);
}

static std::string hexOf(const std::string& bytes)
{
    std::string text;
    for (const unsigned char c : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", c);
        text += pair;
    }
    return text;
}

// Initials are any bytes from 1 to 255 and a game name is what the folder holds, so the
// file must be well-formed for every name and give back the very bytes.
TEST_F(FastestTimeTest, EveryNameReadsBackAsItWasWritten)
{
    const std::string names[] = {
        "caf\xE9.gms",       // Latin-1, as a FAT card holds it
        "caf\xC3\xA9.gms",   // the same name in UTF-8
        "\x01\x1F\x7F",      // control characters XML cannot hold
        "\xFF\xFE\x80",
        "a&<\"'>",
        "\t\n\r",
        "\xEF\xBF\xBE",      // U+FFFE, no XML character
        "\xC0\xAF",          // an overlong '/'
        "\xED\xA0\x80",      // a surrogate
        "\xF0\x9F\x98\x80", // U+1F600, four bytes
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xC3",              // cut short
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(hexOf(name));
        FastestTime::forget();
        std::remove("quendrel.hsc");
        FastestTime::Instance()->addHS(name.c_str(), ("x" + name).c_str(), 1, 5);
        EXPECT_EQ(std::system("xmllint --noout quendrel.hsc"), 0);
        FastestTime::forget();
        const FastestTimeEntry* const row = FastestTime::Instance()->getEntry(0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(hexOf(row->name), hexOf(name));
        EXPECT_EQ(hexOf(row->game), hexOf("x" + name));
    }
}

// A table the reader refuses (another root, a row without one of its attributes) is kept
// aside as one that does not parse is, and the game goes on with an empty table: no row
// read before the refused one stays, and none of the file is written over.
TEST_F(FastestTimeTest, ATableTheReaderRefusesIsKeptAsideAndANewOneStarts)
{
    struct Case {
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<fastesttimez>\n  <fastesttime name=\"OLD\" game=\"g.gms\" "
         "level=\"3\" score=\"100\"/>\n</fastesttimez>\n",
         "checkRootNode failed [root node not fastesttimes]\n"
         "FastestTime load failed [root node not fastesttimes]"},
        {"<fastesttimes><fastesttime name=\"A\" game=\"g\" level=\"1\" score=\"2\"/>"
         "<fastesttime game=\"g\" level=\"1\" score=\"2\"/></fastesttimes>",
         "FastestTime: Failed to load attribute name"},
        {"<fastesttimes><fastesttime name=\"A\" game=\"\" level=\"1\" score=\"2\"/>"
         "</fastesttimes>",
         "FastestTime: Failed to load attribute game"},
        {"<fastesttimes><fastesttime name=\"A\" game=\"g\" score=\"2\"/></fastesttimes>",
         "FastestTime: Failed to load attribute level"},
        {"<fastesttimes><fastesttime name=\"A\" game=\"g\" level=\"1\"/></fastesttimes>",
         "FastestTime: Failed to load attribute score"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempTree row;
        row.write("work/quendrel.hsc", c.file);
        FastestTime::forget();
        EXPECT_EQ(FastestTime::Instance()->getCount(), 0);
        const std::vector<std::string> kept = filesStartingWith("quendrel.hsc.unreadable");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), c.file);
        EXPECT_EQ(readFile("log.txt"), std::string(c.message) + "\nCould not read quendrel.hsc: "
                                                                "kept it as " + kept[0] + "\n");
        FastestTime::Instance()->addHS("NEW", "g.gms", 1, 5);
        FastestTime::forget();
        EXPECT_EQ(rowsOf(FastestTime::Instance()), "NEW:g.gms:1/5 ");
    }
}

// A row may hold names of ROW_TEXT_LIMIT bytes: a longer one in a file is refused (the
// file is kept aside, as it would not read back once written with its hex beside it), and
// the table cuts a longer one given to it, so what it writes always reads back. Hex in
// either case reads as the same bytes.
TEST_F(FastestTimeTest, ARowHoldsNamesUpToItsLimitAndWhatIsWrittenReadsBack)
{
    const size_t limit = FastestTime::ROW_TEXT_LIMIT;
    const struct {
        const char* name;
        std::string file;
        std::string expectedName; // empty: the file is kept aside
    } cases[] = {
        {"a name at the limit", tableFile({{std::string(limit, 'n'), "g.gms", 1, 2}}),
         std::string(limit, 'n')},
        {"a name past it", tableFile({{std::string(limit + 1, 'n'), "g.gms", 1, 2}}), ""},
        {"a game past it", tableFile({{"AAA", std::string(limit + 1, 'g'), 1, 2}}), ""},
        {"exact bytes past it",
         "<fastesttimes><fastesttime name=\"A\" namebytes=\"" + std::string(2 * limit + 2, 'a')
             + "\" game=\"g\" level=\"1\" score=\"2\"/></fastesttimes>",
         ""},
        {"upper-case hex",
         "<fastesttimes><fastesttime name=\"x\" namebytes=\"C3A9fF\" game=\"g\" level=\"1\" "
         "score=\"2\"/></fastesttimes>",
         "\xC3\xA9\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree local;
        local.write("work/quendrel.hsc", c.file);
        FastestTime::forget();
        const FastestTimeEntry* const row = FastestTime::Instance()->getEntry(0);
        const std::vector<std::string> kept = filesStartingWith("quendrel.hsc.unreadable");
        if (c.expectedName.empty()) {
            EXPECT_EQ(row, nullptr);
            EXPECT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept.empty() ? "" : readFile(kept[0]), c.file);
        } else {
            EXPECT_EQ(row ? hexOf(row->name) : "", hexOf(c.expectedName));
            EXPECT_TRUE(kept.empty());
        }
    }

    // The widest a written row gets: every byte becomes two in the text and two in hex.
    FastestTime::forget();
    std::remove("quendrel.hsc");
    const std::string wide(3 * limit, '\xFF');
    FastestTime::Instance()->addHS(wide.c_str(), wide.c_str(), 1, 2);
    FastestTime::forget();
    const FastestTimeEntry* const row = FastestTime::Instance()->getEntry(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(hexOf(row->name), hexOf(wide.substr(0, limit)));
    EXPECT_EQ(hexOf(row->game), hexOf(wide.substr(0, limit)));
}

TEST_F(FastestTimeTest, TheGameColumnLeavesOutTheExtensionOfNamesLongerThanIt)
{
    const std::string longName = std::string(150, 'g');
    const struct {
        std::string game;
        std::string shown;
    } cases[] = {{"tutorial.gms", "tutorial"}, {"easy.gms", "easy"}, {".gms", ""},
                 {"abc", "abc"}, {"", ""}, {longName, longName.substr(0, 95)}};
    for (const auto& c : cases) {
        char out[FastestTime::GAME_TEXT_SIZE];
        FastestTime::gameColumnText(c.game.c_str(), out, sizeof(out));
        EXPECT_EQ(std::string(out), c.shown) << c.game;
    }
}
