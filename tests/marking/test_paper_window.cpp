// Fetching a paper in the marking window (F5): the request, the composed
// answer image, placeholders, the command states, the messages for no paper,
// the history, the opening zoom and its memory, the zoom commands, and a
// picture that fails to download.

#include "CursorSample.h"
#include "IniFile.h"
#include "MarkingWindowFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>

#include <functional>

namespace {

// Reads the zoom the window stores, falling back to "-" when the key is absent, so a test can tell
// an unwritten setting from any real zoom.
QString StoredVidio() {
    return IniFile(ConfigIniPath())
        .readString(QStringLiteral("ViewPaper"), QStringLiteral("Vidio"), QStringLiteral("-"));
}

// The zoom the next window opens papers at.
void StoreVidio(const QString& zoom) {
    // Written before open() in the tests below, so the window reads it when it is built and shows
    // its first paper.
    ClientFolder::storeSetting(QStringLiteral("Vidio"), zoom);
}

using PaperWindowTest = MarkingWindowTest;

TEST_F(PaperWindowTest, FetchComposesThePaperAndOpensIt) {
    // The two cuts are 600 and 400 wide and 100 tall each, and are stacked into a 600 x 200 answer
    // image. At y = 150, x = 500 lies right of the narrower second cut and is padded white, while
    // x = 300 lies inside it and shows the served picture's colour.
    question.cuts = QStringLiteral("(1,1,0,0,600,100,0),(2,1,0,200,400,300,0)");
    open();
    const MarkingWindowProbe w = probe();
    // An exception and a score set before the fetch show that fetching a paper resets both, as
    // checked below.
    w.ComboBoxException->setCurrentIndex(2);
    w.ScoreEdits[0]->setText(QStringLiteral("4"));
    serveQuestion(QStringLiteral("S001"));
    servePicture(PlainPicture(1000, 800, qRgb(10, 20, 30)));

    w.ActLoadPaper->trigger();

    // Both cuts come from one downloaded picture, so there is a single image request.
    EXPECT_EQ(imageRequests(), 1);
    EXPECT_EQ(view().image().size(), QSize(600, 200));
    EXPECT_EQ(view().image().pixel(500, 150), qRgb(255, 255, 255));
    EXPECT_EQ(view().image().pixel(300, 150), qRgb(10, 20, 30));
    EXPECT_TRUE(w.PaperLoaded);
    // Once a paper is open, F5 is off and submission and the original view are on, until the paper
    // is submitted or called back.
    EXPECT_FALSE(w.ActLoadPaper->isEnabled());
    EXPECT_TRUE(w.ActSavePaper->isEnabled());
    EXPECT_TRUE(w.ActViewOri->isEnabled());
    EXPECT_EQ(w.ComboBoxException->currentIndex(), 0);
    EXPECT_TRUE(w.ScoreEdits[0]->text().isEmpty());
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("0.0"));
    // The thumbnail: the top square (here all of the picture) at the
    // thumbnail view's width.
    const QSize thumbnail = w.MyImageEnView->image().size();
    EXPECT_GT(thumbnail.width(), 0);
    EXPECT_LE(thumbnail.width(), 600);
    EXPECT_NEAR(double(thumbnail.height()) / thumbnail.width(), 200.0 / 600, 0.02);

    const imaging::VectorLayer& layer = view().layer();
    ASSERT_EQ(layer.count(), 2);
    // Each placeholder is found at its own sub-question's point, in layer order, and reads "?"
    // until it is scored.
    EXPECT_EQ(layer.findAt(120, 300), layer.handleAt(0));
    EXPECT_EQ(layer.findAt(120, 500), layer.handleAt(1));
    EXPECT_EQ(layer.object(layer.handleAt(1))->text, QStringLiteral("?"));

