// A marker's day by keyboard alone, against the demo server: twenty papers,
// ten of the first turn and ten of the second with the history shown. Per
// paper the marker types the digits and Enter of each sub-question and
// confirms the question with Enter; the next paper comes by itself. No key
// goes anywhere but where the keyboard is, and no mouse is used.

#include "AppPaths.h"
#include "BoxMessages.h"
#include "GbkText.h"
#include "HttpGet.h"
#include "InProcessDemo.h"
#include "IniFile.h"
#include "MarkingWindowProbe.h"
#include "Messages.h"
#include "ScriptedServer.h"
#include "UntMainWindow.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The program's HTTP client, noting the address of every submission.
class NotingHttp : public IHttpGet {
public:
    HttpResult get(const QByteArray& address) override {
        if (address.contains("/SaveSymbol?"))
            submissions.append(address.mid(address.indexOf("/SaveSymbol?")));
        return m_http.get(address);
    }
    QList<HttpResult> getAll(const QList<QByteArray>& addresses, const Arrival& arrived,
                             const Arrival& onWorker) override {
        return m_http.getAll(addresses, arrived, onWorker);
    }
    QList<QByteArray> submissions;

private:
    QtHttpGet m_http;
};

// Counts what a marker's hands do to the program's windows.
class InputCounter : public QObject {
public:
    int mouse = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            ++mouse;
            break;
        default:
            break;
        }
        return false;
    }
};

class KeyboardDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(appDir.isValid());
        ASSERT_TRUE(demo.started()) << demo.error().toStdString();
        SetAppDir(appDir.path());
        SetUserConfigDir(appDir.filePath(QStringLiteral("user-config")));
        storeSetting(QStringLiteral("AutoLoadPaper"), QStringLiteral("1"));
        state.ServerUrl = demo.serverUrl();
        ASSERT_TRUE(state.ValidateUser(QStringLiteral("t01"), QStringLiteral("1")));
        // The real message boxes: the confirmation is answered with Enter,
        // any other box is noted (and closed with Enter, so nothing hangs).
        InstallBoxMessages();
        m_boxes.setInterval(10);
        QObject::connect(&m_boxes, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (box->text() == QStringLiteral("你确认提交你所提交的成绩吗??"))
                ++confirmations;
            else
                otherBoxes << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_boxes.start();
        qApp->installEventFilter(&hands);
    }
    void TearDown() override {
        qApp->removeEventFilter(&hands);
        m_boxes.stop();
        window.reset();
        SetMessages(nullptr);
        SetAppDir(QString());
        SetUserConfigDir(QString());
    }

    void storeSetting(const QString& key, const QString& value) {
        IniFile(ConfigIniPath()).writeString(QStringLiteral("ViewPaper"), key, value);
    }

    // Signs in to the marking window on `permissionId`, as a marker whose
    // last session marked it.
    void openWindow(const QString& permissionId) {
        window.reset();
        storeSetting(QStringLiteral("PermissionId"), permissionId);
        window = std::make_unique<TFrmMainWindow>(state);
        window->resize(1200, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(state.PermissionId, permissionId);
    }

    // Keys go to whatever has the keyboard, as on a real screen.
    void key(Qt::Key k) {
        QTest::qWait(0);
        QWidget* where = QApplication::focusWidget();
        ASSERT_NE(where, nullptr) << "nothing has the keyboard";
        QTest::keyClick(where, k);
    }
    void keys(const QString& text) {
        QTest::qWait(0);
        QWidget* where = QApplication::focusWidget();
        ASSERT_NE(where, nullptr) << "nothing has the keyboard";
        QTest::keyClicks(where, text);
    }

    // Marks `papers` papers of the window's permission from F5 on; returns
    // the Submarks each should carry.
    QStringList markPapers(int papers, int seed) {
        QStringList expected;
        key(Qt::Key_F5);
        for (int p = 0; p < papers; ++p) {
            const MarkingWindowProbe w(*window);
            EXPECT_TRUE(w.PaperLoaded) << "paper " << p;
            if (!w.PaperLoaded)
                break;
            QString submarks;
            for (int i = 0; i < state.SubQuestions.size(); ++i) {
                const TSubQuestion& q = state.SubQuestions[i];
                const int score = (seed + p + 2 * i) % (int(std::floor(q.HighestMark)) + 1);
                keys(QString::number(score));
                // The digits land in this sub-question's edit and replace
                // whatever it held.
                EXPECT_EQ(QApplication::focusWidget(), w.ScoreEdits.value(i)) << "paper " << p;
                EXPECT_EQ(w.ScoreEdits.value(i)->text(), QString::number(score)) << "paper " << p;
                key(Qt::Key_Return);
                submarks +=
                    q.SubQuestionId + QLatin1Char(':') + QString::number(score) + QLatin1Char('|');
            }
            expected << submarks;
        }
        return expected;
    }

    QStringList sentSubmarks() const {
        QStringList sent;
        for (const QByteArray& address : http.submissions)
            sent << QueryValue(address, "Submarks");
        return sent;
    }
    QStringList sentStudents() const {
        QStringList sent;
        for (const QByteArray& address : http.submissions)
            sent << QueryValue(address, "StudentId");
        return sent;
    }

    QTemporaryDir appDir;
    // Every second student has a first-turn mark (a second-turn paper);
    // the first four of those have a second-turn mark already.
    InProcessDemo demo{30};
    NotingHttp http;
    XmlReply xml;
    TPublicFuctionObject state{http, xml};
    std::unique_ptr<TFrmMainWindow> window;
    InputCounter hands;
    int confirmations = 0;
    QStringList otherBoxes;

private:
    QTimer m_boxes;
};

TEST_F(KeyboardDayTest, TwentyPapersFirstAndSecondTurnByKeysAlone) {
    // 基础知识, turn 1: two sub-questions, 0 to 4 and 0 to 6.
    openWindow(QStringLiteral("010101"));
    ASSERT_EQ(state.SubQuestions.size(), 2);
    QStringList expected = markPapers(10, 0);
    EXPECT_EQ(sentSubmarks(), expected);

    // Turn 2: each paper opens with the first turn's scores in the edits
    // and its history shown; what is typed replaces them.
    openWindow(QStringLiteral("010102"));
    expected += markPapers(10, 3);
    EXPECT_TRUE(window->findChild<QGroupBox*>(QStringLiteral("GroupBox2"))->isVisible());
    EXPECT_EQ(sentSubmarks(), expected);

    const QStringList students = sentStudents();
    ASSERT_EQ(students.size(), 20);
    EXPECT_EQ(QSet<QString>(students.begin(), students.begin() + 10).size(), 10);
    EXPECT_EQ(QSet<QString>(students.begin() + 10, students.end()).size(), 10);
    EXPECT_EQ(confirmations, 20);
    EXPECT_TRUE(otherBoxes.isEmpty()) << otherBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(hands.mouse, 0);
}

} // namespace
