#pragma once
// What a command that changes a window's picture has to tell, held until
// painting has resumed, so the marker sees the new contents behind the
// message box: the messages it gathered, in order, and an error of a step
// that must not hide them. The command runs its steps with run() while
// painting is held and calls report() once the hold is over.

#include <QStringList>

#include <exception>
#include <functional>

class ReportAfterPainting {
public:
    // Runs `step`; an error it throws is kept for report() and the step's
    // remaining work is skipped.
    void run(const std::function<void()>& step);
    void add(const QStringList& messages);
    // True when a step threw.
    bool failed() const { return m_error != nullptr; }
    // Shows the messages through Messages(), then rethrows the kept error
    // for the handler's guard.
    void report();

private:
    QStringList m_messages;
    std::exception_ptr m_error;
};
