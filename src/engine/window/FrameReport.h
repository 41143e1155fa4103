#pragma once
// Frame time statistics of a windowed run: median and 95th percentile of the whole frame and of its parts.
#include <string>
#include <vector>

namespace kb::engine {

class FrameReport {
public:
    // Parts in the order they are printed; `add` takes one duration (seconds) per part and the total.
    explicit FrameReport(std::vector<std::string> parts) : names_(std::move(parts)), samples_(names_.size()) {}
    void add(double totalSeconds, const std::vector<double>& partSeconds);
    size_t frames() const { return totals_.size(); }

    // The q-quantile (0..1) of sorted samples by the nearest-rank rule; 0 without samples.
    static double quantile(std::vector<double> samples, double q);
    // "frame  median 8.31 ms  p95 9.02 ms" and one line per part.
    std::string text(const std::string& heading) const;

private:
    std::vector<std::string> names_;
    std::vector<std::vector<double>> samples_;
    std::vector<double> totals_;
};

}  // namespace kb::engine
