#pragma once
// An object tree described in a file (car models, coin items), copied into the scene at a pose.
#include <atomic>
#include <memory>
#include <string>

#include "platform/Value.h"

namespace kb {

class Template {
public:
    Template(std::string path, Value root) : path_(std::move(path)), root_(std::move(root)) {}
    const std::string& path() const { return path_; }
    // {"objects": [...]} in scene-file form; the first object without a parent is the root.
    const Value& root() const { return root_; }

    // Whether a trial build of the template has been done (or is under way, for a template that refers to
    // itself): scene files that name a template check it once, when they load, so that a bad template fails
    // the load and not the frame that copies it.
    enum class Check { None, Running, Passed };
    std::atomic<Check>& check() const { return check_; }

private:
    std::string path_;
    Value root_;
    mutable std::atomic<Check> check_{Check::None};
};
using TemplatePtr = std::shared_ptr<const Template>;

}  // namespace kb
