#pragma once
// An object tree described in a file (car models, coin items), copied into the scene at a pose.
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

private:
    std::string path_;
    Value root_;
};
using TemplatePtr = std::shared_ptr<const Template>;

}  // namespace kb
