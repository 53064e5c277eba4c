// The marking loop over HTTPS against the demo server, with a certificate of
// a CA the test made with openssl: sign-in through the sign-in window, the
// parameters, F5 with its pictures, F8, F3. The server receives exactly the
// request lines of the same loop over plain HTTP.

#include "AppPaths.h"
#include "DemoServer.h"
#include "HttpGet.h"
#include "InProcessDemo.h"
#include "IniFile.h"
#include "MarkingWindowProbe.h"
#include "RecordingMessages.h"
#include "TestCertificates.h"
#include "UntLogin.h"
#include "UntMainWindow.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Loop {
    QStringList shown;      // every message the marker was shown
    QStringList steps;      // what each step left on screen
    QList<QByteArray> sent; // request targets the server received
};

// F5, score every sub-question 1, F8, F5, and F3 for the paper before.
void MarkInWindow(TFrmMainWindow& window, QStringList* steps) {
    window.ShowSettingsDialog = [](TFrmViewPaperConfig&) {};
    window.resize(1000, 800);
    window.show();
    const MarkingWindowProbe w(window);
    const auto step = [&](const char* name) {
        steps->append(QStringLiteral("%1: paper %2, %3 x %4")
                          .arg(QLatin1String(name), w.PaperLoaded ? "open" : "none")
                          .arg(w.ViewImageEnVect->imageWidth())
                          .arg(w.ViewImageEnVect->imageHeight()));
    };
    step("parameters");
    w.ActLoadPaper->trigger();
    step("F5");
    for (QLineEdit* edit : w.ScoreEdits) {
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("1"));
    }
    w.ActSavePaper->trigger();
    step("F8");
    w.ActLoadPaper->trigger();
    step("F5 again");
    w.ComboBoxCallBackNumber->setCurrentIndex(0);
    w.ActCallBack->trigger();
    step("F3");
    window.close();
}

// The loop against `demo`, signing in with the address the marker types.
Loop MarkOneLoop(InProcessDemo& demo, const QString& typed) {
    Loop loop;
    RecordingMessages messages;
    QtHttpGet http;
    XmlReply xml;
    TPublicFuctionObject state(http, xml);
    TFrmLogin login(state);
    login.setSystemOpener([&](TFrmLogin::System, TPublicFuctionObject& signedIn, QWidget*) {
        TFrmMainWindow window(signedIn);
        MarkInWindow(window, &loop.steps);
    });
    login.ServerIP->setText(typed);
    login.edtUserName->setText(QStringLiteral("t01"));
    login.edtPassWord->setText(QStringLiteral("1"));
    login.btnLogin->click();
    loop.sent = demo.server().requests();
    loop.shown = messages.shown;
    return loop;
}

// The lines in the order sent, pictures apart: a paper's pictures are
// fetched together and reach the server in any order.
QList<QByteArray> InOrder(const QList<QByteArray>& lines, bool pictures) {
    QList<QByteArray> picked;
    for (const QByteArray& line : lines) {
        if (line.startsWith("/GetImageFile?") == pictures)
            picked.append(line);
    }
    if (pictures)
        std::sort(picked.begin(), picked.end());
    return picked;
}

TEST(MarkingLoopOverHttps, SendsWhatTheSameLoopSendsOverHttp) {
    QTemporaryDir appDir;
    ASSERT_TRUE(appDir.isValid());
    SetAppDir(appDir.path());
    IniFile(ConfigIniPath())
        .writeString(QStringLiteral("ViewPaper"), QStringLiteral("PermissionId"),
                     QStringLiteral("010101"));
    TestCertificates certificates;
    const TestCertificates::Pair served = certificates.signedFor(
        QStringLiteral("demo"), {QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost")});
    ASSERT_EQ(certificates.error(), QString());
    const TrustOnly trust(certificates);

    InProcessDemo plainDemo;
    ASSERT_TRUE(plainDemo.started()) << plainDemo.error().toStdString();
    const Loop plain = MarkOneLoop(plainDemo, plainDemo.address());
    InProcessDemo secureDemo(6, served.cert, served.key);
    ASSERT_TRUE(secureDemo.started()) << secureDemo.error().toStdString();
    const Loop secure = MarkOneLoop(secureDemo, secureDemo.serverUrl());
    SetAppDir(QString());

    EXPECT_EQ(secure.shown, QStringList());
    EXPECT_EQ(secure.steps, plain.steps);
    EXPECT_TRUE(secure.steps.value(1).startsWith(QStringLiteral("F5: paper open")))
        << secure.steps.join('|').toStdString();
    EXPECT_TRUE(secure.steps.value(4).startsWith(QStringLiteral("F3: paper open")))
        << secure.steps.join('|').toStdString();
    EXPECT_EQ(InOrder(secure.sent, false), InOrder(plain.sent, false));
    EXPECT_EQ(InOrder(secure.sent, true), InOrder(plain.sent, true));
    QStringList commands;
    for (const QByteArray& line : InOrder(secure.sent, false))
        commands.append(QString::fromLatin1(line.mid(1, line.indexOf('?') - 1)));
    EXPECT_EQ(commands, (QStringList{"ValidateUser", "GetParam", "GetQuestion", "SaveSymbol",
                                     "GetQuestion", "CallBack", "ResetBufferByUser"}));
    EXPECT_FALSE(InOrder(secure.sent, true).isEmpty());
}

TEST(MarkingLoopOverHttps, TheDemoServerNeedsAUsableCertificate) {
    TestCertificates certificates;
    const TestCertificates::Pair served =
        certificates.signedFor(QStringLiteral("demo"), {QStringLiteral("IP:127.0.0.1")});
    ASSERT_EQ(certificates.error(), QString());
    // The key of another certificate does not go with this one.
    const TestCertificates::Pair other =
        certificates.signedFor(QStringLiteral("other"), {QStringLiteral("IP:127.0.0.1")});
    InProcessDemo mismatched(6, served.cert, other.key);
    EXPECT_FALSE(mismatched.started());
    EXPECT_TRUE(mismatched.error().contains(served.cert)) << mismatched.error().toStdString();
    InProcessDemo missing(6, served.cert + QStringLiteral(".none"), served.key);
    EXPECT_FALSE(missing.started());
}

} // namespace
