#ifndef QUENDREL_LABEL_H
#define QUENDREL_LABEL_H

#include <SDL/SDL.h>

#include "frame/IWidget.h"
#include "frame/Types.h"

// Static text, top-left aligned in the rectangle it spans. It takes no input; a window owns
// it like any control.
class Label : public IWidget {
public:
    Label(Point topLeft, Point bottomRight);
    explicit Label(Rect r);
    ~Label() override {}

    void draw(SDL_Surface* target) override;

    // Copies the text; one longer than TEXT_SIZE - 1 characters is cut there.
    void setLabelText(const char* newText);
    const char* getLabelText() const { return text; }
    void setFont(FontRes f) { font = f; }
    FontRes getFont() const { return font; }
    double getWidth() const;
    void setWidth(double width);

    static const int TEXT_SIZE = 1024;

private:
    float x2;
    float y2;
    FontRes font;
    char text[TEXT_SIZE];
};

#endif
