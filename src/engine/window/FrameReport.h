#pragma once
// Frame time statistics of a windowed run: median and 95th percentile of the whole frame and of its parts, and
// the longest frame once a scene had its first second (its loading and first uploads are not a stall).
#include <string>
#include <vector>

namespace kb::engine {

class FrameReport {
public:
    // Parts in the order they are printed; `add` takes one duration (seconds) per part and the total, and
    // whether the scene on screen had its first second.
    explicit FrameReport(std::vector<std::string> parts) : names_(std::move(parts)), samples_(names_.size()) {}
    void add(double totalSeconds, const std::vector<double>& partSeconds, bool sceneSettled);
    size_t frames() const { return totals_.size(); }

    // The q-quantile (0..1) of sorted samples by the nearest-rank rule; 0 without samples.
    static double quantile(std::vector<double> samples, double q);
    // "frame  median 8.31 ms  p95 9.02 ms", one line per part, and the worst frame of settled scenes.
    std::string text(const std::string& heading) const;

private:
    std::vector<std::string> names_;
    std::vector<std::vector<double>> samples_;
    std::vector<double> totals_;
    double worstSettled_ = -1.0;  // none yet
};

}  // namespace kb::engine
