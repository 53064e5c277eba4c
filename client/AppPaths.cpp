#include "AppPaths.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace {

QString& overriddenAppDir() {
    static QString dir;
    return dir;
}

QString& overriddenUserDir() {
    static QString dir;
    return dir;
}

// Whether a new file can be made in the folder. A real attempt, not the
// permission bits: root passes every permission check, yet a read-only
// mount refuses it. Asked once per folder and session, since the settings
// are written on every zoom change.
bool TakesNewFiles(const QString& dir) {
    static QHash<QString, bool> known;
    const auto found = known.constFind(dir);
    if (found != known.cend())
        return *found;
    QTemporaryFile probe(dir + QStringLiteral("/.write-probe-XXXXXX"));
    const bool writable = probe.open();
    known.insert(dir, writable);
    return writable;
}

// A folder the system installs programs into. Files beside a program there
// belong to no package and would be shared by every user: even where the
// folder takes new files (root may write anywhere), the settings go to the
// user's folder, as for a program installed read-only.
bool IsSystemProgramFolder(const QString& dir) {
    static const QSet<QString> folders = {QStringLiteral("/usr/bin"),
                                          QStringLiteral("/usr/sbin"),
                                          QStringLiteral("/usr/games"),
                                          QStringLiteral("/usr/local/bin"),
                                          QStringLiteral("/usr/local/sbin"),
                                          QStringLiteral("/usr/local/games"),
                                          QStringLiteral("/bin"),
                                          QStringLiteral("/sbin")};
    const QString path = QDir(dir).canonicalPath();
    const QString clean = path.isEmpty() ? QDir::cleanPath(dir) : path;
    return folders.contains(clean) || clean.startsWith(QStringLiteral("/opt/"));
}

} // namespace

QString AppDir() {
    if (!overriddenAppDir().isEmpty())
        return overriddenAppDir();
    return QCoreApplication::applicationDirPath();
}

void SetAppDir(const QString& dir) {
    overriddenAppDir() = dir;
}

QString UserConfigDir() {
    if (!overriddenUserDir().isEmpty())
        return overriddenUserDir();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void SetUserConfigDir(const QString& dir) {
    overriddenUserDir() = dir;
}

QString LocalFilePath(const QString& name) {
    const QString besideProgram = AppDir() + QLatin1Char('/') + name;
    if (!IsSystemProgramFolder(AppDir()) && TakesNewFiles(AppDir()))
        return besideProgram;
    const QString userDir = UserConfigDir();
    const QString own = userDir + QLatin1Char('/') + name;
    if (QFile::exists(own))
        return own;
    QDir().mkpath(userDir);
    if (QFile::exists(besideProgram) && !QFile::copy(besideProgram, own))
        return besideProgram;
    if (QFile::exists(own)) {
        // A shipped file may be read-only; the user's copy must take writes.
        QFile(own).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::ReadOther);
    }
    return own;
}

QString ConfigIniPath() {
    return LocalFilePath(QStringLiteral("Config.InI"));
}

QString CommentTxtPath() {
    return LocalFilePath(QStringLiteral("Comment.TXT"));
}

namespace {

// Letters and digits stay; every other byte, "_" included, is written as
// "%" and two hexadecimal digits.
QString FileNamePart(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id, QByteArray(), "-._~"));
}

} // namespace

QString JournalPath(const QString& userId, const QString& permissionId) {
    // Well below the 255 bytes a file name may have.
    constexpr qsizetype kLongestName = 200;
    QString name = QStringLiteral("Journal_") + FileNamePart(userId) + QLatin1Char('_') +
                   FileNamePart(permissionId) + QStringLiteral(".json");
    if (name.size() > kLongestName) {
        const QByteArray ids = userId.toUtf8() + '\0' + permissionId.toUtf8();
        name =
            QStringLiteral("Journal_") +
            QString::fromLatin1(QCryptographicHash::hash(ids, QCryptographicHash::Sha256).toHex()) +
            QStringLiteral(".json");
    }
    return UserConfigDir() + QLatin1Char('/') + name;
}

bool ReportLocalFileWriteFailure(const QString& path, const QString& text) {
    static QSet<QString> reported;
    if (reported.contains(path))
        return false;
    reported.insert(path);
    Messages().showMessage(text);
    return true;
}
