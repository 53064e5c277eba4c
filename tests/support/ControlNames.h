#pragma once
// The controls of a window that a screen reader could not name: every widget
// that takes the keyboard focus, every button, label and group box, without
// an accessible name. Each is given as "class objectName".

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

inline QStringList UnnamedControls(const QWidget& window) {
    QStringList unnamed;
    QList<const QWidget*> controls{&window};
    for (const QWidget* w : window.findChildren<QWidget*>())
        controls.append(w);
    for (const QWidget* control : std::as_const(controls)) {
        const bool isControl = control->focusPolicy() != Qt::NoFocus ||
                               qobject_cast<const QAbstractButton*>(control) ||
                               qobject_cast<const QLabel*>(control) ||
                               qobject_cast<const QGroupBox*>(control);
        if (isControl && control->accessibleName().isEmpty())
            unnamed.append(QString::fromLatin1(control->metaObject()->className()) +
                           QLatin1Char(' ') + control->objectName());
    }
    return unnamed;
}
