#pragma once

// How the same work grows from a small database to a large one, the project's path against the
// bare work: the four (project and bare, on each database) in turn, round after round, so that
// what the machine does meanwhile falls on all alike.
// A round trip to a server process takes longer or shorter by a third with the processor the
// system happens to run it on, for as long as the connection lasts, so the rounds come in
// blocks, each on both connections opened anew, after a few rounds to warm them.

#include "bench/benchcompare.h"
#include "bench/benchdb.h"

#include <QElapsedTimer>
#include <QSqlDatabase>

#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// The project's and the bare work on the small and on the large database, each false when it
// failed; made anew for every block, on the connections as they are then open.
struct GrowthWork
{
    std::function<bool()> projectSmall;
    std::function<bool()> projectLarge;
    std::function<bool()> bareSmall;
    std::function<bool()> bareLarge;
};

struct GrowthRounds
{
    int blocks = 1;
    int warm = 1;
    int timed = 1; // per block
};

using GrowthTimes = std::array<std::vector<qint64>, 4>;

// One block's rounds; false (and an error line) when a piece of work failed.
inline bool timeGrowthBlock(const char *name, const char *engine, const GrowthWork &work,
                            GrowthRounds rounds, GrowthTimes &times)
{
    const std::array<const std::function<bool()> *, 4> steps = {
        &work.projectSmall, &work.projectLarge, &work.bareSmall, &work.bareLarge};
    QElapsedTimer timer;
    for (int round = 0; round < rounds.warm + rounds.timed; ++round) {
        // The project first in even rounds, the bare work in odd ones, and the two databases
        // always in turn: no piece of work follows itself, which would find it warm.
        for (int step = 0; step < 4; ++step) {
            const int w = round % 2 == 0 ? step : (step + 2) % 4;
            timer.start();
            if (!(*steps[size_t(w)])()) {
                std::printf("error %s %s%s\n", name, engine, w >= 2 ? " bare" : "");
                return false;
            }
            if (round >= rounds.warm)
                times[size_t(w)].push_back(timer.nsecsElapsed());
        }
    }
    return true;
}

// Prints "ratio NAME ENGINE VALUE": the project's growth (large over small, the medians of their
// times) over the bare work's, and a comment line with both.
inline void compareGrowth(const char *name, const char *engine, const QSqlDatabase &small,
                          const QSqlDatabase &large, GrowthRounds rounds,
                          const std::function<GrowthWork()> &make)
{
    GrowthTimes times;
    for (int block = 0; block < rounds.blocks; ++block) {
        if (!reopen(small).ok() || !reopen(large).ok()) {
            std::printf("error %s %s: the connections could not be opened again\n", name, engine);
            return;
        }
        if (!timeGrowthBlock(name, engine, make(), rounds, times))
            return;
    }
    const double project = median(times[1]) / median(times[0]);
    const double bare = median(times[3]) / median(times[2]);
    std::printf("ratio %s %s %.2f\n", name, engine, project / bare);
    std::printf("# %s %s project %.2f (%.1f / %.1f us), bare %.2f (%.1f / %.1f us)\n", name, engine,
                project, median(times[1]) / 1e3, median(times[0]) / 1e3, bare,
                median(times[3]) / 1e3, median(times[2]) / 1e3);
    std::fflush(stdout);
}

} // namespace bench
