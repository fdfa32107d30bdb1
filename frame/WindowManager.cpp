/*
 * Runs the screen stack. A single instance, made on first use, keeps a list of widgets bottom
 * first, and one shared cursor walks that list. push appends a widget at once unless a clear is
 * pending, in which case the widget waits in pendingWidgets. remove and clear only record the
 * request. processFrame carries out a pending clear, or else the queued removals, before stepping
 * the widgets, so no widget is deleted while one of its own handlers runs.
 */
#include "frame/WindowManager.h"

WindowManager* WindowManager::_instance = nullptr;

WindowManager* WindowManager::Instance()
{
    if (!_instance) {
        _instance = new WindowManager();
    }
    return _instance;
}

// cursor stays bound to widgets for the manager's life and every walk reuses it, so a walk started
// from inside another would move the outer walk's position.
WindowManager::WindowManager()
    : cursor(&widgets), clearPending(false), removePending(false), acceptMouseInput(true),
      changeCount(0)
{
}

WindowManager::~WindowManager()
{
    for (cursor.toFirst(); cursor.isValid(); cursor.next()) {
        delete cursor.current();
    }
}

void WindowManager::push(IWidget* const widget)
{
    // Counted even when the push only waits behind a clear, so getChangeCount sees every request.
    changeCount++;
    if (clearPending) {
        // Kept apart so the pending clear does not delete it; it becomes part of the new stack, in
        // push order.
        pendingWidgets.append(widget);
    } else {
        widgets.append(widget);
    }
}

void WindowManager::remove(IWidget* const widget)
{
    changeCount++;
    // The widget stays on the stack and keeps taking input until processFrame deletes it. A widget
    // removed twice is queued twice, and deleteItems finds it only the first time.
    removePending = true;
    removeQueue.append(widget);
}

void WindowManager::clear()
{
    changeCount++;
    // Nothing is deleted now, because the caller may be one of the widgets that will go.
    clearPending = true;
}

void WindowManager::setAcceptMouseInput(const bool accept)
{
    acceptMouseInput = accept;
}

static bool holds(const List<IWidget*>& list, const IWidget* const widget)
{
    for (const ListNode<IWidget*>* n = list.head; n; n = n->next) {
        if (n->data == widget) {
            return true;
        }
    }
    return false;
}

bool WindowManager::isOnStack(const IWidget* const widget) const
{
    return holds(widgets, widget);
}

bool WindowManager::isLeaving(const IWidget* const widget) const
{
    return (clearPending && isOnStack(widget)) || (removePending && holds(removeQueue, widget));
}

// Deletes the whole stack and makes the widgets pushed since the clear the new one.
// Removals queued for deleted widgets go; those for the new stack wait one more frame.
void WindowManager::clearList()
{
    DListIterator<IWidget*> it(&widgets);
    it.toFirst();
    // The loop has no next(); it advances only through widgets.remove(it).
    while (it.isValid()) {
        delete it.current();
        widgets.remove(it);
    }
    DListIterator<IWidget*> pending(&pendingWidgets);
    for (pending.toFirst(); pending.isValid(); pending.next()) {
        widgets.append(pending.current());
    }
    // Only the list nodes go here, since the widgets now belong to widgets.
    while (pendingWidgets.count > 0) {
        pendingWidgets.removeHead();
    }
    clearPending = false;

    DListIterator<IWidget*> queued(&removeQueue);
    queued.toFirst();
    while (queued.isValid()) {
        // A widget pushed after the clear and then removed is on the new stack and stays queued.
        // Every other entry named a widget the clear has just deleted, so it is dropped.
        if (isOnStack(queued.current())) {
            queued.next();
        } else {
            removeQueue.remove(queued);
        }
    }
    removePending = removeQueue.count > 0;
}

void WindowManager::deleteItems()
{
    DListIterator<IWidget*> queued(&removeQueue);
    for (queued.toFirst(); queued.isValid(); queued.next()) {
        for (cursor.toLast(); cursor.isValid(); cursor.previous()) {
            if (cursor.current() == queued.current()) {
                delete cursor.current();
                // After the break, the inner loop restarts from toLast for the next queued widget,
                // so the changed position is never used.
                widgets.remove(cursor);
                break;
            }
        }
    }
    while (removeQueue.count > 0) {
        removeQueue.removeHead();
    }
    removePending = false;
}

void WindowManager::processFrame(SDL_Surface* const surface)
{
    // A clear takes the whole frame: removals that survive clearList are done only on a later
    // frame, because of the else.
    if (clearPending) {
        clearList();
    } else if (removePending) {
        deleteItems();
    }
    // Each widget polls, animates and draws in turn, bottom first, so higher screens draw over
    // lower ones. Unlike draw(), this pass does not check getVisible.
    for (cursor.toFirst(); cursor.isValid(); cursor.next()) {
        IWidget* const widget = cursor.current();
        widget->pollKeyStates();
        widget->animate();
        widget->draw(surface);
    }
}

bool WindowManager::mouseDown(const int x, const int y)
{
    if (!acceptMouseInput) {
        return false;
    }
    // Top first: the first widget that returns true takes the click, and the widgets beneath never
    // see it.
    for (cursor.toLast(); cursor.isValid(); cursor.previous()) {
        if (cursor.current()->mouseDown(x, y)) {
            return true;
        }
    }
    return false;
}

bool WindowManager::keyPress(const SDLKey key, const SDLMod mod, const unsigned short unicode)
{
    for (cursor.toLast(); cursor.isValid(); cursor.previous()) {
        if (cursor.current()->keyPress(key, mod, unicode)) {
            return true;
        }
    }
    return false;
}

void WindowManager::setActive(const bool value)
{
    for (cursor.toFirst(); cursor.isValid(); cursor.next()) {
        cursor.current()->setActive(value);
    }
}

void WindowManager::animate()
{
    for (cursor.toFirst(); cursor.isValid(); cursor.next()) {
        cursor.current()->animate();
    }
}

void WindowManager::pollKeyStates()
{
    for (cursor.toFirst(); cursor.isValid(); cursor.next()) {
        cursor.current()->pollKeyStates();
    }
}

void WindowManager::draw(SDL_Surface* const surface)
{
    for (cursor.toFirst(); cursor.isValid(); cursor.next()) {
        if (cursor.current()->getVisible()) {
            cursor.current()->draw(surface);
        }
    }
}

// Index 0 is the bottom; a negative or too large index gives null.
IWidget* WindowManager::getAt(const int index) const
{
    int i = 0;
    for (ListNode<IWidget*>* n = widgets.head; n; n = n->next, i++) {
        if (i == index) {
            return n->data;
        }
    }
    return nullptr;
}

void WindowManager::reset()
{
    // The first pass deletes the stack and promotes the pending widgets; the second deletes those
    // too. Example: with stack A, B and pending C, the first pass leaves the stack as C and the
    // second leaves it empty.
    clearList();
    clearList();
    while (removeQueue.count > 0) {
        removeQueue.removeHead();
    }
    removePending = false;
}
