#pragma once

// What every side-by-side benchmark does: time the project's path and the bare work in turn,
// round after round, and print the median of the per-round ratios as "ratio NAME ENGINE VALUE".
// The order alternates (project then bare, bare then project), so that what one side leaves
// warm or cold for the next (caches, the server's buffers, the allocator) falls on both alike.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

template <typename T> double median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return double(values[middle]);
    return (double(values[middle - 1]) + double(values[middle])) / 2;
}

// Each side returns false when it failed; the comparison then prints an error line instead.
// `prepare` runs untimed before each round (a fresh window for the project's side to jump in).
template <typename Prepare, typename Project, typename Bare>
void compare(const char *name, const char *engine, int rounds, Prepare prepare, Project project,
             Bare bare)
{
    std::vector<qint64> projectTimes, bareTimes;
    std::vector<double> ratios;
    QElapsedTimer timer;
    const auto timed = [&timer](auto &side, std::vector<qint64> &times) {
        timer.start();
        if (!side())
            return false;
        times.push_back(std::max<qint64>(1, timer.nsecsElapsed()));
        return true;
    };
    for (int round = 0; round < rounds; ++round) {
        const bool projectFirst = round % 2 == 0;
        if (!prepare()) {
            std::printf("error %s %s prepare\n", name, engine);
            return;
        }
        if (projectFirst && !timed(project, projectTimes)) {
            std::printf("error %s %s\n", name, engine);
            return;
        }
        if (!timed(bare, bareTimes)) {
            std::printf("error %s %s bare\n", name, engine);
            return;
        }
        if (!projectFirst && !timed(project, projectTimes)) {
            std::printf("error %s %s\n", name, engine);
            return;
        }
        ratios.push_back(double(projectTimes.back()) / double(bareTimes.back()));
    }
    std::printf("ratio %s %s %.2f\n", name, engine, median(ratios));
    std::printf("# %s %s project %.1f us bare %.1f us\n", name, engine, median(projectTimes) / 1000,
                median(bareTimes) / 1000);
    std::fflush(stdout);
}

template <typename Project, typename Bare>
void compare(const char *name, const char *engine, int rounds, Project project, Bare bare)
{
    compare(
        name, engine, rounds, [] { return true; }, project, bare);
}

} // namespace bench
