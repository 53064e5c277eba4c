/*
 * Turns bad text into EAppError: the number and integer readers raise with a message naming the
 * text, and ReportError shows whatever escapes a guarded handler through the message interface.
 */
#include "AppError.h"

#include "GbkText.h"
#include "Messages.h"

#include <cstdio>

void RaiseError(const QString& text) {
    throw EAppError(text);
}

double NumberOrRaise(const QString& text) {
    return NumberOrRaise(text, text);
}

// `shown` only changes the message; the value is always read from `text`.
double NumberOrRaise(const QString& text, const QString& shown) {
    double value = 0;
    if (!ReadNumber(text, &value))
        RaiseError(QStringLiteral("'%1' is not a valid floating point value").arg(shown));
    return value;
}

int IntegerOrRaise(const QString& text) {
    return IntegerOrRaise(text, text);
}

int IntegerOrRaise(const QString& text, const QString& shown) {
    int value = 0;
    if (!ReadInteger(text, &value))
        RaiseError(QStringLiteral("'%1' is not a valid integer value").arg(shown));
    return value;
}

void ReportError(const std::exception& error) {
    // Called from the noexcept guard: nothing may escape from here.
    try {
        const auto* appError = dynamic_cast<const EAppError*>(&error);
        // An EAppError gives its QString unchanged; any other exception's what() is taken as
        // UTF-8.
        const QString text = appError ? appError->text() : QString::fromUtf8(error.what());
        Messages().showMessage(text);
    } catch (...) {
        std::fputs("error report failed\n", stderr);
    }
}
