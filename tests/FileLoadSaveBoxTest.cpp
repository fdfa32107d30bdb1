#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "frame/Clock.h"
#include "frame/GP2X.h"
#include "frame/QuendrelWorld.h"
#include "frame/WindowManager.h"
#include "tests/ControlsFixture.h"
#include "widgets/Callback.h"
#include "widgets/FileLoadSaveBox.h"
#include "widgets/ListBox.h"
#include "widgets/TextBox.h"

using controlsfixture::ControlsTest;
using controlsfixture::GLYPH_HEIGHT;

namespace {

// Collects every path the dialog hands over, one per line.
class Receiver {
public:
    void take(const char* path)
    {
        paths += path;
        paths += "\n";
    }
    std::string paths;
};

std::string workingFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) ? buffer : "";
}

class FileBoxTest : public ControlsTest {
protected:
    // The dialog, on the screen stack, which owns it.
    FileLoadSaveBox* open(FileLoadSaveType type, const char* path)
    {
        Callback1<const char*, Receiver> chosen(&receiver, &Receiver::take);
        FileLoadSaveBox* const box = new FileLoadSaveBox(surface, chosen, type, path);
        winman->push(box);
        return box;
    }
    static std::string listing(const FileLoadSaveBox* box)
    {
        std::string names;
        const ListBox* const list = box->getFileList();
        for (int i = 0; i < list->getCount(); i++) {
            names += std::string(i ? " " : "") + list->getItemValue(i);
        }
        return names;
    }
    static int indexOf(const FileLoadSaveBox* box, const std::string& name)
    {
        const ListBox* const list = box->getFileList();
        for (int i = 0; i < list->getCount(); i++) {
            if (name == list->getItemValue(i)) {
                return i;
            }
        }
        return -1;
    }
    // Two clicks on the k-th row, through the window at (-90, -80): the list sits at (5, 25)
    // inside it with rows at a pitch of the font's height plus 2.
    static void doubleClickRow(FileLoadSaveBox* box, int k)
    {
        const int x = 50 - 90;
        const int y = 25 + 2 + k * (GLYPH_HEIGHT + 2) + GLYPH_HEIGHT / 2 - 80;
        advanceFakeClock(1000);
        box->mouseDown(x, y);
        advanceFakeClock(100);
        box->mouseDown(x, y);
    }
    static bool press(SDLKey key) { return winman->keyPress(key, KMOD_NONE, 0); }
    void folderIn(const std::string& relative) const { tree.write(relative + "/.keep", ""); }

    Receiver receiver;
};

TEST_F(FileBoxTest, ListsFoldersThenFilesEachSortedWithoutRegardToCase)
{
    folderIn("work/list/Zeta");
    folderIn("work/list/alpha");
    tree.write("work/list/b.xml", "");
    tree.write("work/list/A.xml", "");
    ASSERT_EQ(mkfifo("list/pipe", 0600), 0);
    ASSERT_EQ(symlink("nowhere", "list/ghost"), 0);
    const FileLoadSaveBox* const box = open(FILE_LOAD, "list/A.xml");
    // The pipe is left out; the dangling link counts as a file; ".keep" files are listed.
    EXPECT_EQ(listing(box), ".. alpha Zeta A.xml b.xml ghost");
    EXPECT_STREQ(box->getFileList()->getSelectedValue(), "..");
    EXPECT_STREQ(box->getFolder(), "list");
    EXPECT_NE(readFile("log.txt").find("Dirs after sort\n0, ..\n1, alpha\n2, Zeta\n"),
              std::string::npos);
}

TEST_F(FileBoxTest, TheStartPathGivesTheFolderAndTheName)
{
    struct Case {
        const char* path;
        const char* folder; // null: the working folder
        const char* name;
    };
    const Case cases[] = {
        {"levels/easy.xml", "levels", "easy.xml"},
        {"easy.xml", nullptr, "easy.xml"},
        {"/easy.xml", nullptr, "easy.xml"},
        {nullptr, nullptr, ""},
        {"maps\\old.xml", "maps", "old.xml"},
        {"a/b\\c.xml", "a", "b\\c.xml"}, // the slash wins over a later backslash
    };
    for (const Case& c : cases) {
        const FileLoadSaveBox* const box = open(FILE_SAVE, c.path);
        const std::string expected = c.folder ? c.folder : workingFolder();
        const std::string row = c.path ? c.path : "(null)";
        EXPECT_EQ(box->getFolder(), expected) << row;
        EXPECT_STREQ(box->getFileNameBox()->getText(), c.name) << row;
        EXPECT_TRUE(box->getFileNameBox()->getActive()) << row;
        winman->reset();
    }
}

TEST_F(FileBoxTest, AMissingFolderWarnsAndListsNothing)
{
    const FileLoadSaveBox* const box = open(FILE_LOAD, "nothere/x.xml");
    EXPECT_EQ(box->getFileList()->getCount(), 0);
    EXPECT_NE(readFile("log.txt").find("FileLoadSaveBox:: Failed to open nothere directory for "
                                       "reading game files\n"),
              std::string::npos);
}

