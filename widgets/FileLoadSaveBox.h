#ifndef QUENDREL_FILELOADSAVEBOX_H
#define QUENDREL_FILELOADSAVEBOX_H

#include <SDL/SDL.h>

#include "widgets/Callback.h"
#include "widgets/Window.h"

class Label;
class ListBox;
class TextBox;

enum FileLoadSaveType {
    FILE_LOAD = 0,
    FILE_SAVE = 1
};

// The editor's modal file dialog: the folders and then the files of a folder, a name in a
// text box, and "Ok" handing folder + "/" + name to the caller's callback. In load mode
// the name is required and the file must exist. A double click on ".." goes up, on a
// name with a dot takes it as the file name, on any other name enters it as a folder.
// The dialog removes itself through the screen stack.
class FileLoadSaveBox : public Window {
public:
    // The callback is cloned; path (may be null) holds a folder and a file name, the
    // working folder standing in for a missing folder.
    FileLoadSaveBox(SDL_Surface* screen, Callback1Base<const char*>& chosen,
                    FileLoadSaveType mode, const char* path);
    ~FileLoadSaveBox() override;

    void refreshFileList();
    void listDoubleClick();
    void cancel();
    void load();

    const char* getFolder() const { return folder; }
    FileLoadSaveType getType() const { return type; }
    ListBox* getFileList() const { return fileList; }
    TextBox* getFileNameBox() const { return fileNameBox; }
    const char* getStatusText() const;

    static const int FOLDER_SIZE = 256;
    static const int MAX_NAMES = 1024;
    static const int NAME_LIMIT = 100;

private:
    void takeFolderOf(const char* path, const char** fileName);
    bool setFolder(const char* start, size_t count);
    void useWorkingFolder();
    void enterFolder(const char* name);
    void goUp();
    void buildControls(const char* fileName);

    FileLoadSaveType type;
    Label* statusLabel;
    TextBox* fileNameBox;
    ListBox* fileList;
    char folder[FOLDER_SIZE];
    Callback1Base<const char*>* callback;
};

#endif