    EXPECT_EQ(view().scrollX(), 0);
    EXPECT_EQ(view().scrollY(), 0);
    // The status line carries two elapsed millisecond counts that vary from run to run, so only
    // its shape is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^提卷\\d+毫秒切割\\d+毫秒$"))
                    .match(w.LabelStatus->text())
                    .hasMatch());
    // Painting is resumed on both views once the paper is built, and the history group stays
    // hidden on this first-turn paper.
    EXPECT_FALSE(view().paintingSuspended());
    EXPECT_FALSE(w.MyImageEnView->paintingSuspended());
    EXPECT_FALSE(w.GroupBox2->isVisibleTo(window.get()));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// What a view shows each time it paints: the marker must never see a paper
// half built, and each view paints once when the paper is ready.
class PaintLog : public QObject {
public:
    explicit PaintLog(imaging::ImageView& view) : m_view(view) {
        // The filter sits on the viewport because that is the widget that receives the view's
        // paint events.
        view.viewport()->installEventFilter(this);
    }
    struct Seen {
        QSize image;
        int objects;
    };
    // One entry per paint, holding the image size and the object count seen at that moment.
    QList<Seen> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            seen.append({m_view.image().size(), m_view.layer().count()});
        // Returning false lets the paint go ahead; the log only watches.
        return false;
    }

private:
    imaging::ImageView& m_view;
};

TEST_F(PaperWindowTest, EachViewPaintsOnceAndOnlyTheFinishedPaper) {
    question.cuts = QStringLiteral("(1,1,0,0,600,100,0),(2,1,0,200,400,300,0)");
    open();
    // Lets the opening paints finish before the logs are attached, so they count only what the
    // fetch causes.
    QApplication::processEvents();
    const MarkingWindowProbe w = probe();
    serveQuestion(QStringLiteral("S001"));
    PaintLog main(view());
    PaintLog thumbnail(*w.MyImageEnView);

    w.ActLoadPaper->trigger();
    // Several rounds give any queued or chained repaints the chance to happen before the counts
    // are checked.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    // A single paint with the final size and both placeholders means no empty or partly composed
    // paper was ever painted.
    ASSERT_EQ(main.seen.size(), 1);
    EXPECT_EQ(main.seen[0].image, QSize(600, 200));
    EXPECT_EQ(main.seen[0].objects, 2); // the two "?" placeholders
    ASSERT_EQ(thumbnail.seen.size(), 1);
    EXPECT_EQ(thumbnail.seen[0].image, w.MyImageEnView->image().size());
    EXPECT_FALSE(thumbnail.seen[0].image.isEmpty());
}

TEST_F(PaperWindowTest, NoPaperOrAnErrorIsToldAndNoPaperOpens) {
    struct Case {
        QString studentId;
        QString message;
    } cases[] = {{QStringLiteral("none"), QStringLiteral("没有试卷可再提供了!!")},
                 {QStringLiteral("  "), QStringLiteral("没有试卷可再提供了!!")},
                 {QStringLiteral("error"), QStringLiteral("提卷错误，请稍后再试!!")}};
    open();
    const MarkingWindowProbe w = probe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.studentId.toStdString());
        // The thumbnail shows the last paper, which a call-back that found
        // no paper has taken off the main view.
        openPaper();
        // An open paper is closed by an empty call-back, leaving the thumbnail on the old page
        // (grey 230), so the check below can show that a fetch finding no paper clears the
        // thumbnail too.
        closePaperByEmptyCallBack();
        ASSERT_EQ(w.MyImageEnView->image().pixel(0, 0), qRgb(230, 230, 230));
        // Cleared so that the image request count covers only this fetch.
        server.clearRequests();
        serveQuestion(c.studentId);

        w.ActLoadPaper->trigger();

        EXPECT_EQ(messages.shown, QStringList{c.message});
        EXPECT_FALSE(w.PaperLoaded);
        EXPECT_TRUE(w.ActLoadPaper->isEnabled());
        EXPECT_FALSE(w.ActSavePaper->isEnabled());
        EXPECT_EQ(w.MyImageEnView->image().pixelColor(0, 0), w.MyImageEnView->backgroundColor());
        EXPECT_EQ(imageRequests(), 0);
        messages.shown.clear();
    }
}

