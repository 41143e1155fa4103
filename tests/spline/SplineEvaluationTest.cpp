// Curve evaluation: the Bezier helper, the fraction-to-segment lookup and point sampling.
#include <gtest/gtest.h>

#include <cmath>

#include "spline/CurvewrightVector3Extensions.h"
#include "spline/SplineFormer.h"
#include "tests/spline/SplineFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using kb::Vector3;
using Ext = CurvewrightVector3Extensions;

void expectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-4f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

splinetest::SplineSpec specOf(std::vector<Vector3> positions, bool loop = false) {
    splinetest::SplineSpec s;
    for (const Vector3& p : positions) s.nodes.push_back({p});
    s.loop = loop;
    return s;
}

TEST(CurvewrightVector3ExtensionsTest, BezierClampsItsParameterAndHitsItsEnds) {
    const Vector3 p0{1, 2, 3}, p1{4, 0, 0}, p2{0, 5, 0}, p3{7, 8, 9};
    struct Case {
        float t;
        Vector3 expected;
    };
    for (const Case& c : {Case{-0.5f, p0}, Case{0.0f, p0}, Case{1.0f, p3}, Case{1.7f, p3},
                          Case{0.5f, (p0 + p1 * 3.0f + p2 * 3.0f + p3) * 0.125f}})
        expectNear(c.expected, Ext::Bezier(p0, p1, p2, p3, c.t), 1e-6f);
}

TEST(CurvewrightVector3ExtensionsTest, MulAndInverseLerp) {
    EXPECT_EQ((Vector3{2, -6, 0.5f}), Ext::Mul({1, 2, -1}, {2, -3, -0.5f}));
    EXPECT_FLOAT_EQ(0.25f, Ext::InverseLerp({1, 1, 1}, {1, 1, 9}, {0, 2, 0}));
    EXPECT_FLOAT_EQ(1.0f, Ext::InverseLerp({0, 0, 0}, {1, 0, 0}, {0, 5, 0}));  // clamped
    EXPECT_FLOAT_EQ(0.0f, Ext::InverseLerp({3, 3, 3}, {3, 3, 3}, {1, 0, 0}));  // no length
}

TEST(SplineEvaluationTest, TwoNodesAreSampledEvenlyInParameterNotDistance) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf({{0, 0, 0}, {10, 0, 0}})));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    EXPECT_FLOAT_EQ(10.0f, sf.Nodes[0]->DistanceToNext());
    EXPECT_FLOAT_EQ(10.0f, sf.SplineLength());
    // x(t) = 10 (3t^2 - 2t^3): zero-length handles at both clamped ends.
    const auto points = sf.GetSplinePoints(5);
    ASSERT_EQ(5u, points.size());
    const float xs[] = {0.0f, 1.5625f, 5.0f, 8.4375f, 10.0f};
    for (int i = 0; i < 5; ++i) expectNear({xs[i], 0, 0}, points[static_cast<size_t>(i)]);
}

TEST(SplineEvaluationTest, PointsFollowTheSplineObjectsTransform) {
    splinetest::SplineSpec s = specOf({{0, 0, 0}, {10, 0, 0}});
    s.position = {5, 1, -3};
    s.rotation = {0, 90, 0};
    s.scale = {2, 2, 2};
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(s));
    const auto points = w.component<SplineFormer>("Road").GetSplinePoints(5);
    // +90 degrees about up turns local +x into world -z; the scale doubles the distances.
    const float xs[] = {0.0f, 1.5625f, 5.0f, 8.4375f, 10.0f};
    for (int i = 0; i < 5; ++i) expectNear({5, 1, -3 - 2 * xs[i]}, points[static_cast<size_t>(i)]);
}

struct NodeTCase {
    float fullT;
    int index;
    float t;
};
class GetNodeT : public ::testing::TestWithParam<NodeTCase> {};

TEST_P(GetNodeT, FindsTheSegmentAndItsLocalParameter) {
    // Nodes at x = 0, 16, 32: both segments have control polygons of length 16, the spline 32.
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf({{0, 0, 0}, {16, 0, 0}, {32, 0, 0}})));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    ASSERT_FLOAT_EQ(32.0f, sf.SplineLength());
    int index = -7;
    const float t = sf.GetNodeT(GetParam().fullT, index);
    EXPECT_EQ(GetParam().index, index);
    EXPECT_FLOAT_EQ(GetParam().t, t);
}
INSTANTIATE_TEST_SUITE_P(Fractions, GetNodeT,
                         ::testing::Values(NodeTCase{0.0f, 0, 0.0f}, NodeTCase{0.25f, 0, 0.5f},
                                           // exactly on a node: the segment that starts there
                                           NodeTCase{0.5f, 1, 0.0f}, NodeTCase{0.75f, 1, 0.5f},
                                           NodeTCase{1.0f, 2, 1.0f}, NodeTCase{1.5f, 2, 1.0f},
                                           // not clamped: the Bezier evaluation clamps it
                                           NodeTCase{-0.5f, 0, -1.0f}));

TEST(SplineEvaluationTest, ASinglePointIsTheEndOfTheSpline) {
    for (bool loop : {false, true}) {
        kb::test::TestWorld w;
        w.load(splinetest::sceneText(specOf({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {3, 0, 3}}, loop)));
        SplineFormer& sf = w.component<SplineFormer>("Road");
        const auto points = sf.GetSplinePoints(1);
        ASSERT_EQ(1u, points.size());
        // Open: the last node. Closed: the last node sits on the first, where the closing segment ends.
        expectNear(loop ? Vector3{0, 0, 0} : Vector3{3, 0, 3}, points[0]);
        expectNear(points[0], sf.GetSplinePoints(7).back());
    }
}

TEST(SplineEvaluationTest, SamplingCountsBelowOne) {
    kb::test::TestWorld w;
    w.load(splinetest::sceneText(specOf({{0, 0, 0}, {10, 0, 0}})));
    SplineFormer& sf = w.component<SplineFormer>("Road");
    EXPECT_TRUE(sf.GetSplinePoints(0).empty());
    EXPECT_THROW(sf.GetSplinePoints(-1), std::invalid_argument);
}

TEST(SplineEvaluationTest, AZeroLengthSegmentGivesFinitePoints) {
    // Editing: a node inserted between two others starts with no length of its own, while its left neighbour
    // still holds its old length. A lookup landing on it would divide zero by zero.
    kb::test::TestWorld w;
    w->setPlaying(false);
    w.load(splinetest::sceneText(specOf({{0, 0, 0}, {10, 0, 0}})));
    w.step();
    SplineFormer& sf = w.component<SplineFormer>("Road");
    sf.AddNodeImmediately(sf.Nodes[1].get());
    int index = -1;
    const float t = sf.GetNodeT(0.0f, index);
    EXPECT_EQ(1, index);
    EXPECT_EQ(0.0f, t);
    for (const Vector3& p : sf.GetSplinePoints(9)) EXPECT_TRUE(p.isFinite());

    // Two nodes on one spot: a spline of no length at all.
    kb::test::TestWorld w2;
    w2.load(splinetest::sceneText(specOf({{4, 0, 4}, {4, 0, 4}})));
    for (const Vector3& p : w2.component<SplineFormer>("Road").GetSplinePoints(5)) expectNear({4, 0, 4}, p);
}

}  // namespace
