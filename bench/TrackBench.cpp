// Moves per second along a 20-section track of lines, arcs and spirals, and the heap
// allocations a move makes (there should be none).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstddef>

#include "world/Track.h"
#include "world/TrackArc.h"
#include "world/TrackLine.h"
#include "world/TrackSpiral.h"

static long allocations = 0;

void* operator new(std::size_t size)
{
    allocations++;
    void* const p = std::malloc(size ? size : 1);
    if (!p) {
        std::abort();
    }
    return p;
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

// Four rows of a serpentine (line, half circle, line, half circle), then a line, a half
// turn of spiral, a line and a spiral of three turns: 20 sections.
static void buildTrack(Track* track)
{
    for (int row = 0; row < 4; row++) {
        const float y = 10.0f + 40.0f * static_cast<float>(row);
        track->sections.append(new TrackLine(Point(20, y), Point(300, y)));
        track->sections.append(new TrackArc(Point(300, y), Point(300, y + 20),
                                            Point(300, y + 10), ROTATION_CLOCKWISE));
        track->sections.append(new TrackLine(Point(300, y + 20), Point(20, y + 20)));
        track->sections.append(new TrackArc(Point(20, y + 20), Point(20, y + 40),
                                            Point(20, y + 30), ROTATION_ANTICLOCKWISE));
    }
    track->sections.append(new TrackLine(Point(20, 170), Point(100, 170)));
    TrackSpiral* const half = new TrackSpiral(Point(100, 170), Point(100, 200), 0.5,
                                              ROTATION_CLOCKWISE);
    track->sections.append(half);
    const Point e = half->endPosition;
    track->sections.append(new TrackLine(e, Point(60, e.y)));
    track->sections.append(new TrackSpiral(Point(60, e.y), Point(60, e.y - 15), 3.0,
                                           ROTATION_CLOCKWISE));
}

static void moveAlong(benchmark::State& state, const Direction dir)
{
    Track track;
    buildTrack(&track);
    const Point first = track.getTrackStartPosition();
    const Point last = track.sections.tail->data->endPosition;
    const Point home = dir == DIRECTION_FORWARD ? first : last;
    const double step = static_cast<double>(state.range(0)) / 10.0;
    Point p = home;
    const long before = allocations;
    long moves = 0;
    for (auto _ : state) {
        const int result = track.move(&p, dir, step);
        if (result != TRACK_MOVED) {
            p = home;
        }
        benchmark::DoNotOptimize(p);
        moves++;
    }
    state.SetItemsProcessed(moves);
    state.counters["sections"] = static_cast<double>(track.sections.count);
    state.counters["allocs/move"] = static_cast<double>(allocations - before)
                                    / static_cast<double>(moves ? moves : 1);
}

static void BM_TrackMoveForward(benchmark::State& state)
{
    moveAlong(state, DIRECTION_FORWARD);
}

static void BM_TrackMoveBackward(benchmark::State& state)
{
    moveAlong(state, DIRECTION_BACKWARD);
}

// The step in tenths of a pixel: a slow train, a fast one, and a shove across sections.
BENCHMARK(BM_TrackMoveForward)->Arg(5)->Arg(20)->Arg(300);
BENCHMARK(BM_TrackMoveBackward)->Arg(5)->Arg(20)->Arg(300);

BENCHMARK_MAIN();