TEST_F(PaperWindowTest, AFailedRequestShowsNothingAndCanBeTriedAgain) {
    open();
    // A server error is not shown to the marker. F5 stays enabled, so the fetch can be retried.
    server.setReply(QStringLiteral("GetQuestion"), "oops", 500);

    probe().ActLoadPaper->trigger();

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(probe().PaperLoaded);
    EXPECT_TRUE(probe().ActLoadPaper->isEnabled());
}

TEST_F(PaperWindowTest, EveryCommandThatWaitsShowsTheWaitCursorWhileItWaitsAndOnlyThen) {
    // The window shows it around the whole command, not the transport around
    // each request: sampled while the command's first request waits.
    const struct {
        const char* name;
        // Runs at no delay so its own requests are neither slowed nor sampled.
        std::function<void()> prepare; // before the server slows down
        std::function<void()> run;
    } cases[] = {
        {"fetch (F5)", [this] { serveQuestion(QStringLiteral("S001")); },
         [this] { probe().ActLoadPaper->trigger(); }},
        {"call-back (F3)", [this] { serveCallBack(QStringLiteral("S001")); },
         [this] { probe().ActCallBack->trigger(); }},
        {"submission (F8)",
         [this] {
             openPaper();
             // Zeroes every score so that F8 has a complete mark to submit without asking for
             // input.
             probe().ActSetAllZero->trigger();
         },
         [this] { probe().ActSavePaper->trigger(); }},
        {"closing", [] {}, [this] { window.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setDelayMs(0);
        open();
        c.prepare();
        // A 300 ms delay keeps the first request waiting long enough for the cursor to be sampled.
        server.setDelayMs(300);
        server.clearRequests();
        EXPECT_EQ(CursorSeenDuring(c.run), QList<Qt::CursorShape>{Qt::WaitCursor});
        EXPECT_FALSE(server.requests().isEmpty());
        // The override cursor must be popped again once the command ends, including on the closing
        // path.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(messages.shown.isEmpty())
            << messages.shown.join(QLatin1Char('|')).toStdString();
        window.reset();
    }
}

TEST_F(PaperWindowTest, AnAnswerImageTooLargeToShowIsToldInsteadOfBuilt) {
    // Ready-cut pictures that fail stand in white at their cut's size: two
    // cuts of 60000 x 60000 would make an answer image of gigabytes.
    question.cutMode = QStringLiteral("定制");
    // Each cut is 60000 x 60000 = 3.6e9 pixels, so the two stacked would make 7.2e9. The download
    // failure is told first, then the size refusal, and no picture is built.
    question.cuts = QStringLiteral("(1,1,0,0,60000,60000,21),(2,1,0,0,60000,60000,22)");
    server.setReply(QStringLiteral("GetImageFile"), "gone", 404, "text/plain");
    open();
    openPaper();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("试卷图片下载失败:")));
    EXPECT_EQ(messages.shown[1], QStringLiteral("试卷图片过大，无法显示!!"));
    EXPECT_FALSE(view().hasPicture());
}

TEST_F(PaperWindowTest, WithoutParametersNoPaperIsFetched) {
    // The parameters could not be fetched at the first show: there are no
    // regions to show and nothing to score, so no paper may be opened (and
    // then submitted unseen with mark 0), by F5 nor by F3.
    create();
    server.setReply(QStringLiteral("GetParam"), QByteArray(), 500);
    window->show();
    // The question and call-back are served, so any request that was sent would succeed; the
    // refusal must come from the window.
    serveQuestion(QStringLiteral("S001"));
    serveCallBack(QStringLiteral("S001"));
    const QString told = QStringLiteral("评卷参数未能取得，请按F2重新设置!!");
    for (QAction* command : {probe().ActLoadPaper, probe().ActCallBack}) {
        messages.shown.clear();
        command->trigger();
        EXPECT_EQ(messages.shown, QStringList{told});
        EXPECT_FALSE(probe().PaperLoaded);
        EXPECT_FALSE(probe().ActSavePaper->isEnabled());
    }
    EXPECT_TRUE(server.requestsFor(QStringLiteral("GetQuestion")).isEmpty());
    EXPECT_TRUE(server.requestsFor(QStringLiteral("CallBack")).isEmpty());
}

