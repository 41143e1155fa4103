/*
 * Gathers frame times in seconds and formats them as a summary in milliseconds. Each add() appends
 * one entry to the totals and to every part's series, so they stay aligned by frame. text()
 * changes nothing stored, so adding can continue after a report.
 */
#include "engine/window/FrameReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kb::engine {

void FrameReport::add(double total, const std::vector<double>& parts, bool sceneSettled) {
    totals_.push_back(total);
    if (sceneSettled) worstSettled_ = std::max(worstSettled_, total);
    // A part missing from this frame counts as 0, and surplus parts are ignored.
    for (size_t i = 0; i < samples_.size(); ++i) samples_[i].push_back(i < parts.size() ? parts[i] : 0.0);
}

double FrameReport::quantile(std::vector<double> s, double q) {
    if (s.empty()) return 0.0;
    std::sort(s.begin(), s.end());
    // Nearest rank, so the result is a measured sample: of 10 values, q 0.95 gives ceil(9.5) = 10,
    // index 9, the largest.
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(s.size()));
    const size_t i = rank < 1.0 ? 0 : static_cast<size_t>(rank) - 1;
    return s[std::min(i, s.size() - 1)];
}

std::string FrameReport::text(const std::string& heading) const {
    std::string out = heading + " (" + std::to_string(totals_.size()) + " frames)\n";
    auto line = [&](const std::string& name, const std::vector<double>& v) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "  %-8s median %7.2f ms   p95 %7.2f ms\n", name.c_str(), quantile(v, 0.5) * 1e3,
                      quantile(v, 0.95) * 1e3);
        out += buf;
    };
    line("frame", totals_);
    for (size_t i = 0; i < names_.size(); ++i) line(names_[i], samples_[i]);
    if (worstSettled_ >= 0.0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "  worst    %7.2f ms after each scene's first second\n", worstSettled_ * 1e3);
        out += buf;
    }
    return out;
}

}  // namespace kb::engine
