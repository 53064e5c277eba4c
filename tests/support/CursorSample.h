#pragma once
// What cursor a user sees while a command waits: the override cursor's
// shape (the arrow without one), sampled once, `afterMs` into `run`, while
// a request of it waits in its local event loop.

#include <QApplication>
#include <QCursor>
#include <QList>
#include <QTimer>

#include <functional>

// One shape when the sample was taken during `run`, none when `run` ended
// before (or ran no event loop).
inline QList<Qt::CursorShape> CursorSeenDuring(const std::function<void()>& run,
                                               int afterMs = 150) {
    QList<Qt::CursorShape> seen;
    bool running = true;
    QTimer::singleShot(afterMs, [&] {
        if (!running)
            return;
        const QCursor* cursor = QApplication::overrideCursor();
        seen.append(cursor ? cursor->shape() : Qt::ArrowCursor);
    });
    run();
    running = false;
    return seen;
}
