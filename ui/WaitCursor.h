#pragma once
// Cursors over the application's for the life of one scope, restored on
// every way out: the wait cursor around a command that waits (a request, the
// pictures of a paper, their decoding and composing; nested ones show one
// cursor), and the normal pointer over it while a message box asks the
// marker to act.

#include <QApplication>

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

// The wait cursor, in a program with windows.
class WaitCursor : public CursorOverride {
public:
    WaitCursor()
        : CursorOverride(Qt::WaitCursor,
                         qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {}
};

// The normal pointer while a wait cursor shows.
class NormalPointer : public CursorOverride {
public:
    NormalPointer() : CursorOverride(Qt::ArrowCursor, QApplication::overrideCursor() != nullptr) {}
};
