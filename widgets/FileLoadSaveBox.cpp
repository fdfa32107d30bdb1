/*
 * Builds and runs a file dialog over one folder kept in a fixed buffer. The constructor splits the
 * starting path into that folder and a file name, then builds the list, name box, buttons and
 * status label. refreshFileList reads the folder with opendir, sorts folders and files apart and
 * refills the list. A double click either fills the name box or changes the folder; goUp and
 * enterFolder edit the buffer before the refill reads it. Ok joins folder and name, checks them in
 * load mode, hands the path to the callback and removes the dialog.
 */
#include "widgets/FileLoadSaveBox.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/WindowManager.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/ListBox.h"
#include "widgets/TextBox.h"

// The names of one kind found in a folder, collected for sorting.
struct NameArray {
    // Starts empty; only the first count slots hold names, so the destructor frees exactly those.
    NameArray() : count(0) {}
    ~NameArray()
    {
        for (int i = 0; i < count; i++) {
            std::free(names[i]);
        }
    }
    NameArray(const NameArray&) = delete;
    NameArray& operator=(const NameArray&) = delete;

    char* names[FileLoadSaveBox::MAX_NAMES];
    int count;
};

// With no screen surface every colour maps to 0.
static Uint32 mapped(SDL_Surface* screen, const Uint8 r, const Uint8 g, const Uint8 b)
{
    return screen ? mapRGB(screen->format, r, g, b) : 0;
}

// folder + "/" + name in a string of its own length; the caller frees it.
static char* joinPath(const char* folder, const char* name)
{
    // Room for both parts, the separator and the terminator: "maps" and "a.map" need 4 + 1 + 5 + 1
    // = 11 bytes. A failed allocation gives null, which each caller tests.
    const size_t size = std::strlen(folder) + 1 + std::strlen(name) + 1;
    char* const path = static_cast<char*>(std::malloc(size));
    if (path) {
        std::snprintf(path, size, "%s/%s", folder, name);
    }
    return path;
}

static void logFolderTooLong(const size_t length, const char* kept)
{
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                         "FileLoadSaveBox:: Folder of %lu characters is too long, staying in "
                         "\"%s\"",
                         static_cast<unsigned long>(length), kept);
}

static const char* lastSeparator(const char* path)
{
    // A forward slash wins wherever it lies. A backslash counts only in a path with no forward
    // slash at all, so "a/b\\c" splits at the slash.
    const char* const slash = std::strrchr(path, '/');
    return slash ? slash : std::strrchr(path, '\\');
}

FileLoadSaveBox::FileLoadSaveBox(SDL_Surface* screen, Callback1Base<const char*>& chosen,
                                 const FileLoadSaveType mode, const char* path)
    : Window(screen), type(mode), statusLabel(nullptr), fileNameBox(nullptr),
      fileList(nullptr), callback(chosen.clone())
{
    // The folder must be empty before the split, since takeFolderOf falls back to the working
    // folder exactly when nothing was stored.
    folder[0] = '\0';
    const char* fileName = nullptr;
    takeFolderOf(path, &fileName);
    setSize(Rect(-90, -80, 410, 320));
    buildControls(fileName);
    setBackgroundColour(mapped(screen, 154, 53, 104));
    setInnerBevel(true);
    setBorderThickness(2);
}

FileLoadSaveBox::~FileLoadSaveBox()
{
    delete callback;
}

// The part before the last separator is the folder, the rest the file name.
void FileLoadSaveBox::takeFolderOf(const char* path, const char** fileName)
{
    // "maps/level1.map" gives the folder "maps" and the name "level1.map". A separator in first
    // place, as in "/level1.map", stores an empty folder and so also leads to the working folder.
    // A null path leaves fileName null.
    if (path) {
        const char* const separator = lastSeparator(path);
        if (separator) {
            setFolder(path, static_cast<size_t>(separator - path));
            *fileName = separator + 1;
        } else {
            *fileName = path;
        }
    }
    if (folder[0] == '\0') {
        useWorkingFolder();
    }
}

// A folder that would not fit is refused with a warning; the folder stays as it was.
bool FileLoadSaveBox::setFolder(const char* start, const size_t count)
{
    // At most FOLDER_SIZE - 1 characters fit beside the terminator, so a count of 255 is stored
    // and 256 refused.
    if (count >= static_cast<size_t>(FOLDER_SIZE)) {
        logFolderTooLong(count, folder);
        return false;
    }
    std::memcpy(folder, start, count);
    folder[count] = '\0';
    return true;
}

