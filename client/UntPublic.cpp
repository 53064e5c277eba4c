/*
 * Carries out the marking client's requests on one shared state object. Each request builds an
 * address with RequestAddress, fetches it through IHttpGet, and for XML replies loads the body
 * into the shared XmlReply before copying fields into the object's public members. Sign-in sets
 * UserId, Password and Permissions. GetParam then fills the question group's parameters for
 * PermissionId, which GetQuestion, SaveSymbol, CallBack and the image addresses build on, together
 * with the StudentId that the paper requests store. Because the XmlReply is shared, each XML
 * request replaces what the previous reply loaded. Every request body runs inside noThrow, so an
 * exception ends as a failed call.
 */
#include "UntPublic.h"

#include "CoordinateLimits.h"
#include "FailureReason.h"
#include "GbkText.h"
#include "HttpGet.h"
#include "Messages.h"
#include "PaperLimits.h"
#include "PaperLists.h"
#include "RequestAddress.h"
#include "XmlReply.h"

#include <QNetworkInterface>

#include <exception>

namespace {

// Request operations must never let an error out to their callers (they run
// inside event handlers); anything thrown below counts as a failed request.
template <class F> bool noThrow(F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        // Any exception type ends here as false, not only std::exception. Fields assigned before
        // the throw stay assigned.
        return false;
    }
}

// The bare-word reply of the server that means success.
bool isSuccessWord(const QByteArray& body) {
    // The body is decoded from GBK and passed through TrimCtl before the comparison. Any other
    // text, an empty body included, is not success.
    return TrimCtl(gbk::decode(body)) == QStringLiteral("成功");
}

// Loads an XML reply into the shared document; false when the GET failed,
// the body is empty, larger than any XML reply, or malformed.
bool fetchXml(IHttpGet& http, XmlReply& xml, const RequestAddress& address) {
    // The body is capped at kMaxXmlReplyBytes, so an oversized reply fails here rather than being
    // parsed.
    const HttpResult result = http.getAtMost(address.encoded(), kMaxXmlReplyBytes);
    if (!result.ok)
        return false;
    return xml.load(result.body);
}

} // namespace

TPublicFuctionObject::TPublicFuctionObject(IHttpGet& http, XmlReply& xml)
    : m_http(http), m_xml(xml) {}

void TPublicFuctionObject::EscapeSpaces(QString& address) {
    ::EscapeSpaces(address);
}

void TPublicFuctionObject::StripLineBreaks(QByteArray& body) {
    ::StripLineBreaks(body);
}

// ---------------------------------------------------------------- sign-in

bool TPublicFuctionObject::ValidateUser(const QString& userId, const QString& password) {
    const bool ok = noThrow([&] {
        // This takes the first adapter that GetMacAddress accepts. When there is none, OperMac
        // goes out as an empty value.
        const QString operMac = GetMacAddress(0);
        RequestAddress address(ServerUrl, QStringLiteral("ValidateUser"));
        address.add(QStringLiteral("UserId"), userId)
            .add(QStringLiteral("Password"), password)
            .add(QStringLiteral("OperMac"), operMac);
        // A sign-in that never reached a readable reply says why; the
        // previous reply's message (a wrong password, say) would mislead.
        const HttpResult result = m_http.getAtMost(address.encoded(), kMaxXmlReplyBytes);
        if (!result.ok) {
            LastMessage = ConnectionFailedMessage(result.error);
            return false;
        }
        // Fewer than two top-level nodes counts as unreadable, as it does in the other XML
        // requests.
        if (!m_xml.load(result.body) || m_xml.topLevelCount() < 2) {
            LastMessage = ConnectionFailedMessage(UnreadableReplyReason());
            return false;
        }

        // From here on the new user and password stay even if the reply is refused.
        UserId = userId;
        Password = password;
        return readSignInReply();
    });
    // Validated follows each attempt, so a failed sign-in clears an earlier success.
    Validated = ok;
    return ok;
}

