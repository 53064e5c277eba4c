// The client-state object against a scripted loopback server: what each
// request sends (byte for byte, after decoding the values) and what each
// reply shape leaves in the fields.

#include "CoordinateLimits.h"
#include "GbkText.h"
#include "HttpGet.h"
#include "RecordingMessages.h"
#include "ScriptedServer.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QPoint>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The target with every query value percent-decoded and read as GBK, so a
// whole request line can be compared at once. Splitting happens on the raw
// target, where "&" and "=" inside values are still encoded.
QString DecodedTarget(const QByteArray& target) {
    // A target without '?' has no query and is returned unchanged.
    const qsizetype mark = target.indexOf('?');
    if (mark < 0)
        return QString::fromLatin1(target);
    QString text = QString::fromLatin1(target.left(mark + 1));
    const QList<QByteArray> pairs = target.mid(mark + 1).split('&');
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const qsizetype eq = pairs[i].indexOf('=');
        if (i > 0)
            text += QLatin1Char('&');
        // A pair without '=' has no value to decode and is copied as it stands.
        if (eq < 0) {
            text += QString::fromLatin1(pairs[i]);
            continue;
        }
        text += QString::fromLatin1(pairs[i].left(eq + 1));
        // Only the value is decoded; the name stays Latin-1. The value's percent escapes become
        // bytes read as GBK, so "UserId=%BD%CC%CA%A6%201" reads back as "UserId=教师 1".
        text += gbk::decode(QByteArray::fromPercentEncoding(pairs[i].mid(eq + 1)));
    }
    return text;
}

// A target may carry only ASCII and no raw space; every byte of a value that
// is not plain must be percent-encoded.
void ExpectWireSafe(const QByteArray& target) {
    // Every byte must lie between 33 and 127. This rules out control bytes, a raw space (32) and
    // any raw GBK byte (128 and above).
    for (char c : target) {
        EXPECT_GT(static_cast<unsigned char>(c), 32) << target.constData();
        EXPECT_LT(static_cast<unsigned char>(c), 128) << target.constData();
    }
}

QByteArray Xml(const QString& body) {
    return GbkXml(body);
}

class ClientState : public ::testing::Test {
protected:
    // These fields feed the request values. PermissionId "05x" is what SavePersonConfig, CallBack
    // and SaveSymbol send unless a test changes it.
    void SetUp() override {
        state.ServerUrl = QStringLiteral("http://") + server.address();
        state.UserId = QStringLiteral("u1");
        state.Password = QStringLiteral("pw");
        state.PermissionId = QStringLiteral("05x");
    }

    // The one request of `command`, decoded.
    QString onlyRequest(const QString& command) {
        // Exactly one request is expected. With none, an empty string is returned, so the caller's
        // comparison fails as well.
        const QList<QByteArray> targets = server.requestsFor(command);
        EXPECT_EQ(targets.size(), 1);
        if (targets.isEmpty())
            return QString();
        ExpectWireSafe(targets.first());
        return DecodedTarget(targets.first());
    }

    ScriptedServer server;
    // A 10-second timeout, so a slow machine does not turn a good reply into a failure.
    QtHttpGet http{10000};
    XmlReply xml;
    TPublicFuctionObject state{http, xml};
};

// ---------------------------------------------------------------- sign-in

TEST_F(ClientState, ValidateUserStoresUserAndPermissions) {
    // Name and PermissionId carry surrounding spaces, which must be trimmed. The second permission
    // has no MarkConfig element.
    server.setReply(QStringLiteral("ValidateUser"),
                    Xml(QStringLiteral("<r Name=\" 张三 \" Descrip=\"\" Login=\"T\">"
                                       "<p><PermissionId> 0501 </PermissionId>"
                                       "<PermissionName>第五题</PermissionName>"
                                       "<MarkConfig>1,2,3</MarkConfig></p>"
                                       "<p><PermissionId>0602</PermissionId>"
                                       "<PermissionName>第六题</PermissionName></p></r>")));
    // Every character here has a meaning in a query. Each must be percent-encoded so that decoding
    // gives the password back exactly.
    const QString password = QStringLiteral("a&b=c d#1+%");
    ASSERT_TRUE(state.ValidateUser(QStringLiteral("教师 1"), password));

    EXPECT_EQ(onlyRequest(QStringLiteral("ValidateUser")),
              QStringLiteral("/ValidateUser?UserId=教师 1&Password=a&b=c d#1+%&OperMac=") +
                  state.GetMacAddress(0));
    const QByteArray raw = server.requestsFor(QStringLiteral("ValidateUser")).value(0);
    // The raw target shows the user id as percent-encoded GBK bytes, with the space sent as %20
    // and not as '+'.
    EXPECT_TRUE(raw.contains("UserId=%BD%CC%CA%A6%201&")) << raw.constData();
    EXPECT_TRUE(QueryValue(raw, "OperMac") == state.GetMacAddress(0));

    EXPECT_TRUE(state.Validated);
    EXPECT_EQ(state.UserId, QStringLiteral("教师 1"));
    EXPECT_EQ(state.Password, password);
    EXPECT_EQ(state.UserName, QStringLiteral("张三"));
    ASSERT_EQ(state.Permissions.size(), 2);
    EXPECT_EQ(state.Permissions[0].PermissionId, QStringLiteral("0501"));
    EXPECT_EQ(state.Permissions[0].PermissionName, QStringLiteral("第五题"));
    EXPECT_EQ(state.Permissions[0].MarkConfig, QStringLiteral("1,2,3"));
    EXPECT_EQ(state.Permissions[1].PermissionId, QStringLiteral("0602"));
    EXPECT_EQ(state.Permissions[1].MarkConfig, QString());
}

// One sign-in reply that must fail, with the state it must leave behind.
struct RefusedSignIn {
    const char* name;
    QByteArray body;
    int status;
    QString lastMessage;
    QString userName;
    bool userStored;      // UserId/Password hold the new values
    bool permissionsKept; // the sign-in ended before the permissions were read
};