// A working folder too long for the buffer leaves "." rather than whatever getcwd left.
void FileLoadSaveBox::useWorkingFolder()
{
    // getcwd fails when the name needs more room than it is given, so the "." fallback covers that
    // case too.
    if (!getcwd(folder, FOLDER_SIZE - 1)) {
        std::snprintf(folder, sizeof(folder), "%s", ".");
    }
}

void FileLoadSaveBox::buildControls(const char* fileName)
{
    SDL_Surface* const screen = screenSurface;
    const Uint32 darkGrey = mapped(screen, 51, 51, 51);
    const Uint32 lightGrey = mapped(screen, 153, 153, 153);
    const Uint32 lightBlue = mapped(screen, 112, 183, 254);

    Label* const title = new Label(Point(5, 5), Point(490, 10));
    title->setLabelText(type == FILE_LOAD ? "Enter filename to load"
                                          : "Enter filename to save to");
    addControl(title);

    fileList = new ListBox(Rect(5, 25, 495, 345));
    addControl(fileList);
    // The list is filled right after it is created, since refreshFileList clears and fills
    // fileList directly.
    refreshFileList();
    // The callback object lives on the stack; addDoubleClickEvent keeps its own clone.
    Callback0<FileLoadSaveBox> doubleClick(this, &FileLoadSaveBox::listDoubleClick);
    fileList->addDoubleClickEvent(doubleClick);
    fileList->setActiveColour(darkGrey);
    fileList->setHighLightColour(lightGrey);

    fileNameBox = new TextBox(Rect(5, 350, 495, 365));
    addControl(fileNameBox);
    fileNameBox->setText(fileName);
    fileNameBox->setTextLimit(NAME_LIMIT);
    fileNameBox->setActiveColour(darkGrey);
    fileNameBox->setInActiveColour(darkGrey);
    fileNameBox->setActive(true);

    Callback0<FileLoadSaveBox> cancelClick(this, &FileLoadSaveBox::cancel);
    Button* const cancelButton = new Button(cancelClick, "Cancel", Rect(415, 370, 495, 390));
    cancelButton->setAccessKey(SDLK_ESCAPE);
    cancelButton->setActiveColour(lightBlue);
    addControl(cancelButton);

    Callback0<FileLoadSaveBox> okClick(this, &FileLoadSaveBox::load);
    Button* const okButton = new Button(okClick, "Ok", Rect(330, 370, 410, 390));
    okButton->setAccessKey(SDLK_x);
    okButton->setActiveColour(lightBlue);
    addControl(okButton);

    // load writes its messages into this label and getStatusText reads them back.
    statusLabel = new Label(Point(5, 370), Point(325, 380));
    statusLabel->setLabelText("");
    addControl(statusLabel);
}

const char* FileLoadSaveBox::getStatusText() const
{
    // Before the controls are built, the status reads as empty text.
    return statusLabel ? statusLabel->getLabelText() : "";
}

static void collect(NameArray& into, const char* name, const char* full)
{
    // Once the array is full, the given message is logged and the name is dropped, so count never
    // passes MAX_NAMES.
    if (into.count >= FileLoadSaveBox::MAX_NAMES) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING, "%s", full);
        return;
    }
    into.names[into.count] = duplicateString(name);
    into.count++;
}

// Folders, then regular files; a name stat cannot follow (a dangling link) counts as a
// file, and devices, pipes and sockets are left out.
static void sortEntry(const char* folder, const char* name, NameArray& dirs, NameArray& files)
{
    static const char* const DIRS_FULL = "Found dir - but ran out of space";
    static const char* const FILES_FULL = "Found file - but ran out of space";
    // "." is never listed. ".." always is, as a folder, without being looked up.
    if (std::strcmp(name, ".") == 0) {
        return;
    }
    if (std::strcmp(name, "..") == 0) {
        collect(dirs, name, DIRS_FULL);
        return;
    }
    char* const path = joinPath(folder, name);
    struct stat info;
    // A failed allocation also leaves the entry unknown, so it is listed as a file.
    const bool known = path && stat(path, &info) == 0;
    std::free(path);
    if (!known || S_ISREG(info.st_mode)) {
        collect(files, name, FILES_FULL);
    } else if (S_ISDIR(info.st_mode)) {
        collect(dirs, name, DIRS_FULL);
    }
}

