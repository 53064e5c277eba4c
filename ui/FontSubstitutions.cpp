#include "FontSubstitutions.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions() {
    // The marks name Windows faces; on Linux Qt would otherwise fall back to
    // a face without Chinese glyphs for some of them.
    const QStringList serif = {QStringLiteral("Noto Serif CJK SC"),
                               QStringLiteral("Noto Sans CJK SC")};
    const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                              QStringLiteral("Noto Sans CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), serif);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
}
