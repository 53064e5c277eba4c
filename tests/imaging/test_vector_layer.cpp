// Geometry of the vector layer: extents, distances and the nearest object.
#include "VectorLayer.h"

#include "CoordinateLimits.h"
#include "LayerObjects.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace imaging;

// Each case passes two corner points, and the expected fields show how the extent is derived. For
// Box, Ellipse and Text the corners are ordered and the size counts both end pixels, so the
// ellipse case (10,40),(5,20) gives left 5, top 20, width 10-5+1 = 6 and height 40-20+1 = 21. A
// Line keeps its start as left/top and its direction in signed sizes: (260,640) to (60,600) gives
// width 60-260+1 = -199 and height -39. (10,10) to (9,10) gives width 0.
TEST(SetExtentFromPoints, InclusiveExtentsAndLineDirection) {
    struct Case {
        ObjectKind kind;
        QPoint a, b;
        int left, top, width, height;
    } cases[] = {
        {ObjectKind::Box, {50, 280}, {349, 479}, 50, 280, 300, 200},
        {ObjectKind::Box, {349, 479}, {50, 280}, 50, 280, 300, 200}, // normalised
        {ObjectKind::Ellipse, {10, 40}, {5, 20}, 5, 20, 6, 21},
        {ObjectKind::Text, {7, 7}, {7, 7}, 7, 7, 1, 1},
        {ObjectKind::Line, {60, 600}, {260, 640}, 60, 600, 201, 41},
        {ObjectKind::Line, {260, 640}, {60, 600}, 260, 640, -199, -39}, // direction kept
        {ObjectKind::Line, {10, 10}, {9, 10}, 10, 10, 0, 1},
    };
    for (const Case& c : cases) {
        VectorObject o;
        o.kind = c.kind;
        SetExtentFromPoints(o, c.a, c.b);
        EXPECT_EQ(o.left, c.left);
        EXPECT_EQ(o.top, c.top);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        // Only lines are checked this way. For the backward line, right() is 260-199-1 = 60 and
        // bottom() is 640-39-1 = 600, which is b again. For a box given its corners in reverse
        // order, b is the top-left corner, so it would not come back.
        if (c.kind == ObjectKind::Line) {
            // The end point comes back as start + extent - 1.
            EXPECT_EQ(QPoint(o.right(), o.bottom()), c.b);
        }
    }
}

// bounds() orders a backward line's corners. A line with left 260 and width -199 reaches x 60, so
// its bounds run from (60,600) to (260,640), both corners inclusive: 201 x 41.
TEST(VectorObjectBounds, NormalisedAlsoForBackwardLines) {
    EXPECT_EQ(MakeObject(ObjectKind::Line, 260, 640, -199, -39).bounds(),
              QRect(QPoint(60, 600), QPoint(260, 640)));
    EXPECT_EQ(MakeObject(ObjectKind::Box, 50, 280, 300, 200).bounds(), QRect(50, 280, 300, 200));
}

// Handles come from add() and stay tied to one object. A second remove of the same handle fails,
// and d differs from the removed b. handles() and handleAt() follow insertion order without the
// removed entries, so index 1 is c. Index 3 is past the three live objects and gives kNoObject.
TEST(VectorLayer, HandlesAreStableAndNeverReused) {
    VectorLayer layer;
    const ObjectHandle a = layer.add(MakeObject(ObjectKind::Box, 0, 0, 5, 5));
    const ObjectHandle b = layer.add(MakeObject(ObjectKind::Line, 1, 2, 5, 5));
    const ObjectHandle c = layer.add(MakeObject(ObjectKind::Text, 1, 2, 5, 5));
    EXPECT_TRUE(layer.remove(b));
    EXPECT_FALSE(layer.remove(b));
    const ObjectHandle d = layer.add(MakeObject(ObjectKind::Ellipse, 9, 9, 5, 5));
    EXPECT_NE(d, b);
    EXPECT_EQ(layer.handles(), (QList<ObjectHandle>{a, c, d}));
    EXPECT_EQ(layer.handleAt(1), c);
    EXPECT_EQ(layer.handleAt(3), kNoObject);
    EXPECT_EQ(layer.object(c)->kind, ObjectKind::Text);
    EXPECT_EQ(layer.object(b), nullptr);
    EXPECT_EQ(layer.findAt(1, 2), c); // b at the same place is gone
    EXPECT_EQ(layer.findAt(2, 1), kNoObject);
    // clear() empties the layer and invalidates every earlier handle. The handle of a later add
    // still differs from a, so clearing does not restart the handles.
    layer.clear();
    EXPECT_EQ(layer.count(), 0);
    EXPECT_EQ(layer.object(a), nullptr);
    EXPECT_FALSE(layer.contains(c));
    EXPECT_NE(layer.add(VectorObject{}), a);
}

