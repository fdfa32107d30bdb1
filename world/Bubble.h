#ifndef QUENDREL_BUBBLE_H
#define QUENDREL_BUBBLE_H

#include <SDL/SDL.h>

#include "frame/Types.h"

// The coloured ball that carriages, bullets and the flying remains of a train are made of.
class Bubble {
public:
    explicit Bubble(Colour c);
    Bubble(Colour c, Point p);
    explicit Bubble(SFX s);
    virtual ~Bubble();

    Colour getColour() const { return colour; }
    void setColour(Colour c) { colour = c; }
    SFX getType() const { return type; }
    void setType(SFX s) { type = s; }
    Point getPosition() const { return position; }
    void setPosition(Point p) { position = p; }
    double getSpeedMultiplier() const { return speedMultiplier; }
    void setMaxColour(int n) { maxColour = n; }
    int getMaxColour() const { return maxColour; }
    int getCounter() const { return counter; }
    unsigned int getTimerEnd() const { return timerEnd; }
    bool getTimerStarted() const { return timerStarted; }

    void resetToNormal();
    void startTimer();
    void animate();
    void draw(SDL_Surface* surface);
    void draw(SDL_Surface* surface, Point p);
    bool onScreen(Rect r, bool whole) const;
    void initialise();

    // A colour drawn evenly from the first maxColour colours, never beyond the five.
    Colour randomColour() const;

    static const float RADIUS;

protected:
    Colour colour;
    Point position;
    SFX type;
    double speedMultiplier;
    int maxColour;
    unsigned int timerEnd;
    int counter;
    bool timerStarted;

private:
    void setUpSpecial(SFX s);
    void updateRainbow();
    void updateSpeedTimer();
    GfxRes graphic() const;
};

struct Velocity {
    Velocity() : x(0.0), y(0.0), speed(0.0), angle(0.0) {}
    double x;
    double y;
    double speed;
    double angle;
};

// A bubble that bursts away from where it stood and falls off the screen under gravity.
class ExplodingBubble : public Bubble {
public:
    ExplodingBubble();
    explicit ExplodingBubble(Colour c);
    ExplodingBubble(Colour c, Point p);
    explicit ExplodingBubble(SFX s);

    void animate();
    Velocity getVelocity() const { return velocity; }
    void setVelocity(Velocity v) { velocity = v; }
    bool getBrakesOn() const { return brakesOn; }
    void setBrakesOn(bool on) { brakesOn = on; }

    // Draws the random launch: speed first, then direction.
    void initalise();

    static const double GRAVITY;

protected:
    bool brakesOn;
    Velocity velocity;
};

// An exploding bubble with a short text on it: the closing messages are written in these.
class TextExplodingBubble : public ExplodingBubble {
public:
    TextExplodingBubble();
    explicit TextExplodingBubble(Colour c);
    TextExplodingBubble(Colour c, Point p);
    explicit TextExplodingBubble(SFX s);
    ~TextExplodingBubble() override;
    TextExplodingBubble(const TextExplodingBubble&) = delete;
    TextExplodingBubble& operator=(const TextExplodingBubble&) = delete;

    virtual void animate();
    virtual void draw(SDL_Surface* surface);

    void setText(const char* t);
    const char* getText() const { return text; }
    unsigned int getHalfWidth() const { return halfWidth; }
    unsigned int getHalfHeight() const { return halfHeight; }
    void initialise();

protected:
    char* text;
    unsigned int halfWidth;
    unsigned int halfHeight;
};

#endif
