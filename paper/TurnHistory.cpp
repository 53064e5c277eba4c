/*
 * Splits the AllTurnInfo string of earlier marking turns into HistoryEntry values: entries at "|",
 * capped at kMaxHistoryEntries, then each entry at "&".
 */
#include "TurnHistory.h"

#include "GbkText.h"

namespace paper {

QList<HistoryEntry> SplitHistory(const QString& allTurnInfo) {
    QList<HistoryEntry> entries;
    const QStringList turns = SplitList(allTurnInfo, QStringLiteral("|"), kMaxHistoryEntries);
    for (const QString& entry : turns) {
        const QStringList pieces = SplitList(entry, QStringLiteral("&"));
        HistoryEntry e;
        // A piece with any other count still yields an entry, invalid and empty, so each kept
        // piece has exactly one entry.
        if (pieces.size() == 3) {
            e.valid = true;
            e.text1 = pieces[0];
            e.text2 = pieces[1];
            e.tag = pieces[2];
        }
        entries.append(e);
    }
    return entries;
}

} // namespace paper
