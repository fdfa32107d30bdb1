/*
 * The default constructor takes keyStates from GP2X_GetKeyStateArray; the other two leave it null.
 */
#include "frame/IWidget.h"

#include "frame/GP2X.h"

IWidget::IWidget()
    : position(0.0f, 0.0f), keyStates(GP2X_GetKeyStateArray(nullptr)), active(false), visible(true)
{
}

IWidget::IWidget(const Point p) : position(p), keyStates(nullptr), active(false), visible(true) {}

IWidget::IWidget(const int x, const int y)
    : position(static_cast<float>(x), static_cast<float>(y)), keyStates(nullptr), active(false),
      visible(true)
{
}