TEST_F(PaperWindowTest, OpeningZoomFollowsTheSetting) {
    struct Case {
        QString setting;
        double zoom;
    } cases[] = {{QStringLiteral("150"), 150}, {QStringLiteral("abc"), 100}};
    for (const Case& c : cases) {
        StoreVidio(c.setting);
        open();
        openPaper();
        EXPECT_DOUBLE_EQ(view().zoom(), c.zoom) << c.setting.toStdString();
        window.reset();
    }
}

TEST_F(PaperWindowTest, AFittedFirstPaperStoresTheFittedPercentage) {
    StoreVidio(QStringLiteral("适应大小"));
    question.cuts = QStringLiteral("(1,1,0,0,3000,3000,0)");
    // A 3000 x 3000 page is larger than the view, so fitting gives less than 100. The stored text
    // is the fitted zoom truncated to a whole percent, both in the state and in the ini.
    servePicture(PlainPicture(3000, 3000, qRgb(230, 230, 230)));
    open();

    openPaper();

    const QString fitted = QString::number(int(view().zoomForFit()));
    EXPECT_LT(view().zoom(), 100);
    EXPECT_EQ(state.ZoomSetting, fitted);
    EXPECT_EQ(StoredVidio(), fitted);
}

TEST_F(PaperWindowTest, ZoomCommandsAndTheirMemory) {
    open();
    const MarkingWindowProbe w = probe();
    w.ActSizeToLarge->trigger();
    // With no paper open, the zoom commands leave the zoom at 100.
    EXPECT_DOUBLE_EQ(view().zoom(), 100); // no paper yet
    openPaper();

    w.ActSizeToLarge->trigger();
    // Zooming in multiplies by 1.1 and zooming out by 0.9: 100 goes to 110 and then to 99, not
    // back to 100. Each result is stored.
    EXPECT_NEAR(view().zoom(), 110, 1e-9);
    EXPECT_EQ(StoredVidio(), QStringLiteral("110"));
    w.ActSizeToSmall->trigger();
    EXPECT_NEAR(view().zoom(), 99, 1e-9);
    EXPECT_EQ(StoredVidio(), QStringLiteral("99"));
    w.ActSize200->trigger();
    EXPECT_DOUBLE_EQ(view().zoom(), 200);
    w.ActSize50->trigger();
    EXPECT_DOUBLE_EQ(view().zoom(), 50);
    w.ActSizeWidth->trigger();
    EXPECT_DOUBLE_EQ(view().zoom(), view().zoomForFitWidth());
    w.ActSizeHeight->trigger();
    EXPECT_DOUBLE_EQ(view().zoom(), view().zoomForFitHeight());

    // Scrolling is not remembered.
    w.ActSize200->trigger();
    // The stored zoom stays at the last zoom command's value after the scroll.
    view().setScroll(30, 40);
    EXPECT_EQ(StoredVidio(), QStringLiteral("200"));
}