// Each kind holds at most 1024 names; every one past them is dropped with a warning.
TEST_F(FileBoxTest, NamesPastTheLimitAreDroppedWithAWarning)
{
    ASSERT_EQ(mkdir("many", 0755), 0);
    for (int i = 0; i < FileLoadSaveBox::MAX_NAMES + 2; i++) {
        FILE* const file = std::fopen(("many/" + std::to_string(i) + ".xml").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    const FileLoadSaveBox* const box = open(FILE_LOAD, "many/x.xml");
    EXPECT_EQ(box->getFileList()->getCount(), 1 + FileLoadSaveBox::MAX_NAMES);
    const std::string log = readFile("log.txt");
    const std::string warning = "Found file - but ran out of space\n";
    const size_t first = log.find(warning);
    ASSERT_NE(first, std::string::npos);
    const size_t second = log.find(warning, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(log.find(warning, second + 1), std::string::npos);
}

TEST_F(FileBoxTest, DoubleClicksGoUpEnterFoldersAndTakeNamesWithADot)
{
    folderIn("work/top/sub");
    folderIn("work/top/maps.d");
    tree.write("work/top/sub/inner.xml", "");
    tree.write("work/top/README", "");
    FileLoadSaveBox* const box = open(FILE_LOAD, "top/x.xml");
    EXPECT_EQ(listing(box), ".. maps.d sub README");

    doubleClickRow(box, indexOf(box, "maps.d")); // a dot: taken as a name
    EXPECT_STREQ(box->getFileNameBox()->getText(), "maps.d");
    EXPECT_STREQ(box->getFolder(), "top");

    doubleClickRow(box, indexOf(box, "sub"));
    EXPECT_STREQ(box->getFolder(), "top/sub");
    EXPECT_EQ(listing(box), ".. .keep inner.xml");
    EXPECT_STREQ(box->getFileList()->getSelectedValue(), "..");

    doubleClickRow(box, 0);
    EXPECT_STREQ(box->getFolder(), "top");
    doubleClickRow(box, indexOf(box, "README")); // no dot: entered, and nothing to list
    EXPECT_STREQ(box->getFolder(), "top/README");
    EXPECT_EQ(box->getFileList()->getCount(), 0);
    EXPECT_EQ(receiver.paths, "");
}

TEST_F(FileBoxTest, GoingUpFromAFolderBelowTheRootLeavesAnEmptyList)
{
    FileLoadSaveBox* const box = open(FILE_LOAD, "/tmp/x.xml");
    ASSERT_STREQ(box->getFolder(), "/tmp");
    doubleClickRow(box, indexOf(box, ".."));
    EXPECT_STREQ(box->getFolder(), "");
    EXPECT_EQ(box->getFileList()->getCount(), 0);
}

TEST_F(FileBoxTest, LoadModeOkWantsANameOfAFileThatExists)
{
    tree.write("work/here.xml", "<level/>");
    FileLoadSaveBox* const box = open(FILE_LOAD, nullptr);
    EXPECT_TRUE(press(SDLK_x));
    EXPECT_STREQ(box->getStatusText(), "Please enter a file");
    box->getFileNameBox()->setText("missing.xml");
    press(SDLK_x);
    EXPECT_STREQ(box->getStatusText(), "File not found");
    runFrames(1);
    EXPECT_EQ(winman->getCount(), 1);
    EXPECT_EQ(receiver.paths, "");

    box->getFileNameBox()->setText("here.xml");
    press(SDLK_x);
    EXPECT_STREQ(box->getStatusText(), ""); // cleared before checking again
    EXPECT_EQ(receiver.paths, workingFolder() + "/here.xml\n");
    runFrames(1);
    EXPECT_EQ(winman->getCount(), 0);
}

// X ends the text box's editing and, offered on to the buttons, presses "Ok" as well.
TEST_F(FileBoxTest, XInTheTextBoxEndsTheEditingAndPressesOk)
{
    tree.write("work/maps/easy.xml", "");
    FileLoadSaveBox* const box = open(FILE_LOAD, "maps/easy.xml");
    GP2X_MouseOff();
    EXPECT_TRUE(press(SDLK_x));
    EXPECT_FALSE(box->getFileNameBox()->getActive());
    EXPECT_TRUE(GP2X_MouseIsOn());
    EXPECT_EQ(receiver.paths, "maps/easy.xml\n");
}

TEST_F(FileBoxTest, EscapeClosesWithoutTheCallback)
{
    tree.write("work/easy.xml", "");
    FileLoadSaveBox* const box = open(FILE_LOAD, "easy.xml");
    EXPECT_TRUE(press(SDLK_ESCAPE));
    EXPECT_FALSE(box->getFileNameBox()->getActive());
    runFrames(1);
    EXPECT_EQ(winman->getCount(), 0);
    EXPECT_EQ(receiver.paths, "");
}

// Save mode checks nothing; the path is the folder, a slash and the name exactly as typed.
TEST_F(FileBoxTest, SaveModeHandsOverFolderSlashNameAsItStands)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"", "out/"},
        {"new.xml", "out/new.xml"},
        {"$(touch pwned);%s%n|x", "out/$(touch pwned);%s%n|x"},
        {"../up.xml", "out/../up.xml"},
    };
    for (const Case& c : cases) {
        receiver.paths.clear();
        FileLoadSaveBox* const box = open(FILE_SAVE, "out/x");
        box->getFileNameBox()->setText(c.name);
        box->load();
        EXPECT_EQ(receiver.paths, std::string(c.expected) + "\n") << c.name;
        winman->reset();
    }
}

