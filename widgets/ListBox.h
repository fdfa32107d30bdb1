#ifndef QUENDREL_LISTBOX_H
#define QUENDREL_LISTBOX_H

#include <SDL/SDL.h>

#include "frame/List.h"
#include "frame/Types.h"
#include "widgets/Control.h"

// One row of a list box: the text shown and the value its owner reads back (both copies).
struct ListBoxItem {
    ListBoxItem(const char* itemText, const char* itemValue);
    ~ListBoxItem();
    ListBoxItem(const ListBoxItem&) = delete;
    ListBoxItem& operator=(const ListBoxItem&) = delete;

    char* text;
    char* value;
};

// A scrolling list with one selected item. A second click on the selected item within
// DOUBLE_CLICK_MS is a double click; a strip with a thumb at the right edge scrolls the
// view once the items overflow the box. Keys act only while the box has the focus.
class ListBox : public Control {
public:
    explicit ListBox(Rect rect);
    ~ListBox() override;

    void draw(SDL_Surface* target) override;
    bool mouseDown(int mx, int my) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    // The first item added becomes the selection; one beyond the page turns scrolling on
    // and brings the view back to the top.
    void addItem(const char* text, const char* value);
    void clearList();
    bool itemSelected() const { return selection.isValid(); }
    // The selected item's text or value, or null when nothing is selected.
    const char* getSelectedItem() const;
    const char* getSelectedValue() const;
    // Place of the selected item in the list, -1 when nothing is selected.
    int getSelectedIndex() const;
    int getCount() const { return items.count; }
    // The text or value of the item at index, or null outside the list.
    const char* getItemText(int index) const;
    const char* getItemValue(int index) const;

    void setHighLightColour(Uint32 colour) { highlightColour = colour; }
    Uint32 getHighLightColour() const { return highlightColour; }
    void setFont(FontRes f);
    FontRes getFont() const { return font; }
    void setHeight(int h);
    int getHeight() const { return height; }
    void setWidth(int w) { width = w; }
    int getWidth() const { return width; }
    unsigned int getLineHeight() const { return lineHeight; }
    int getVisibleRows() const { return visibleRows; }

    bool getScrolling() const { return scrolling; }
    int getScrollStart() const { return scrollStart; }
    // Both act only while scrolling; the start is held between 0 and the largest start.
    void setScrollStart(int start);
    void moveScrollBar(int delta);
    void calcScrollBarPos();
    // The thumb as last computed.
    SDL_Rect getScrollBar() const { return scrollBar; }
    // The items stay in the order their owner added them.
    void sort() {}

    static const Uint32 DOUBLE_CLICK_MS = 249;
    static const int SCROLL_STEP = 5;

private:
    ListBox(const ListBox&) = delete;
    ListBox& operator=(const ListBox&) = delete;

    const ListBoxItem* itemAt(int index) const;
    void measureRows();
    int largestScrollStart() const;
    int clampScrollStart(int start) const;
    int rowPitch() const { return static_cast<int>(lineHeight) + 2; }
    int rowTop(int k) const;
    void scrollBy(int delta);
    void clickOnStrip(int my);
    void clickOnRows(int mx, int my);
    bool isDoubleClick(Uint32 now) const;
    void drawRows(SDL_Surface* target, const SDL_Rect& area);
    void drawStrip(SDL_Surface* target);

    List<ListBoxItem*> items;
    DListIterator<ListBoxItem*> selection;
    int width;
    int height;
    unsigned int lineHeight;
    int visibleRows;
    bool scrolling;
    int scrollStart;
    int scrollStep;
    SDL_Rect scrollBar;
    Uint32 highlightColour;
    FontRes font;
    Uint32 lastClick;
    bool clickedBefore;
};

#endif
