// Cost of one frame of a train station: a train of N carriages on a 20-section track of
// lines and half-circle turns that snakes down the screen.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <string>

#include "world/TrainStation.h"

static const int ROWS = 10;
static const int LEFT = 20;
static const int RIGHT = 300;
static const int TOP = 10;
static const int ROW_HEIGHT = 22;

static std::string point(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

// Ten lines joined by ten turns: twenty sections, about 3100 pixels long.
static std::string snakeTrack()
{
    std::string xml = "<track>";
    for (int row = 0; row < ROWS; row++) {
        const int y = TOP + row * ROW_HEIGHT;
        const bool rightwards = row % 2 == 0;
        const int from = rightwards ? LEFT : RIGHT;
        const int to = rightwards ? RIGHT : LEFT;
        xml += "<line startpos='" + point(from, y) + "' endpos='" + point(to, y) + "'/>";
        xml += "<arc startpos='" + point(to, y) + "' endpos='" + point(to, y + ROW_HEIGHT) +
               "' centre='" + point(to, y + ROW_HEIGHT / 2) + "' rotation='" +
               (rightwards ? "clockwise" : "anticlockwise") + "'/>";
    }
    return xml + "</track>";
}

// Colours in turn, so that no run ever forms and the train keeps its length.
static std::string trainElement(int carriages)
{
    static const char* const COLOURS[] = {"blue", "red", "green", "yellow", "orange"};
    std::string xml = "<train speed='2'>" + snakeTrack() + "<carriages>";
    for (int i = 0; i < carriages; i++) {
        xml += std::string("<carriage type='") + COLOURS[i % 5] + "'/>";
    }
    return xml + "</carriages></train>";
}

// A station whose whole train has left it.
static TrainStation* runningStation(const std::string& xml)
{
    TrainStation* const station = new TrainStation();
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "bench.xml",
                                  nullptr, XML_PARSE_NOBLANKS);
    station->load(doc, xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    while (!station->isStationEmpty()) {
        station->animate(LEVEL_PLAYING);
    }
    return station;
}

static void BM_TrainStationAnimate(benchmark::State& state)
{
    const int carriages = static_cast<int>(state.range(0));
    const std::string xml = trainElement(carriages);
    TrainStation* station = runningStation(xml);
    for (auto _ : state) {
        station->animate(LEVEL_PLAYING);
        if (station->getTrainState() == TRAIN_OFF_TRACK) {
            state.PauseTiming();
            delete station;
            station = runningStation(xml);
            state.ResumeTiming();
        }
    }
    if (station->getTrain()->carriageCount() != static_cast<unsigned int>(carriages)) {
        state.SkipWithError("the train lost carriages");
    }
    delete station;
    state.SetComplexityN(carriages);
    state.counters["carriages"] = carriages;
}

BENCHMARK(BM_TrainStationAnimate)
    ->Arg(15)
    ->Arg(30)
    ->Arg(60)
    ->Arg(120)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
