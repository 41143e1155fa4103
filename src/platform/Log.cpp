/*
 * Hands each log line to all registered captures, then to a coloured spdlog logger on stderr. The
 * level helpers funnel into write(), while captures add and remove themselves from a shared list.
 * One mutex guards both that list and the lines stored in the captures, so lines can be read while
 * other threads log.
 */
#include "platform/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kb::log {
namespace {
std::mutex& captureMutex() {
    static std::mutex m;
    return m;
}
std::vector<Capture*>& captures() {
    static std::vector<Capture*> c;
    return c;
}
bool& consoleEnabled() {
    static bool enabled = true;
    return enabled;
}
// Reads the environment once, on the first call; the value must be exactly "debug", and later
// changes to the variable have no effect.
bool debugOnConsole() {
    static const bool on = [] {
        const char* v = std::getenv("KERBSTONE_LOG");
        return v && std::string(v) == "debug";
    }();
    return on;
}
spdlog::logger& console() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("kerbstone");
        l->set_pattern("%v");  // the system's lines stand as they are
        return l;
    }();
    return *logger;
}
}  // namespace

void write(Level level, std::string_view line) {
    {
        // The lock ends with this block, so console output does not hold up readers of captures.
        std::lock_guard lock(captureMutex());
        for (Capture* c : captures()) c->add(level, line);
    }
    if (!consoleEnabled()) return;
    switch (level) {
        case Level::Debug:
            // Goes out through info() because an spdlog logger drops debug() calls at its default
            // level.
            if (debugOnConsole()) console().info("{}", line);
            break;
        case Level::Info: console().info("{}", line); break;
        case Level::Warning: console().warn("warning: {}", line); break;
        case Level::Error: console().error("error: {}", line); break;
    }
}

void debug(std::string_view line) { write(Level::Debug, line); }
void info(std::string_view line) { write(Level::Info, line); }
void warning(std::string_view line) { write(Level::Warning, line); }
void error(std::string_view line) { write(Level::Error, line); }
void setConsoleEnabled(bool enabled) { consoleEnabled() = enabled; }

Capture::Capture() {
    std::lock_guard lock(captureMutex());
    captures().push_back(this);
}

// Unregisters under the lock, so write() cannot be adding to this capture while it goes away.
Capture::~Capture() {
    std::lock_guard lock(captureMutex());
    auto& c = captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// Runs with captureMutex already held by write(); locking here would deadlock, as std::mutex is
// not recursive.
void Capture::add(Level level, std::string_view text) { lines_.push_back({level, std::string(text)}); }

std::vector<Capture::Line> Capture::lines() const {
    std::lock_guard lock(captureMutex());
    return lines_;
}

std::vector<std::string> Capture::texts() const {
    std::lock_guard lock(captureMutex());
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

// Takes no lock itself, because count() does.
bool Capture::contains(std::string_view text) const { return count(text) > 0; }

int Capture::count(std::string_view text) const {
    std::lock_guard lock(captureMutex());
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

int Capture::errorCount() const {
    std::lock_guard lock(captureMutex());
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.level == Level::Error; }));
}

void Capture::clear() {
    std::lock_guard lock(captureMutex());
    lines_.clear();
}

}  // namespace kb::log
