/*
 * Checks how the global tables of vertices and faces become screen segments, and how a turn moves
 * the vertices. A test first loads a sample mesh or clears the tables and stores into them
 * directly, because their contents outlive a test. Where it rotates, it calls set_turning before
 * turn_mesh. Drawing then hands each segment to a callback that gathers them in a vector for
 * comparison.
 */
#include "meshview/wireframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meshview/mesh.h"
#include "meshview/turning.h"
#include "mesh_fixtures.h"

namespace {

using meshview::faces;
using meshview::ScreenPoint;
using meshview::vertices;

struct Segment {
    int x1, y1, x2, y2;
    bool operator==(const Segment&) const = default;
};

// The context must point to a std::vector<Segment>; the cast from void* cannot check it.
void collect(ScreenPoint from, ScreenPoint to, void* context) {
    static_cast<std::vector<Segment>*>(context)->push_back({from.x, from.y, to.x, to.y});
}

// Segments emitted before a fault are returned too, so a caller can see how far the drawing got.
std::vector<Segment> segments(uint8_t expected_fault = 0) {
    std::vector<Segment> out;
    EXPECT_EQ(meshview::draw_wireframe(collect, &out), expected_fault);
    return out;
}

TEST(Wireframe, SmoothingNumberLeavesOutTheEdgesAtItsSlot) {
    ASSERT_EQ(meshtest::read_bytes(meshtest::sample_mesh("1")), 0);
    EXPECT_TRUE(segments().empty());

    // With 5 the two edges meeting at (370, 150) are drawn; with 1 above, neither was.
    ASSERT_EQ(meshtest::read_bytes(meshtest::sample_mesh("5")), 0);
    std::vector<Segment> expected = {{270, 150, 370, 150}, {370, 150, 320, 250}};
    EXPECT_EQ(segments(), expected);

    // A negative number names no corner; a face whose flags are all 0 draws nothing.
    ASSERT_EQ(meshtest::read_bytes(meshtest::sample_mesh("-1")), 0);
    EXPECT_EQ(segments().size(), 2u);
    faces[0].ab_visible = faces[0].bc_visible = faces[0].ca_visible = 0;
    faces[0].smoothing = 9;
    EXPECT_TRUE(segments().empty());
}

TEST(Wireframe, CornersOutsideTheMeshOrTheTable) {
    meshview::clear_mesh();
    meshview::vertex_count = 3;
    meshview::face_count = 2;
    vertices[0] = {10, 20, 0};
    vertices[1] = {-10, 5, 0};
    vertices[2] = {1, 1, 1};
    // Slot 7 is beyond vertex_count: it stays at the origin, is never turned, and is drawn at
    // (320, 200). Slot 501 is outside the table: its edges are not drawn.
    faces[0] = {0, 7, 1, 1, 1, 1, -1};
    faces[1] = {0, 501, 1, 1, 1, 1, -1};
    meshview::set_turning();
    meshview::turn_mesh();
    EXPECT_EQ(vertices[7].x, 0.0);
    std::vector<Segment> got = segments();
    // Face 0 gives its edges in the order a-b, b-c, c-a, and face 1 adds one more. A corner
    // outside the table is no fault: segments() still expects 0.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].x2, 320);
    EXPECT_EQ(got[0].y2, 200);
    EXPECT_EQ(got[1].x1, 320);
    EXPECT_EQ(got[1].y1, 200);
    // Face 1 gives only its c-a edge.
    EXPECT_EQ(got[3], got[2]);
}

TEST(Wireframe, ProjectionKeepsTheLow16BitsOfA32BitSum) {
    meshview::clear_mesh();
    struct Case {
        double x, y;
        int16_t sx, sy;
    } cases[] = {
        {0.5, -0.5, 321, 199},
        {-320.5, -200.4, -1, 0},
        {40000.0, -40000.0, -25216, -39800 + 65536},
        {2147483647.0, -2147483647.0, static_cast<int16_t>(0x013F), static_cast<int16_t>(0x00C9)},
    };
    // The screen centre (320, 200) is added after rounding: -320.5 becomes -321 and then -1. 40000
    // gives 40320, which as a signed 16-bit value is 40320 - 65536 = -25216.
    for (const Case& c : cases) {
        vertices[4] = {c.x, c.y, 0};
        ScreenPoint p{0, 0};
        ASSERT_TRUE(meshview::project(4, p)) << c.x;
        EXPECT_EQ(p.x, c.sx) << c.x;
        EXPECT_EQ(p.y, c.sy) << c.y;
    }
    // 3e9 fails in the rounding, before any bits could be cut off; slot 501 fails because it is
    // outside the table.
    vertices[4] = {0, 3e9, 0};
    ScreenPoint p{0, 0};
    EXPECT_FALSE(meshview::project(4, p));
    EXPECT_FALSE(meshview::project(501, p));
}

TEST(Wireframe, CoordinateThatCannotBeRoundedStopsDrawingWith207) {
    ASSERT_EQ(meshtest::read_bytes(meshtest::sample_mesh("5")), 0);
    // Half a unit beyond what rounding accepts. Only edges that touch slot 2 need this value, so
    // a-b still comes out first.
    vertices[2].x = -2147483647.5;
    std::vector<Segment> got = segments(207);
    ASSERT_EQ(got.size(), 1u);  // the edge a-b was drawn before
}

TEST(Turning, OneTurnOfTheSample) {
    ASSERT_EQ(meshtest::read_bytes(meshtest::sample_mesh("5")), 0);
    meshview::set_turning();
    // These are the sine and cosine of 0.01 radian, the angle of one turn.
    EXPECT_NEAR(meshview::turn_sin, 0.009999833334167, 1e-15);
    EXPECT_NEAR(meshview::turn_cos, 0.999950000416665, 1e-15);
    meshview::turn_mesh();
    const double expected[3][3] = {{-49.897502, -50.002485, 0.001575},
                                   {50.097498, -49.992485, 1.001358},
                                   {0.000000, 50.097498, 9.498533}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(vertices[i].x, expected[i][0], 5e-7) << i;
        EXPECT_NEAR(vertices[i].y, expected[i][1], 5e-7) << i;
        EXPECT_NEAR(vertices[i].z, expected[i][2], 5e-7) << i;
    }
    // The same segments as before the turn, since the small shifts vanish in rounding: -49.897502
    // becomes -50, and 320 - 50 is 270.
    std::vector<Segment> expected_segments = {{270, 150, 370, 150}, {370, 150, 320, 250}};
    EXPECT_EQ(segments(), expected_segments);
}

TEST(Turning, ShrinksTowardsTheAxesOverAFullTurn) {
    meshview::clear_mesh();
    meshview::vertex_count = 3;
    vertices[0] = {100, 0, 0};
    meshview::set_turning();
    // 628 turns of 0.01 radian make 6.28, just short of a full circle. Pure rotations would keep
    // the length at 100; here it drops by about 0.005 percent a pass.
    for (int pass = 0; pass < 628; ++pass) meshview::turn_mesh();
    const meshview::Vertex& v = vertices[0];
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 96.86, 0.005);
    EXPECT_EQ(vertices[2].x, 0.0);
}

// Counts beyond the table: turning and drawing stop at slot 500.
TEST(Turning, CountsAboveTheTableTouchOnly501Slots) {
    meshview::clear_mesh();
    meshview::vertex_count = 32767;
    meshview::face_count = 32767;
    for (meshview::Vertex& v : vertices) v = {1, 1, 1};
    // Only the a-b flag is set, so the number of segments equals the number of faces drawn.
    for (meshview::Face& f : faces) f = {0, 1, 2, 1, 0, 0, -1};
    meshview::set_turning();
    meshview::turn_mesh();
    EXPECT_NE(vertices[500].y, 1.0);
    EXPECT_EQ(segments().size(), 501u);
}

}  // namespace
