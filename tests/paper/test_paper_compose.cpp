// Composing a paper's answer image from its cut regions over loopback HTTP,
// the thumbnail, the placeholders, the opening zoom and the history split.

#include "HttpGet.h"
#include "ImageView.h"
#include "JpegFiles.h"
#include "PaperComposer.h"
#include "PaperView.h"
#include "ScoreTexts.h"
#include "ScriptedServer.h"
#include "TestPictures.h"
#include "TurnHistory.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

using imaging::ImageView;

namespace {

// White is what composition leaves wherever no picture pixel lands: beside a region narrower than
// the widest one, and over every region whose picture failed.
const QRgb kWhite = qRgb(255, 255, 255);

// Each test composes through a scripted loopback server that answers GetImageFile by the request's
// File value. state carries the ids that form that value and the cut regions, pageViews holds one
// view per page slot, and mainView receives the composed answer image.
class PaperComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // server.address() is the scripted server's loopback host and port, so every picture
        // request the composer sends reaches that server.
        state.ServerUrl = QStringLiteral("http://") + server.address();
        state.PermissionId = QStringLiteral("P1");
        state.StudentId = QStringLiteral("S001");
        state.ImageRoot = QStringLiteral("img");
        // With CutMode 自动 each region is cut from the picture of its page, fetched as picture n
        // for page n; the ready-cut test switches to 定制, where a region's last field names its
        // picture instead.
        state.CutMode = QStringLiteral("自动");
        setPages(2);
    }

    // Rebuilds the page slots and the page views together so that PageSlots, views and pageViews
    // all have count entries, one view per slot.
    void setPages(int count) {
        state.PageCount = count;
        state.PageSlots = QList<PageSlot>(count);
        state.ResetPageSlots();
        views.clear();
        pageViews.clear();
        for (int i = 0; i < count; ++i) {
            // Each view lives on the heap behind its unique_ptr, so the raw pointer kept in
            // pageViews stays valid while the vector grows and reallocates; views owns the views
            // for the fixture's lifetime.
            views.push_back(std::make_unique<ImageView>());
            pageViews.append(views.back().get());
        }
    }

    // The pictures of a paper are fetched together and arrive in any
    // order, so each is served by its File value: picture n of student S001.
    static QString file(int n) { return QStringLiteral("img\\P1\\\\S001_%1.jpg").arg(n); }
    // Registers the reply to the GetImageFile request whose File equals file(n); a non-200 status
    // or a body that is no picture makes that picture fail. The type stays image/jpeg even for PNG
    // bodies, and the PNG tests still expect a composed image, so decoding goes by the bytes.
    void serve(int n, const QByteArray& body, int status = 200,
               const QByteArray& type = "image/jpeg") {
        server.setReplyFor(QStringLiteral("GetImageFile"), "File", file(n), body, status, type);
    }
    // PNG is lossless, so the tests can compare composed pixels with the source picture one for
    // one.
    void serve(int n, const QImage& picture) { serve(n, PngBytes(picture)); }

    // The File values asked for, sorted: requests sent together reach the
    // server in any order.
    QStringList requestedFiles() const {
        // One entry per request made, so a page fetched twice would appear twice and the size
        // checks count fetches.
        QStringList files;
        for (const QByteArray& target : server.requestsFor(QStringLiteral("GetImageFile")))
            files << QueryValue(target, "File");
        files.sort();
        return files;
    }

    // Composes state.Cuts into mainView through the fixture's page slots and page views; the
    // held-page test calls the longer overload with its own cuts and slot table instead.
    paper::ComposeOutcome compose() {
        return paper::ComposeAnswerImage(state, pageViews, mainView);
    }

    ScriptedServer server;
    QtHttpGet http{5000};
    XmlReply xml;
    // Declared after http and xml because members are built in declaration order and state is
    // constructed with both.
    TPublicFuctionObject state{http, xml};
    std::vector<std::unique_ptr<ImageView>> views;
    QList<ImageView*> pageViews;
    ImageView mainView;
};

