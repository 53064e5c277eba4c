#pragma once
// The program's folder for a test: Config.InI and Comment.TXT in a temporary
// folder for the life of the object, and the user's configuration folder
// inside it, never the real user's (should a test make the program's folder
// unwritable).

#include "AppPaths.h"
#include "IniFile.h"

#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

class ClientFolder {
public:
    ClientFolder() {
        if (!appDir.isValid())
            throw std::runtime_error("client folder: no temporary folder");
        SetAppDir(appDir.path());
        SetUserConfigDir(appDir.filePath(QStringLiteral("user-config")));
    }
    ~ClientFolder() {
        SetAppDir(QString());
        SetUserConfigDir(QString());
    }
    ClientFolder(const ClientFolder&) = delete;
    ClientFolder& operator=(const ClientFolder&) = delete;

    // A key of Config.InI's section ViewPaper, as the next marking window
    // reads it ("PermissionId", "Vidio", ...).
    static void storeSetting(const QString& key, const QString& value) {
        IniFile(ConfigIniPath()).writeString(QStringLiteral("ViewPaper"), key, value);
    }

    QTemporaryDir appDir;
};