// There are 50 boxes whose left equals their index. After removals at 0, 17, 18, 31 and 49, 45
// remain. Positions 0 to 15 hold original 1 to 16, and position 16 skips the removed 17 and 18 to
// reach 19.
TEST(VectorLayer, EveryHandleStillFindsItsObjectAfterRemovalsFromTheMiddle) {
    VectorLayer layer;
    QList<ObjectHandle> handles;
    for (int i = 0; i < 50; ++i)
        handles.append(layer.add(MakeObject(ObjectKind::Box, i, i, 5, 5)));
    for (int i : {0, 17, 18, 31, 49})
        ASSERT_TRUE(layer.remove(handles[i]));
    for (int i = 0; i < 50; ++i) {
        const VectorObject* o = layer.object(handles[i]);
        const bool removed = i == 0 || i == 17 || i == 18 || i == 31 || i == 49;
        // Streaming i names the failing index when an expectation breaks.
        EXPECT_EQ(o == nullptr, removed) << i;
        if (o) {
            EXPECT_EQ(o->left, i);
        }
    }
    EXPECT_EQ(layer.count(), 45);
    EXPECT_EQ(layer.handleAt(16), handles[19]);
}

// add() clamps each field to plus or minus kMaxCoordinate. INT_MAX and INT_MIN become k and -k,
// and k+1 becomes k. Sizes of 1 and ordinary values pass through unchanged.
TEST(VectorLayer, ExtremePositionsAndSizesAreClampedOnTheWayIn) {
    const int k = kMaxCoordinate;
    struct Case {
        int left, top, width, height;
        int expectLeft, expectTop, expectWidth, expectHeight;
    } cases[] = {
        {INT_MAX, INT_MIN, INT_MAX, INT_MIN, k, -k, k, -k},
        {k, -k, k, -k, k, -k, k, -k},
        {k + 1, -k - 1, 1, 1, k, -k, 1, 1},
        {120, 300, 48, 32, 120, 300, 48, 32},
    };
    for (const Case& c : cases) {
        VectorLayer layer;
        const VectorObject* o =
            layer.object(layer.add(MakeObject(ObjectKind::Line, c.left, c.top, c.width, c.height)));
        EXPECT_EQ(QRect(o->left, o->top, o->width, o->height),
                  QRect(c.expectLeft, c.expectTop, c.expectWidth, c.expectHeight))
            << c.left;
        // The far edges of a clamped object are ordinary ints.
        EXPECT_EQ(qint64(o->right()), qint64(o->left) + o->width - 1);
        EXPECT_EQ(qint64(o->bottom()), qint64(o->top) + o->height - 1);
    }
}

// Text counts as a filled rectangle: its edge pixel (147,131) is at distance 0, and (97,96) is 3
// and 4 pixels off the corner, so 5. Box and Ellipse count as outlines, so an inside point
// measures to the nearest edge: (30,50) in the 0..100 box gives 30. In the 101-wide circle of
// radius 50, (50,110) is 60 from the centre, giving 10. A Line is a segment, and the backward one
// ends at 100-99-1 = 0, so (-1,-1) is sqrt 2 away.
TEST(VectorLayer, DistanceByKind) {
    struct Case {
        const char* what;
        VectorObject object;
        QPointF point;
        double distance;
    } cases[] = {
        {"inside text", MakeObject(ObjectKind::Text, 100, 100, 48, 32), {120, 110}, 0},
        {"text edge pixel", MakeObject(ObjectKind::Text, 100, 100, 48, 32), {147, 131}, 0},
        {"left of text", MakeObject(ObjectKind::Text, 100, 100, 48, 32), {90, 110}, 10},
        {"diagonal from text", MakeObject(ObjectKind::Text, 100, 100, 48, 32), {97, 96}, 5},
        {"inside box: nearest edge", MakeObject(ObjectKind::Box, 0, 0, 101, 101), {30, 50}, 30},
        {"box centre", MakeObject(ObjectKind::Box, 0, 0, 101, 101), {50, 50}, 50},
        {"on box outline", MakeObject(ObjectKind::Box, 0, 0, 101, 101), {100, 40}, 0},
        {"outside box", MakeObject(ObjectKind::Box, 0, 0, 101, 101), {103, 104}, 5},
        {"circle centre", MakeObject(ObjectKind::Ellipse, 0, 0, 101, 101), {50, 50}, 50},
        {"inside circle", MakeObject(ObjectKind::Ellipse, 0, 0, 101, 101), {50, 30}, 30},
        {"outside circle", MakeObject(ObjectKind::Ellipse, 0, 0, 101, 101), {50, 110}, 10},
        {"ellipse axis end", MakeObject(ObjectKind::Ellipse, 0, 0, 201, 101), {0, 50}, 0},
        {"inside ellipse near minor axis",
         MakeObject(ObjectKind::Ellipse, 0, 0, 201, 101),
         {100, 40},
         40},
        {"line segment middle", MakeObject(ObjectKind::Line, 0, 0, 101, 1), {50, 7}, 7},
        {"beyond line end", MakeObject(ObjectKind::Line, 0, 0, 101, 1), {103, 4}, 5},
        {"backward line",
         MakeObject(ObjectKind::Line, 100, 100, -99, -99),
         {-1, -1},
         std::sqrt(2.0)},
        {"point line", MakeObject(ObjectKind::Line, 5, 5, 1, 1), {8, 9}, 5},
    };
    // The tolerance covers the floating-point results for ellipses and diagonals.
    for (const Case& c : cases)
        EXPECT_NEAR(VectorLayer::distanceTo(c.object, c.point), c.distance, 1e-6) << c.what;
}

