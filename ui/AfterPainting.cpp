/*
 * Holds a command's messages and its caught error until report(), which shows every message first
 * and only then rethrows the error.
 */
#include "AfterPainting.h"

#include "Messages.h"

void ReportAfterPainting::run(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        // A later failing step replaces the error kept from an earlier one.
        m_error = std::current_exception();
    }
}

void ReportAfterPainting::add(const QStringList& messages) {
    m_messages += messages;
}

void ReportAfterPainting::report() {
    for (const QString& message : std::as_const(m_messages))
        Messages().showMessage(message);
    if (m_error)
        std::rethrow_exception(m_error);
}
