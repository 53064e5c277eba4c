#pragma once
// The two lists of a question group's parameters that say where its answers
// lie: `Cut`, the regions cut out of the page pictures, and `Paper`, where
// the pictures are and how many pages a paper has. The marking parameters
// (GetParam) and the review window's cut parameters (GetCutParam) both read
// them here, so a region is stored the same whichever window asked for it.
//
// Each reader writes straight into the caller's fields, as far as it gets:
// a piece that is not an integer ends the reading with the fields before it
// written. A count beyond the bounds of PaperLimits.h is refused before
// anything of its list is written.

#include "UntPublic.h"

#include <QList>
#include <QString>
#include <QStringList>

// An integer that places something on a picture (a region edge, a score
// position, the information box): read as any integer, then clamped to the
// bound the image layer keeps, so sizes computed from two of them never
// overflow and a mark lies exactly where the server says.
bool ReadCoordinate(const QString& text, int* value);

// A `Cut` list: seven integers a region (CutNo, Page, X1, Y1, X2, Y2,
// ImageNo), split at "(", ")" and ","; pieces after the last whole region
// are ignored.
class CutList {
public:
    explicit CutList(const QString& text);

    qsizetype regionCount() const { return m_pieces.size() / 7; }
    // At most kMaxCutCount regions.
    bool withinLimits() const;
    // Resizes `cuts` to the regions and reads them in order, the edges
    // clamped (ReadCoordinate), page and image numbers as sent. False with
    // `cuts` untouched when there are too many; false at the first piece that
    // is not an integer, the regions before it stored.
    bool readInto(QList<CutRegion>& cuts) const;

private:
    QStringList m_pieces;
};

// A `Paper` list, split at ",". The marking parameters send nine pieces,
// the review's cut parameters eight (the question id left out); pieces 1 to
// 5 and 7 mean the same in both. A list of any other length is not an error:
// the fields keep their values.
class PaperList {
public:
    PaperList(const QString& text, qsizetype pieceCount);

    // The list has the number of pieces it should have.
    bool present() const { return m_pieces.size() == m_pieceCount; }
    // Piece `i` (from 0) of a present list.
    const QString& piece(qsizetype i) const { return m_pieces[i]; }
    // False only for a present list whose page count reads as an integer
    // beyond the bounds (one that does not read fails in readInto).
    bool withinLimits() const;
    // ImageRoot, StudentFolderStart, StudentFolderLength, SheetImageCount,
    // PageCount and CutMode into `state`; true, nothing stored, when the list
    // is not present. False before anything is stored when the page count is
    // beyond the bounds; false at the first piece that is not an integer,
    // the fields before it stored.
    bool readInto(TPublicFuctionObject& state) const;

private:
    QStringList m_pieces;
    qsizetype m_pieceCount;
};

// The slot table of `pageCount` page views: pageCount + 1 slots, those after
// the first made {0, not loaded}; the first keeps what it held ({0, not
// loaded} when the table grows from nothing). False, the table untouched,
// for a page count beyond the bounds.
bool SizePageSlots(QList<PageSlot>& table, qint32 pageCount);
