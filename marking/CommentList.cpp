#include "CommentList.h"

#include "AppPaths.h"
#include "GbkText.h"
#include "Messages.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace marking {

namespace {

QString WithoutLineBreaks(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

const QByteArray kUtf8Bom = "\xEF\xBB\xBF";

// The text of the file's bytes. UTF-8 when they start with a byte-order
// mark, or when they are valid UTF-8 holding a character from U+0800 up
// (UTF-8 Chinese always does). Valid UTF-8 that goes no higher than U+07FF
// stays GBK: such two-byte sequences are just as much common GBK characters
// (录 is C2 BC, which UTF-8 reads as "¼").
QString DecodeCommentBytes(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    const bool wide =
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x800; });
    if (!utf8.hasError() && wide)
        return text;
    return gbk::decode(bytes);
}

QStringList SplitCommentLines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The last line's CR LF leaves one empty piece behind it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The file's first bytes up to the bound, cut after the last line break
// when the file goes on; *more says whether it does.
QByteArray ReadHead(QFile& file, bool* more) {
    QByteArray bytes = file.read(kMaxCommentFileBytes + 1);
    *more = bytes.size() > kMaxCommentFileBytes;
    if (*more) {
        bytes.truncate(kMaxCommentFileBytes);
        const qsizetype end = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        bytes.truncate(end + 1);
    }
    return bytes;
}

// Tells the user that `line` would not read back from the file.
void TellNotKept(const QString& line, const QString& path) {
    Messages().showMessage(
        QStringLiteral("批注“%1”无法按GBK编码原样保存，批注文件%2未改写，以免丢失内容。")
            .arg(line, path));
}

bool Commit(QSaveFile& file, const QString& path) {
    if (file.commit())
        return true;
    ReportLocalFileWriteFailure(
        path, QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    return false;
}

} // namespace

CommentFileRead ReadCommentList(const QString& path) {
    CommentFileRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    bool more = false;
    read.lines = SplitCommentLines(DecodeCommentBytes(ReadHead(file, &more)));
    if (read.lines.size() > kMaxCommentLines) {
        read.lines.resize(kMaxCommentLines);
        more = true;
    }
    read.whole = !more;
    return read;
}

QStringList ReadCommentFile(const QString& path) {
    return ReadCommentList(path).lines;
}

QString CommentFileCutMessage(const QString& path) {
    return QStringLiteral("批注文件%1内容过多，批注列表只列出了其前%2条批注，其余内容未读入。"
                          "文件中原有的批注都会保留，新的批注添加在文件末尾。")
        .arg(path)
        .arg(kMaxCommentLines);
}

bool WriteCommentFile(const QString& path, const QStringList& comments) {
    QStringList lines;
    QByteArray bytes;
    for (const QString& comment : comments) {
        lines.append(WithoutLineBreaks(comment));
        bytes += gbk::encode(lines.last()) + "\r\n";
    }
    // Written only when the GBK file reads back line for line: a character
    // GBK cannot hold would become "?", and it would be lost for good.
    const QStringList back = SplitCommentLines(DecodeCommentBytes(bytes));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i >= back.size() || back[i] != lines[i]) {
            TellNotKept(lines[i], path);
            return false;
        }
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return Commit(file, path);
}

bool AppendCommentLine(const QString& path, const QString& comment) {
    const QString line = WithoutLineBreaks(comment);
    QFile old(path);
    const bool exists = old.open(QIODevice::ReadOnly);
    if (!exists && old.exists()) {
        // A file that cannot be read cannot be kept: it is not replaced.
        ReportLocalFileWriteFailure(
            path, QStringLiteral("Cannot open file \"%1\". %2").arg(path, old.errorString()));
        return false;
    }
    bool more = false;
    const QByteArray head = exists ? ReadHead(old, &more) : QByteArray();
    // In the encoding the file reads in; the line must read back as typed.
    const bool utf8 = head.startsWith(kUtf8Bom) || DecodeCommentBytes(head) != gbk::decode(head);
    const QByteArray bytes = utf8 ? line.toUtf8() : gbk::encode(line);
    if ((utf8 ? QString::fromUtf8(bytes) : gbk::decode(bytes)) != line) {
        TellNotKept(line, path);
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && exists && old.seek(0)) {
        // Every byte of the file as it is now, then the line on a line of
        // its own.
        char last = '\n';
        while (!old.atEnd()) {
            const QByteArray chunk = old.read(kMaxCommentFileBytes);
            if (chunk.isEmpty()) {
                file.cancelWriting(); // a read error: the file stays as it is
                break;
            }
            last = chunk.back();
            file.write(chunk);
        }
        if (last != '\n' && last != '\r')
            file.write("\r\n");
    }
    file.write(bytes + "\r\n");
    return Commit(file, path);
}

bool ContainsComment(const QStringList& comments, const QString& text) {
    return comments.contains(text, Qt::CaseInsensitive);
}

QString SanitizeComment(const QString& text) {
    QString s = WithoutLineBreaks(text);
    s.replace(QLatin1Char('!'), QStringLiteral("！"));
    s.replace(QLatin1Char(';'), QStringLiteral("；"));
    s.replace(QLatin1Char('"'), QStringLiteral("＂"));
    s.replace(QLatin1Char('\''), QStringLiteral("＇"));
    // The server returns earlier turns joined by "|" with their fields joined
    // by "$", which the client reads as "&": any of the three in a comment
    // would cut that turn's history apart.
    s.replace(QLatin1Char('|'), QStringLiteral("｜"));
    s.replace(QLatin1Char('$'), QStringLiteral("＄"));
    s.replace(QLatin1Char('&'), QStringLiteral("＆"));
    return TrimCtl(s);
}

} // namespace marking