TEST_F(PaperComposeTest, TwoRegionsOfOnePageCostOneFetchAndStackWithWhiteBesideTheNarrowerOne) {
    const QImage page = MarkedPicture(100, 200, 10);
    serve(1, page);
    // The second field is the page, the next four left, top, right and bottom, the last a picture
    // number. Region 1 is 50 x 30 from (10,20), region 2 is 80 x 30 from (0,100), so the answer is
    // 80 wide and 30 + 30 = 60 high, with columns 50 to 79 white beside region 1.
    state.Cuts = {{1, 1, 10, 20, 60, 50, 0}, {2, 1, 0, 100, 80, 130, 0}};

    const paper::ComposeOutcome outcome = compose();

    // Both regions lie on page 1, which is fetched only once.
    EXPECT_EQ(requestedFiles(), QStringList{QStringLiteral("img\\P1\\\\S001_1.jpg")});
    EXPECT_TRUE(outcome.failedPictures.isEmpty());
    const QImage composed = mainView.image();
    ASSERT_EQ(composed.size(), QSize(80, 60));
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            QRgb expected;
            if (y < 30)
                expected = x < 50 ? page.pixel(10 + x, 20 + y) : kWhite;
            else
                expected = page.pixel(x, 100 + y - 30);
            ASSERT_EQ(composed.pixel(x, y), expected) << x << "," << y;
        }
    }
    // The first page seen takes slot 0 and is marked loaded; slot 1 stays unused, and the page
    // view is left with no selection.
    EXPECT_EQ(state.PageSlots[0].PageNumber, 1);
    EXPECT_TRUE(state.PageSlots[0].Loaded);
    EXPECT_FALSE(state.PageSlots[1].Loaded);
    EXPECT_FALSE(pageViews[0]->hasSelection());
}

TEST_F(PaperComposeTest, RegionsOnTwoPagesFillTwoSlots) {
    const QImage page1 = MarkedPicture(100, 100, 1);
    const QImage page2 = MarkedPicture(100, 100, 2);
    serve(1, page1);
    serve(2, page2);
    // Regions stack in cut order, not grouped by page: pages 1, 2, 1 give three 10-row bands, so
    // row 15 of the answer is row 55 of page 2 (band two starts at row 10, region 2 at row 50).
    state.Cuts = {{1, 1, 0, 0, 40, 10, 0}, {2, 2, 0, 50, 40, 60, 0}, {3, 1, 0, 90, 40, 100, 0}};

    compose();

    EXPECT_EQ(requestedFiles(), (QStringList{QStringLiteral("img\\P1\\\\S001_1.jpg"),
                                             QStringLiteral("img\\P1\\\\S001_2.jpg")}));
    // Slots fill in order of first appearance: page 1 into slot 0, page 2 into slot 1.
    EXPECT_EQ(state.PageSlots[0].PageNumber, 1);
    EXPECT_EQ(state.PageSlots[1].PageNumber, 2);
    const QImage composed = mainView.image();
    ASSERT_EQ(composed.size(), QSize(40, 30));
    EXPECT_EQ(composed.pixel(5, 5), page1.pixel(5, 5));
    EXPECT_EQ(composed.pixel(5, 15), page2.pixel(5, 55));
    EXPECT_EQ(composed.pixel(5, 25), page1.pixel(5, 95));
}

