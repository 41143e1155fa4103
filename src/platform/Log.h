#pragma once
// The engine log. Lines are exact texts; tests capture them with log::Capture. Debug lines (the game's
// diagnostics) reach captures always and the console only when KERBSTONE_LOG=debug is set.
#include <string>
#include <string_view>
#include <vector>

namespace kb::log {

enum class Level { Debug, Info, Warning, Error };

void debug(std::string_view line);
void info(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);
void write(Level level, std::string_view line);

// Silences the console (tests, tools that print JSON on stdout); captures still receive every line.
void setConsoleEnabled(bool enabled);

// Collects every line written while it exists (nested captures each get all lines).
class Capture {
public:
    struct Line {
        Level level;
        std::string text;
    };
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> lines() const;
    std::vector<std::string> texts() const;
    bool contains(std::string_view text) const;  // some line equals text
    int count(std::string_view text) const;
    int errorCount() const;  // warnings are not errors
    void clear();

private:
    friend void write(Level, std::string_view);
    void add(Level level, std::string_view text);
    std::vector<Line> lines_;
};

}  // namespace kb::log
