#pragma once
// The marking history of a paper (AllTurnInfo): one entry per earlier
// marking turn, each of two texts to show and the tag of that turn.

#include <QList>
#include <QString>

namespace paper {

// One entry of the marking history split into its three pieces. `valid` is
// false (and the texts empty) when the entry did not split into exactly
// three pieces.
struct HistoryEntry {
    bool valid = false;
    QString text1;
    QString text2;
    QString tag;
};

// Entries of a history read at most: a paper is marked a few times, and a
// reply of hundreds of thousands of turns would freeze the window that
// lists them.
constexpr int kMaxHistoryEntries = 1000;

// AllTurnInfo split at "|" into entries (empty ones dropped; the first
// kMaxHistoryEntries only) and each entry at "&", with the list-splitting
// rule.
QList<HistoryEntry> SplitHistory(const QString& allTurnInfo);

} // namespace paper