TEST_F(PaperComposeTest, ReadyCutPicturesAreFetchedForEveryRegionAndUsedWhole) {
    // Under 定制 the corner fields are not used; pictures 7 and 8 are fetched by each region's last
    // field and stacked whole.
    state.CutMode = QStringLiteral("定制");
    const QImage cut1 = MarkedPicture(30, 10, 1);
    const QImage cut2 = MarkedPicture(50, 20, 2);
    serve(7, cut1);
    serve(8, cut2);
    state.Cuts = {{1, 1, 0, 0, 5, 5, 7}, {2, 1, 0, 0, 5, 5, 8}};

    compose();

    EXPECT_EQ(requestedFiles(), (QStringList{QStringLiteral("img\\P1\\\\S001_7.jpg"),
                                             QStringLiteral("img\\P1\\\\S001_8.jpg")}));
    const QImage composed = mainView.image();
    // 50 wide from the wider picture and 10 + 20 high; (40,5) lies right of the 30-wide first
    // picture and is white, and (49,29) is (49,19) of the second.
    ASSERT_EQ(composed.size(), QSize(50, 30));
    EXPECT_EQ(composed.pixel(29, 9), cut1.pixel(29, 9));
    EXPECT_EQ(composed.pixel(40, 5), kWhite);
    EXPECT_EQ(composed.pixel(49, 29), cut2.pixel(49, 19));
}

TEST_F(PaperComposeTest, RegionPastTheRightEdgeIsCutAtTheEdge) {
    serve(1, MarkedPicture(100, 100, 1));
    // Right edge 150 on a 100-wide page is clipped to 100: 100 - 70 = 30 columns by 30 - 10 = 20
    // rows.
    state.Cuts = {{1, 1, 70, 10, 150, 30, 0}};

    compose();

    EXPECT_EQ(mainView.image().size(), QSize(30, 20));
}

TEST_F(PaperComposeTest, FailedPictureComposesWhiteAndIsReportedNeverThePreviousPaper) {
    // The page views still hold the previous paper's pictures.
    const QImage previous = MarkedPicture(100, 100, 200);
    pageViews[0]->setImage(previous);
    pageViews[1]->setImage(previous);
    const QImage page2 = MarkedPicture(100, 100, 2);
    // Page 1 answers 404 with text, so both of its regions have no picture.
    serve(1, "missing", 404, "text/plain");
    serve(2, page2);
    state.Cuts = {{1, 1, 0, 0, 40, 10, 0}, {2, 2, 0, 0, 60, 10, 0}, {3, 1, 0, 50, 40, 60, 0}};

    const paper::ComposeOutcome outcome = compose();

    // Page 1 is asked for once; both its regions come out white.
    EXPECT_EQ(requestedFiles().size(), 2);
    EXPECT_EQ(outcome.failedPictures, QStringList{QStringLiteral("img\\P1\\\\S001_1.jpg")});
    const QImage composed = mainView.image();
    // The width 60 comes from region 2; rows 0-9 and 20-29 are page 1's regions and must be white,
    // not the previous paper the page view still held.
    ASSERT_EQ(composed.size(), QSize(60, 30));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            const QRgb expected = (y >= 10 && y < 20) ? page2.pixel(x, y - 10) : kWhite;
            ASSERT_EQ(composed.pixel(x, y), expected) << x << "," << y;
        }
    }
    // The message for the user names the failed File value.
    EXPECT_TRUE(paper::FailedPicturesMessage(outcome.failedPictures)
                    .contains(QStringLiteral("img\\P1\\\\S001_1.jpg")));
}

