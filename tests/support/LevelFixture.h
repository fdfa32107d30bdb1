#ifndef QUENDREL_LEVELFIXTURE_H
#define QUENDREL_LEVELFIXTURE_H

#include <string>

#include "frame/Types.h"
#include "tests/support/TestSupport.h"

// What the tests of cannons and levels share besides the bubble theme: a theme with the
// look of a play field, and level documents built in the test.

// Writes a play-field theme (shaded bubbles, a cannon, background, HUD strip and a face
// that reads "Level" and "Time" and the digits) into the tree under a name no earlier test
// used, loads it and makes the test screen the drawing surface. Returns the name.
std::string loadPlayFieldTheme(const TempTree& tree);

// A straight track from one point to another with a fixed queue of carriages, e.g.
// stationXml("160,0", "160,200", "<carriage type=\"red\" number=\"2\"/>", 2.0).
std::string stationXml(const std::string& from, const std::string& to,
                       const std::string& carriages, double speed);
std::string cannonXml(const std::string& attributes, const std::string& bullets);
std::string levelXml(const std::string& cannons, const std::string& stations);

#endif