TEST_F(PaperWindowTest, SecondTurnShowsTheHistoryAndThePreviousTurnsMarks) {
    // The same layout with the turn field set to 02, which shows the history.
    question.basic = QStringLiteral("0,10,1,0,0,02,2");
    open();
    const MarkingWindowProbe w = probe();

    // On the wire the pieces of an entry are joined by "$".
    openPaper(
        QStringLiteral("张老师$4$0;120;300;4!|李老师$5$0;120;300;5!0;120;500;1!2;380;334;X!"));

    // Entries are split by "|" and tags by "!". The last entry's two score tags land on the two
    // sub-questions' points, giving edits 5 and 1 and a total of 6, while its "X" tag at (380,334)
    // is kept as a third object.
    ASSERT_EQ(w.StringGridHist->rowCount(), 2);
    EXPECT_EQ(w.StringGridHist->item(1, 0)->text(), QStringLiteral("李老师"));
    EXPECT_EQ(w.StringGridHist->item(1, 1)->text(), QStringLiteral("5"));
    ASSERT_EQ(w.HistRecords.size(), 2);
    EXPECT_EQ(w.HistRecords[0].TurnTag, QStringLiteral("0;120;300;4!"));
    EXPECT_TRUE(w.GroupBox2->isVisibleTo(window.get()));

    const imaging::VectorLayer& layer = view().layer();
    ASSERT_EQ(layer.count(), 3);
    EXPECT_EQ(layer.object(layer.findAt(120, 300))->text, QStringLiteral("5"));
    EXPECT_EQ(layer.object(layer.findAt(380, 334))->text, QStringLiteral("X"));
    EXPECT_EQ(w.ScoreEdits[0]->text(), QStringLiteral("5"));
    EXPECT_EQ(w.ScoreEdits[1]->text(), QStringLiteral("1"));
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("6"));
}

TEST_F(PaperWindowTest, FirstTurnOrAnotherModeHidesTheHistoryAndKeepsThePlaceholders) {
    // With turn 01, or another mode, the grid is still filled but the group is hidden, and the
    // earlier tag does not replace the "?" placeholders.
    for (const QString& basic :
         {QStringLiteral("0,10,1,0,0,01,2"), QStringLiteral("0,10,1,0,0,03,1")}) {
        SCOPED_TRACE(basic.toStdString());
        question.basic = basic;
        open();
        openPaper(QStringLiteral("张老师$4$0;120;300;4!"));
        EXPECT_EQ(probe().StringGridHist->rowCount(), 1);
        EXPECT_FALSE(probe().GroupBox2->isVisibleTo(window.get()));
        const imaging::VectorLayer& layer = view().layer();
        ASSERT_EQ(layer.count(), 2);
        EXPECT_EQ(layer.object(layer.handleAt(0))->text, QStringLiteral("?"));
        window.reset();
    }
}

TEST_F(PaperWindowTest, AFailedPictureNeverShowsThePreviousPapersPage) {
    question.cuts = QStringLiteral("(1,1,0,0,300,200,0)");
    open();
    const MarkingWindowProbe w = probe();
    openPaper();
    // Submitting the first paper closes it and blanks the page view, which is the state the next
    // fetch starts from.
    w.ActSetAllZero->trigger();
    w.ActSavePaper->trigger();
    ASSERT_FALSE(w.PaperLoaded);
    // The next paper's page cannot be downloaded; the page view held the
    // first paper's page (light grey) until the submission blanked it.
    server.setReplyFor(QStringLiteral("GetImageFile"), "File",
                       QStringLiteral("img\\P1\\\\S002_1.jpg"), "gone", 404, "text/plain");
    serveQuestion(QStringLiteral("S002"));

    w.ActLoadPaper->trigger();

    EXPECT_TRUE(w.PaperLoaded);
    const QImage composed = view().image();
    ASSERT_EQ(composed.size(), QSize(300, 200));
    // Every seventh pixel is checked: all of them must be padding white, with none of the first
    // paper's grey left over.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 7)
            ASSERT_EQ(composed.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("试卷图片下载失败:")));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("img\\P1\\\\S002_1.jpg")));
    // The paper with a missing page stays open and can still be marked and submitted.
    EXPECT_TRUE(w.ActSavePaper->isEnabled());
    EXPECT_FALSE(view().paintingSuspended());
}

} // namespace