// Picture 1000 x 800, visible part (0,0)-(999,599).
class Nearest : public ::testing::Test {
protected:
    // scoreText covers 120..167 x 300..331, cross covers 380..419 x 334..373, and the box outline
    // spans 600..699 x 100..199. All three lie inside visible (y up to 599).
    VectorLayer layer;
    const QRect visible{0, 0, 1000, 600};
    ObjectHandle scoreText = layer.add(MakeObject(ObjectKind::Text, 120, 300, 48, 32));
    ObjectHandle cross = layer.add(MakeObject(ObjectKind::Text, 380, 334, 40, 40));
    ObjectHandle box = layer.add(MakeObject(ObjectKind::Box, 600, 100, 100, 100));
};

// The hidden text and the line at y 650 are the two nearest objects to (500,640), yet cross wins
// at about 279 pixels (81 across, 267 down). So both invisible objects and those outside the
// visible rectangle are skipped.
TEST_F(Nearest, Cases) {
    VectorObject hidden =
        MakeObject(ObjectKind::Text, 450, 560, 100, 40); // nearer than the rest, but hidden
    hidden.visible = false;
    layer.add(hidden);
    layer.add(MakeObject(ObjectKind::Line, 0, 650, 1000, 1)); // lies below the visible part

    // maxDistance -1 puts no limit on distance. With a limit of 10, (709,150) is exactly 10 from
    // the box's right edge at 699 and is accepted, while (710,150) at 11 is refused.
    struct Case {
        const char* what;
        QPointF point;
        double maxDistance;
        ObjectHandle expected;
    } cases[] = {
        {"inside the score text", {130, 310}, -1, scoreText},
        // Near the cross but nearer to the score text: the score text wins.
        {"between, nearer the score text", {250, 320}, -1, scoreText},
        {"between, nearer the cross", {300, 340}, -1, cross},
        // Far from everything: the nearest counts, whatever its distance.
        {"far away", {900, 590}, -1, box},
        {"inside box, nearer the outline of the box", {610, 150}, -1, box},
        {"within the limit", {709, 150}, 10, box},
        {"beyond the limit", {710, 150}, 10, kNoObject},
        {"hidden and off-view objects ignored", {500, 640}, -1, cross},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer.nearest(c.point, visible, c.maxDistance), c.expected) << c.what;
}

// The visible rectangle (500,0,500,300) leaves out scoreText, and cross too because cross starts
// at y 334. The box's nearest point to (990,10) is its corner (699,100), which gives hypot(291,
// 90).
TEST_F(Nearest, OnlyMarkVisibleIsFoundFarAway) {
    // Score texts scrolled out of view: the one visible mark is the answer.
    double d = -2;
    EXPECT_EQ(layer.nearest(QPointF(990, 10), QRect(500, 0, 500, 300), -1, &d), box);
    EXPECT_NEAR(d, std::hypot(990 - 699, 100 - 10), 1e-9);
    // The rectangle at y 700 holds no object, and d, set to -2 at first and then to a distance, is
    // overwritten with -1. So the out-parameter is written on failure too.
    EXPECT_EQ(layer.nearest(QPointF(0, 0), QRect(0, 700, 10, 10), -1, &d), kNoObject);
    EXPECT_EQ(d, -1);
}

// twin has the same extent as scoreText, so their distances tie. The earlier object in layer order
// wins until it is removed.
TEST_F(Nearest, TieGoesToTheEarlierObject) {
    const ObjectHandle twin = layer.add(MakeObject(ObjectKind::Text, 120, 300, 48, 32));
    EXPECT_EQ(layer.nearest(QPointF(130, 310), visible), scoreText);
    layer.remove(scoreText);
    EXPECT_EQ(layer.nearest(QPointF(130, 310), visible), twin);
}