TEST_F(PaperComposeTest, UnreadablePictureOfTheFirstRegionGivesWhiteOfTheCutSize) {
    serve(1, "not a picture");
    // A larger previous image shows that a failure still replaces what the main view held.
    mainView.setImage(MarkedPicture(300, 300, 99));
    state.Cuts = {{1, 1, 10, 10, 50, 30, 0}};

    const paper::ComposeOutcome outcome = compose();

    EXPECT_EQ(outcome.failedPictures.size(), 1);
    // The white picture is 50 - 10 by 30 - 10; both sides are compared as RGB32 since the test
    // does not fix the composed image's format.
    QImage white(40, 20, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(mainView.image().convertToFormat(QImage::Format_RGB32), white);
}

TEST_F(PaperComposeTest, JpegPagesGiveTheirRegionsPixelForPixel) {
    // JPEG cuts are decoded straight into the answer image, only the rows
    // and columns they need: the pixels must be those of the whole pages.
    const QByteArray page1 = JpegBytes(MarkedPicture(331, 421, 40));
    const QByteArray page2 =
        JpegBytes(MarkedPicture(300, 300, 90).convertToFormat(QImage::Format_Grayscale8));
    serve(1, page1);
    serve(2, page2);
    // Region 2's bottom 301 passes the 300-row page and is cut to rows 150-299, 150 rows. Neither
    // 331 nor 421 is a multiple of 8, so region 3 reaches into partial blocks at both edges.
    state.Cuts = {
        {1, 1, 13, 27, 250, 90, 0}, {2, 2, 7, 150, 300, 301, 0}, {3, 1, 101, 300, 331, 421, 0}};

    const paper::ComposeOutcome outcome = compose();

    EXPECT_TRUE(outcome.failedPictures.isEmpty());
    const QImage whole1 = QImage::fromData(page1).convertToFormat(QImage::Format_RGB32);
    const QImage whole2 = QImage::fromData(page2).convertToFormat(QImage::Format_RGB32);
    // 293 is the widest region (300 - 7); the height is 63 + 150 + 121. The expected picture
    // paints each region from the whole decoded pages over white.
    QImage expected(293, 63 + 150 + 121, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter p(&expected);
    p.drawImage(0, 0, whole1, 13, 27, 237, 63);
    p.drawImage(0, 63, whole2, 7, 150, 293, 150);
    p.drawImage(0, 213, whole1, 101, 300, 230, 121);
    p.end();
    EXPECT_EQ(mainView.image(), expected);
}

TEST_F(PaperComposeTest, APageWhoseCutEndsInItsLastBlockRowIsNoFailedPicture) {
    // A4 at 150 dpi, 1754 rows: cuts ending at row 1750 lie in the last row
    // of blocks, beside a cut higher up on the other page.
    for (const JpegSampling sampling : {JpegSampling::Yuv420, JpegSampling::Yuv422}) {
        SCOPED_TRACE(SamplingName(sampling));
        // With 4:2:0 sampling a block row is 16 pixel rows; 1754 = 109 x 16 + 10, so the last
        // block row starts at row 1744 and the cut's last rows fall in it.
        const QByteArray page = EncodeJpeg(MarkedPicture(240, 1754, 3), sampling);
        serve(1, page);
        serve(2, page);
        // Slots are reset each pass so both pages are fetched again under the new sampling.
        state.ResetPageSlots();
        state.Cuts = {{1, 1, 20, 1650, 220, 1750, 0}, {2, 2, 0, 10, 240, 60, 0}};

        const paper::ComposeOutcome outcome = compose();

        EXPECT_TRUE(outcome.failedPictures.isEmpty());
        // No message of any kind may come of such a page, not only no failed picture.
        EXPECT_TRUE(paper::ComposeMessages(outcome).isEmpty());
        const QImage whole = QImage::fromData(page).convertToFormat(QImage::Format_RGB32);
        // 200 x 100 from page 1 over 240 x 50 from page 2, so the width is 240.
        ASSERT_EQ(mainView.image().size(), QSize(240, 150));
        EXPECT_EQ(mainView.image().copy(0, 0, 200, 100), whole.copy(20, 1650, 200, 100));
        EXPECT_EQ(mainView.image().copy(0, 100, 240, 50), whole.copy(0, 10, 240, 50));
    }
}

TEST_F(PaperComposeTest, APaperComposedOverABlankedOneOfItsSizeShowsOnlyItself) {
    // A submission blanks the answer image; the next paper of the same size
    // is decoded into its memory, which the blank never filled.
    state.Cuts = {{1, 1, 10, 20, 150, 120, 0}, {2, 1, 30, 200, 130, 260, 0}};
    for (const int mark : {40, 90}) {
        SCOPED_TRACE(mark);
        const QByteArray page = JpegBytes(MarkedPicture(200, 300, mark));
        serve(1, page);
        state.ResetPageSlots();
        mainView.blank();

        compose();

        const QImage whole = QImage::fromData(page).convertToFormat(QImage::Format_RGB32);
        // Region 1 is 140 x 100 and region 2 is 100 x 60, so columns 100 to 139 of rows 100 to 159
        // must be white; a leftover of the first pass would show there in the second.
        QImage expected(140, 160, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.drawImage(0, 0, whole, 10, 20, 140, 100);
        p.drawImage(0, 100, whole, 30, 200, 100, 60);
        p.end();
        EXPECT_EQ(mainView.image(), expected);
    }
}

TEST_F(PaperComposeTest, AJpegCutShortShowsWhatArrivedWhiteBelowAndIsReported) {
    // Served whole-looking (status 200), but with only part of its bytes.
    const QImage page = MarkedPicture(100, 400, 7);
    const QByteArray jpeg = JpegBytes(page, 90);
    // An empty encoding would leave nothing to cut short below.
    ASSERT_FALSE(jpeg.isEmpty());
    const QImage whole = QImage::fromData(jpeg);
    // Only the first 60% of the bytes is served, still with status 200.
    serve(1, jpeg.left(jpeg.size() * 6 / 10));
    // Region 1 takes rows 0-39, within the part that arrived; region 2 takes rows 360-399, past
    // it.
    state.Cuts = {{1, 1, 0, 0, 100, 40, 0}, {2, 1, 0, 360, 100, 400, 0}};

    const paper::ComposeOutcome outcome = compose();

    // A picture that only partly arrived still counts as failed.
    EXPECT_EQ(outcome.failedPictures, QStringList{file(1)});
    const QImage composed = mainView.image();
    ASSERT_EQ(composed.size(), QSize(100, 80));
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
            // The top of the page arrived; its bottom did not.
            const QRgb expected = y < 40 ? whole.pixel(x, y) : kWhite;
            ASSERT_EQ(composed.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(PaperComposeTest, SizesFromTheServerAreBoundedBeforeAnythingIsAllocated) {
    // A failed picture's white stand-in takes the cut's size; a composed
    // picture may not pass Qt's allocation limit (128 MB).
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    const struct {
        const char* name;
        QList<CutRegion> cuts;
        QSize composed; // empty: too large to show
    } cases[] = {
        {"corners swapped", {{1, 1, 50, 30, 10, 10, 0}}, {40, 20}},
        {"40000 x 40000", {{1, 1, 0, 0, 40000, 40000, 0}}, {}},
        {"the whole int range", {{1, 1, small, small, big, big, 0}}, {}},
        {"the width's subtraction would overflow",
         {{1, 1, small, 0, big, 10, 0}},
         {paper::kLargestPictureSide, 10}},
    };
    // Corners swapped still give 40 x 20, so the corners are ordered first; 40000 x 40000 is 1.6e9
    // pixels, past the limit; with left at INT_MIN and right at INT_MAX, right - left cannot fit
    // an int, and the width comes out as kLargestPictureSide.
    for (const auto& c : cases) {
        server.clearRequests();
        mainView.setImage(MarkedPicture(30, 30, 1)); // the previous paper
        state.ResetPageSlots();
        state.Cuts = c.cuts;
        QElapsedTimer clock;
        clock.start();
        const paper::ComposeOutcome outcome = compose(); // no picture is served: 404
        // The time bound shows no picture of the asked-for size is allocated or filled.
        EXPECT_LT(clock.elapsed(), 3000) << c.name;
        EXPECT_EQ(outcome.failedPictures.size(), 1) << c.name;
        if (c.composed.isEmpty()) {
            EXPECT_EQ(outcome.pictureTooLarge, paper::kPictureTooLargeMessage) << c.name;
            // hasPicture being false shows the previous 30 x 30 paper was cleared, not kept.
            EXPECT_FALSE(mainView.hasPicture()) << c.name;
        } else {
            EXPECT_TRUE(outcome.pictureTooLarge.isEmpty()) << c.name;
            EXPECT_EQ(mainView.image().size(), c.composed) << c.name;
        }
    }
    // Every region fits, but 300 of them stacked would take 2.4 GB.
    serve(1, MarkedPicture(2000, 1000, 3));
    state.ResetPageSlots();
    // 300 regions of 2000 x 1000 stack to 2000 x 300000 pixels, 4 bytes each, though one region
    // alone is 8e6 bytes.
    state.Cuts = QList<CutRegion>(300, CutRegion{1, 1, 0, 0, 2000, 1000, 0});
    const paper::ComposeOutcome outcome = compose();
    EXPECT_TRUE(outcome.failedPictures.isEmpty());
    EXPECT_EQ(outcome.pictureTooLarge, paper::kPictureTooLargeMessage);
    EXPECT_FALSE(mainView.hasPicture());
}

TEST_F(PaperComposeTest, MorePagesThanSlotsStillShowEachRegionsOwnPage) {
    // One slot for three pages.
    setPages(1);
    const QImage page1 = MarkedPicture(50, 50, 1);
    const QImage page2 = MarkedPicture(50, 50, 2);
    const QImage page3 = MarkedPicture(50, 50, 3);
    serve(1, page1);
    serve(2, page2);
    serve(3, page3);
    state.Cuts = {{1, 1, 0, 0, 10, 10, 0}, {2, 2, 0, 0, 10, 10, 0}, {3, 3, 0, 0, 10, 10, 0}};

    compose();

    // Each of the three pages is fetched, though only one slot exists.
    EXPECT_EQ(requestedFiles().size(), 3);
    const QImage composed = mainView.image();
    ASSERT_EQ(composed.size(), QSize(10, 30));
    // The blue value at (1,1) of each 10-row band equals the mark its page was drawn with, so each
    // band came from its own page.
    EXPECT_EQ(qBlue(composed.pixel(1, 1)), 1);
    EXPECT_EQ(qBlue(composed.pixel(1, 11)), 2);
    EXPECT_EQ(qBlue(composed.pixel(1, 21)), 3);
}

TEST_F(PaperComposeTest, APageAViewStillHoldsIsCutBesideJpegPagesDecodedAsTheyArrive) {
    // The review keeps its page views from row to row: a page a view still
    // holds is cut from that picture, not fetched again, while the JPEG page
    // fetched goes straight into place.
    const QImage held = MarkedPicture(80, 80, 7);
    pageViews[0]->setImage(held);
    // Slot 0 holds page 1, loaded, in pageViews[0]; slot 1 holds no page (-1).
    QList<PageSlot> table = {{1, true}, {-1, false}};
    const QByteArray page2 = JpegBytes(MarkedPicture(120, 100, 2));
    serve(2, page2);
    // Region 1 (page 2) is 100 x 40 from (10,10); region 2 (page 1) is 40 x 30 from (5,5), giving
    // 100 x 70 with white right of region 2.
    const QList<CutRegion> cuts = {{1, 2, 10, 10, 110, 50, 0}, {2, 1, 5, 5, 45, 35, 0}};

    const paper::ComposeOutcome outcome = paper::ComposeAnswerImage(
        state, cuts, table, pageViews, mainView, paper::MissingView::Skip);

    EXPECT_TRUE(outcome.failedPictures.isEmpty());
    // Only page 2 is requested; page 1 is cut from the held picture.
    EXPECT_EQ(requestedFiles(), QStringList{file(2)});
    const QImage whole2 = QImage::fromData(page2).convertToFormat(QImage::Format_RGB32);
    QImage expected(100, 70, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter p(&expected);
    p.drawImage(0, 0, whole2, 10, 10, 100, 40);
    p.drawImage(0, 40, held, 5, 5, 40, 30);
    p.end();
    EXPECT_EQ(mainView.image(), expected);
}

TEST_F(PaperComposeTest, TimingTextDescribesTheLastRegionAndIsEmptyWithoutRegions) {
    serve(1, MarkedPicture(20, 20, 1));
    state.Cuts = {{1, 1, 0, 0, 10, 10, 0}};
    // The text carries two millisecond counts; the pattern checks only their form.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^提卷\\d+毫秒切割\\d+毫秒$"))
                    .match(compose().timingText)
                    .hasMatch());

    state.Cuts.clear();
    const QImage before = mainView.image();
    // With no regions nothing is composed: the timing text is empty and the main view keeps its
    // picture.
    EXPECT_TRUE(compose().timingText.isEmpty());
    EXPECT_EQ(mainView.image(), before);
}

TEST(PaperThumbnail, TopSquareOfTheAnswerImageAtTheViewsWidth) {
    // The top square is blue with a red lower-right quarter; below it the
    // picture is green, which the thumbnail must not show.
    const auto answer = [](QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const int w = size.width();
        const int h = std::min(w, size.height());
        QPainter p(&picture);
        p.fillRect(0, 0, w, h, Qt::blue);
        p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::red);
        return picture;
    };
    // The thumbnail is the top square, as wide as the picture and at most as high, scaled to the
    // view's 180-pixel width but never enlarged: 800 x 1200 gives 180 x 180; 800 x 300 scales by
    // 180/800 to 180 x 67.5, shown as 68; 120 x 500 stays 120 x 120.
    struct Case {
        QSize composed;
        QSize thumbnail; // with the view 180 pixels wide
    } cases[] = {{{800, 1200}, {180, 180}}, {{800, 300}, {180, 68}}, {{120, 500}, {120, 120}}};
    for (const Case& c : cases) {
        ImageView main;
        ImageView thumb;
        thumb.resize(180, 180);
        main.setImage(answer(c.composed));
        main.select(0, 0, 10, 10);
        paper::MakeThumbnail(main, thumb);
        const QImage shown = thumb.image();
        EXPECT_EQ(shown.size(), c.thumbnail) << c.composed.width() << "x" << c.composed.height();
        EXPECT_EQ(shown.pixel(2, 2), qRgb(0, 0, 255));
        EXPECT_EQ(shown.pixel(shown.width() - 2, shown.height() - 2), qRgb(255, 0, 0));
        // No pixel may be green: the thumbnail never reaches below the top square.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_LT(qGreen(shown.pixel(x, y)), 64) << x << "," << y;
        // Making the thumbnail clears the main view's selection and opens the thumbnail at
        // fit-width zoom.
        EXPECT_FALSE(main.hasSelection());
        EXPECT_DOUBLE_EQ(thumb.zoom(), thumb.zoomForFitWidth());
    }
}

TEST(PaperPlaceholders, OneQuestionMarkPerSubQuestionWithThePlaceholderLook) {
    ImageView main;
    main.setImage(MarkedPicture(400, 400, 1));
    QList<TSubQuestion> subs(2);
    subs[0].PosX = 120;
    subs[0].PosY = 300;
    subs[1].PosX = 10;
    subs[1].PosY = 20;

    // One placeholder per sub-question, in list order, at its PosX and PosY.
    paper::AddPlaceholders(main, subs);

    // The placeholder's look is drawn and checked with the score texts'.
    ASSERT_EQ(main.layer().count(), 2);
    EXPECT_EQ(*main.layer().object(main.layer().handleAt(0)),
              paper::MakePlaceholderScoreText(120, 300));
    EXPECT_EQ(*main.layer().object(main.layer().handleAt(1)),
              paper::MakePlaceholderScoreText(10, 20));
    EXPECT_TRUE(main.transparencyRendering());
}

TEST(PaperZoom, ZoomSettingGivesTheOpeningZoom) {
    ImageView view;
    view.resize(400, 300);
    view.setImage(MarkedPicture(1000, 1500, 1));
    // A whole number is taken as the zoom; text that is not an integer, 62.5 included, falls back
    // to 100; 适应大小 fits the whole picture to the view.
    struct Case {
        QString setting;
        double zoom;
    } cases[] = {{QStringLiteral("150"), 150},
                 {QStringLiteral("abc"), 100},
                 {QStringLiteral("62.5"), 100},
                 {QStringLiteral("适应大小"), view.zoomForFit()}};
    for (const Case& c : cases) {
        // Each case starts from zoom 37, so the result shows the setting was applied.
        view.setZoom(37);
        paper::ApplyZoomSetting(view, c.setting);
        EXPECT_DOUBLE_EQ(view.zoom(), c.zoom) << c.setting.toStdString();
    }
    // The fraction is dropped, not rounded: 63.9 gives 63, and 110.00000000000001 gives 110 rather
    // than a longer decimal.
    EXPECT_EQ(paper::ZoomSettingText(63.9), QStringLiteral("63"));
    EXPECT_EQ(paper::ZoomSettingText(110.00000000000001), QStringLiteral("110"));
}

TEST(PaperHistory, EntriesSplitIntoThreePiecesOrStayEmpty) {
    // Pieces are separated by '|' and each splits on '&' into two texts and a tag; the five pieces
    // here give three entries, the two with all three parts valid and between them one invalid
    // entry with an empty tag.
    const QList<paper::HistoryEntry> entries = paper::SplitHistory(
        QStringLiteral("张三&8&0;120;300;5!||李四&7|王五&6&0;120;300;6!2;10;10;X!|"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].valid);
    EXPECT_EQ(entries[0].text1, QStringLiteral("张三"));
    EXPECT_EQ(entries[0].text2, QStringLiteral("8"));
    EXPECT_EQ(entries[0].tag, QStringLiteral("0;120;300;5!"));
    EXPECT_FALSE(entries[1].valid);
    EXPECT_TRUE(entries[1].tag.isEmpty());
    EXPECT_TRUE(entries[2].valid);
    EXPECT_EQ(entries[2].tag, QStringLiteral("0;120;300;6!2;10;10;X!"));
    // An empty history gives no entries.
    EXPECT_TRUE(paper::SplitHistory(QString()).isEmpty());
}

TEST(PaperHistory, AHistoryOfMoreTurnsThanAnyPaperIsReadUpToTheBound) {
    const QString turn = QStringLiteral("1&张老师&0;120;300;5!|");
    const QList<paper::HistoryEntry> entries =
        paper::SplitHistory(turn.repeated(paper::kMaxHistoryEntries * 20));
    // Input far past the bound is cut at kMaxHistoryEntries entries, each still split fully, as
    // the last tag shows.
    ASSERT_EQ(entries.size(), paper::kMaxHistoryEntries);
    EXPECT_EQ(entries.last().tag, QStringLiteral("0;120;300;5!"));
}

TEST(PaperPictureName, DecodesTheFileValueOfAnImageAddress) {
    XmlReply xml;
    QtHttpGet http;
    TPublicFuctionObject state(http, xml);
    state.ServerUrl = QStringLiteral("http://127.0.0.1:1");
    state.PermissionId = QStringLiteral("P1");
    // A space in the student id and a non-ASCII root must survive the address and come back
    // unchanged.
    state.StudentId = QStringLiteral("S 1");
    state.ImageRoot = QStringLiteral("D:\\考试");
    EXPECT_EQ(paper::PictureName(state.PageImageAddress(2)),
              QStringLiteral("D:\\考试\\P1\\\\S 1_2.jpg"));
    // A value that is no image address is returned as it stands.
    EXPECT_EQ(paper::PictureName(QStringLiteral("/tmp/a.jpg")), QStringLiteral("/tmp/a.jpg"));
}

} // namespace
