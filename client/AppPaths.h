#pragma once
// Where Config.InI and Comment.TXT live: beside the executable, or, when that
// folder is not writable (an installed package), in the user's configuration
// folder (QStandardPaths::AppConfigLocation), which is then read first. Tests
// point both folders at temporary ones.

#include <QString>

// Folder of the executable.
QString AppDir();
void SetAppDir(const QString& dir); // empty restores the executable's folder

// The user's configuration folder (AppConfigLocation).
QString UserConfigDir();
void SetUserConfigDir(const QString& dir); // empty restores AppConfigLocation

// The file `name` as the program reads and writes it: in AppDir() when that
// folder takes new files and is not one the system installs programs into
// (/usr/bin, /usr/local/bin, /bin, ..., anything under /opt/); otherwise in
// UserConfigDir() (created on demand).
// A copy beside the executable that the user folder does not have yet (a
// file shipped with the program) is copied there first, so it is still read
// and every later write goes to the user's copy; when even that copy cannot
// be made, the file beside the executable is returned to be read.
QString LocalFilePath(const QString& name);
QString ConfigIniPath();  // LocalFilePath("Config.InI")
QString CommentTxtPath(); // LocalFilePath("Comment.TXT")

// The journal of the paper user `userId` has open under permission
// `permissionId`: one file per user and permission in UserConfigDir(),
// wherever Config.InI lives, since it is the user's own work. Both ids come
// from outside (the sign-in field, the server), so they are spelt with
// letters and digits only ("%" and hexadecimal for every other byte of
// their UTF-8); no id can reach outside the folder, and two pairs of ids
// never share a file. A name too long for the file system is replaced by a
// digest of the two ids.
QString JournalPath(const QString& userId, const QString& permissionId);

// Reports that a local file could not be written, through the message
// interface, once per file and session: a setting written on every zoom
// change must not bring up a box each time. Returns whether it was shown.
bool ReportLocalFileWriteFailure(const QString& path, const QString& text);
