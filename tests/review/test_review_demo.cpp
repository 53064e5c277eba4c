// The review system end to end against the demo server, in-process: sign in
// as the review teacher, pick subject, class and question group, show a
// student with two marking turns, and a question group of ready-cut images.

#include "DemoClient.h"
#include "ExamLayout.h"
#include "ImageView.h"
#include "TagFormat.h"
#include "UntViewTeach.h"

#include <QComboBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The request layer with every address it was given kept.
class RecordingHttp : public IHttpGet {
public:
    // Every address is kept before the real request layer runs, so a test can count and read the
    // fetches, including ones that fail.
    HttpResult get(const QByteArray& address) override {
        addresses.append(address);
        return m_http.get(address);
    }
    QList<QByteArray> addresses;

private:
    QtHttpGet m_http;
};

// A programmatic setCurrentIndex does not emit activated, so the signal is emitted by hand. The
// ASSERT returns only from this helper, which leaves the calling test running.
void Pick(QComboBox* list, const QString& text) {
    const int i = list->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    list->setCurrentIndex(i);
    emit list->activated(i);
}

// visualItemRect is in viewport coordinates, so the click goes to the viewport. The point is 4
// pixels inside the row's right edge, at its vertical centre.
void ClickRow(QTreeWidget* list, int row) {
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.right() - 4, r.center().y()));
}

// The rectangles come in the layer's handle order, so comparing two lists checks both position and
// order.
QList<QRect> Extents(const imaging::VectorLayer& layer) {
    QList<QRect> extents;
    for (imaging::ObjectHandle h : layer.handles()) {
        const imaging::VectorObject* o = layer.object(h);
        extents.append(QRect(o->left, o->top, o->width, o->height));
    }
    return extents;
}

// Only every fourth pixel in each direction is sampled. For example, a 400 by 200 image gives 100
// × 50 = 5000 samples, and a result above 100 means more than 100 of those samples are not pure
// white.
int NonWhitePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}

class ReviewDemo : public ::testing::Test, protected DemoClient {
protected:
    ReviewDemo() : DemoClient(6, std::make_unique<RecordingHttp>()) {}

    // Sign-in comes first because the window is built from the signed-in state. Waiting for
    // exposure gives the lists real geometry, so later mouse clicks land on rows.
    void SetUp() override {
        ASSERT_TRUE(signIn(QStringLiteral("r01")));
        window = std::make_unique<TFrmViewTech>(state);
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The cast holds only because the constructor handed DemoClient a RecordingHttp as its
    // transport.
    QList<QByteArray>& addresses() { return static_cast<RecordingHttp&>(*transport).addresses; }
    // The file name is everything after "File=" to the end of the address. For example,
    // "…/GetImageFile?File=x/260101_21.jpg" yields "x/260101_21.jpg".
    QStringList requestedFiles() {
        QStringList files;
        for (const QByteArray& a : addresses())
            if (a.contains("/GetImageFile?"))
                files << QString::fromLatin1(a.mid(a.indexOf("File=") + 5));
        return files;
    }

    std::unique_ptr<TFrmViewTech> window;
};

} // namespace

TEST_F(ReviewDemo, StudentWithTwoTurnsShowsTheComposedAnswerAndEachTurnsMarks) {
    TFrmViewTech& w = *window;
    ASSERT_EQ(w.ComboBoxSubject->count(), 2);
    Pick(w.ComboBoxSubject, QStringLiteral("01:语文"));
    ASSERT_EQ(w.ComboBoxClass->count(), 3);
    Pick(w.ComboBoxClass, w.ComboBoxClass->itemText(0));
    Pick(w.ComboBoxQuestionId, QStringLiteral("基础知识"));
    EXPECT_EQ(state.CutMode, QStringLiteral("自动"));
    EXPECT_EQ(state.PageCount, layout::kPageCount);
    EXPECT_EQ(w.PageViews.size(), layout::kPageCount);

    // Class 01 of six students: the first and the fourth.
    ASSERT_EQ(w.ListView->topLevelItemCount(), 2);
    ASSERT_EQ(w.ListView->topLevelItem(0)->text(0), QStringLiteral("260101"));
    const layout::Question& question = *layout::findQuestion(QStringLiteral("0101"));
    const layout::SeededMarking turn1 = layout::seededMarking(question, 0, 1);
    const layout::SeededMarking turn2 = layout::seededMarking(question, 0, 2);
    // The row's mark column shows the total of the last turn, formatted with up to 15 significant
    // digits.
    EXPECT_EQ(w.ListView->topLevelItem(0)->text(2), QString::number(turn2.total, 'g', 15));

    // Clearing here means only the fetches caused by the row click are counted.
    addresses().clear();
    ClickRow(w.ListView, 0);
    EXPECT_EQ(requestedFiles().size(), 1); // one page, fetched once
    EXPECT_EQ(w.ImageEnVect->image().size(), layout::composedSize(question));
    EXPECT_GT(NonWhitePixels(w.ImageEnVect->image()), 100);
    EXPECT_EQ(w.ComboBoxTurn->count(), 2);
    EXPECT_EQ(w.ComboBoxTurn->currentText(), QStringLiteral("2"));

    // The marks of each turn are those of the tag the server stored for it.
    imaging::VectorLayer expected;
    // The same layer is reused for turn 1 at the next draw. That relies on DrawReviewMarks
    // replacing what the layer held rather than adding to it.
    paper::DrawReviewMarks(expected, turn2.tag);
    EXPECT_EQ(Extents(w.ImageEnVect->layer()), Extents(expected));
    // Choosing turn 1 redraws the view's layer from that turn's stored tag.
    Pick(w.ComboBoxTurn, QStringLiteral("1"));
    paper::DrawReviewMarks(expected, turn1.tag);
    EXPECT_EQ(Extents(w.ImageEnVect->layer()), Extents(expected));
    EXPECT_NE(turn1.tag, turn2.tag);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

TEST_F(ReviewDemo, ReadyCutQuestionGroupComposesItsTwoImages) {
    TFrmViewTech& w = *window;
    Pick(w.ComboBoxSubject, QStringLiteral("02:数学"));
    // The class is picked by position because only the subject and group texts are fixed here.
    Pick(w.ComboBoxClass, w.ComboBoxClass->itemText(1));
    Pick(w.ComboBoxQuestionId, QStringLiteral("解答题"));
    EXPECT_EQ(state.CutMode, QStringLiteral("定制"));
    ASSERT_GE(w.ListView->topLevelItemCount(), 1);
    const QString student = w.ListView->topLevelItem(0)->text(0);

    addresses().clear();
    ClickRow(w.ListView, 0);
    const QStringList files = requestedFiles();
    ASSERT_EQ(files.size(), 2);
    // Ready-cut pictures are fetched per cut, in cut order, each named after the student id with
    // the cut's number.
    EXPECT_TRUE(files[0].endsWith(student + QStringLiteral("_21.jpg"))) << files[0].toStdString();
    EXPECT_TRUE(files[1].endsWith(student + QStringLiteral("_22.jpg"))) << files[1].toStdString();
    const layout::Question& question = *layout::findQuestion(QStringLiteral("0202"));
    EXPECT_EQ(w.ImageEnVect->image().size(), layout::composedSize(question));
    EXPECT_GT(NonWhitePixels(w.ImageEnVect->image()), 100);
    // No paper of this group was marked yet: no turns, no marks.
    EXPECT_EQ(w.ComboBoxTurn->count(), 0);
    EXPECT_EQ(w.ImageEnVect->layer().count(), 0);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}