bool TPublicFuctionObject::readSignInReply() {
    // A reply without the attributes of a sign-in reply is not one.
    const QString unreadable = ConnectionFailedMessage(UnreadableReplyReason());
    QString value;
    if (!m_xml.attribute(QStringLiteral("Name"), &value)) {
        LastMessage = unreadable;
        return false;
    }
    UserName = TrimCtl(value);
    if (!m_xml.attribute(QStringLiteral("Descrip"), &value)) {
        LastMessage = unreadable;
        return false;
    }
    // Descrip becomes the message before Login is checked, so a refusal with Login "F" keeps the
    // server's own explanation.
    LastMessage = TrimCtl(value);
    if (!m_xml.attribute(QStringLiteral("Login"), &value)) {
        if (LastMessage.isEmpty())
            LastMessage = unreadable;
        return false;
    }
    // Only the exact value "F" refuses. Any other Login value, an empty one included, goes on to
    // read the permissions.
    if (TrimCtl(value) == QStringLiteral("F"))
        return false;

    const int count = m_xml.recordCount();
    // With zero records, Permissions ends up empty and the sign-in is refused. The fixed text is
    // used only when Descrip was empty.
    Permissions.resize(count);
    for (int i = 0; i < count; ++i) {
        TMyPermissionRecord& record = Permissions[i];
        record.PermissionId = m_xml.recordField(i, QStringLiteral("PermissionId"));
        record.PermissionName = m_xml.recordField(i, QStringLiteral("PermissionName"));
        record.MarkConfig = m_xml.recordField(i, QStringLiteral("MarkConfig"));
    }
    if (Permissions.isEmpty()) {
        if (LastMessage.isEmpty())
            LastMessage = QStringLiteral("您没有批阅权限,请联系管理员");
        return false;
    }
    return true;
}

