#pragma once
// Works the modal message box that a call opens: `show` runs (and blocks in
// the box's own loop), and `work` is handed the box once it is on screen.
// A box that never comes ends the wait after some 5 s instead of hanging;
// the return value then says that no box was seen.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

inline bool WorkModalBox(const std::function<void()>& show,
                         const std::function<void(QMessageBox&)>& work) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            if (++tries > 500)
                QApplication::exit(1);
            return;
        }
        poll.stop();
        seen = true;
        work(*box);
    });
    poll.start();
    show();
    return seen;
}
