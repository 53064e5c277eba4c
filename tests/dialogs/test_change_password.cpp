// The password dialog against a scripted server: what reaches the server,
// the three messages, the client state's password, and that the password
// never shows in a message or the log.

#include "ControlNames.h"
#include "GbkText.h"
#include "Messages.h"
#include "RecordingMessages.h"
#include "ScriptedClient.h"
#include "ScriptedServer.h"
#include "UntChangePassword.h"
#include "UntPublic.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Messages are compared as whole strings, so any change in their wording or punctuation fails the
// tests. kMismatch is for unequal entries, kChanged for success, kFailed for any failed request.
const QString kMismatch = QStringLiteral("第一次输入的新密码与第二次确认密码不一样，请重新输入!!");
const QString kChanged = QStringLiteral("密码修改成功!!");
const QString kFailed = QStringLiteral("密码修改失败!!");

// Every line the program logs while it lives.
class LogRecorder {
public:
    // qInstallMessageHandler takes a plain function pointer, so the lambda must capture nothing
    // and reaches the list through the static s_lines. A second live recorder would therefore
    // overwrite it. The previous handler is kept for the destructor.
    LogRecorder() {
        s_lines = &lines;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                               const QString& text) { s_lines->append(text); });
    }
    // The handler is put back before s_lines is cleared, so a message logged in between never
    // reaches a null list.
    ~LogRecorder() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static inline QStringList* s_lines = nullptr;
    QtMessageHandler m_previous;
};

// state, server and messages come from the ScriptedClient base. Each test starts signed in as t01
// with password "old", and the server answers ChangePassword with success.
class ChangePasswordTest : public ::testing::Test, protected ScriptedClient {
protected:
    void SetUp() override {
        state.UserId = QStringLiteral("t01");
        state.Password = QStringLiteral("old");
        serveSuccess();
    }
    // A 200 reply whose GBK body reads 成功 is what the dialog treats as success in these tests.
    void serveSuccess() {
        server.setReply(QStringLiteral("ChangePassword"), gbk::encode(QStringLiteral("成功")), 200,
                        "text/plain");
    }

    // Types a text key by key (Chinese characters as the input method
    // delivers them, one key event each).
    static void type(QLineEdit* edit, const QString& text) {
        // Clearing first makes retyping into a reused dialog replace the text rather than append
        // to it.
        edit->clear();
        for (const QChar c : text) {
            // ASCII goes through keyClick. Any other character is sent as a Key_unknown event
            // whose text carries the character, which QLineEdit inserts.
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
        // An ASSERT in a void helper only leaves the helper; the calling test goes on.
        ASSERT_EQ(edit->text(), text);
    }
    // Types both entries, as the marker does, and presses 确认.
    static void submit(TFrmChangePassword& dialog, const QString& first, const QString& second) {
        type(dialog.OneNewPassWord, first);
        type(dialog.TwoNewPassWord, second);
        QTest::mouseClick(dialog.BtnSave, Qt::LeftButton);
    }
    // Returns the request targets (path and query) the server saw for ChangePassword, in arrival
    // order.
    QList<QByteArray> sent() const { return server.requestsFor(QStringLiteral("ChangePassword")); }
};

TEST_F(ChangePasswordTest, SmallCentredToolWindowWithHashEcho) {
    TFrmChangePassword dialog(state);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码修改"));
    EXPECT_EQ(dialog.size(), QSize(256, 99));
    // WindowType_Mask drops the hint flags, so only the window type itself is compared.
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.BtnSave->text(), QStringLiteral("确认"));
    EXPECT_EQ(dialog.BtnSave->toolTip(), QStringLiteral("修改密码"));
    EXPECT_EQ(dialog.BtnExit->text(), QStringLiteral("退出"));
    EXPECT_EQ(dialog.BtnExit->toolTip(), QStringLiteral("退出模块"));
    for (QLineEdit* edit : {dialog.OneNewPassWord, dialog.TwoNewPassWord}) {
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
                  '#');
        // Long entries are taken whole.
        const QString longText(300, QLatin1Char('x'));
        QTest::keyClicks(edit, longText);
        EXPECT_EQ(edit->text(), longText);
    }
    QStringList captions;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        captions.append(label->text());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        EXPECT_EQ(label->font().family(), QStringLiteral("宋体"));
    }
    // findChildren order is not screen order, so the captions are sorted before comparing.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("用户新密码"), QStringLiteral("确认新密码")}));

    dialog.show();
    const QImage shown = dialog.grab().toImage();
    // A pixel near the corner must be white, which shows the dialog's background colour.
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::white));
    const QScreen* screen = dialog.screen();
    ASSERT_NE(screen, nullptr);
    // The frame's centre may lie at most 40 pixels (Manhattan distance) from the centre of the
    // screen's available area.
    EXPECT_LE(
        (dialog.frameGeometry().center() - screen->availableGeometry().center()).manhattanLength(),
        40);
}

