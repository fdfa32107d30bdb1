/*
 * Holds a label's text in its own fixed buffer and draws it through the theme, top-left aligned in
 * the rectangle from its position to (x2, y2).
 */
#include "widgets/Label.h"

#include <cstdio>

#include "frame/Theme.h"

Label::Label(const Point topLeft, const Point bottomRight)
    : IWidget(topLeft), x2(bottomRight.x), y2(bottomRight.y), font(FONT_DIALOG)
{
    text[0] = '\0';
}

Label::Label(const Rect r) : IWidget(Point(r.x1, r.y1)), x2(r.x2), y2(r.y2), font(FONT_DIALOG)
{
    text[0] = '\0';
}

void Label::setLabelText(const char* newText)
{
    // Null becomes empty text, which draw skips.
    std::snprintf(text, sizeof(text), "%s", newText ? newText : "");
}

double Label::getWidth() const
{
    return static_cast<double>(x2) - position.x;
}

void Label::setWidth(const double width)
{
    // Only the right edge moves; the position stays.
    x2 = static_cast<float>(position.x + width);
}

// The text is drawn as it stands: a '%' in it is an ordinary character.
void Label::draw(SDL_Surface* target)
{
    if (text[0] == '\0') {
        return;
    }
    const Rect area(position.x, position.y, x2, y2);
    Theme::Instance()->drawText(target, font, area, VALIGN_TOP, HALIGN_LEFT, "%s", text);
}
