/*
 * Keeps the items in a list, with an iterator into it as the selection and scrollStart as the
 * index of the top drawn row. The row pitch is the font's height plus two pixels, and it gives the
 * number of rows that fit. Each change to the start, font or height recomputes the thumb
 * rectangle, which both drawing and strip clicks read. mouseDown sends a click to the strip or to
 * the rows, and keyPress moves the selection and the view.
 */
#include "widgets/ListBox.h"

#include <cmath>
#include <cstdlib>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Theme.h"

// Gaps between the box's edges and what is drawn inside it.
static const int ROW_MARGIN = 2;
// Pixel sizes. The strip and thumb are measured in from the right edge, and the highlight is
// shortened more while scrolling so it stays clear of the strip.
static const int STRIP_HIT_WIDTH = 15;
static const int STRIP_LEFT = 17;
static const int STRIP_WIDTH = 15;
static const int THUMB_LEFT = 15;
static const int THUMB_WIDTH = 11;
static const int THUMB_INSET = 4;
static const int THUMB_SHORTER = 12;
static const int HIGHLIGHT_SHORTER = 4;
static const int HIGHLIGHT_SHORTER_SCROLLING = 21;

static char* copyOrEmpty(const char* text)
{
    return duplicateString(text ? text : "");
}

static Uint16 unsignedSize(const int size)
{
    // Zero and negative sizes become 0 and sizes past 0xFFFF are capped, so a computed size never
    // wraps in the SDL_Rect.
    if (size <= 0) {
        return 0;
    }
    return size > 0xFFFF ? 0xFFFF : static_cast<Uint16>(size);
}

static SDL_Rect makeRect(const int x, const int y, const int w, const int h)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = unsignedSize(w);
    r.h = unsignedSize(h);
    return r;
}

ListBoxItem::ListBoxItem(const char* itemText, const char* itemValue)
    : text(copyOrEmpty(itemText)), value(copyOrEmpty(itemValue))
{
}

ListBoxItem::~ListBoxItem()
{
    std::free(text);
    std::free(value);
}

ListBox::ListBox(const Rect rect)
    : Control(Point(rect.x1, rect.y1)), selection(&items),
      width(static_cast<int>(std::fabs(rect.x2 - rect.x1))),
      height(static_cast<int>(std::fabs(rect.y2 - rect.y1))), lineHeight(0), visibleRows(0),
      scrolling(false), scrollStart(0), scrollStep(SCROLL_STEP), scrollBar(makeRect(0, 0, 0, 0)),
      highlightColour(0), font(FONT_BUTTON), lastClick(0), clickedBefore(false)
{
    // The rows are measured first, since the thumb position uses visibleRows.
    measureRows();
    calcScrollBarPos();
}

ListBox::~ListBox()
{
    clearList();
}

void ListBox::measureRows()
{
    unsigned int w = 0;
    unsigned int h = 0;
    // The line height is the height of "1" in the font. With a height of 14 the pitch is 16, and a
    // 320-pixel box shows 20 rows.
    Theme::Instance()->textSize(font, &w, &h, "1");
    lineHeight = h;
    visibleRows = height / rowPitch();
}

void ListBox::setFont(const FontRes f)
{
    font = f;
    measureRows();
    calcScrollBarPos();
}

void ListBox::setHeight(const int h)
{
    height = h;
    visibleRows = height / rowPitch();
    calcScrollBarPos();
}

void ListBox::addItem(const char* text, const char* value)
{
    items.append(new ListBoxItem(text, value));
    if (items.count == 1) {
        selection.toFirst();
    }
    if (items.count > visibleRows) {
        scrolling = true;
        scrollStart = 0;
        calcScrollBarPos();
    }
}

void ListBox::clearList()
{
    DListIterator<ListBoxItem*> it(&items);
    it.toFirst();
    while (it.isValid()) {
        // Each item is deleted before its node is removed, as the list holds only pointers.
        delete it.current();
        items.remove(it);
    }
    // The selection is rebound to the now empty list, so it refers to none of the removed nodes.
    selection = DListIterator<ListBoxItem*>(&items);
    scrolling = false;
    scrollStart = 0;
}

const char* ListBox::getSelectedItem() const
{
    return selection.isValid() ? selection.current()->text : nullptr;
}

const char* ListBox::getSelectedValue() const
{
    return selection.isValid() ? selection.current()->value : nullptr;
}

int ListBox::getSelectedIndex() const
{
    int index = 0;
    // The index is found by walking from the head to the selection's node, giving -1 when that
    // node is never met.
    for (const ListNode<ListBoxItem*>* n = items.head; n; n = n->next) {
        if (n == selection.node) {
            return index;
        }
        index++;
    }
    return -1;
}