TEST_F(ClientState, ValidateUserFailuresLeaveWhatWasReadBeforeThem) {
    const QString permission = QStringLiteral("<p><PermissionId>1</PermissionId></p>");
    // Login="F" fails with the trimmed Descrip. Login="T" with no permissions fails with Descrip,
    // or with a fixed message when Descrip is empty. A missing Login fails with Descrip, or as
    // unreadable when Descrip is empty. A missing Name is unreadable, and UserName keeps its old
    // value.
    const RefusedSignIn cases[] = {
        {"refused account",
         Xml(QStringLiteral("<r Name=\"李四\" Descrip=\" 帐号已停用 \" Login=\"F\">") + permission +
             QStringLiteral("</r>")),
         200, QStringLiteral("帐号已停用"), QStringLiteral("李四"), true, true},
        {"no permission, no reason",
         Xml(QStringLiteral("<r Name=\"李四\" Descrip=\"\" Login=\"T\"/>")), 200,
         QStringLiteral("您没有批阅权限,请联系管理员"), QStringLiteral("李四"), true, false},
        {"no permission, a reason",
         Xml(QStringLiteral("<r Name=\"李四\" Descrip=\"未分配\" Login=\"T\"/>")), 200,
         QStringLiteral("未分配"), QStringLiteral("李四"), true, false},
        {"no Login attribute",
         Xml(QStringLiteral("<r Name=\"李四\" Descrip=\"说明\">") + permission +
             QStringLiteral("</r>")),
         200, QStringLiteral("说明"), QStringLiteral("李四"), true, true},
        // Not a sign-in reply at all: said so, not left to an earlier message.
        {"no Name attribute", Xml(QStringLiteral("<r Descrip=\"说明\" Login=\"T\"/>")), 200,
         QStringLiteral("连接服务器失败：服务器的回复无法读取"), QStringLiteral("旧名"), true,
         true},
        {"no Login attribute, no reason", Xml(QStringLiteral("<r Name=\"李四\" Descrip=\"\"/>")),
         200, QStringLiteral("连接服务器失败：服务器的回复无法读取"), QStringLiteral("李四"), true,
         true},
        {"error status", Xml(QStringLiteral("<r Name=\"x\" Descrip=\"y\" Login=\"T\"/>")), 500,
         QStringLiteral("连接服务器失败：服务器返回错误 500"), QStringLiteral("旧名"), false, true},
        {"no declaration", gbk::encode(QStringLiteral("<r Name=\"x\" Descrip=\"y\" Login=\"T\"/>")),
         200, QStringLiteral("连接服务器失败：服务器的回复无法读取"), QStringLiteral("旧名"), false,
         true},
        {"blank body", QByteArray(" \r\n "), 200,
         QStringLiteral("连接服务器失败：服务器的回复无法读取"), QStringLiteral("旧名"), false,
         true},
    };
    for (const RefusedSignIn& c : cases) {
        SCOPED_TRACE(c.name);
        // Every field is set to an old value before each case, so what each reply changes is
        // visible.
        state.Validated = true;
        state.UserId = QStringLiteral("old");
        state.Password = QStringLiteral("oldpw");
        state.UserName = QStringLiteral("旧名");
        state.LastMessage = QStringLiteral("旧消息");
        state.Permissions = {
            TMyPermissionRecord{QStringLiteral("P0"), QStringLiteral("n"), QStringLiteral("m")}};
        server.setReply(QStringLiteral("ValidateUser"), c.body, c.status);

        EXPECT_FALSE(state.ValidateUser(QStringLiteral("new"), QStringLiteral("newpw")));
        EXPECT_FALSE(state.Validated);
        EXPECT_EQ(state.LastMessage, c.lastMessage);
        EXPECT_EQ(state.UserName, c.userName);
        // UserId and Password are written once a readable XML reply arrives, before its content is
        // judged. An error status, a missing declaration and a blank body leave the old values.
        EXPECT_EQ(state.UserId, c.userStored ? QStringLiteral("new") : QStringLiteral("old"));
        EXPECT_EQ(state.Password, c.userStored ? QStringLiteral("newpw") : QStringLiteral("oldpw"));
        if (c.permissionsKept) {
            ASSERT_EQ(state.Permissions.size(), 1);
            EXPECT_EQ(state.Permissions[0].PermissionId, QStringLiteral("P0"));
        } else {
            EXPECT_TRUE(state.Permissions.isEmpty());
        }
    }
}

