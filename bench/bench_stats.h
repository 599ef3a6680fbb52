#pragma once

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vn::bench {

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// What every measure starts from: the window idle for a moment, as a person leaves it between two
// actions. Run back to back, or right after another measure, a measure finds the machine warmer
// (the checkout's opening from 12-13 ms to 9 ms here), which would flatter the one run second.
inline void settle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Each run of a measure beside its floor (its requests alone) run right after it, so that the
// machine's drift weighs on both alike.
struct Paired
{
    std::vector<double> measured;
    std::vector<double> floor;

    void add(double measuredRun, double floorRun)
    {
        measured.push_back(measuredRun);
        floor.push_back(floorRun);
    }
    // The median of the runs' differences: what the measure adds to its floor.
    double medianAdded() const
    {
        std::vector<double> added;
        for (size_t i = 0; i < measured.size() && i < floor.size(); ++i)
            added.push_back(measured[i] - floor[i]);
        return median(std::move(added));
    }
};

// The paired runs of a program, by the measure's name.
inline std::map<std::string, Paired> &pairedRuns()
{
    static std::map<std::string, Paired> runs;
    return runs;
}

} // namespace vn::bench
