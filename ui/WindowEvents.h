#pragma once
// What the program's windows do alike on two window events: the first show
// runs the window's FormShow once, and Escape is no way out of a workstation.

#include "AppError.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <utility>

// Runs a window's FormShow on its first show only, under the general error
// handler; showing the window again (a modal loop started anew, a window
// restored) does not run it again.
class FirstShow {
public:
    template <class F> void operator()(F&& formShow) {
        if (m_done)
            return;
        m_done = true;
        Guarded(std::forward<F>(formShow));
    }

private:
    bool m_done = false;
};

// A dialog rejects itself on Escape; for a workstation window that would
// drop the open paper or the review on a stray key. True when `event` was
// Escape and has been taken; otherwise the window handles the key as usual.
inline bool TakeEscape(QKeyEvent* event) {
    if (!event->matches(QKeySequence::Cancel))
        return false;
    event->accept();
    return true;
}
