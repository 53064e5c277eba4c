#pragma once
// Cursors over the application's for the life of one scope, restored on
// every way out: the wait cursor around a command that waits (a request, the
// pictures of a paper, their decoding and composing; nested ones show one
// cursor), and the normal pointer over it while a message box asks the
// marker to act.
//
// A wait may also say in words what it waits for ("正在提交…"): the words
// are published through WaitingWords for as long as the wait lasts, so a
// window can show them (the marking window's status bar does, also for the
// waits of the dialogs it opens).

#include <QApplication>
#include <QObject>
#include <QStringList>

class CursorOverride {
public:
    // Puts `shape` over the application's cursor when `when` is true.
    CursorOverride(Qt::CursorShape shape, bool when) : m_active(when) {
        if (m_active)
            QApplication::setOverrideCursor(shape);
    }
    ~CursorOverride() {
        if (m_active)
            QApplication::restoreOverrideCursor();
    }
    CursorOverride(const CursorOverride&) = delete;
    CursorOverride& operator=(const CursorOverride&) = delete;

private:
    bool m_active;
};

// What the program waits for now, in words: those of the innermost wait
// that said any, or empty when nothing is awaited.
class WaitingWords : public QObject {
    Q_OBJECT
public:
    static WaitingWords& instance();
    QString current() const { return m_said.isEmpty() ? QString() : m_said.last(); }

signals:
    void changed(const QString& words);

private:
    friend class WaitCursor;
    friend class NormalPointer;
    void say(const QString& words);
    void unsay();

    QStringList m_said;
};

// The wait cursor, in a program with windows, and the words of the wait.
class WaitCursor : public CursorOverride {
public:
    explicit WaitCursor(const QString& words = QString());
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_said;
};

// The normal pointer while a wait cursor shows; the words of the wait are
// silent meanwhile: the marker is asked to act, not to wait.
class NormalPointer : public CursorOverride {
public:
    NormalPointer();
    ~NormalPointer();
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;
};
