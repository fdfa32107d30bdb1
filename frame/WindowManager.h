#ifndef QUENDREL_WINDOWMANAGER_H
#define QUENDREL_WINDOWMANAGER_H

#include "frame/IWidget.h"
#include "frame/List.h"

// The screen stack. It owns every widget pushed onto it, steps them bottom up once a
// frame and offers input top down. Removals and clears wait for the next frame, so a
// screen may close or replace itself from inside its own handler.
class WindowManager {
public:
    static WindowManager* Instance();
    virtual ~WindowManager();

    virtual void setActive(bool value);
    virtual void animate();
    virtual void pollKeyStates();
    virtual void draw(SDL_Surface* surface);
    virtual bool mouseDown(int x, int y);
    virtual bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode);

    void push(IWidget* widget);
    void remove(IWidget* widget);
    void clear();
    void processFrame(SDL_Surface* surface);
    void setAcceptMouseInput(bool accept);

    // Whether the widget has handed over: a clear asked for will delete it, or its removal
    // is queued. Such a screen still takes input until the next frame and must not act on
    // it again (a second key in the same frame would ask for a second next screen).
    bool isLeaving(const IWidget* widget) const;
    // How many pushes, removals and clears have been asked for so far; the frame loop
    // compares it around a key to see whether the key changed the screen.
    unsigned long getChangeCount() const { return changeCount; }

    // What is on the stack now, bottom first (tests and tools look).
    int getCount() const { return widgets.count; }
    IWidget* getTop() const { return widgets.tail ? widgets.tail->data : nullptr; }
    IWidget* getAt(int index) const;
    // Deletes everything, pending or not, at once (a test or tool starting afresh).
    void reset();

private:
    WindowManager();
    void clearList();
    void deleteItems();
    bool isOnStack(const IWidget* widget) const;

    static WindowManager* _instance;
    List<IWidget*> widgets;
    DListIterator<IWidget*> cursor;
    bool clearPending;
    List<IWidget*> pendingWidgets;
    bool removePending;
    List<IWidget*> removeQueue;
    bool acceptMouseInput;
    unsigned long changeCount;
};

#endif