// For example, "0a:1b:2c:3d:4e:5f" gives "0A1B2C3D4E5F". "00:00:00:00:00:00" gives an empty
// string, and so does any part not exactly two hex digits, such as "a".
QString MacAddressDigits(const QString& hardwareAddress) {
    // Qt writes a hardware address as "AA:BB:CC:DD:EE:FF"; only a real
    // 6-byte address that is not all zero names an adapter.
    const QStringList parts = hardwareAddress.split(QLatin1Char(':'));
    if (parts.size() != 6)
        return QString();
    QString digits;
    bool allZero = true;
    for (const QString& part : parts) {
        bool isHex = false;
        const uint byte = part.toUInt(&isHex, 16);
        if (!isHex || part.size() != 2 || byte > 0xFF)
            return QString();
        allZero = allZero && byte == 0;
        // The arg call pads to two hex digits and toUpper makes them capitals, so the result is
        // always 12 characters.
        digits += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return allZero ? QString() : digits;
}

// `position` counts only the adapters that pass both checks, in the order allInterfaces lists
// them. For example, 1 picks the second such adapter, and a position past the last one gives an
// empty string.
QString TPublicFuctionObject::GetMacAddress(int position) {
    if (position < 0)
        return QString();
    int seen = 0;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& adapter : interfaces) {
        if (adapter.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString digits = MacAddressDigits(adapter.hardwareAddress());
        if (digits.isEmpty())
            continue;
        if (seen == position)
            return digits;
        ++seen;
    }
    return QString();
}

// Returns the first record whose id equals PermissionId, or -1 when none does or the list is
// empty.
int TPublicFuctionObject::FindPermission() const {
    for (int i = 0; i < Permissions.size(); ++i) {
        if (Permissions[i].PermissionId == PermissionId)
            return i;
    }
    return -1;
}

bool TPublicFuctionObject::ResetBufferByUser() {
    // With no user signed in, there is nothing to reset and no request is sent.
    if (TrimCtl(UserId).isEmpty())
        return true;
    return noThrow([&] {
        RequestAddress address(ServerUrl, QStringLiteral("ResetBufferByUser"));
        address.add(QStringLiteral("UserId"), UserId);
        const HttpResult result = m_http.getAtMost(address.encoded(), kMaxXmlReplyBytes);
        return result.ok && isSuccessWord(result.body);
    });
}

// ---------------------------------------------------------------- parameters

bool TPublicFuctionObject::GetParam(const QString& permissionId) {
    // PermissionId changes even when the request fails. ParamsPermissionId is cleared first, so it
    // names a permission only after a complete successful load.
    PermissionId = permissionId;
    ParamsPermissionId.clear();
    const bool ok = noThrow([&] {
        RequestAddress address(ServerUrl, QStringLiteral("GetParam"));
        address.add(QStringLiteral("UserId"), UserId)
            .add(QStringLiteral("PermissionId"), PermissionId);
        if (!fetchXml(m_http, m_xml, address) || m_xml.topLevelCount() < 2)
            return false;
        // Each list in reply order; a failure leaves what was read before it.
        if (!readBasic() || !CutList(m_xml.field(QStringLiteral("Cut"))).readInto(Cuts) ||
            !readSubQuestions() || !readPaper())
            return false;
        // One slot per page view plus one spare; slot 0 keeps its content.
        if (!SizePageSlots(PageSlots, PageCount))
            return false;
        // MarkDesc is updated only when everything before it succeeded.
        MarkDesc = m_xml.field(QStringLiteral("MarkDesc"));
        return true;
    });
    if (ok)
        ParamsPermissionId = PermissionId;
    return ok;
}

bool TPublicFuctionObject::readBasic() {
    // A Basic list of the wrong length is ignored, not refused: the fields
    // keep what the previous permission left there.
    const QStringList basic = SplitList(m_xml.field(QStringLiteral("Basic")), QStringLiteral(","));
    if (basic.size() != 7)
        return true;
    // Scores are read with ReadNumber, so they may be fractional, while the two items and the turn
    // are integers. A failing piece leaves the fields before it updated.
    if (!ReadNumber(basic[0], &LowestScore) || !ReadNumber(basic[1], &FullScore) ||
        !ReadNumber(basic[2], &ScoreStep) || !ReadInteger(basic[3], &BasicItem4) ||
        !ReadInteger(basic[4], &BasicItem5))
        return false;
    // MarkingMode is stored as text before the turn is read, so a bad seventh piece still leaves
    // the mode replaced.
    MarkingMode = basic[5];
    return ReadInteger(basic[6], &MarkingTurn);
}

bool TPublicFuctionObject::readSubQuestions() {
    const QStringList sub = SplitList(m_xml.field(QStringLiteral("SubQuestion")),
                                      QStringLiteral("(),"), kMaxSubQuestionItems);
    // The count rounds down, so for example 13 pieces give 2 sub-questions and the last piece is
    // ignored. The limit is checked before the resize, so too many leaves SubQuestions untouched.
    if (sub.size() / 6 > kMaxSubQuestionCount)
        return false;
    SubQuestions.resize(sub.size() / 6);
    for (int r = 0; r < SubQuestions.size(); ++r) {
        TSubQuestion& item = SubQuestions[r];
        const int base = 6 * r;
        item.SubQuestionId = sub[base];
        item.SubQuestionName = sub[base + 1];
        if (!ReadNumber(sub[base + 2], &item.LowestMark) ||
            !ReadNumber(sub[base + 3], &item.HighestMark) ||
            !ReadCoordinate(sub[base + 4], &item.PosX) ||
            !ReadCoordinate(sub[base + 5], &item.PosY))
            return false;
    }
    return true;
}

bool TPublicFuctionObject::readPaper() {
    // Nine pieces: the layout the review window reads too, and three of the
    // marking system's own (the question id, the information box, one kept).
    const PaperList paper(m_xml.field(QStringLiteral("Paper")), 9);
    // readInto returns true for a list that is not present, so a missing or wrong-length Paper
    // list is not a failure.
    if (!paper.readInto(*this))
        return false;
    // Pieces 5, 7 and 8 are stored only for a present list. After a failed readInto they keep
    // their previous values.
    if (paper.present()) {
        QuestionId = paper.piece(5);
        ShowInfoBox = paper.piece(7);
        PaperItem9 = paper.piece(8);
    }
    return true;
}

void TPublicFuctionObject::SavePersonConfig(const QString& markConfig) {
    // The outcome is not passed back. The local MarkConfig changes only after the server answered
    // with a success status.
    noThrow([&] {
        RequestAddress address(ServerUrl, QStringLiteral("SavePersonConfig"));
        address.add(QStringLiteral("UserId"), UserId)
            .add(QStringLiteral("PermissionId"), PermissionId)
            .add(QStringLiteral("MarkConfig"), markConfig);
        if (!m_http.get(address.encoded()).ok)
            return false;
        // The common-score menu reads the local copy, so it follows at once.
        const int i = FindPermission();
        // When PermissionId is not among Permissions, only the server copy changes.
        if (i >= 0)
            Permissions[i].MarkConfig = markConfig;
        return true;
    });
}

void TPublicFuctionObject::ResetPageSlots() {
    // Every slot, slot 0 included, becomes {-1, not loaded}, unlike SizePageSlots, which uses {0,
    // not loaded} and leaves slot 0 alone.
    for (PageSlot& slot : PageSlots)
        slot = PageSlot{-1, false};
}

// Returns the first slot already holding the page, else the first slot not loaded, else slot 0.
// For example, with {{-1,false},{3,true},{5,true}}, page 5 gives 2 and page 7 gives 0. The match
// looks at PageNumber alone, loaded or not.
int FindPageSlot(const QList<PageSlot>& table, int pageNumber) {
    for (int i = 0; i < table.size(); ++i) {
        if (table[i].PageNumber == pageNumber)
            return i;
    }
    for (int i = 0; i < table.size(); ++i) {
        if (!table[i].Loaded)
            return i;
    }
    return 0;
}

int TPublicFuctionObject::FindPageSlot(int pageNumber) const {
    return ::FindPageSlot(PageSlots, pageNumber);
}

// ---------------------------------------------------------------- paper requests

bool TPublicFuctionObject::GetQuestion() {
    return noThrow([&] {
        RequestAddress address(ServerUrl, QStringLiteral("GetQuestion"));
        address.add(QStringLiteral("UserId"), UserId)
            .add(QStringLiteral("PermissionId"), PermissionId)
            .add(QStringLiteral("FixUserId"), QString())
            .add(QStringLiteral("IsGetFixQuestion"), QString());
        // FixUserId and IsGetFixQuestion are sent with empty values.
        if (!fetchXml(m_http, m_xml, address) || m_xml.topLevelCount() < 2)
            return false;
        readPaperFields();
        return true;
    });
}

void TPublicFuctionObject::readPaperFields() {
    // "none", "error" or an empty id are stored like any other: the paper
    // loading tells the user.
    StudentId = m_xml.field(QStringLiteral("StudentId"));
    // Every "$" becomes "&" after reading, so for example "a$b" is stored as "a&b".
    AllTurnInfo =
        m_xml.field(QStringLiteral("AllTurnInfo")).replace(QLatin1Char('$'), QLatin1Char('&'));
}

bool TPublicFuctionObject::SaveSymbol(const QString& submarks, const QString& tag, double mark,
                                      const QString& isExceptional, const QString& description) {
    const bool ok = noThrow([&] {
        RequestAddress address(ServerUrl, QStringLiteral("SaveSymbol"));
        address.add(QStringLiteral("UserId"), UserId)
            .add(QStringLiteral("PermissionId"), PermissionId)
            .add(QStringLiteral("StudentId"), StudentId)
            .add(QStringLiteral("Mark"), FormatNumber(mark))
            .add(QStringLiteral("Submarks"), submarks)
            .add(QStringLiteral("Tag"), tag)
            .add(QStringLiteral("IsExceptional"), isExceptional)
            .add(QStringLiteral("Description"), description);
        // Whatever the body says, a success status means the paper was taken.
        return m_http.get(address.encoded()).ok;
    });
    // The message is shown for any failure, a thrown exception included, so callers need not show
    // it again.
    if (!ok)
        Messages().showMessage(QStringLiteral("交卷出错"));
    return ok;
}

bool TPublicFuctionObject::CallBack(int serial) {
    return noThrow([&] {
        RequestAddress address(ServerUrl, QStringLiteral("CallBack"));
        address.add(QStringLiteral("UserId"), UserId)
            .add(QStringLiteral("PermissionId"), PermissionId)
            .add(QStringLiteral("CallbackSerial"), serial);
        if (!fetchXml(m_http, m_xml, address) || m_xml.topLevelCount() < 2)
            return false;
        readPaperFields();
        // Tag gets the same "$" to "&" replacement as AllTurnInfo, while Mark is stored as sent.
        CallBackTag =
            m_xml.field(QStringLiteral("Tag")).replace(QLatin1Char('$'), QLatin1Char('&'));
        CallBackMark = m_xml.field(QStringLiteral("Mark"));
        return true;
    });
}

bool TPublicFuctionObject::GetInfoParam(int* coordinatesRead) {
    // Counts the coordinates stored. For example, if InfoEndX is missing, InfoStartX and
    // InfoStartY are already updated, 2 is reported and the call returns false.
    int read = 0;
    const bool ok = noThrow([&] {
        RequestAddress address(ServerUrl, QStringLiteral("GetInfoParam"));
        address.add(QStringLiteral("StudentId"), StudentId)
            .add(QStringLiteral("QuestionId"), QuestionId);
        if (!fetchXml(m_http, m_xml, address))
            return false;
        // A reply without a root element means "no box": the viewer keeps
        // the coordinates it has.
        if (m_xml.topLevelCount() < 2)
            return true;
        const QString names[] = {QStringLiteral("InfoStartX"), QStringLiteral("InfoStartY"),
                                 QStringLiteral("InfoEndX"), QStringLiteral("InfoEndY")};
        qint32* const targets[] = {&InfoStartX, &InfoStartY, &InfoEndX, &InfoEndY};
        for (int k = 0; k < 4; ++k) {
            bool found = false;
            // The `found` flag separates a missing field, which fails, from a field that is
            // present but empty, which then fails in ReadCoordinate.
            const QString text = m_xml.rawField(names[k], &found);
            if (!found || !ReadCoordinate(text, targets[k]))
                return false;
            ++read;
        }
        return true;
    });
    // The count is written even when the call failed or threw, so the caller can tell how many
    // coordinates changed.
    if (coordinatesRead)
        *coordinatesRead = read;
    return ok;
}

bool TPublicFuctionObject::ChangePassword(const QString& newPassword) {
    return noThrow([&] {
        RequestAddress address(ServerUrl, QStringLiteral("ChangePassword"));
        address.add(QStringLiteral("UserId"), UserId)
            .add(QStringLiteral("OldPassword"), Password)
            .add(QStringLiteral("NewPassword"), newPassword);
        const HttpResult result = m_http.getAtMost(address.encoded(), kMaxXmlReplyBytes);
        // The old password sent is the stored one. The stored password changes only when the body
        // is the success word.
        if (!result.ok || !isSuccessWord(result.body))
            return false;
        Password = newPassword;
        return true;
    });
}

// ---------------------------------------------------------------- image addresses

QString TPublicFuctionObject::permissionFolder() const {
    // An id shorter than two characters is returned whole.
    return PermissionId.left(2);
}

QString TPublicFuctionObject::studentFolder() const {
    // StudentFolderStart counts from 1, and values below 1 count as 1. For example, StudentId
    // "ABCDEFGH" with start 3 and length 4 gives "CDEF". A start past the end or a length of 0 or
    // less gives an empty folder.
    const qsizetype start = qMax<qsizetype>(StudentFolderStart, 1) - 1;
    if (start >= StudentId.size() || StudentFolderLength <= 0)
        return QString();
    return StudentId.mid(start, StudentFolderLength);
}

QString TPublicFuctionObject::imageAddress(const QString& file) const {
    RequestAddress address(ServerUrl, QStringLiteral("GetImageFile"));
    address.add(QStringLiteral("File"), file);
    // The file path goes in as a query value, so its backslashes are percent-encoded. The encoded
    // address is ASCII, so Latin-1 decoding returns it unchanged.
    return QString::fromLatin1(address.encoded());
}

QString TPublicFuctionObject::PageImageAddress(int n) const {
    const QChar sep = QLatin1Char('\\');
    // For example, ImageRoot R, PermissionId "AB12", folder "CDEF", StudentId S and n 2 give
    // R\AB\CDEF\S_2.jpg.
    return imageAddress(ImageRoot + sep + permissionFolder() + sep + studentFolder() + sep +
                        StudentId + QLatin1Char('_') + QString::number(n) + QStringLiteral(".jpg"));
}

QString TPublicFuctionObject::CutImageAddress(int n) const {
    // A cut image is fetched from the same whole page picture as the page view.
    return PageImageAddress(n);
}

QString TPublicFuctionObject::SheetImageAddress(int n) const {
    // Only a CutMode of exactly "定制" selects the info subfolder and the "F" suffix, giving for
    // example R\AB\info\CDEF\S_2F.jpg. Any other mode uses the page address.
    if (CutMode != QStringLiteral("定制"))
        return PageImageAddress(n);
    const QChar sep = QLatin1Char('\\');
    return imageAddress(ImageRoot + sep + permissionFolder() + QStringLiteral("\\info\\") +
                        studentFolder() + sep + StudentId + QLatin1Char('_') + QString::number(n) +
                        QStringLiteral("F.jpg"));
}
