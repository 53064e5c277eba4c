/*
 * Wait words form a stack: each WaitCursor with words and each NormalPointer pushes while alive
 * and pops when destroyed, and current() is the top.
 */
#include "WaitCursor.h"

WaitingWords& WaitingWords::instance() {
    static WaitingWords words;
    return words;
}

void WaitingWords::say(const QString& words) {
    m_said.append(words);
    emit changed(current());
}

void WaitingWords::unsay() {
    if (!m_said.isEmpty())
        m_said.removeLast();
    emit changed(current());
}

WaitCursor::WaitCursor(const QString& words)
    : CursorOverride(Qt::WaitCursor,
                     qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr),
      m_said(!words.isEmpty()) {
    if (m_said)
        WaitingWords::instance().say(words);
}

WaitCursor::~WaitCursor() {
    if (m_said)
        WaitingWords::instance().unsay();
}

NormalPointer::NormalPointer()
    : CursorOverride(Qt::ArrowCursor, QApplication::overrideCursor() != nullptr) {
    // An empty entry on top makes current() empty, silencing the outer wait's words until this
    // pointer is destroyed.
    WaitingWords::instance().say(QString());
}

NormalPointer::~NormalPointer() {
    WaitingWords::instance().unsay();
}
