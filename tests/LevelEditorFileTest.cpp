/*
 * Tests the level editor's save and load. Drawings made with the editor's tools and property boxes
 * are saved as level XML and compared byte for byte with strings built by the helpers here. They
 * are then read back into a second editor and compared through summary() for the model and
 * windowTexts() for what the boxes show. Failed loads and refused saves must leave both the work
 * in hand and the files on disk as they were, with the reason shown in the status label and
 * written to log.txt. Two tests hand the saved file to the game's Level reader, to check that an
 * edited level plays and that spirals keep their turns and ends.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "frame/GP2X.h"
#include "frame/Handheld.h"
#include "tests/EditorFixture.h"
#include "widgets/Label.h"
#include "world/Bubble.h"
#include "world/Bullet.h"
#include "world/Level.h"
#include "world/Track.h"

using editorfixture::EditorProbe;
using editorfixture::EditorTest;

namespace {

// Every saved file begins with this declaration, so byte comparisons include it.
const char* const DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string defaultCannon()
{
    // The cannon a new editor writes when no cannon box was changed: reload 600, speed 10.00,
    // random bullets of 3 colours, no special bullets.
    return "    <cannon type=\"rotation\" pos=\"160,230\" bulletreloadtime=\"600\" "
           "bulletspeed=\"10.00\">\n"
           "      <bullets random=\"1\" colour-num=\"3\"/>\n"
           "    </cannon>\n";
}

std::string level(const std::string& cannon, const std::string& trains)
{
    // Wraps cannon and train blocks in the level skeleton with the writer's two-space indentation.
    // Callers pass blocks already indented.
    return std::string(DECLARATION) + "<level>\n  <cannons>\n" + cannon
           + "  </cannons>\n  <trainstations>\n" + trains + "  </trainstations>\n</level>\n";
}

// A train of the default settings around the given section elements.
std::string plainTrain(const std::string& sections, const char* colour = "#010101")
{
    // A new train's settings: speed 1.00 and random carriages of 3 colours, 10 of them. The
    // default colour is #010101 because black is written without a colour.
    return std::string("    <train speed=\"1.00\">\n      <track colour=\"") + colour
           + "\">\n" + sections
           + "      </track>\n      <carriages random=\"1\" colour-num=\"3\" "
             "carriage-num=\"10\"/>\n    </train>\n";
}

std::string lineXml(const char* start, const char* end)
{
    return std::string("        <line startpos=\"") + start + "\" endpos=\"" + end + "\"/>\n";
}

std::string curveXml(const char* kind, const char* start, const char* end, const char* centre)
{
    // This helper always writes clockwise curves, which is what the round-trip drawings make.
    return std::string("        <") + kind + " startpos=\"" + start + "\" endpos=\"" + end
           + "\" centre=\"" + centre + "\" rotation=\"clockwise\"/>\n";
}

const char* rotationWord(const Rotation rotation)
{
    return rotation == ROTATION_CLOCKWISE ? "clockwise" : "anticlockwise";
}

// A section as the model holds it, with what each kind derives from its points: an arc's
// radius, a spiral's turns and radius.
std::string sectionSummary(const TrackSection* section)
{
    // Prints the section type number and both ends to two decimals. A kind-specific tail then goes
    // after what was printed, in the room left.
    char text[256];
    const int used = std::snprintf(text, sizeof(text), "  %d %.2f,%.2f %.2f,%.2f",
                                   section->sectionType, section->startPosition.x,
                                   section->startPosition.y, section->endPosition.x,
                                   section->endPosition.y);
    char* const rest = text + used;
    const size_t left = sizeof(text) - static_cast<size_t>(used);
    if (section->sectionType == SECTION_ARC) {
        const TrackArc* const arc = static_cast<const TrackArc*>(section);
        std::snprintf(rest, left, " centre %.2f,%.2f radius %.3f %s\n", arc->centre.x,
                      arc->centre.y, arc->radius, rotationWord(arc->rotation));
    } else if (section->sectionType == SECTION_SPIRAL) {
        const TrackSpiral* const spiral = static_cast<const TrackSpiral*>(section);
        std::snprintf(rest, left, " centre %.2f,%.2f radius %.3f turns %.3f %s\n",
                      spiral->centre.x, spiral->centre.y, spiral->radius,
                      spiral->numberOfTurns, rotationWord(spiral->rotation));
    } else {
        std::snprintf(rest, left, "\n");
    }
    return text;
}

// What the editor holds.
std::string summary(EditorProbe* e)
{
    // The cannon's colour count, speed, reload time and four special counts, then each train with
    // its sections in list order. Equal summaries mean equal models to two decimals of position.
    std::string all;
    char text[256];
    std::snprintf(text, sizeof(text), "cannon %d %.2f %d %d %d %d %d\n", e->cannonColourNum,
                  e->cannonBulletSpeed, e->cannonReloadTime, e->cannonSfxRainbow,
                  e->cannonSfxSpeed, e->cannonSfxBomb, e->cannonSfxColourBomb);
    all += text;
    for (ListNode<LETrain*>* n = e->trains.head; n; n = n->next) {
        const LETrain* const t = n->data;
        std::snprintf(text, sizeof(text), "train %d %d %.2f %d %d rgb %d %d %d\n",
                      t->carriageNum, t->colourNum, t->speed, t->sfxRainbowNum, t->sfxSpeedNum,
                      t->red, t->green, t->blue);
        all += text;
        for (ListNode<TrackSection*>* s = t->sections.head; s; s = s->next) {
            all += sectionSummary(s->data);
        }
    }
    return all;
}

std::string windowTexts(EditorProbe* e)
{
    // The fifteen property boxes in a fixed order, then l, a or s for each section property window
    // shown. This compares what the user sees, apart from the model.
    TextBox* const boxes[] = {
        e->trainCarriageNumBox, e->trainColourNumBox,   e->trainSpeedBox,
        e->trainRedBox,         e->trainGreenBox,       e->trainBlueBox,
        e->trainSfxRainbowBox,  e->trainSfxSpeedBox,    e->cannonColourNumBox,
        e->cannonSpeedBox,      e->cannonReloadTimeBox, e->cannonSfxRainbowBox,
        e->cannonSfxSpeedBox,   e->cannonSfxBombBox,    e->cannonSfxColourBombBox};
    std::string all;
    for (TextBox* box : boxes) {
        all += std::string(box->getText()) + " ";
    }
    all += e->linePropWindow->getVisible() ? "l" : "";
    all += e->arcPropWindow->getVisible() ? "a" : "";
    all += e->spiralPropWindow->getVisible() ? "s" : "";
    return all;
}

// The names in a folder, sorted, each followed by a blank.
std::string namesIn(const char* folder)
{
    // At most 64 names. Names starting with a dot are skipped, which drops "." and "..", and a
    // missing folder gives an empty string.
    std::string names[64];
    int count = 0;
    DIR* const dir = opendir(folder);
    for (dirent* entry = dir ? readdir(dir) : nullptr; entry && count < 64;
         entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            names[count++] = entry->d_name;
        }
    }
    if (dir) {
        closedir(dir);
    }
    std::sort(names, names + count);
    std::string all;
    for (int i = 0; i < count; i++) {
        all += names[i] + " ";
    }
    return all;
}

class EditorFileTest : public EditorTest {
protected:
    // A second editor on the stack, as a fresh visit to the editor would be.
    EditorProbe* freshEditor()
    {
        // Pushed on top of the window manager, as the editor screen would be.
        EditorProbe* const e = new EditorProbe(surface);
        winman->push(e);
        return e;
    }
    // Types through the box as key input, unlike setText. The drawings use both ways.
    void type(TextBox* box, const char* text) { EditorProbe::type(box, text); }
    std::string log() const { return readFile("log.txt"); }
};

// The test pointer is unused. It is there so every drawing fits one function-pointer type.
void drawOneLine(EditorTest*, EditorProbe* e)
{
    e->addLine();
    const Point points[] = {Point(10, 20), Point(100, 20)};
    e->clickAt(points, 2);
}

void drawArcThenLine(EditorTest*, EditorProbe* e)
{
    e->addArc();
    // The arc's two clicks are its ends. The file then gives its centre as their midpoint, 40,100.
    const Point points[] = {Point(20, 100), Point(60, 100)};
    e->clickAt(points, 2);
    e->addLine();
    // The line continues from the arc's end, so one click at 60,150 completes it.
    e->mouseDown(60, 150);
}

void drawSpiral(EditorTest*, EditorProbe* e)
{
    e->addSpiral();
    const Point points[] = {Point(80, 60), Point(80, 100)};
    // Start at 80,60 and then the centre 80,100, as the file's centre attribute shows. The end,
    // 80,115.59, is derived from these.
    e->clickAt(points, 2);
}

// Ten pixels from its centre, the spiral ends between whole pixels, and its end rounded
// down to them lies a turn further out.
void drawSmallSpiral(EditorTest*, EditorProbe* e)
{
    e->addLine();
    const Point points[] = {Point(100, 99), Point(160, 99)};
    e->clickAt(points, 2);
    e->addSpiral();
    // The spiral starts at the line's end 160,99, so one click gives its centre 150,100.
    e->mouseDown(150, 100);
}

void drawRepeatedLines(EditorTest*, EditorProbe* e)
{
    // Arming the line tool twice must not change what four clicks make: three lines, each starting
    // where the last ended.
    e->addLine();
    e->addLine();
    const Point points[] = {Point(10, 20), Point(40, 20), Point(40, 60), Point(90, 60)};
    e->clickAt(points, 4);
}

void drawWithProperties(EditorTest* test, EditorProbe* e)
{
    drawOneLine(test, e);
    e->cannonSpeedBox->setText("12.5");
    e->cannonReloadTimeBox->setText("450");
    e->cannonSfxRainbowBox->setText("2");
    e->cannonSfxBombBox->setText("1");
    e->cannonSfxColourBombBox->setText("3");
    EditorProbe::type(e->cannonColourNumBox, "4");
    e->trainCarriageNumBox->setText("25");
    e->trainColourNumBox->setText("4");
    e->trainSpeedBox->setText("2.25");
    EditorProbe::type(e->trainSfxRainbowBox, "3");
    // The colour 200,100,50 is written as #C86432.
    e->trainRedBox->setText("200");
    e->trainGreenBox->setText("100");
    EditorProbe::type(e->trainBlueBox, "50");
}

void drawTwoTrains(EditorTest* test, EditorProbe* e)
{
    drawOneLine(test, e);
    e->newTrack();
    // Only the second train gets speed 3, written "3.00". The first keeps 1.00.
    EditorProbe::type(e->trainSpeedBox, "3");
    e->addLine();
    const Point points[] = {Point(20, 150), Point(120, 160)};
    e->clickAt(points, 2);
}

} // namespace

// Each drawing is saved, compared byte for byte, loaded into a fresh editor, compared as a
// model and as window texts, and saved again to the same bytes.
TEST_F(EditorFileTest, RoundTripsWhatTheToolsAndHandlersMade)
{
    // One bullet element for each non-zero special count, in rainbow, bomb, colour-bomb order. The
    // speed count stays 0 and writes nothing.
    const std::string specialCannon =
        "    <cannon type=\"rotation\" pos=\"160,230\" bulletreloadtime=\"450\" "
        "bulletspeed=\"12.50\">\n"
        "      <bullets random=\"1\" colour-num=\"4\">\n"
        "        <bullet type=\"SFX_RAINBOW\" special=\"true\" number=\"2\"/>\n"
        "        <bullet type=\"SFX_BOMB\" special=\"true\" number=\"1\"/>\n"
        "        <bullet type=\"SFX_COLOUR_BOMB\" special=\"true\" number=\"3\"/>\n"
        "      </bullets>\n"
        "    </cannon>\n";
    const std::string specialTrain =
        "    <train speed=\"2.25\">\n"
        "      <track colour=\"#C86432\">\n"
        + lineXml("10,20", "100,20")
        + "      </track>\n"
          "      <carriages random=\"1\" colour-num=\"4\" carriage-num=\"25\">\n"
          "        <carriage type=\"SFX_RAINBOW\" special=\"true\" number=\"3\"/>\n"
          "      </carriages>\n"
          "    </train>\n";
    const std::string secondTrain = "    <train speed=\"3.00\">\n      <track colour=\"#010101\">\n"
                                    + lineXml("20,150", "120,160")
                                    + "      </track>\n      <carriages random=\"1\" "
                                      "colour-num=\"3\" carriage-num=\"10\"/>\n    </train>\n";
    const struct {
        const char* name;
        void (*draw)(EditorTest*, EditorProbe*);
        std::string expected;
    } cases[] = {
        {"one line", drawOneLine,
         level(defaultCannon(), plainTrain(lineXml("10,20", "100,20")))},
        {"arc then line", drawArcThenLine,
         level(defaultCannon(), plainTrain(curveXml("arc", "20,100", "60,100", "40,100")
                                           + lineXml("60,100", "60,150")))},
        {"spiral", drawSpiral,
         level(defaultCannon(), plainTrain(curveXml("spiral", "80,60", "80,115.59", "80,100")))},
        {"small spiral", drawSmallSpiral,
         level(defaultCannon(), plainTrain(lineXml("100,99", "160,99")
                                           + curveXml("spiral", "160,99", "146.10,100.39",
                                                      "150,100")))},
        {"repeated lines", drawRepeatedLines,
         level(defaultCannon(), plainTrain(lineXml("10,20", "40,20") + lineXml("40,20", "40,60")
                                           + lineXml("40,60", "90,60")))},
        {"properties", drawWithProperties, level(specialCannon, specialTrain)},
        {"two trains", drawTwoTrains,
         level(defaultCannon(), plainTrain(lineXml("10,20", "100,20")) + secondTrain)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the editors of the previous case, so each case starts from a fresh editor.
        winman->reset();
        EditorProbe* const drawn = freshEditor();
        c.draw(this, drawn);
        drawn->saveLevel("level.xml");
        EXPECT_EQ(readFile("level.xml"), c.expected);
        EXPECT_STREQ(drawn->statusLabel->getLabelText(), "Save Level to (level.xml)");
        ASSERT_NE(drawn->fileName, nullptr);
        EXPECT_STREQ(drawn->fileName, "level.xml");
        // A good save leaves no temporary file beside the level.
        EXPECT_FALSE(fileExists("level.xml.tmp"));

        EditorProbe* const loaded = freshEditor();
        loaded->loadLevel("level.xml");
        EXPECT_STREQ(loaded->statusLabel->getLabelText(), "Load Level level.xml");
        EXPECT_EQ(summary(loaded), summary(drawn));
        EXPECT_EQ(loaded->currentTrainIndex(), 0);
        EXPECT_EQ(loaded->currentSectionIndex(), 0);
        // After loading, the first section of the first train is current and highlighted.
        EXPECT_EQ(loaded->currentSectionPtr()->colour, highlight());
        // The drawing editor shows its first section of its first train the same way.
        drawn->previousTrack();
        drawn->previousTrack();
        drawn->populateCannonPropWindow();
        EXPECT_EQ(windowTexts(loaded), windowTexts(drawn));
        loaded->saveLevel("again.xml");
        // Saving the loaded model again must give the same bytes, so the written form is stable.
        EXPECT_EQ(readFile("again.xml"), c.expected);
    }
}

TEST_F(EditorFileTest, BlackTrainIsWrittenWithoutColourAndReadBackAsOneOneOne)
{
    drawOneLine(this, editor);
    // Black is not written as a colour, and a track without a colour reads back as 1,1,1. So black
    // comes back as the default train colour.
    LevelEditor::setTrainColour(editor->current(), 0, 0, 0);
    editor->saveLevel("black.xml");
    EXPECT_EQ(readFile("black.xml"),
              level(defaultCannon(),
                    "    <train speed=\"1.00\">\n      <track>\n" + lineXml("10,20", "100,20")
                        + "      </track>\n      <carriages random=\"1\" colour-num=\"3\" "
                          "carriage-num=\"10\"/>\n    </train>\n"));
    EditorProbe* const loaded = freshEditor();
    loaded->loadLevel("black.xml");
    const LETrain* const t = loaded->current();
    EXPECT_EQ(t->red, 1);
    EXPECT_EQ(t->green, 1);
    EXPECT_EQ(t->blue, 1);
    EXPECT_EQ(t->colour, LevelEditor::trainPixel(1, 1, 1));
}

// An empty track element would make the file unreadable to the game and to the editor.
TEST_F(EditorFileTest, TrainsWithoutSectionsAreNotWritten)
{
    // Empty trains before and after the drawn one. Only the middle train is written and read.
    editor->newTrack();
    drawOneLine(this, editor);
    editor->newTrack();
    editor->saveLevel("level.xml");
    EXPECT_EQ(readFile("level.xml"),
              level(defaultCannon(), plainTrain(lineXml("10,20", "100,20"))));
    EditorProbe* const loaded = freshEditor();
    loaded->loadLevel("level.xml");
    EXPECT_EQ(loaded->trains.count, 1);
}

TEST_F(EditorFileTest, SavingOverAFileWarnsAndReplacesIt)
{
    // The old file is replaced whole, and the overwrite warning goes to the log.
    tree.write("work/level.xml", "old content");
    drawOneLine(this, editor);
    editor->saveLevel("level.xml");
    EXPECT_EQ(readFile("level.xml"),
              level(defaultCannon(), plainTrain(lineXml("10,20", "100,20"))));
    EXPECT_NE(log().find("The file level.xml already exists we are overwriting OK\n"),
              std::string::npos);
}

// The target cannot be replaced (a folder holds its name, which stops root too), so what
// was there stays as it was and nothing is left beside it.
TEST_F(EditorFileTest, FailedSaveLeavesThePreviousFileIntact)
{
    // A folder named level.xml stands where the file would go.
    tree.write("work/locked/level.xml/inside", "previous level");
    drawOneLine(this, editor);
    editor->saveLevel("locked/level.xml");
    EXPECT_EQ(readFile("locked/level.xml/inside"), "previous level");
    // Only the folder remains, so no temporary file was left beside it.
    EXPECT_EQ(namesIn("locked"), "level.xml ");
    EXPECT_STREQ(editor->statusLabel->getLabelText(),
                 "Problem saving level [Failed to save file locked/level.xml]");
    // A failed save does not take the name for later saves.
    EXPECT_EQ(editor->fileName, nullptr);
    EXPECT_NE(log().find("Problem saving level [Failed to save file locked/level.xml]\n"),
              std::string::npos);
    // A folder that is not there fails the same way and leaves nothing behind.
    editor->saveLevel("missing/level.xml");
    EXPECT_STREQ(editor->statusLabel->getLabelText(),
                 "Problem saving level [Failed to save file missing/level.xml]");
    EXPECT_FALSE(fileExists("missing"));
}

TEST_F(EditorFileTest, LongPathsAreShownInFull)
{
    std::string folder = ".";
    // Six folders of 100-character names make a path over 600 characters. That is still under the
    // label's 1023-character cut, so the status label and fileName hold it whole.
    for (int i = 0; i < 6; i++) {
        folder += "/" + std::string(100, static_cast<char>('a' + i));
        mkdir(folder.c_str(), 0755);
    }
    const std::string path = folder + "/level.xml";
    drawOneLine(this, editor);
    editor->saveLevel(path.c_str());
    EXPECT_EQ(std::string(editor->statusLabel->getLabelText()), "Save Level to (" + path + ")");
    EXPECT_TRUE(fileExists(path));
    editor->loadLevel(path.c_str());
    EXPECT_EQ(std::string(editor->statusLabel->getLabelText()), "Load Level " + path);
    EXPECT_EQ(std::string(editor->fileName), path);
}

// Rows of the failed loads: the file and the reason shown. Whatever the file, the work in
// hand stays: its trains, its current section, its cannon and what every window shows.
TEST_F(EditorFileTest, FailedLoadsLeaveTheWorkAsItWas)
{
    const std::string cannon = "<cannons><cannon pos=\"1,2\" bulletspeed=\"7.5\" "
                               "bulletreloadtime=\"300\"><bullets colour-num=\"5\"/></cannon>"
                               "</cannons>";
    const std::string goodTrain =
        "<train><track><line startpos=\"0,0\" endpos=\"9,9\"/></track></train>";
    tree.write("work/notxml.xml", "this is not a level");
    // A FIFO as the level file, refused as not a regular file.
    ASSERT_EQ(mkfifo(tree.path("work/pipe.xml").c_str(), 0644), 0);
    tree.write("work/wrongroot.xml", "<game><cannons/></game>");
    tree.write("work/notrain.xml", "<level>" + cannon + "<trainstations/></level>");
    tree.write("work/noendpos.xml", "<level>" + cannon + "<trainstations>" + goodTrain
                                        + "<train><track><line startpos=\"1,2\"/></track>"
                                          "</train></trainstations></level>");
    tree.write("work/emptytrack.xml", "<level>" + cannon + "<trainstations>" + goodTrain
                                          + "<train><track/></train></trainstations></level>");
    // A spiral whose centre is 9000 pixels out cannot be fitted, so the load fails.
    tree.write("work/farspiral.xml",
               "<level>" + cannon + "<trainstations><train><track><spiral startpos=\"0,0\" "
                   "endpos=\"1,1\" centre=\"9000,0\" rotation=\"clockwise\"/></track></train>"
                   "</trainstations></level>");
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"absent.xml", "not an XML document"},
        {"notxml.xml", "not an XML document"},
        {"pipe.xml", "not a regular file"},
        {"wrongroot.xml", "root node not level"},
        {"notrain.xml", "no train found"},
        {"noendpos.xml", "Track Line: End position not found"},
        {"emptytrack.xml", "Track: Need at least one track section for a track"},
        {"farspiral.xml", "Track Spiral: Centre position not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        winman->reset();
        EditorProbe* const e = freshEditor();
        // Two trains are drawn and saved as kept.xml, which sets fileName.
        drawRepeatedLines(this, e);
        e->newTrack();
        drawOneLine(this, e);
        e->saveLevel("kept.xml");
        // The current section, the selected train and a cannon colour are then changed without
        // saving. These are the unsaved work that a failed load must keep.
        e->previousTrack();
        e->nextTrackSection();
        type(e->cannonColourNumBox, "4");
        // The editor draws before and after the load, so a failed load must leave it able to draw.
        e->draw(surface);
        const std::string model = summary(e);
        const std::string windows = windowTexts(e);
        TrackSection* const current = e->currentSectionPtr();
        e->loadLevel(c.file);
        EXPECT_EQ(summary(e), model);
        EXPECT_EQ(windowTexts(e), windows);
        EXPECT_EQ(e->currentTrainIndex(), 0);
        // The same section object stays current and highlighted, not a copy made by the load.
        EXPECT_EQ(e->currentSectionPtr(), current);
        EXPECT_EQ(current->colour, highlight());
        EXPECT_EQ(std::string(e->statusLabel->getLabelText()),
                  std::string("Problem loading level [") + c.reason + "]");
        // The name of the last good save is kept.
        EXPECT_STREQ(e->fileName, "kept.xml");
        EXPECT_NE(log().find(std::string("Failed to load file ") + c.file + "\n"),
                  std::string::npos);
        e->draw(surface);
    }
}

// Rows of levels the game could not read back: how the model gets that way and the reason
// the game's reader gives. None is saved: the file that was there stays, and so do a
// "<name>.tmp" and a "<name>.saving" of the user's.
TEST_F(EditorFileTest, SaveRefusesALevelTheGameCannotRead)
{
    const struct {
        const char* name;
        void (*spoil)(EditorProbe*);
        const char* reason;
    } cases[] = {
        {"nothing drawn", [](EditorProbe*) {},
         "Level: Need at least one train station to play a level"},
        {"no carriages",
         [](EditorProbe* e) {
             // The drawing helpers ignore their test pointer, so null is enough here.
             drawOneLine(nullptr, e);
             EditorProbe::type(e->trainCarriageNumBox, "0");
         },
         "CarriageFactory: No carriages found to generate"},
        {"spiral centre far out",
         [](EditorProbe* e) {
             drawOneLine(nullptr, e);
             // Appended directly with its far end 8300,20, this spiral's centre cannot be found
             // when the game's reader reads it back.
             e->current()->sections.append(new TrackSpiral(
                 Point(100, 20), Point(8300, 20), 1.0, ROTATION_CLOCKWISE));
         },
         "Track Spiral: Centre position not found"},
        {"arc of radius 2047",
         [](EditorProbe* e) {
             drawOneLine(nullptr, e);
             e->current()->sections.append(
                 new TrackArc(Point(100, 20), Point(140, 20), 2047.0, ROTATION_CLOCKWISE));
         },
         "Track Arc: Centre position not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        winman->reset();
        // Files under the target name and its .tmp and .saving names, all of which the refused
        // save must leave untouched.
        tree.write("work/level.xml", "previous level");
        tree.write("work/level.xml.tmp", "the user's own");
        tree.write("work/level.xml.saving", "the user's own too");
        EditorProbe* const e = freshEditor();
        c.spoil(e);
        e->saveLevel("level.xml");
        EXPECT_EQ(readFile("level.xml"), "previous level");
        EXPECT_EQ(readFile("level.xml.tmp"), "the user's own");
        EXPECT_EQ(readFile("level.xml.saving"), "the user's own too");
        EXPECT_EQ(std::string(e->statusLabel->getLabelText()),
                  std::string("Problem saving level [") + c.reason + "]");
        EXPECT_EQ(e->fileName, nullptr);
        EXPECT_NE(log().find(std::string("Problem saving level [") + c.reason + "]\n"),
                  std::string::npos);
        // Nothing new in the folder apart from log.txt.
        EXPECT_EQ(namesIn("."), "level.xml level.xml.saving level.xml.tmp log.txt ");
    }
}

TEST_F(EditorFileTest, ReadsOnlyWhatTheEditorHolds)
{
    tree.write("work/rich.xml",
               "<level><cannons>"
               "<cannon pos=\"1,2\" bulletspeed=\"10.75\" bulletreloadtime=\"250\">"
               "<bullets colour-num=\"4\">"
               "<bullet type=\"red\" number=\"9\"/>"
               "<bullet type=\"SFX_SPEED\" special=\"false\" number=\"4\"/>"
               "<bullet type=\"SFX_BOMB\" special=\"true\" number=\"5\"/>"
               "<bullet type=\"SFX_BOMB\" special=\"true\"/>"
               "<bullet type=\"SFX_RAINBOW\" special=\"true\" number=\"2\"/>"
               "<bullet type=\"SFX_RAINBOW\" special=\"true\" number=\"6\"/>"
               "</bullets></cannon>"
               "<cannon bulletspeed=\"3\"><bullets colour-num=\"2\"/></cannon>"
               "</cannons><trainstations>"
               "<train><carriages colour-num=\"2\" carriage-num=\"7\"/></train>"
               "<train speed=\"1.5\"><track colour=\"#FF8000\">"
               "<line startpos=\"1,2\" endpos=\"3,4\"/><bogus/>"
               "<arc startpos=\"3,4\" endpos=\"13,4\" centre=\"8,4\" rotation=\"anticlockwise\"/>"
               "</track><carriages random=\"0\">"
               "<carriage type=\"red\" number=\"5\"/>"
               "<carriage type=\"SFX_SPEED\" special=\"true\" number=\"2\"/>"
               "<carriage type=\"SFX_BOMB\" special=\"true\" number=\"2\"/>"
               "</carriages></train>"
               "<train><track colour=\"FF8000\"><line startpos=\"0,0\" endpos=\"9,9\"/>"
               "</track></train>"
               "</trainstations></level>");
    editor->addLine();
    // The line tool is armed with one point pending, which must still be there after the load.
    editor->mouseDown(5, 5);
    editor->loadLevel("rich.xml");
    // Only the first cannon is read. Later special entries of one type replace earlier ones: the
    // bomb's numberless entry leaves 0, rainbow's last gives 6, and a non-special speed entry
    // counts nothing. A train without a track is kept with defaults, the bogus element is skipped,
    // and "FF8000" without '#' reads as 1,1,1. Carriage counts fall back to 10 and 3 with the
    // warnings below.
    EXPECT_EQ(summary(editor),
              "cannon 4 10.75 250 6 0 0 0\n"
              "train 10 3 1.00 0 0 rgb 1 1 1\n"
              "train 10 3 1.50 0 2 rgb 255 128 0\n"
              "  0 1.00,2.00 3.00,4.00\n"
              "  1 3.00,4.00 13.00,4.00 centre 8.00,4.00 radius 5.000 anticlockwise\n"
              "train 10 3 1.00 0 0 rgb 1 1 1\n"
              "  0 0.00,0.00 9.00,9.00\n");
    // The first train, without a track, is current with no section to show.
    EXPECT_EQ(editor->currentTrainIndex(), 0);
    // The current train has no sections, so no section is selected.
    EXPECT_FALSE(editor->currentSection.isValid());
    // No letter at the end: no section property window is shown.
    EXPECT_EQ(windowTexts(editor), "10 3 1.00 1 1 1 0 0 4 10.75 250 6 0 0 0 ");
    // Loading changes neither the armed tool nor the pending points.
    EXPECT_EQ(editor->tool, TOOL_LINE);
    EXPECT_EQ(editor->pendingPoints.count, 1);
    // Sections read take their train's colour.
    LETrain* const second = editor->trainAt(1);
    // Sections read take their train's colour. The second train is not current, so none of its
    // sections is highlighted.
    EXPECT_EQ(EditorProbe::sectionAt(second, 1)->colour, second->colour);
    const std::string lines = log();
    EXPECT_NE(lines.find("Failed to find track\n"), std::string::npos);
    EXPECT_NE(lines.find("Failed to find carriages\n"), std::string::npos);
    EXPECT_NE(lines.find("LevelEditor: colournum found but not correct defaulting\n"),
              std::string::npos);
    EXPECT_NE(lines.find("LevelEditor: carriage-num found but not correct defaulting\n"),
              std::string::npos);
}

// The cannon window shows what was read, the defaults included: a later edit in it writes
// no value of the work before the load.
TEST_F(EditorFileTest, CannonDefaultsWhenItsItemsAreMissing)
{
    const struct {
        const char* cannons;
        const char* expected;
        const char* window;
        const char* warning;
    } cases[] = {
        {"", "cannon 3 10.00 600 0 0 0 0\n", "3 10.00 600 0 0 0 0 ",
         "Failed to find any cannons defaulting\n"},
        {"<cannons><cannon bulletspeed=\"5\"/></cannons>", "cannon 3 5.00 600 0 0 0 0\n",
         "3 5.00 600 0 0 0 0 ", "LevelEditor: bulletrate found but not correct defaulting\n"},
        {"<cannons><cannon bulletreloadtime=\"100\" bulletspeed=\"\"><bullets/></cannon>"
         "</cannons>",
         "cannon 3 10.00 100 0 0 0 0\n", "3 10.00 100 0 0 0 0 ",
         "LevelEditor: bulletspeed found but not correct.\n"},
        {"<cannons><cannon bulletspeed=\"nan\" bulletreloadtime=\"1\"><bullets colour-num=\"2\"/>"
         "</cannon></cannons>",
         "cannon 2 10.00 1 0 0 0 0\n", "2 10.00 1 0 0 0 0 ",
         "LevelEditor: bulletspeed found but not correct.\n"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row);
        const std::string file = "cannon" + std::to_string(row++) + ".xml";
        tree.write("work/" + file, std::string("<level>") + c.cannons
                                       + "<trainstations><train><track>"
                                         "<line startpos=\"0,0\" endpos=\"9,9\"/>"
                                         "</track></train></trainstations></level>");
        // Non-default values in every cannon box before each load. The expected rows show all of
        // them replaced by what was read or by the defaults.
        editor->cannonSfxRainbowBox->setText("1");
        editor->cannonSfxSpeedBox->setText("1");
        editor->cannonSfxBombBox->setText("1");
        editor->cannonSfxColourBombBox->setText("1");
        editor->cannonSpeedBox->setText("20");
        editor->cannonReloadTimeBox->setText("900");
        type(editor->cannonColourNumBox, "4");
        editor->loadLevel(file.c_str());
        // Only the cannon line of the summary is compared.
        EXPECT_EQ(summary(editor).substr(0, summary(editor).find('\n') + 1), c.expected);
        // The loaded train's boxes read "10 3 1.00 1 1 1 0 0 ", exactly 20 characters: 3 + 2 + 5 +
        // 2 + 2 + 2 + 2 + 2. The cannon boxes start after them.
        EXPECT_EQ(windowTexts(editor).substr(20, std::string(c.window).size()), c.window);
        EXPECT_NE(log().find(c.warning), std::string::npos);
    }
}

// The game reads what the editor wrote and plays it: the cannon stands on the screen and
// its bullets fly up it.
TEST_F(EditorFileTest, ALevelSavedByTheEditorPlaysInTheGame)
{
    editor->addLine();
    editor->addLine();
    // Down from 10,10 to 10,120, then across to 60,120. The arc then continues from that end to
    // 100,120.
    const Point points[] = {Point(10, 10), Point(10, 120), Point(60, 120)};
    editor->clickAt(points, 3);
    editor->addArc();
    editor->mouseDown(100, 120);
    // Saved where the game reads levels, to check the file the editor wrote and not a copy.
    editor->saveLevel("../levels/drawn.xml");
    winman->reset();

    Level* const level = new Level(surface);
    level->load("../levels/", "drawn.xml");
    winman->push(level);
    ASSERT_EQ(level->getCannonCount(), 1);
    ASSERT_EQ(level->getStationCount(), 1);
    level->startLevel();
    // With the pointer hidden, X acts as the fire key.
    GP2X_MouseOff();
    Handheld::pressButton(Handheld::BUTTON_X);
    runFrames(1);
    Handheld::releaseButton(Handheld::BUTTON_X);
    ASSERT_EQ(level->getBulletCount(), 1);
    Point previous = level->getBullet(0)->bubble->getPosition();
    // The bullet starts at the default cannon at 160,230: x within 12 pixels and y still below
    // 180.
    EXPECT_NEAR(previous.x, 160.0f, 12.0f);
    EXPECT_GT(previous.y, 180.0f);
    // Each frame it rises more than 5 pixels and stays on screen. Thirty frames later it has gone.
    for (int frame = 0; frame < 5; frame++) {
        runFrames(1);
        ASSERT_EQ(level->getBulletCount(), 1);
        const Point now = level->getBullet(0)->bubble->getPosition();
        EXPECT_LT(now.y, previous.y - 5.0f);
        EXPECT_GT(now.y, 0.0f);
        previous = now;
    }
    EXPECT_EQ(level->getState(), LEVEL_PLAYING);
    runFrames(30);
    EXPECT_EQ(level->getBulletCount(), 0);
}

namespace {

// A line for each way a spiral read back differs from the one the editor held: its number
// of turns by more than 1e-3 or its end by more than half a pixel.
std::string spiralDrift(const char* reader, const TrackSpiral* held, const TrackSection* read)
{
    char text[256];
    // A missing section, or one of another kind, gives one line naming the held spiral's start.
    if (!read || read->sectionType != SECTION_SPIRAL) {
        std::snprintf(text, sizeof(text), "%s: no spiral for the one from %.2f,%.2f\n", reader,
                      held->startPosition.x, held->startPosition.y);
        return text;
    }
    const TrackSpiral* const spiral = static_cast<const TrackSpiral*>(read);
    const double endDrift = std::hypot(spiral->endPosition.x - held->endPosition.x,
                                       spiral->endPosition.y - held->endPosition.y);
    // Within 1e-3 turns and half a pixel of the end, there is no line.
    if (std::fabs(spiral->numberOfTurns - held->numberOfTurns) <= 1e-3 && endDrift <= 0.5) {
        return "";
    }
    std::snprintf(text, sizeof(text),
                  "%s: %s from %.2f,%.2f held %.3f turns to %.2f,%.2f, read %.3f to %.2f,%.2f\n",
                  reader, rotationWord(held->rotation),
                  held->startPosition.x, held->startPosition.y, held->numberOfTurns,
                  held->endPosition.x, held->endPosition.y, spiral->numberOfTurns,
                  spiral->endPosition.x, spiral->endPosition.y);
    return text;
}

} // namespace

// The spiral tool's 1.5 turns from every side of the centre, due right among them, at four
// sizes and both rotations, one train for each size and rotation: what the editor held is
// what the game and the editor read back from the file.
TEST_F(EditorFileTest, SavedSpiralsKeepTheirTurnsAndEndsInBothReaders)
{
    const Point centre(160, 120);
    const double distances[] = {10, 30, 60, 90};
    const Rotation rotations[] = {ROTATION_CLOCKWISE, ROTATION_ANTICLOCKWISE};
    bool firstTrain = true;
    for (const double d : distances) {
        for (const Rotation rotation : rotations) {
            if (!firstTrain) {
                editor->newTrack();
            }
            firstTrain = false;
            // 72 starts per train, every 5 degrees. Eight trains come from 4 distances times 2
            // rotations, 576 spirals in all.
            for (int degrees = 0; degrees < 360; degrees += 5) {
                const double a = degrees * M_PI / 180.0;
                // y is the centre minus the sine, so the angles count anticlockwise on the screen.
                const Point start(static_cast<float>(centre.x + d * std::cos(a)),
                                  static_cast<float>(centre.y - d * std::sin(a)));
                editor->current()->sections.append(new TrackSpiral(start, centre, 1.5, rotation));
            }
        }
    }
    editor->saveLevel("spirals.xml");
    ASSERT_STREQ(editor->statusLabel->getLabelText(), "Save Level to (spirals.xml)");
    EditorProbe* const loaded = freshEditor();
    loaded->loadLevel("spirals.xml");
    Level game(surface);
    game.load("", "spirals.xml");
    ASSERT_EQ(loaded->trains.count, editor->trains.count);
    ASSERT_EQ(game.getStationCount(), editor->trains.count);

    std::string drifts;
    for (int t = 0; t < editor->trains.count; t++) {
        const List<TrackSection*>& played = game.getStation(t)->getTrack()->sections;
        // The game's sections are walked in step with the editor's. A train that ran short gives
        // null, and a drift line for each missing section.
        ListNode<TrackSection*>* inGame = played.head;
        for (int s = 0; s < editor->trainAt(t)->sections.count; s++) {
            const TrackSpiral* const held =
                static_cast<const TrackSpiral*>(EditorProbe::sectionAt(editor->trainAt(t), s));
            drifts += spiralDrift("game", held, inGame ? inGame->data : nullptr);
            drifts += spiralDrift("editor", held, EditorProbe::sectionAt(loaded->trainAt(t), s));
            inGame = inGame ? inGame->next : nullptr;
        }
    }
    // Every drift line is printed when the check fails.
    EXPECT_TRUE(drifts.empty()) << drifts;
}