const ListBoxItem* ListBox::itemAt(const int index) const
{
    int i = 0;
    for (const ListNode<ListBoxItem*>* n = items.head; n; n = n->next, i++) {
        if (i == index) {
            return n->data;
        }
    }
    return nullptr;
}

const char* ListBox::getItemText(const int index) const
{
    const ListBoxItem* const item = itemAt(index);
    return item ? item->text : nullptr;
}

const char* ListBox::getItemValue(const int index) const
{
    const ListBoxItem* const item = itemAt(index);
    return item ? item->value : nullptr;
}

// One past the start that shows the last item on the bottom row, as the strip allows.
int ListBox::largestScrollStart() const
{
    // With 30 items and 20 rows this gives 11.
    return items.count - visibleRows + 1;
}

int ListBox::clampScrollStart(const int start) const
{
    int clamped = start;
    if (clamped > largestScrollStart()) {
        clamped = largestScrollStart();
    }
    // A negative result, as when the page holds more rows than there are items, falls back to 0.
    return clamped < 0 ? 0 : clamped;
}

void ListBox::scrollBy(const int delta)
{
    scrollStart = clampScrollStart(scrollStart + delta);
    calcScrollBarPos();
}

void ListBox::setScrollStart(const int start)
{
    if (!scrolling) {
        return;
    }
    scrollStart = clampScrollStart(start);
    calcScrollBarPos();
}

void ListBox::moveScrollBar(const int delta)
{
    if (!scrolling) {
        return;
    }
    scrollBy(delta);
}

// The thumb's share of the strip follows the share of the items on the page. A page that
// holds every item, a box lower than one row and a thumb longer than its strip are held to
// sizes that fit, so nothing divides by zero and no size wraps below zero.
void ListBox::calcScrollBarPos()
{
    // Without scrolling, the last thumb rectangle is kept as it was.
    if (!scrolling || items.count == 0) {
        return;
    }
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    const int count = items.count;
    // With a height of 320, 20 rows and 40 items, the thumb is 320 * 20 / 40 - 12 = 148 high. At
    // start 10 it sits 4 + 160 * 10 / 20 = 84 below the top. At the largest start, 21, the raw 4 +
    // 168 is held to the lowest place, 320 - 4 - 148 = 168.
    const int rows = visibleRows < 0 ? 0 : (visibleRows > count ? count : visibleRows);
    const int barH = height * rows / count;
    const int span = count - rows;
    const int room = height - 2 * THUMB_INSET;
    int thumbH = barH - THUMB_SHORTER;
    if (thumbH < 1) {
        thumbH = 1;
    }
    if (thumbH > room) {
        thumbH = room < 0 ? 0 : room;
    }
    int thumbY = y + THUMB_INSET;
    if (span > 0) {
        thumbY += (height - barH) * scrollStart / span;
    }
    const int lowest = y + height - THUMB_INSET - thumbH;
    if (thumbY > lowest) {
        thumbY = lowest < y + THUMB_INSET ? y + THUMB_INSET : lowest;
    }
    scrollBar = makeRect(x + width - THUMB_LEFT, thumbY, THUMB_WIDTH, thumbH);
}

int ListBox::rowTop(const int k) const
{
    return static_cast<int>(position.y) + ROW_MARGIN + k * rowPitch();
}

void ListBox::draw(SDL_Surface* target)
{
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    SDL_Rect area = makeRect(x, y, width, height);
    // The box is filled in the active colour and edged, then the rows and the strip are drawn on
    // top.
    SDL_FillRect(target, &area, activeColour);
    drawEdges(target, x, y, width, height);
    drawRows(target, area);
    if (scrolling) {
        drawStrip(target);
    }
}

// The first row is always drawn; the first further row that would pass the bottom edge
// ends the drawing.
void ListBox::drawRows(SDL_Surface* target, const SDL_Rect& area)
{
    Theme* const theme = Theme::Instance();
    const int ax = area.x;
    const int ay = area.y;
    const int aw = area.w;
    const int highlightWidth =
        aw - (scrolling ? HIGHLIGHT_SHORTER_SCROLLING : HIGHLIGHT_SHORTER);
    DListIterator<ListBoxItem*> it(&items);
    it.toFirst();
    // Rows above scrollStart are stepped over, so row k on screen is item scrollStart + k.
    for (int skipped = 0; skipped < scrollStart && it.isValid(); skipped++) {
        it.next();
    }
    for (int k = 0; it.isValid(); it.next(), k++) {
        const int top = ay + ROW_MARGIN + k * rowPitch();
        const int bottom = top + static_cast<int>(lineHeight);
        if (k > 0 && bottom > ay + area.h) {
            break;
        }
        // The selection is matched by node, so only the selected item itself is highlighted.
        if (it.node == selection.node) {
            SDL_Rect row = makeRect(ax + ROW_MARGIN, top, highlightWidth,
                                    static_cast<int>(lineHeight));
            SDL_FillRect(target, &row, highlightColour);
        }
        const Rect textRect(static_cast<float>(ax + ROW_MARGIN), static_cast<float>(top),
                            static_cast<float>(ax + aw), static_cast<float>(bottom));
        theme->drawText(target, font, textRect, VALIGN_CENTRE, HALIGN_LEFT, "%s",
                        it.current()->text);
    }
}

