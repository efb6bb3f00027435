#pragma once

// What every side-by-side benchmark does: time the project's path and the bare work in turn,
// round after round, and print the ratio of their medians as "ratio NAME ENGINE VALUE".

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline double median(std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    return double(times[times.size() / 2]);
}

// Each side returns false when it failed; the comparison then prints an error line instead.
template <typename Project, typename Bare>
void compare(const char *name, const char *engine, int rounds, Project project, Bare bare)
{
    std::vector<qint64> projectTimes, bareTimes;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        if (!project()) {
            std::printf("error %s %s\n", name, engine);
            return;
        }
        projectTimes.push_back(timer.nsecsElapsed());
        timer.start();
        if (!bare()) {
            std::printf("error %s %s bare\n", name, engine);
            return;
        }
        bareTimes.push_back(timer.nsecsElapsed());
    }
    std::printf("ratio %s %s %.2f\n", name, engine, median(projectTimes) / median(bareTimes));
    std::printf("# %s %s project %.1f us bare %.1f us\n", name, engine, median(projectTimes) / 1000,
                median(bareTimes) / 1000);
    std::fflush(stdout);
}

} // namespace bench