// The names of the disk go to the file calls alone: a name that a shell would run is
// listed, found and handed over as a name.
TEST_F(FileBoxTest, ANameAShellWouldRunIsListedFoundAndHandedOverAsItStands)
{
    const std::string name = "$(touch pwned);%s%n|x";
    tree.write("work/" + name + "/" + name, "");
    FileLoadSaveBox* const box = open(FILE_LOAD, (name + "/" + name).c_str());
    EXPECT_EQ(listing(box), ".. " + name);
    EXPECT_TRUE(press(SDLK_x));
    EXPECT_STREQ(box->getStatusText(), "");
    EXPECT_EQ(receiver.paths, name + "/" + name + "\n");
    EXPECT_FALSE(fileExists("pwned"));
}

// The folder holds at most 255 characters: a start folder or an entered folder that would
// not fit is refused with a warning, and the folder stays as it was.
TEST_F(FileBoxTest, AFolderTooLongIsRefusedWithAWarning)
{
    struct Case {
        size_t length;
        bool accepted;
    };
    const Case cases[] = {{255, true}, {256, false}, {4000, false}};
    for (const Case& c : cases) {
        const std::string folder(c.length, 'f');
        const FileLoadSaveBox* const box = open(FILE_SAVE, (folder + "/x.xml").c_str());
        EXPECT_EQ(box->getFolder(), c.accepted ? folder : workingFolder()) << c.length;
        EXPECT_STREQ(box->getFileNameBox()->getText(), "x.xml");
        winman->reset();
    }
    EXPECT_NE(readFile("log.txt").find("FileLoadSaveBox:: Folder of 4000 characters is too "
                                       "long"),
              std::string::npos);

    // A real folder of 250 characters whose sub-folder would take it past 255.
    std::string deep = workingFolder();
    deep += "/" + std::string(250 - deep.size() - 1, 'd');
    ASSERT_EQ(deep.size(), 250u);
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((deep + "/overflowing").c_str(), 0755), 0);
    FileLoadSaveBox* const box = open(FILE_LOAD, (deep + "/x.xml").c_str());
    ASSERT_EQ(listing(box), ".. overflowing");
    doubleClickRow(box, 1);
    EXPECT_EQ(box->getFolder(), deep);
    EXPECT_EQ(listing(box), ".. overflowing");
    EXPECT_NE(readFile("log.txt").find("Folder of 262 characters is too long"),
              std::string::npos);
}

// A working folder longer than the buffer leaves "." to list.
TEST_F(FileBoxTest, AWorkingFolderTooLongForTheBufferGivesDot)
{
    std::string deep = workingFolder();
    while (deep.size() < 300) {
        deep += "/" + std::string(40, 'w');
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    FILE* const file = std::fopen((deep + "/deep.xml").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // The theme's fonts load on first use, from a path relative to the working folder.
    open(FILE_LOAD, nullptr)->draw(surface);
    winman->reset();
    ASSERT_EQ(chdir(deep.c_str()), 0);
    const FileLoadSaveBox* const box = open(FILE_LOAD, nullptr);
    EXPECT_STREQ(box->getFolder(), ".");
    EXPECT_EQ(listing(box), ".. deep.xml");
    winman->reset();
    ASSERT_EQ(chdir(tree.work().c_str()), 0);
}

TEST_F(FileBoxTest, IsTheDialogOfThePart)
{
    const FileLoadSaveBox* const box = open(FILE_LOAD, nullptr);
    const Rect size = box->getSize();
    EXPECT_EQ(size.x1, -90);
    EXPECT_EQ(size.y1, -80);
    EXPECT_EQ(box->getWidth(), 500);
    EXPECT_EQ(box->getHeight(), 400);
    EXPECT_EQ(box->getControlCount(), 6);
    EXPECT_TRUE(box->getModal());
    EXPECT_EQ(box->getBackgroundColour(), colour(154, 53, 104));
    EXPECT_EQ(box->getBorderThickness(), 2);
    EXPECT_EQ(box->getFileNameBox()->getTextLimit(), 100);
}

} // namespace
