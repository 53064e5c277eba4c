#pragma once
// Files that must survive a crash, a killed process or a power cut whole.

#include <QByteArray>
#include <QString>

// Replaces the file at `path` by `bytes` so that afterwards the disk holds
// either the old file or the new one, never a mix: the bytes go to a new
// file, which is flushed to the disk (fdatasync) and then renamed over the
// old one (QSaveFile does these three); then the folder is flushed too, so
// that the rename itself is on the disk when this returns. False, with the
// reason in `error` when given, when any step fails; the old file is then
// left as it was.
bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Removes the file and flushes its folder; true when no such file is left.
bool RemoveFileDurably(const QString& path);
