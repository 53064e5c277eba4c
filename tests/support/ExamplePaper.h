#pragma once
// The example paper's tag: scores 5 and 2.5 of the sub-questions at
// (120, 300) and (120, 420), a cross at (380, 334), a box (50,280)-(349,479),
// the comment 好 at (200, 500) and a line (60,600)-(260,640).

#include <QString>

inline const QString kExampleTag = QStringLiteral(
    "0;120;300;5!0;120;420;2.5!2;380;334;X!3;50;280;300;200!2;200;500;好!1;60;600;201;41!");