TEST_F(ClientState, ValidateUserAgainstAnUnreachableServerSaysSo) {
    // Nothing is expected to listen on loopback port 1, so the connection is refused. The message
    // names the host and port without the scheme.
    state.ServerUrl = QStringLiteral("http://127.0.0.1:1");
    state.Validated = true;
    state.LastMessage = QStringLiteral("旧消息");
    EXPECT_FALSE(state.ValidateUser(QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_FALSE(state.Validated);
    EXPECT_EQ(state.LastMessage, QStringLiteral("连接服务器失败：无法连接到 127.0.0.1:1"));
    // No reply was read, so the user from SetUp is kept.
    EXPECT_EQ(state.UserId, QStringLiteral("u1"));
}

// Only exactly six two-digit hexadecimal groups count. They are upper-cased with the colons
// dropped. All zeros counts as no address, and any other shape gives an empty string.
TEST(MacAddress, AdapterAddressesBecomeTwelveUpperCaseHexDigitsOrNothing) {
    const struct {
        const char* hardware; // as Qt writes an adapter's address
        const char* digits;
    } cases[] = {
        {"00:1a:2B:3c:4D:5e", "001A2B3C4D5E"},
        {"00:00:00:00:00:00", ""},    // no real address
        {"", ""},                     // no address at all (loopback, tunnels)
        {"00:1A:2B:3C:4D", ""},       // too short
        {"00:1A:2B:3C:4D:5E:6F", ""}, // not six bytes
        {"00:1A:2B:3C:4D:5G", ""},
        {"0:1A:2B:3C:4D:5E", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacAddressDigits(QString::fromLatin1(c.hardware)), QString::fromLatin1(c.digits))
            << c.hardware;
}

// FindPermission returns the index of the first exact match. The duplicate "0502" gives 1, and a
// trailing space or an empty id gives -1.
TEST_F(ClientState, FindPermissionMatchesTheIdExactly) {
    state.Permissions = {TMyPermissionRecord{QStringLiteral("0501"), {}, {}},
                         TMyPermissionRecord{QStringLiteral("0502"), {}, {}},
                         TMyPermissionRecord{QStringLiteral("0502"), {}, {}}};
    const struct {
        const char* id;
        int index;
    } cases[] = {{"0501", 0}, {"0502", 1}, {"000000000", -1}, {"0501 ", -1}, {"", -1}};
    for (const auto& c : cases) {
        state.PermissionId = QString::fromLatin1(c.id);
        EXPECT_EQ(state.FindPermission(), c.index) << c.id;
    }
    state.Permissions.clear();
    state.PermissionId = QStringLiteral("0501");
    // An empty permission list gives -1 for any id.
    EXPECT_EQ(state.FindPermission(), -1);
}

TEST_F(ClientState, ResetBufferByUserSendsNothingWithoutAUser) {
    // An empty or whitespace-only user id counts as success and sends nothing.
    for (const char* id : {"", " \t "}) {
        state.UserId = QString::fromLatin1(id);
        EXPECT_TRUE(state.ResetBufferByUser());
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// Success needs a success status and a body that is exactly 成功 once trimmed. The request is sent
// in every case, even the one answered with 500.
TEST_F(ClientState, ResetBufferByUserSucceedsOnlyOnTheSuccessWord) {
    state.UserId = QStringLiteral("u 1");
    const struct {
        QByteArray body;
        int status;
        bool result;
    } cases[] = {{gbk::encode(QStringLiteral(" 成功\r\n")), 200, true},
                 {gbk::encode(QStringLiteral("失败")), 200, false},
                 {QByteArray(), 200, false},
                 {gbk::encode(QStringLiteral("成功")), 500, false}};
    for (const auto& c : cases) {
        server.clearRequests();
        server.setReply(QStringLiteral("ResetBufferByUser"), c.body, c.status, "text/plain");
        EXPECT_EQ(state.ResetBufferByUser(), c.result) << c.body.toHex().constData();
        EXPECT_EQ(onlyRequest(QStringLiteral("ResetBufferByUser")),
                  QStringLiteral("/ResetBufferByUser?UserId=u 1"));
    }
}

// ---------------------------------------------------------------- marking parameters

QByteArray ParamReply(const QString& basic, const QString& cut, const QString& sub,
                      const QString& paper, const QString& desc = QStringLiteral("说明")) {
    // MarkDesc is wrapped in spaces so the tests can check that it is trimmed.
    return GbkXml(QStringLiteral("<r><Basic>%1</Basic><Cut>%2</Cut><SubQuestion>%3</SubQuestion>"
                                 "<Paper>%4</Paper><MarkDesc> %5 </MarkDesc></r>")
                      .arg(basic, cut, sub, paper, desc));
}

// Seven items, stored in order as LowestScore, FullScore, ScoreStep, BasicItem4, BasicItem5,
// MarkingMode and MarkingTurn.
const QString kBasic = QStringLiteral("0,10,0.5,3,4,02,2");
const QString kCuts = QStringLiteral("(1,1,10,20,110,120,0),(2,2,5,6,7,8,3)");
const QString kSubs = QStringLiteral("(1a,第一小题,0,5,100,200),(1b,第二 小题,0.5,5.5,300,400)");
// Nine items. The fifth is the page count, which sizes the page-slot table.
const QString kPaper = QStringLiteral("D:\\img,3,2,2,2,Q01,自动,是,x");

TEST_F(ClientState, GetParamReadsEveryList) {
    // Slot 0 holds a loaded page before the call, to check that GetParam keeps it.
    state.PageSlots = {PageSlot{7, true}};
    server.setReply(QStringLiteral("GetParam"),
                    ParamReply(QStringLiteral(" ") + kBasic,
                               QStringLiteral("(1,1,10,2\r\n0,110,120,0),\r\n(2,2,5,6,7,8,3)"),
                               kSubs, kPaper));
    ASSERT_TRUE(state.GetParam(QStringLiteral("06 y")));
    EXPECT_EQ(onlyRequest(QStringLiteral("GetParam")),
              QStringLiteral("/GetParam?UserId=u1&PermissionId=06 y"));
    // The permission passed to GetParam replaces the one from SetUp.
    EXPECT_EQ(state.PermissionId, QStringLiteral("06 y"));

    EXPECT_EQ(state.LowestScore, 0);
    EXPECT_EQ(state.FullScore, 10);
    EXPECT_EQ(state.ScoreStep, 0.5);
    EXPECT_EQ(state.BasicItem4, 3);
    EXPECT_EQ(state.BasicItem5, 4);
    // The marking mode stays text, so its leading zero survives.
    EXPECT_EQ(state.MarkingMode, QStringLiteral("02"));
    EXPECT_EQ(state.MarkingTurn, 2);

    // The CR LF inside "2\r\n0" is removed before parsing, making 20.
    ASSERT_EQ(state.Cuts.size(), 2);
    const CutRegion& a = state.Cuts[0];
    EXPECT_EQ((QList<int>{a.CutNo, a.Page, a.X1, a.Y1, a.X2, a.Y2, a.ImageNo}),
              (QList<int>{1, 1, 10, 20, 110, 120, 0}));
    const CutRegion& b = state.Cuts[1];
    EXPECT_EQ((QList<int>{b.CutNo, b.Page, b.X1, b.Y1, b.X2, b.Y2, b.ImageNo}),
              (QList<int>{2, 2, 5, 6, 7, 8, 3}));

    ASSERT_EQ(state.SubQuestions.size(), 2);
    EXPECT_EQ(state.SubQuestions[0].SubQuestionId, QStringLiteral("1a"));
    EXPECT_EQ(state.SubQuestions[0].SubQuestionName, QStringLiteral("第一小题"));
    EXPECT_EQ(state.SubQuestions[1].SubQuestionName, QStringLiteral("第二 小题"));
    EXPECT_EQ(state.SubQuestions[1].LowestMark, 0.5);
    EXPECT_EQ(state.SubQuestions[1].HighestMark, 5.5);
    EXPECT_EQ(state.SubQuestions[1].PosX, 300);
    EXPECT_EQ(state.SubQuestions[1].PosY, 400);

    EXPECT_EQ(state.ImageRoot, QStringLiteral("D:\\img"));
    EXPECT_EQ(state.StudentFolderStart, 3);
    EXPECT_EQ(state.StudentFolderLength, 2);
    EXPECT_EQ(state.SheetImageCount, 2);
    EXPECT_EQ(state.PageCount, 2);
    EXPECT_EQ(state.QuestionId, QStringLiteral("Q01"));
    EXPECT_EQ(state.CutMode, QStringLiteral("自动"));
    EXPECT_EQ(state.ShowInfoBox, QStringLiteral("是"));
    EXPECT_EQ(state.PaperItem9, QStringLiteral("x"));
    EXPECT_EQ(state.MarkDesc, QStringLiteral("说明"));

    // One slot per page plus one; slot 0 keeps what it held.
    ASSERT_EQ(state.PageSlots.size(), 3);
    EXPECT_EQ(state.PageSlots[0].PageNumber, 7);
    EXPECT_TRUE(state.PageSlots[0].Loaded);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(state.PageSlots[i].PageNumber, 0);
        EXPECT_FALSE(state.PageSlots[i].Loaded);
    }
}

// Parentheses are ignored and the numbers are taken seven at a time. 13 numbers make one region
// because the incomplete second group is dropped, and spaces after the commas are allowed.
TEST_F(ClientState, GetParamMakesOneRegionPerSevenItems) {
    const struct {
        const char* cut;
        int regions;
    } cases[] = {
        {"1,1,10,20,110,120,0,2,2,5,6,7,8", 1},
        {"", 0},
        {"1,1,10,20,110,120,0,2,2,5,6,7,8,3", 2},
        {"(1,1,10,20,110,120,0)(2,2,5,6,7,8,3)", 2},
        {"(1,1,10,20,110,120,0)", 1},
        {"(1, 1, 10, 20, 110, 120, 0)", 1},
    };
    for (const auto& c : cases) {
        // Three stale regions are set before each case, so the list must be replaced, and an empty
        // Cut must empty it.
        state.Cuts = {CutRegion{}, CutRegion{}, CutRegion{}};
        server.setReply(QStringLiteral("GetParam"),
                        ParamReply(kBasic, QString::fromLatin1(c.cut), kSubs, kPaper));
        EXPECT_TRUE(state.GetParam(QStringLiteral("p"))) << c.cut;
        EXPECT_EQ(state.Cuts.size(), c.regions) << c.cut;
    }
    // The last case, "(1, 1, 10, 20, 110, 120, 0)", is what Cuts[0] holds here.
    EXPECT_EQ(state.Cuts[0].ImageNo, 0);
    EXPECT_EQ(state.Cuts[0].Y2, 120);

    // A reply without a Cut element empties the regions as well.
    server.setReply(QStringLiteral("GetParam"),
                    GbkXml(QStringLiteral("<r><Basic>") + kBasic + QStringLiteral("</Basic></r>")));
    // A missing Cut or SubQuestion element is not an error: the call succeeds and both lists end
    // up empty.
    EXPECT_TRUE(state.GetParam(QStringLiteral("p")));
    EXPECT_TRUE(state.Cuts.isEmpty());
    EXPECT_TRUE(state.SubQuestions.isEmpty());
}

class GetParamKeeping : public ClientState {
protected:
    // Old values that differ from every reply, so a kept field is told apart from a read one.
    void SetUp() override {
        ClientState::SetUp();
        state.LowestScore = 1;
        state.FullScore = 2;
        state.ScoreStep = 3;
        state.MarkingTurn = 9;
        state.PageCount = 4;
        state.ImageRoot = QStringLiteral("old");
        state.MarkDesc = QStringLiteral("旧");
        state.Cuts = {CutRegion{9, 9, 9, 9, 9, 9, 9}};
    }
};

// A Basic list other than seven items, or a Paper list other than nine, is skipped whole while the
// rest is still read. With Basic of eight items FullScore stays 2, but Paper gives PageCount 2 and
// three slots.
TEST_F(GetParamKeeping, ListsOfTheWrongLengthKeepTheirFieldsAndStillSucceed) {
    const struct {
        const char* name;
        QString basic;
        QString paper;
        double fullScore; // kept 2 or taken from Basic
        int pageCount;    // kept 4 or taken from Paper
        QString imageRoot;
    } cases[] = {
        {"Basic of eight items", QStringLiteral("5,50,1,3,4,02,2,8"), kPaper, 2, 2,
         QStringLiteral("D:\\img")},
        {"Paper of eight items", kBasic, QStringLiteral("D:\\img,3,2,2,2,Q01,自动,是"), 10, 4,
         QStringLiteral("old")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old values are restored before each case, so the second case does not start from the
        // first one's results.
        SetUp();
        server.setReply(QStringLiteral("GetParam"), ParamReply(c.basic, kCuts, kSubs, c.paper));
        EXPECT_TRUE(state.GetParam(QStringLiteral("p")));
        EXPECT_EQ(state.FullScore, c.fullScore);
        EXPECT_EQ(state.PageCount, c.pageCount);
        EXPECT_EQ(state.ImageRoot, c.imageRoot);
        // The slot table is sized from whatever the page count now is.
        EXPECT_EQ(state.PageSlots.size(), c.pageCount + 1);
        EXPECT_EQ(state.Cuts.size(), 2);
    }
}

// The lists are read in order: Basic, then Cut, then SubQuestion, then Paper and MarkDesc. "零" is
// not a number, so the call fails after Basic, the regions and the first sub-question's name were
// stored, and before Paper or MarkDesc is read.
TEST_F(GetParamKeeping, NonNumericLowestMarkFailsAfterBasicAndCutsWereStored) {
    server.setReply(
        QStringLiteral("GetParam"),
        ParamReply(kBasic, kCuts, QStringLiteral("(1a,第一小题,零,5,100,200)"), kPaper));
    EXPECT_FALSE(state.GetParam(QStringLiteral("p2")));
    EXPECT_EQ(state.PermissionId, QStringLiteral("p2"));
    EXPECT_EQ(state.FullScore, 10);
    EXPECT_EQ(state.MarkingTurn, 2);
    ASSERT_EQ(state.Cuts.size(), 2);
    EXPECT_EQ(state.Cuts[1].ImageNo, 3);
    EXPECT_EQ(state.SubQuestions.value(0).SubQuestionName, QStringLiteral("第一小题"));
    EXPECT_EQ(state.ImageRoot, QStringLiteral("old"));
    EXPECT_EQ(state.PageCount, 4);
    EXPECT_EQ(state.MarkDesc, QStringLiteral("旧"));
}

// The permission id is stored before the reply is checked, so even these failures change it.
// Nothing else changes, and the slot table stays empty.
TEST_F(GetParamKeeping, RefusedRepliesChangeNothingButThePermission) {
    const struct {
        const char* name;
        QByteArray body;
        int status;
    } cases[] = {
        {"no declaration",
         gbk::encode(QStringLiteral("<r><Basic>") + kBasic + QStringLiteral("</Basic></r>")), 200},
        {"malformed", GbkXml(QStringLiteral("<r><Basic>")), 200},
        {"blank", QByteArray("\r\n  \r\n"), 200},
        {"error status", ParamReply(kBasic, kCuts, kSubs, kPaper), 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(QStringLiteral("GetParam"), c.body, c.status);
        EXPECT_FALSE(state.GetParam(QStringLiteral("p3")));
        EXPECT_EQ(state.PermissionId, QStringLiteral("p3"));
        EXPECT_EQ(state.FullScore, 2);
        EXPECT_EQ(state.Cuts.size(), 1);
        EXPECT_EQ(state.PageCount, 4);
        EXPECT_TRUE(state.PageSlots.isEmpty());
    }
}

TEST_F(GetParamKeeping, CountsBeyondAnyRealExamAreRefusedBeforeTheyAreStored) {
    // -1 gives an empty slot table; counts no paper can have would only
    // build thousands of page views or score edits, and are refused before
    // the list (or any Paper field) is stored.
    auto repeated = [](const QString& record, int times) {
        QStringList records;
        for (int i = 0; i < times; ++i)
            records << record;
        return records.join(QLatin1Char(','));
    };
    const QString cut = QStringLiteral("(1,1,0,0,10,10,0)");
    const QString sub = QStringLiteral("(1,a,0,5,1,1)");
    const struct {
        const char* name;
        QString pages;
        QString cuts;
        QString subs;
        bool result;
        int slotCount;
        int pageCount;
        int cutCount;
    } cases[] = {
        {"no page", QStringLiteral("-1"), kCuts, kSubs, true, 0, -1, 2},
        {"zero pages", QStringLiteral("0"), kCuts, kSubs, true, 1, 0, 2},
        {"64 pages", QStringLiteral("64"), kCuts, kSubs, true, 65, 64, 2},
        {"-2 pages", QStringLiteral("-2"), kCuts, kSubs, false, 0, 4, 2},
        {"65 pages", QStringLiteral("65"), kCuts, kSubs, false, 0, 4, 2},
        {"10000 pages", QStringLiteral("10000"), kCuts, kSubs, false, 0, 4, 2},
        {"2^31-1 pages", QStringLiteral("2147483647"), kCuts, kSubs, false, 0, 4, 2},
        {"256 regions", QStringLiteral("2"), repeated(cut, 256), kSubs, true, 3, 2, 256},
        {"257 regions", QStringLiteral("2"), repeated(cut, 257), kSubs, false, 0, 4, 1},
        {"65 sub-questions", QStringLiteral("2"), kCuts, repeated(sub, 65), false, 0, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields that a refused case must keep are reset before each case.
        state.PageSlots.clear();
        state.PageCount = 4;
        state.ImageRoot = QStringLiteral("old");
        state.Cuts = {CutRegion{9, 9, 9, 9, 9, 9, 9}};
        server.setReply(QStringLiteral("GetParam"),
                        ParamReply(kBasic, c.cuts, c.subs,
                                   QStringLiteral("D:\\img,3,2,2,%1,Q01,自动,是,x").arg(c.pages)));
        EXPECT_EQ(state.GetParam(QStringLiteral("p")), c.result);
        EXPECT_EQ(state.PageSlots.size(), c.slotCount);
        EXPECT_EQ(state.PageCount, c.pageCount);
        // 257 regions fail before any is stored, so the one old region remains. 65 sub-questions
        // fail after kCuts was stored, so two regions remain.
        EXPECT_EQ(state.Cuts.size(), c.cutCount);
        // A refused Paper list is rejected as a whole, so its first item, the image root, keeps
        // its old value too.
        if (!c.result) {
            EXPECT_EQ(state.ImageRoot, QStringLiteral("old"));
        }
    }
}

// Region edges and score positions beyond any picture are clamped to the
// image layer's bound when read (a region's size, X2 - X1, then always fits
// an int); page and image numbers are only names and stay as sent.
TEST_F(ClientState, GetParamClampsRegionEdgesAndScorePositions) {
    server.setReply(QStringLiteral("GetParam"),
                    ParamReply(kBasic,
                               QStringLiteral("(1,2147483647,-2147483648,2147483647,2147483647,"
                                              "-2147483648,-2147483648)"),
                               QStringLiteral("(1a,x,0,5,2147483647,-2147483648)"), kPaper));
    ASSERT_TRUE(state.GetParam(QStringLiteral("P")));
    // k is the image layer's bound; coordinates are clamped into -k to k.
    const int k = imaging::kMaxCoordinate;
    ASSERT_EQ(state.Cuts.size(), 1);
    const CutRegion& r = state.Cuts[0];
    // Page (2147483647) and ImageNo (-2147483648) pass through unchanged. X1 and Y2 clamp to -k,
    // and Y1 and X2 to k.
    EXPECT_EQ((QList<int>{r.CutNo, r.Page, r.X1, r.Y1, r.X2, r.Y2, r.ImageNo}),
              (QList<int>{1, 2147483647, -k, k, k, -k, -2147483647 - 1}));
    ASSERT_EQ(state.SubQuestions.size(), 1);
    EXPECT_EQ(QPoint(state.SubQuestions[0].PosX, state.SubQuestions[0].PosY), QPoint(k, -k));
}

TEST_F(ClientState, GetInfoParamClampsTheBox) {
    server.setReply(QStringLiteral("GetInfoParam"),
                    Xml(QStringLiteral("<r><InfoStartX>-2147483648</InfoStartX>"
                                       "<InfoStartY>1000001</InfoStartY><InfoEndX>2147483647"
                                       "</InfoEndX><InfoEndY>230</InfoEndY></r>")));
    ASSERT_TRUE(state.GetInfoParam());
    const int k = imaging::kMaxCoordinate;
    // 1000001 clamps to k, so k lies below it. 230 is within range and unchanged.
    EXPECT_EQ((QList<int>{state.InfoStartX, state.InfoStartY, state.InfoEndX, state.InfoEndY}),
              (QList<int>{-k, k, k, 230}));
}

TEST_F(ClientState, PageSlotsAreHandedOutInTheOrderPagesFirstOccur) {
    state.PageSlots.resize(4);
    state.PageSlots[2] = PageSlot{5, true};
    // Resetting marks every slot as holding page -1, not loaded.
    state.ResetPageSlots();
    for (const PageSlot& slot : state.PageSlots) {
        EXPECT_EQ(slot.PageNumber, -1);
        EXPECT_FALSE(slot.Loaded);
    }
    // What the paper loading does for each region in turn.
    const int pages[] = {3, 3, 1, 2, 1};
    // A page already in a slot reuses it; otherwise the first unused slot is taken. Pages 3, 3, 1,
    // 2, 1 get slots 0, 0, 1, 2, 1.
    const int expected[] = {0, 0, 1, 2, 1};
    for (int r = 0; r < 5; ++r) {
        const int slot = state.FindPageSlot(pages[r]);
        EXPECT_EQ(slot, expected[r]) << "region " << r;
        state.PageSlots[slot] = PageSlot{pages[r], true};
    }
    EXPECT_EQ(state.FindPageSlot(4), 3);
    state.PageSlots[3] = PageSlot{4, true};
    // Every slot taken: the first one is handed out again.
    EXPECT_EQ(state.FindPageSlot(9), 0);
    state.PageSlots.clear();
    // Even an empty table gives 0.
    EXPECT_EQ(state.FindPageSlot(1), 0);
}

TEST_F(ClientState, SavePersonConfigUpdatesTheLocalCopyOnlyAfterTheServerTookIt) {
    state.Permissions = {TMyPermissionRecord{QStringLiteral("0501"), {}, QStringLiteral("1")},
                         TMyPermissionRecord{QStringLiteral("05x"), {}, QStringLiteral("2")}};
    // The space, '&' and '=' must be percent-encoded to reach the server intact.
    const QString config = QStringLiteral("1,2.5 3&x=y");

    // The request is sent, but a 500 status leaves the local MarkConfig as it was.
    server.setReply(QStringLiteral("SavePersonConfig"), "whatever", 500);
    state.SavePersonConfig(config);
    EXPECT_EQ(onlyRequest(QStringLiteral("SavePersonConfig")),
              QStringLiteral("/SavePersonConfig?UserId=u1&PermissionId=05x&MarkConfig=") + config);
    EXPECT_EQ(state.Permissions[1].MarkConfig, QStringLiteral("2"));

    server.clearRequests();
    // An empty body with the default success status counts as taken, so only the matching
    // permission, "05x", is updated.
    server.setReply(QStringLiteral("SavePersonConfig"), "");
    state.SavePersonConfig(config);
    EXPECT_EQ(server.requestsFor(QStringLiteral("SavePersonConfig")).size(), 1);
    EXPECT_EQ(state.Permissions[0].MarkConfig, QStringLiteral("1"));
    EXPECT_EQ(state.Permissions[1].MarkConfig, config);

    // An unknown permission is still sent but changes nothing here.
    server.clearRequests();
    state.PermissionId = QStringLiteral("0999");
    state.SavePersonConfig(QStringLiteral("7"));
    EXPECT_EQ(server.requestsFor(QStringLiteral("SavePersonConfig")).size(), 1);
    EXPECT_EQ(state.Permissions[0].MarkConfig, QStringLiteral("1"));
    EXPECT_EQ(state.Permissions[1].MarkConfig, config);
}

// ---------------------------------------------------------------- paper requests

TEST_F(ClientState, GetQuestionStoresThePaperAndItsTurns) {
    server.setReply(QStringLiteral("GetQuestion"),
                    Xml(QStringLiteral("<r><StudentId> AB12CD34 </StudentId>"
                                       "<AllTurnInfo> 1$a=1$2 </AllTurnInfo></r>")));
    state.PermissionId = QStringLiteral("05 x");
    ASSERT_TRUE(state.GetQuestion());
    // FixUserId and IsGetFixQuestion are always sent, empty and last. The raw check below shows
    // they are present on the wire and not merely absent.
    EXPECT_EQ(
        onlyRequest(QStringLiteral("GetQuestion")),
        QStringLiteral("/GetQuestion?UserId=u1&PermissionId=05 x&FixUserId=&IsGetFixQuestion="));
    EXPECT_TRUE(server.requestsFor(QStringLiteral("GetQuestion"))
                    .value(0)
                    .endsWith("&FixUserId=&IsGetFixQuestion="));
    EXPECT_EQ(state.StudentId, QStringLiteral("AB12CD34"));
    // StudentId is trimmed, and each '$' in AllTurnInfo becomes '&'.
    EXPECT_EQ(state.AllTurnInfo, QStringLiteral("1&a=1&2"));

    // The server's "no paper" answer is stored like any id.
    server.setReply(QStringLiteral("GetQuestion"),
                    Xml(QStringLiteral("<r><StudentId>none</StudentId></r>")));
    EXPECT_TRUE(state.GetQuestion());
    EXPECT_EQ(state.StudentId, QStringLiteral("none"));
    // A reply without AllTurnInfo clears it rather than keeping the previous paper's turns.
    EXPECT_EQ(state.AllTurnInfo, QString());
}

TEST_F(ClientState, FailedPaperRequestsKeepThePaperOnScreen) {
    const struct {
        const char* name;
        QByteArray body;
        int status;
    } cases[] = {
        {"blank", QByteArray(" \r\n"), 200},
        {"no declaration", gbk::encode(QStringLiteral("<r><StudentId>S9</StudentId></r>")), 200},
        {"malformed", Xml(QStringLiteral("<r><StudentId>S9</r>")), 200},
        {"error status", Xml(QStringLiteral("<r><StudentId>S9</StudentId></r>")), 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.StudentId = QStringLiteral("S1");
        state.AllTurnInfo = QStringLiteral("turns");
        state.CallBackTag = QStringLiteral("tag");
        server.setReply(QStringLiteral("GetQuestion"), c.body, c.status);
        // CallBack gets the same failing reply, so both paper requests are checked against each
        // shape.
        server.setReply(QStringLiteral("CallBack"), c.body, c.status);
        EXPECT_FALSE(state.GetQuestion());
        EXPECT_FALSE(state.CallBack(1));
        EXPECT_EQ(state.StudentId, QStringLiteral("S1"));
        EXPECT_EQ(state.AllTurnInfo, QStringLiteral("turns"));
        EXPECT_EQ(state.CallBackTag, QStringLiteral("tag"));
    }
}

TEST_F(ClientState, CallBackStoresTheCalledBackPaper) {
    server.setReply(QStringLiteral("CallBack"),
                    Xml(QStringLiteral("<r><StudentId>S7</StudentId><AllTurnInfo>a$b</AllTurnInfo>"
                                       "<Tag> 1,2$X$3 </Tag><Mark> 8.5 </Mark></r>")));
    ASSERT_TRUE(state.CallBack(3));
    EXPECT_EQ(onlyRequest(QStringLiteral("CallBack")),
              QStringLiteral("/CallBack?UserId=u1&PermissionId=05x&CallbackSerial=3"));
    EXPECT_EQ(state.StudentId, QStringLiteral("S7"));
    EXPECT_EQ(state.AllTurnInfo, QStringLiteral("a&b"));
    // Tag is trimmed with '$' turned into '&'. Mark is trimmed but kept as text.
    EXPECT_EQ(state.CallBackTag, QStringLiteral("1,2&X&3"));
    EXPECT_EQ(state.CallBackMark, QStringLiteral("8.5"));
}

TEST_F(ClientState, SaveSymbolSendsEveryValueInOrder) {
    RecordingMessages messages;
    state.StudentId = QStringLiteral("S1");
    server.setReply(QStringLiteral("SaveSymbol"), gbk::encode(QStringLiteral("失败")));
    const struct {
        double mark;
        const char* text;
    } marks[] = {{8, "8"}, {8.5, "8.5"}, {0.25, "0.25"}, {10, "10"}};
    for (const auto& m : marks) {
        server.clearRequests();
        // A success status is enough, whatever the body says.
        EXPECT_TRUE(state.SaveSymbol(QStringLiteral("1a=4;1b=4.5"), QStringLiteral("a&b=c+d%"),
                                     m.mark, QStringLiteral("1"), QStringLiteral("数据 异常 #2")));
        EXPECT_EQ(onlyRequest(QStringLiteral("SaveSymbol")),
                  QStringLiteral("/SaveSymbol?UserId=u1&PermissionId=05x&StudentId=S1&Mark=%1"
                                 "&Submarks=1a=4;1b=4.5&Tag=a&b=c+d%&IsExceptional=1"
                                 "&Description=数据 异常 #2")
                      .arg(QString::fromLatin1(m.text)));
    }
    const QByteArray raw = server.requestsFor(QStringLiteral("SaveSymbol")).value(0);
    // The space in the description is sent as %20.
    EXPECT_TRUE(raw.contains("%20")) << raw.constData();
    EXPECT_TRUE(
        QByteArray::fromPercentEncoding(raw).contains(gbk::encode(QStringLiteral("数据 异常"))));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ClientState, SaveSymbolReportsItsOwnFailure) {
    RecordingMessages messages;
    server.setReply(QStringLiteral("SaveSymbol"), "", 500);
    EXPECT_FALSE(state.SaveSymbol(QString(), QString(), 0, QStringLiteral("0"), QString()));
    // On a failed status SaveSymbol shows its own message, "交卷出错". An unreachable server also
    // shows one, though that text is not checked.
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("交卷出错")});

    state.ServerUrl = QStringLiteral("http://127.0.0.1:1");
    EXPECT_FALSE(state.SaveSymbol(QString(), QString(), 0, QStringLiteral("0"), QString()));
    EXPECT_EQ(messages.shown.size(), 2);
}

TEST_F(ClientState, GetInfoParamReadsTheBoxOfThePaper) {
    state.StudentId = QStringLiteral("S1");
    state.QuestionId = QStringLiteral("Q 1");
    server.setReply(QStringLiteral("GetInfoParam"),
                    Xml(QStringLiteral("<r><InfoStartX>10</InfoStartX><InfoStartY>-20</InfoStartY>"
                                       "<InfoEndX>300</InfoEndX><InfoEndY>40</InfoEndY></r>")));
    int read = -1;
    // The optional argument receives how many coordinates this call stored, 4 when all were read.
    ASSERT_TRUE(state.GetInfoParam(&read));
    EXPECT_EQ(read, 4);
    EXPECT_EQ(onlyRequest(QStringLiteral("GetInfoParam")),
              QStringLiteral("/GetInfoParam?StudentId=S1&QuestionId=Q 1"));
    EXPECT_EQ((QList<int>{state.InfoStartX, state.InfoStartY, state.InfoEndX, state.InfoEndY}),
              (QList<int>{10, -20, 300, 40}));
}

// A reply without a declaration, or with only one, succeeds and stores nothing. Otherwise the
// coordinates are read in order, and the first missing or non-integer one stops the call with
// false. Those read before it stay stored, and untrimmed " 5" fails at once.
TEST_F(ClientState, GetInfoParamStopsAtTheFirstUnreadableCoordinate) {
    const struct {
        const char* name;
        QByteArray body;
        bool result;
        QList<int> box;
        int read; // coordinates this call stored
    } cases[] = {
        {"single root element",
         gbk::encode(QStringLiteral("<r><InfoStartX>5</InfoStartX></r>")),
         true,
         {1, 2, 3, 4},
         0},
        {"only the declaration", Xml(QString()), true, {1, 2, 3, 4}, 0},
        {"third not an integer",
         Xml(QStringLiteral("<r><InfoStartX>5</InfoStartX><InfoStartY>6</InfoStartY>"
                            "<InfoEndX>7.5</InfoEndX><InfoEndY>8</InfoEndY></r>")),
         false,
         {5, 6, 3, 4},
         2},
        {"values are not trimmed",
         Xml(QStringLiteral("<r><InfoStartX>5 </InfoStartX><InfoStartY>6</InfoStartY></r>")),
         false,
         {1, 2, 3, 4},
         0},
        {"fourth missing",
         Xml(QStringLiteral("<r><InfoStartX>5</InfoStartX><InfoStartY>6</InfoStartY>"
                            "<InfoEndX>7</InfoEndX></r>")),
         false,
         {5, 6, 7, 4},
         3},
        {"blank", QByteArray("  "), false, {1, 2, 3, 4}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.InfoStartX = 1;
        state.InfoStartY = 2;
        state.InfoEndX = 3;
        state.InfoEndY = 4;
        server.setReply(QStringLiteral("GetInfoParam"), c.body);
        int read = -1;
        EXPECT_EQ(state.GetInfoParam(&read), c.result);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ((QList<int>{state.InfoStartX, state.InfoStartY, state.InfoEndX, state.InfoEndY}),
                  c.box);
    }
}

TEST_F(ClientState, ChangePasswordTakesTheNewPasswordOnlyOnSuccess) {
    const QString first = QStringLiteral("n&w=1 #");
    server.setReply(QStringLiteral("ChangePassword"), gbk::encode(QStringLiteral("  成功\r\n")),
                    200, "text/plain");
    ASSERT_TRUE(state.ChangePassword(first));
    // OldPassword carries the password held before the call. The new one is stored only after
    // success.
    EXPECT_EQ(onlyRequest(QStringLiteral("ChangePassword")),
              QStringLiteral("/ChangePassword?UserId=u1&OldPassword=pw&NewPassword=") + first);
    EXPECT_EQ(state.Password, first);

    const struct {
        const char* name;
        QByteArray body;
        int status;
    } refusals[] = {{"exclamation", gbk::encode(QStringLiteral("成功!")), 200},
                    {"empty", QByteArray(), 200},
                    {"error status", gbk::encode(QStringLiteral("成功")), 500}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        server.clearRequests();
        server.setReply(QStringLiteral("ChangePassword"), r.body, r.status, "text/plain");
        EXPECT_FALSE(state.ChangePassword(QStringLiteral("second")));
        EXPECT_EQ(state.Password, first);
        // The next attempt still proves the password the server knows.
        EXPECT_EQ(QueryValue(server.requestsFor(QStringLiteral("ChangePassword")).value(0),
                             "OldPassword"),
                  first);
    }
}

// ---------------------------------------------------------------- reply bounds

// `reply` made `size` bytes long with white space where it is ignored:
// before the root's end tag, or after a bare word.
QByteArray Padded(const QByteArray& reply, qint64 size) {
    // In an XML reply the padding goes before the last "</", inside the root element. A bare word
    // is padded at its end. A 20-byte reply padded to 25 gains five spaces, and size must not be
    // below the reply's length.
    const qsizetype end = reply.startsWith("<?xml") ? reply.lastIndexOf("</") : reply.size();
    return reply.left(end) + QByteArray(size - reply.size(), ' ') + reply.mid(end);
}

// XML and bare-word replies are bounded as they arrive: a reply of the same
// content one byte beyond kMaxXmlReplyBytes fails like any failed request
// (an 18 MB GetParam reply was read, parsed and split into millions of
// items before its count refused it), one of that many bytes is read.
TEST_F(ClientState, RepliesBeyondWhatAnXmlReplyHoldsAreRefused) {
    const struct {
        const char* command;
        QByteArray reply;
        std::function<bool(TPublicFuctionObject&)> request;
    } cases[] = {
        {"GetParam", ParamReply(kBasic, kCuts, kSubs, kPaper),
         [](TPublicFuctionObject& s) { return s.GetParam(QStringLiteral("p")); }},
        {"GetQuestion", Xml(QStringLiteral("<r><StudentId>S1</StudentId></r>")),
         [](TPublicFuctionObject& s) { return s.GetQuestion(); }},
        {"CallBack", Xml(QStringLiteral("<r><StudentId>S1</StudentId><Tag>0;1;1;5!</Tag></r>")),
         [](TPublicFuctionObject& s) { return s.CallBack(1); }},
        {"ChangePassword", gbk::encode(QStringLiteral("成功")),
         [](TPublicFuctionObject& s) { return s.ChangePassword(QStringLiteral("new")); }},
        {"ResetBufferByUser", gbk::encode(QStringLiteral("成功")),
         [](TPublicFuctionObject& s) { return s.ResetBufferByUser(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QString command = QString::fromLatin1(c.command);
        // One byte over the bound must fail, and exactly the bound must succeed.
        server.setReply(command, Padded(c.reply, kMaxXmlReplyBytes + 1));
        EXPECT_FALSE(c.request(state));
        server.setReply(command, Padded(c.reply, kMaxXmlReplyBytes));
        EXPECT_TRUE(c.request(state));
    }
}

// ---------------------------------------------------------------- image addresses

class ImageAddresses : public ClientState {
protected:
    void SetUp() override {
        ClientState::SetUp();
        // With start 3 and length 2 the student folder is the third and fourth characters of
        // "AB12CD34", which are "12".
        state.ImageRoot = QStringLiteral("D:\\img");
        state.PermissionId = QStringLiteral("05x");
        state.StudentId = QStringLiteral("AB12CD34");
        state.StudentFolderStart = 3;
        state.StudentFolderLength = 2;
        state.CutMode = QStringLiteral("自动");
    }

    // The File value as the server reads it, after checking the address form.
    QString file(const QString& address) {
        // The address must begin with the server's GetImageFile command. It must also be
        // wire-safe, and its File value is decoded.
        const QString prefix =
            QStringLiteral("http://") + server.address() + QStringLiteral("/GetImageFile?File=");
        EXPECT_TRUE(address.startsWith(prefix)) << address.toStdString();
        const QByteArray raw = address.toLatin1();
        ExpectWireSafe(raw);
        bool found = false;
        const QString value = QueryValue(raw.mid(raw.indexOf("/GetImageFile")), "File", &found);
        EXPECT_TRUE(found);
        return value;
    }
};

// The path is root\permission\student folder\id_n.jpg, with the permission cut to its first two
// characters ("05x" gives "05"). In the 定制 cut mode only the sheet image moves to an "info"
// subfolder and gains an "F" suffix.
TEST_F(ImageAddresses, PageAndCutImagesNameTheStudentsFile) {
    EXPECT_EQ(file(state.PageImageAddress(2)), QStringLiteral("D:\\img\\05\\12\\AB12CD34_2.jpg"));
    EXPECT_EQ(file(state.CutImageAddress(2)), QStringLiteral("D:\\img\\05\\12\\AB12CD34_2.jpg"));
    EXPECT_EQ(file(state.SheetImageAddress(2)), QStringLiteral("D:\\img\\05\\12\\AB12CD34_2.jpg"));
    state.CutMode = QStringLiteral("定制");
    EXPECT_EQ(file(state.SheetImageAddress(2)),
              QStringLiteral("D:\\img\\05\\info\\12\\AB12CD34_2F.jpg"));
    EXPECT_EQ(file(state.PageImageAddress(2)), QStringLiteral("D:\\img\\05\\12\\AB12CD34_2.jpg"));
}

TEST_F(ImageAddresses, PathBytesReachTheServerUnchanged) {
    state.ImageRoot = QStringLiteral("E:\\扫描 图像");
    state.PermissionId = QStringLiteral("0");
    const QString address = state.PageImageAddress(1);
    EXPECT_EQ(file(address), QStringLiteral("E:\\扫描 图像\\0\\12\\AB12CD34_1.jpg"));
    // The decoded address ends with the path's GBK bytes, so the non-ASCII folder name and its
    // space arrive byte for byte.
    EXPECT_TRUE(
        QByteArray::fromPercentEncoding(address.toLatin1())
            .endsWith(gbk::encode(QStringLiteral("=E:\\扫描 图像\\0\\12\\AB12CD34_1.jpg"))));
}

TEST_F(ImageAddresses, StudentFolderIsClippedToTheId) {
    const struct {
        int start;
        int length;
        const char* path;
    } cases[] = {
        {1, 2, "D:\\img\\05\\AB\\AB12CD34_2.jpg"},   {0, 2, "D:\\img\\05\\AB\\AB12CD34_2.jpg"},
        {-5, 3, "D:\\img\\05\\AB1\\AB12CD34_2.jpg"}, {8, 1, "D:\\img\\05\\4\\AB12CD34_2.jpg"},
        {9, 2, "D:\\img\\05\\\\AB12CD34_2.jpg"},     {7, 10, "D:\\img\\05\\34\\AB12CD34_2.jpg"},
        {3, 0, "D:\\img\\05\\\\AB12CD34_2.jpg"},     {3, -1, "D:\\img\\05\\\\AB12CD34_2.jpg"},
    };
    for (const auto& c : cases) {
        state.StudentFolderStart = c.start;
        state.StudentFolderLength = c.length;
        EXPECT_EQ(file(state.PageImageAddress(2)), QString::fromLatin1(c.path))
            << c.start << "," << c.length;
    }
}

} // namespace
