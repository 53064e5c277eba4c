#include "PaperPlan.h"

namespace paper {

PaperPlan PlanPaper(const QList<CutRegion>& cuts, bool autoCut, QList<PageSlot>& table,
                    int viewCount, const std::function<QString(int)>& pageAddress,
                    const std::function<QString(int)>& cutAddress, MissingView missing) {
    PaperPlan plan;
    // The fetch whose picture each page view holds in this paper.
    QList<int> heldBy(qMax(0, viewCount), -1);
    auto fetch = [&plan](const QString& address, int view) {
        plan.fetches.append(PaperPlan::Fetch{address, view});
        return int(plan.fetches.size()) - 1;
    };
    for (const CutRegion& r : cuts) {
        PaperPlan::Cut cut;
        cut.region = r;
        cut.wholePicture = !autoCut;
        const int s = FindPageSlot(table, r.Page);
        const bool haveView = s >= 0 && s < viewCount && s < table.size();
        if (haveView) {
            PageSlot& slot = table[s];
            cut.view = s;
            if (!autoCut) {
                cut.fetch = heldBy[s] = fetch(cutAddress(r.ImageNo), s);
                cut.fetchedHere = true;
            } else if (!slot.Loaded || slot.PageNumber != r.Page) {
                // Also when the slots run short and this one holds another
                // page: that page is fetched again, never shown for this one.
                cut.fetch = heldBy[s] = fetch(pageAddress(r.Page), s);
                cut.fetchedHere = true;
            } else {
                cut.fetch = heldBy[s]; // -1: what the view held already
            }
            slot = PageSlot{r.Page, true};
        } else if (missing == MissingView::FetchAnyway) {
            cut.fetch = fetch(autoCut ? pageAddress(r.Page) : cutAddress(r.ImageNo), -1);
            cut.fetchedHere = true;
        } else {
            cut.skipped = true;
        }
        plan.cuts.append(cut);
    }
    return plan;
}

} // namespace paper
