// Base64 both ways: the standard's test vectors, every byte value, and text that is not base64.
#include <gtest/gtest.h>

#include "platform/Base64.h"

using namespace kb;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesAndDecodesTheStandardsVectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(base64Encode(bytesOf(c.plain)), c.encoded) << c.plain;
        const auto back = base64Decode(c.encoded);
        ASSERT_TRUE(back.has_value()) << c.encoded;
        EXPECT_EQ(*back, bytesOf(c.plain)) << c.encoded;
    }
    std::vector<std::uint8_t> every;
    // Counting down from 255 puts the high values first: ff fe fd encodes as "//79", so the end of
    // the alphabet is used from the first group.
    for (int i = 0; i < 256; ++i) every.push_back(static_cast<std::uint8_t>(255 - i));
    // The lengths leave 1, 0 and 2 bytes after the last whole group of three (256 = 3 * 85 + 1),
    // so the encoding ends in two, no and one "=".
    for (std::size_t n : {256u, 255u, 254u}) {
        const std::vector<std::uint8_t> part(every.begin(), every.begin() + static_cast<long>(n));
        EXPECT_EQ(base64Decode(base64Encode(part)), part) << n;
    }
}

TEST(Base64, RefusesWhatIsNotBase64) {
    // Wrong lengths, foreign characters, misplaced padding and whitespace are each refused, even a
    // single trailing newline.
    for (const char* bad : {"Zg=", "Zm9", "Zm9v!", "Zm=v", "=Zm9", "Zg==Zg==", "Zm9v\n", "Z===", "Zm 9"})
        EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
}

}  // namespace