void FileLoadSaveBox::refreshFileList()
{
    NameArray* const dirs = new NameArray();
    NameArray* const files = new NameArray();
    DIR* const handle = opendir(folder);
    // A folder that cannot be opened still has the list cleared below, which leaves it empty.
    if (!handle) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "FileLoadSaveBox:: Failed to open %s directory for reading "
                             "game files",
                             folder);
    } else {
        for (const dirent* entry = readdir(handle); entry; entry = readdir(handle)) {
            sortEntry(folder, entry->d_name, *dirs, *files);
        }
        closedir(handle);
    }
    fileList->clearList();
    Log* const log = Log::Instance();
    log->log("Dirs before sort");
    for (int i = 0; i < dirs->count; i++) {
        log->log(SEVERITY_WARNING, SEVERITY_DEBUG, "%d, %s", i, dirs->names[i]);
    }
    // The two arrays are sorted apart, so every folder comes before every file whatever their
    // names.
    std::qsort(dirs->names, static_cast<size_t>(dirs->count), sizeof(char*), compareChars);
    std::qsort(files->names, static_cast<size_t>(files->count), sizeof(char*), compareChars);
    log->log("Dirs after sort");
    for (int i = 0; i < dirs->count; i++) {
        log->log("%d, %s", i, dirs->names[i]);
        // Text and value are both the plain name. The list items keep their own copies, so the
        // arrays can be freed right after.
        fileList->addItem(dirs->names[i], dirs->names[i]);
    }
    for (int i = 0; i < files->count; i++) {
        fileList->addItem(files->names[i], files->names[i]);
    }
    delete dirs;
    delete files;
}

// The folder is cut at its last separator; with none it stays as it is.
void FileLoadSaveBox::goUp()
{
    // "/home/u/maps" becomes "/home/u". As in the path split, a backslash is used only when there
    // is no forward slash.
    char* const slash = std::strrchr(folder, '/');
    char* const cut = slash ? slash : std::strrchr(folder, '\\');
    if (cut) {
        *cut = '\0';
    }
    refreshFileList();
}

void FileLoadSaveBox::enterFolder(const char* name)
{
    const size_t used = std::strlen(folder);
    const size_t added = 1 + std::strlen(name);
    // The separator and name must fit beside the terminator. With 250 characters used, "extra"
    // adds 6; the 256 reached is refused and the folder stays unchanged.
    if (used + added >= static_cast<size_t>(FOLDER_SIZE)) {
        logFolderTooLong(used + added, folder);
        return;
    }
    std::snprintf(folder + used, sizeof(folder) - used, "/%s", name);
    refreshFileList();
}

// Only the name decides: one with a dot anywhere is a file name, any other a folder.
void FileLoadSaveBox::listDoubleClick()
{
    const char* const selected = fileList->getSelectedValue();
    if (!selected) {
        return;
    }
    // The refill frees the item the name belongs to.
    char* const name = duplicateString(selected);
    if (!name) {
        return;
    }
    // ".." is tested before the dot test, which it would otherwise pass as a file name.
    if (std::strcmp(name, "..") == 0) {
        goUp();
    } else if (std::strchr(name, '.')) {
        fileNameBox->setText(name);
    } else {
        enterFolder(name);
    }
    // The copy is freed on every branch, after the list may have been refilled.
    std::free(name);
}

void FileLoadSaveBox::cancel()
{
    WindowManager::Instance()->remove(this);
}

// The path is the folder, a separator and the name as typed, nothing more.
void FileLoadSaveBox::load()
{
    // A message from an earlier attempt is cleared first.
    statusLabel->setLabelText("");
    const char* const name = fileNameBox->getText();
    // In save mode an empty name is accepted, giving a path that ends in the separator.
    if (type == FILE_LOAD && name[0] == '\0') {
        statusLabel->setLabelText("Please enter a file");
        return;
    }
    char* const path = joinPath(folder, name);
    if (!path) {
        return;
    }
    if (type == FILE_LOAD && !fileExist(path)) {
        statusLabel->setLabelText("File not found");
        std::free(path);
        return;
    }
    (*callback)(path);
    std::free(path);
    // The dialog is removed last, after the callback has returned.
    WindowManager::Instance()->remove(this);
}
