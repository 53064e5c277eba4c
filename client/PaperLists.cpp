/*
 * Turns the split text of the `Cut` and `Paper` lists into the caller's fields. Integer pieces go
 * through ReadInteger, and picture positions go through ReadCoordinate, which clamps them. CutList
 * and PaperList keep their split pieces from construction, so `withinLimits` and `readInto` read
 * the same pieces. SizePageSlots then sizes the page table from the PageCount that PaperList
 * stored.
 */
#include "PaperLists.h"

#include "CoordinateLimits.h"
#include "GbkText.h"
#include "PaperLimits.h"

bool ReadCoordinate(const QString& text, int* value) {
    if (!ReadInteger(text, value))
        return false;
    *value = imaging::ClampCoordinate(*value);
    return true;
}

// ---------------------------------------------------------------- Cut

CutList::CutList(const QString& text)
    : m_pieces(SplitList(text, QStringLiteral("(),"), kMaxCutItems)) {}

bool CutList::withinLimits() const {
    return regionCount() <= kMaxCutCount;
}

bool CutList::readInto(QList<CutRegion>& cuts) const {
    if (!withinLimits())
        return false;
    // The list is resized before any piece is read. After a mid-read failure, `cuts` still holds
    // regionCount entries, and those after the failing piece keep whatever the resize left in
    // them.
    cuts.resize(regionCount());
    for (qsizetype r = 0; r < cuts.size(); ++r) {
        CutRegion& region = cuts[r];
        int* const targets[] = {&region.CutNo, &region.Page, &region.X1,     &region.Y1,
                                &region.X2,    &region.Y2,   &region.ImageNo};
        for (int k = 0; k < 7; ++k) {
            // Indexes 2 to 5 are X1, Y1, X2 and Y2 in `targets`, so only the edges are clamped.
            // CutNo, Page and ImageNo keep the value read.
            const bool edge = k >= 2 && k <= 5;
            // The index 7 * r + k stays below the piece count because regionCount rounds down. For
            // example, 15 pieces give 2 regions, reading pieces 0 to 13 and leaving piece 14
            // unread.
            if (!(edge ? ReadCoordinate : ReadInteger)(m_pieces[7 * r + k], targets[k]))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- Paper

PaperList::PaperList(const QString& text, qsizetype pieceCount)
    : m_pieces(SplitList(text, QStringLiteral(","))), m_pieceCount(pieceCount) {}

bool PaperList::withinLimits() const {
    qint32 pageCount = 0;
    // The order of the || terms matters: piece 4 is indexed only once present() has confirmed the
    // list has its full length.
    return !present() || !ReadInteger(m_pieces[4], &pageCount) || PageCountWithinLimits(pageCount);
}

bool PaperList::readInto(TPublicFuctionObject& state) const {
    if (!present())
        return true;
    // The page count sizes the slot table and the page views: one beyond
    // the bounds is refused before any field is stored.
    if (!withinLimits())
        return false;
    // ImageRoot is stored before the integer reads, so a later failing integer still leaves it
    // replaced.
    state.ImageRoot = m_pieces[0];
    if (!ReadInteger(m_pieces[1], &state.StudentFolderStart) ||
        !ReadInteger(m_pieces[2], &state.StudentFolderLength) ||
        !ReadInteger(m_pieces[3], &state.SheetImageCount) ||
        !ReadInteger(m_pieces[4], &state.PageCount))
        return false;
    // Piece 5 is skipped because its meaning differs between the two list lengths, so the caller
    // reads it.
    state.CutMode = m_pieces[6];
    return true;
}

// ---------------------------------------------------------------- page slots

bool SizePageSlots(QList<PageSlot>& table, qint32 pageCount) {
    if (!PageCountWithinLimits(pageCount))
        return false;
    // For example, pageCount 3 gives 4 slots, and the loop resets slots 1 to 3. With pageCount 0
    // there is one slot and the loop does not run.
    table.resize(pageCount + 1);
    for (qint32 i = 1; i <= pageCount; ++i)
        table[i] = PageSlot{0, false};
    return true;
}