// Comparison is exact: letter case, a trailing space, a full-width letter, or one empty entry all
// count as different. One dialog serves every case, so type() must clear each edit first.
TEST_F(ChangePasswordTest, DifferentEntriesNeverReachTheServer) {
    const struct {
        const char* name;
        QString first, second;
    } cases[] = {
        {"different", QStringLiteral("abc"), QStringLiteral("abd")},
        {"letter case only", QStringLiteral("Secret"), QStringLiteral("secret")},
        {"trailing space", QStringLiteral("abc"), QStringLiteral("abc ")},
        {"one empty", QString(), QStringLiteral("a")},
        {"full-width letter", QStringLiteral("ａ1"), QStringLiteral("a1")},
    };
    TFrmChangePassword dialog(state);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        submit(dialog, c.first, c.second);
        EXPECT_EQ(messages.shown, QStringList{kMismatch});
        EXPECT_TRUE(sent().isEmpty());
        EXPECT_EQ(state.Password, QStringLiteral("old"));
        // The entries stay for the marker to correct.
        EXPECT_EQ(dialog.OneNewPassWord->text(), c.first);
        EXPECT_EQ(dialog.TwoNewPassWord->text(), c.second);
        // requests() covers every command, not only ChangePassword, so no request of any kind went
        // out.
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

// Two equal empty entries pass the check. The request carries "NewPassword=" with nothing after
// it, and success sets the state's password to empty.
TEST_F(ChangePasswordTest, TwoEmptyEntriesAreSentAsAnEmptyPassword) {
    TFrmChangePassword dialog(state);
    submit(dialog, QString(), QString());
    ASSERT_EQ(sent().size(), 1);
    // Query order is UserId, OldPassword, NewPassword, and OldPassword comes from state.Password.
    EXPECT_EQ(sent().first(),
              QByteArray("/ChangePassword?UserId=t01&OldPassword=old&NewPassword="));
    EXPECT_EQ(messages.shown, QStringList{kChanged});
    EXPECT_EQ(state.Password, QString());
}

// Each success stores the new password in the state, and the next request sends it as OldPassword:
// old to "新 密&1", then "新 密&1" to third, then third to third. Reading the space and '&' back whole
// shows the value was query-encoded.
TEST_F(ChangePasswordTest, EachChangeProvesThePasswordTheServerNowKnows) {
    TFrmChangePassword dialog(state);
    submit(dialog, QStringLiteral("新 密&1"), QStringLiteral("新 密&1"));
    EXPECT_EQ(messages.shown, QStringList{kChanged});
    EXPECT_EQ(state.Password, QStringLiteral("新 密&1"));

    submit(dialog, QStringLiteral("third"), QStringLiteral("third"));
    // The same entries once more: old and new are then the same.
    QTest::mouseClick(dialog.BtnSave, Qt::LeftButton);
    const QList<QByteArray> requests = sent();
    ASSERT_EQ(requests.size(), 3);
    const QStringList olds = {QueryValue(requests[0], "OldPassword"),
                              QueryValue(requests[1], "OldPassword"),
                              QueryValue(requests[2], "OldPassword")};
    const QStringList news = {QueryValue(requests[0], "NewPassword"),
                              QueryValue(requests[1], "NewPassword"),
                              QueryValue(requests[2], "NewPassword")};
    EXPECT_EQ(olds, (QStringList{QStringLiteral("old"), QStringLiteral("新 密&1"),
                                 QStringLiteral("third")}));
    EXPECT_EQ(news, (QStringList{QStringLiteral("新 密&1"), QStringLiteral("third"),
                                 QStringLiteral("third")}));
    EXPECT_EQ(messages.shown, (QStringList{kChanged, kChanged, kChanged}));
    EXPECT_EQ(state.Password, QStringLiteral("third"));
    // The dialog stays open with its entries.
    EXPECT_EQ(dialog.OneNewPassWord->text(), QStringLiteral("third"));
}

// Four failures: a refusal text with 200, success text with 500, an empty 200 body, and a dropped
// connection. Each shows only kFailed, keeps "old", and sends exactly one request. Because the
// password never changes, every attempt proves "old".
TEST_F(ChangePasswordTest, AFailureKeepsThePasswordAndTheNextAttemptSendsIt) {
    const struct {
        const char* name;
        QByteArray body;
        int status;
        bool drop;
    } failures[] = {
        {"refusal word", gbk::encode(QStringLiteral("原密码错误")), 200, false},
        {"error status", gbk::encode(QStringLiteral("成功")), 500, false},
        {"empty reply", QByteArray(), 200, false},
        {"connection dropped", QByteArray(), 200, true},
    };
    TFrmChangePassword dialog(state);
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        messages.shown.clear();
        // Cleared per case so that sent() holds only this attempt.
        server.clearRequests();
        server.setReply(QStringLiteral("ChangePassword"), f.body, f.status, "text/plain");
        server.setDropConnection(QStringLiteral("ChangePassword"), f.drop);
        submit(dialog, QStringLiteral("new"), QStringLiteral("new"));
        EXPECT_EQ(messages.shown, QStringList{kFailed});
        EXPECT_EQ(state.Password, QStringLiteral("old"));
        ASSERT_EQ(sent().size(), 1);
        EXPECT_EQ(QueryValue(sent().first(), "OldPassword"), QStringLiteral("old"));
    }
    server.setDropConnection(QStringLiteral("ChangePassword"), false);
}

