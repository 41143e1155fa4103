// Runs test code on a thread with a small stack, so that a walk that recursed once per level of a deep tree
// overflows it at any build's frame size.
#pragma once

#include <cstddef>
#include <functional>

namespace kb::test {

// Runs `body` on a thread of its own with a stack of `bytes` and waits for it; gtest's failures there count as
// the test's.
void onSmallStack(std::size_t bytes, const std::function<void()>& body);

}  // namespace kb::test