void ListBox::drawStrip(SDL_Surface* target)
{
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    SDL_Rect track = makeRect(x + width - STRIP_LEFT, y + ROW_MARGIN, STRIP_WIDTH,
                              height - 2 * ROW_MARGIN);
    SDL_FillRect(target, &track, highlightColour);
    // SDL_FillRect takes a non-const rect, so the stored thumb is passed as a copy.
    SDL_Rect thumb = scrollBar;
    SDL_FillRect(target, &thumb, activeColour);
}

// Above the thumb pages back, below it pages on. The two are exclusive: a short thumb that
// jumps back past the click must not turn the same click into a page forward.
void ListBox::clickOnStrip(const int my)
{
    // A click within the thumb's height, its ends included, does nothing.
    if (my < scrollBar.y) {
        scrollBy(-scrollStep);
    } else if (my > scrollBar.y + scrollBar.h) {
        scrollBy(scrollStep);
    }
}

bool ListBox::isDoubleClick(const Uint32 now) const
{
    if (!clickedBefore) {
        return false;
    }
    // The gap is taken either way round, so a now earlier than lastClick still gives a positive
    // distance.
    const Uint32 apart = now >= lastClick ? now - lastClick : lastClick - now;
    return apart <= DOUBLE_CLICK_MS;
}

// Rows are tested past the last drawn one too; top and bottom lines themselves miss.
// Nothing of the item is touched after the double-click callback, which may empty and
// refill the list.
void ListBox::clickOnRows(const int mx, const int my)
{
    const int x = static_cast<int>(position.x);
    // Clicks on or left of the margin, and on or past the right edge, select nothing.
    if (mx <= x + ROW_MARGIN || mx >= x + width) {
        return;
    }
    DListIterator<ListBoxItem*> it(&items);
    it.toFirst();
    for (int skipped = 0; skipped < scrollStart && it.isValid(); skipped++) {
        it.next();
    }
    for (int k = 0; it.isValid(); it.next(), k++) {
        const int top = rowTop(k);
        // Rows lie in order down the box, so once a row starts at or below the click, no later row
        // can hold it.
        if (top >= my) {
            return;
        }
        if (my < top + static_cast<int>(lineHeight)) {
            // Only a click on the item already selected can make a double click; the first click
            // on another item just selects it.
            const bool wasSelected = it.node == selection.node;
            selection = it;
            if (wasSelected && isDoubleClick(getTicks())) {
                fireDoubleClickEvent();
            }
            return;
        }
    }
}

bool ListBox::mouseDown(const int mx, const int my)
{
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    // A click outside the box takes the focus away and is reported as not handled.
    if (mx < x || mx > x + width || my < y || my > y + height) {
        active = false;
        return false;
    }
    // Strip clicks only scroll. They set no click time, so they never count toward a double click,
    // and they fire no click event.
    if (scrolling && mx > x + width - STRIP_HIT_WIDTH) {
        clickOnStrip(my);
        active = true;
        return true;
    }
    clickOnRows(mx, my);
    // The time is stored only after clickOnRows, which has to compare against the previous click's
    // time.
    lastClick = getTicks();
    clickedBefore = true;
    active = true;
    // The click event fires after any double-click event caused by the same click.
    fireClickEvent();
    return true;
}

bool ListBox::keyPress(const SDLKey key, SDLMod, unsigned short)
{
    if (!active) {
        return false;
    }
    switch (key) {
    case SDLK_l:
        // l and r jump to the first and last item and bring the view to the top or to the largest
        // start.
        selection.toFirst();
        if (scrolling) {
            scrollStart = 0;
            calcScrollBarPos();
        }
        return true;
    case SDLK_r:
        if (scrolling) {
            scrollStart = clampScrollStart(largestScrollStart());
            calcScrollBarPos();
        }
        selection.toLast();
        return true;
    case SDLK_UP:
        // The view scrolls one row with each step, whether or not the selection has left the page.
        // Stepping past either end brings the selection back to that end.
        selection.previous();
        if (scrolling) {
            scrollBy(-1);
        }
        if (!selection.isValid()) {
            selection.toFirst();
        }
        return true;
    case SDLK_DOWN:
        selection.next();
        if (scrolling) {
            scrollBy(1);
        }
        if (!selection.isValid()) {
            selection.toLast();
        }
        return true;
    default:
        return false;
    }
}
