#pragma once
// Which pictures a paper needs and how its cuts use them: from the cuts and
// the page-slot table, each page picture is fetched once per paper in cut
// mode "自动", every ready-cut picture otherwise, and each cut knows the
// picture and rectangle it takes.

#include "UntPublic.h"

#include <QList>
#include <QString>

#include <functional>

namespace paper {

struct PaperPlan {
    struct Fetch {
        QString address; // an encoded GetImageFile address
        int view = -1;   // the page view that holds the picture; -1 none
    };
    struct Cut {
        CutRegion region;
        // The fetch whose picture this cut is cut from; -1 when the cut
        // takes the picture its page view already held before this paper
        // (see `view`), or is skipped.
        int fetch = -1;
        int view = -1;
        bool fetchedHere = false;  // this cut caused its fetch
        bool wholePicture = false; // a ready-cut picture, used whole
        bool skipped = false;      // no page view for it and none is made
    };
    QList<Fetch> fetches;
    QList<Cut> cuts;
};

// What a cut whose page slot has no page view gets.
enum class MissingView {
    FetchAnyway, // its picture is fetched for that cut alone
    Skip,        // the cut is left out of the answer image
};

// Plans the pictures of `cuts`, updating `table` as the composition leaves
// them. Cut r takes slot s = FindPageSlot(table, Page): in mode "自动" the
// page picture is fetched when slot s does not hold that page yet, else the
// picture fetched for it earlier is reused; in any other mode the ready-cut
// picture of ImageNo is fetched every time. Slot s := (Page, loaded). A slot
// without a page view (s >= viewCount) gets what `missing` says.
PaperPlan PlanPaper(const QList<CutRegion>& cuts, bool autoCut, QList<PageSlot>& table,
                    int viewCount, const std::function<QString(int)>& pageAddress,
                    const std::function<QString(int)>& cutAddress,
                    MissingView missing = MissingView::FetchAnyway);

} // namespace paper