// With SetMessages(nullptr), messages go to the Qt log that LogRecorder captures. The four submits
// are a 500 reply, an unreachable port, a success and a mismatch, giving two failures, one success
// and one mismatch. No line may contain "Zq7", the secret's ASCII head.
TEST_F(ChangePasswordTest, TheNewPasswordShowsInNoMessageAndNoLogLine) {
    const QString secret = QStringLiteral("Zq7-秘密-x9");
    // The log is where messages go when no window shows them.
    SetMessages(nullptr);
    LogRecorder log;
    TFrmChangePassword dialog(state);
    server.setReply(QStringLiteral("ChangePassword"), "", 500);
    submit(dialog, secret, secret);
    state.ServerUrl = QStringLiteral("http://127.0.0.1:1"); // nobody listens
    submit(dialog, secret, secret);
    state.ServerUrl = QStringLiteral("http://") + server.address();
    serveSuccess();
    submit(dialog, secret, secret);
    submit(dialog, secret, secret + QLatin1Char('!'));
    SetMessages(&messages);

    EXPECT_EQ(log.lines.filter(QStringLiteral("密码修改失败!!")).size(), 2);
    EXPECT_EQ(log.lines.filter(kChanged).size(), 1);
    EXPECT_EQ(log.lines.filter(kMismatch).size(), 1);
    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("Zq7"))) << line.toStdString();
    // The third attempt succeeded, so the state holds the secret.
    EXPECT_EQ(state.Password, secret);
}

TEST_F(ChangePasswordTest, EveryControlHasAnAccessibleName) {
    TFrmChangePassword dialog(state);
    EXPECT_EQ(dialog.OneNewPassWord->accessibleName(), QStringLiteral("用户新密码"));
    EXPECT_EQ(dialog.TwoNewPassWord->accessibleName(), QStringLiteral("确认新密码"));
    EXPECT_EQ(dialog.BtnSave->accessibleName(), QStringLiteral("确认"));
    EXPECT_EQ(dialog.BtnExit->accessibleName(), QStringLiteral("退出"));
    // UnnamedControls must return an empty list here, leaving no control in the dialog without an
    // accessible name.
    EXPECT_EQ(UnnamedControls(dialog), QStringList());
}

} // namespace

namespace {

// from selects the focused edit through a member pointer; null means the 退出 button. Enter or
// keypad Enter in an edit submits as 确认 does (one request, success message, dialog still shown).
// Escape or Enter on 退出 hides the dialog without sending. Each case builds a fresh dialog.
TEST_F(ChangePasswordTest, EnterConfirmsAndEscapeLeavesAsTheExitButtonDoes) {
    struct Case {
        const char* name;
        QLineEdit* TFrmChangePassword::*from; // the edit with the keyboard; null: 退出
        Qt::Key key;
        bool sent;  // the change went to the server
        bool shown; // the dialog is still on screen
    } const cases[] = {
        {"Enter in the first edit", &TFrmChangePassword::OneNewPassWord, Qt::Key_Return, true,
         true},
        {"keypad Enter in the second edit", &TFrmChangePassword::TwoNewPassWord, Qt::Key_Enter,
         true, true},
        {"Escape", &TFrmChangePassword::TwoNewPassWord, Qt::Key_Escape, false, false},
        {"Enter on 退出", nullptr, Qt::Key_Return, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        messages.shown.clear();
        TFrmChangePassword dialog(state);
        type(dialog.OneNewPassWord, QStringLiteral("new1"));
        type(dialog.TwoNewPassWord, QStringLiteral("new1"));
        dialog.show();
        // Key events reach the focused widget only in the active window. The wait fails the case
        // if the dialog is never activated.
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // dialog.*c.from reads the edit through the member pointer; the cast gives both branches
        // of the conditional the same type.
        QWidget* target = c.from ? static_cast<QWidget*>(dialog.*c.from) : dialog.BtnExit;
        target->setFocus();
        QTest::keyClick(target, c.key);
        EXPECT_EQ(sent().size(), c.sent ? 1 : 0);
        EXPECT_EQ(messages.shown, c.sent ? QStringList{kChanged} : QStringList());
        EXPECT_EQ(dialog.isVisible(), c.shown);
        // Left or not, the dialog keeps what was typed.
        EXPECT_EQ(dialog.OneNewPassWord->text(), QStringLiteral("new1"));
    }
}

} // namespace
