#pragma once
// The text of the error a call raises through the application's error
// guard; "" when it raises none.

#include "AppError.h"

#include <QString>

template <class F> QString ErrorOf(F&& call) {
    try {
        call();
    } catch (const EAppError& e) {
        return e.text();
    }
    return QString();
}
