#include "PaperComposer.h"

#include "AnswerCanvas.h"
#include "PictureDecoder.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <vector>

namespace paper {

namespace {

const QString kAutoCut = QStringLiteral("自动");

QString TimingText(qint64 fetchMs, qint64 cutMs) {
    return QStringLiteral("提卷") + QString::number(fetchMs) + QStringLiteral("毫秒") +
           QStringLiteral("切割") + QString::number(cutMs) + QStringLiteral("毫秒");
}

// A picture as the composition takes it: decoded, or the bytes of a JPEG
// whose cuts are decoded straight into the answer image.
struct Source {
    QImage image;
    QByteArray jpeg;
    QSize size;           // of the picture; empty when nothing can be taken from it
    bool whole = false;   // fetched, and decoded whole (a JPEG: so far)
    bool inPlace = false; // its cuts are decoded straight into the answer image
    qint64 readyMs = 0;
};

QList<Source> SourcesOf(const QList<FetchedPicture>& pictures) {
    QList<Source> sources;
    sources.reserve(pictures.size());
    for (const FetchedPicture& p : pictures) {
        const bool jpeg = !p.jpeg.isEmpty();
        sources.append(
            Source{p.image, p.jpeg, jpeg ? p.jpegSize : p.image.size(), p.ok, jpeg, p.elapsedMs});
    }
    return sources;
}

// Runs the jobs at the same time, one on this thread and the others on the
// global thread pool, and returns when all are done.
void RunTogether(const std::vector<std::function<void()>>& jobs) {
    if (jobs.empty())
        return;
    QSemaphore done;
    for (size_t i = 1; i < jobs.size(); ++i) {
        QThreadPool::globalInstance()->start([&jobs, &done, i] {
            jobs[i]();
            done.release();
        });
    }
    jobs[0]();
    done.acquire(int(jobs.size()) - 1);
}

// One cut's share of the answer image.
struct Piece {
    const Source* source = nullptr; // none: a white area of the rectangle's size
    int fetch = -1;                 // reported under this fetch's name when it failed
    QRect rect;                     // in the source picture
    int top = 0;                    // in the answer image
    qint64 fetchMs = 0;
    qint64 cutNs = 0;
};

// The pieces of a plan, in the order of its cuts, and the answer image's size.
struct Layout {
    QList<Source> held; // pictures page views held before this paper
    QList<Piece> pieces;
    qint64 width = 0;
    qint64 height = 0;
    std::vector<char> decodedWhole; // per source; a JPEG may turn out broken
};

using HeldPicture = std::function<QImage(int view)>;

// The source and rectangle of one cut.
Piece PieceOf(const PaperPlan::Cut& cut, QList<Source>& sources, Layout& layout,
              const HeldPicture& heldBefore) {
    Piece piece;
    if (cut.fetch >= 0 && cut.fetch < sources.size()) {
        piece.source = &sources[cut.fetch];
        if (cut.fetchedHere) {
            piece.fetch = cut.fetch;
            piece.fetchMs = piece.source->readyMs;
        }
    } else if (heldBefore && cut.view >= 0) {
        const QImage image = heldBefore(cut.view);
        layout.held.append(Source{image, {}, image.size(), true, false, 0});
        piece.source = &layout.held.last();
    }
    const CutRegion& r = cut.region;
    const QSize size = piece.source ? piece.source->size : QSize();
    if (!size.isEmpty()) {
        piece.rect = cut.wholePicture
                         ? imaging::ClampedSelection(size, 0, 0, size.width(), size.height())
                         : imaging::ClampedSelection(size, r.X1, r.Y1, r.X2, r.Y2);
    } else {
        // A white area of the cut's size keeps the regions below in their
        // places, and nothing of an earlier picture shows. The size is kept
        // inside the largest picture there can be, as a selection on it
        // would be, before anything is allocated.
        piece.source = nullptr;
        piece.rect = imaging::ClampedSelection(QSize(kLargestPictureSide, kLargestPictureSide),
                                               r.X1, r.Y1, r.X2, r.Y2);
    }
    return piece;
}

// Each cut's piece, then the size of the whole, so the answer image is
// allocated once: the first piece sets it, each further one goes below and
// widens it.
void LayOut(const PaperPlan& plan, QList<Source>& sources, const HeldPicture& heldBefore,
            Layout& layout) {
    layout.held.reserve(plan.cuts.size()); // pieces point into it
    layout.decodedWhole.assign(std::size_t(sources.size()), 1);
    for (const PaperPlan::Cut& cut : plan.cuts) {
        if (cut.skipped)
            continue;
        Piece piece = PieceOf(cut, sources, layout, heldBefore);
        piece.top = int(layout.height);
        if (layout.pieces.isEmpty()) {
            layout.width = piece.rect.width();
            layout.height = piece.rect.height();
        } else if (!piece.rect.isEmpty()) {
            layout.width = qMax(layout.width, qint64(piece.rect.width()));
            layout.height += piece.rect.height();
        }
        layout.pieces.append(piece);
    }
}

// Failed pictures, each once, in the order of the cuts that fetched them.
void ReportFailures(const PaperPlan& plan, const QList<Source>& sources, const Layout& layout,
                    QStringList& failed) {
    for (const Piece& piece : layout.pieces) {
        if (piece.fetch < 0 || piece.fetch >= plan.fetches.size())
            continue;
        if (sources[piece.fetch].whole && layout.decodedWhole[std::size_t(piece.fetch)])
            continue;
        const QString name = PictureName(plan.fetches[piece.fetch].address);
        if (!failed.contains(name))
            failed.append(name);
    }
}

// The answer image, in the memory of `canvas` when that is an answer
// canvas of the size. False beyond what Qt would allocate for a picture:
// allocating it would take the machine's memory or fail.
bool AllocateCanvas(const Layout& layout, QImage& canvas) {
    if (layout.width * layout.height * 4 > imaging::PictureAllocationLimit())
        return false;
    const QSize total{int(layout.width), int(layout.height)};
    if (AnswerCanvasBytes(total) > imaging::PictureAllocationLimit())
        return false;
    if (total.isEmpty()) {
        canvas = QImage();
        return true;
    }
    if (IsFreeAnswerCanvas(canvas, total))
        canvas.bits(); // the same memory; a new cache key, as for a new picture
    else
        canvas = MakeAnswerCanvas(total);
    return !canvas.isNull();
}

// White where no picture comes: beside narrower pieces (which a decoder
// may have written whole blocks into) and for white pieces; every other
// pixel is written by its piece.
void FillUncovered(const Layout& layout, QImage& canvas) {
    uchar* const bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    for (const Piece& piece : layout.pieces) {
        const int covered = piece.source ? piece.rect.width() : 0;
        for (int y = piece.top; y < piece.top + piece.rect.height(); ++y)
            std::memset(bits + y * stride + qsizetype(covered) * 4, 0xFF,
                        size_t(canvas.width() - covered) * 4);
    }
}

// Copies a decoded picture's piece into place.
void CopyPiece(Piece& piece, QImage& canvas) {
    QElapsedTimer clock;
    clock.start();
    const QImage& image = piece.source->image;
    if (image.format() == QImage::Format_RGB32) {
        uchar* target = canvas.bits() + piece.top * canvas.bytesPerLine();
        for (int y = 0; y < piece.rect.height(); ++y)
            std::memcpy(target + y * canvas.bytesPerLine(),
                        image.constScanLine(piece.rect.y() + y) + piece.rect.x() * 4,
                        size_t(piece.rect.width()) * 4);
    } else {
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, piece.top), image, piece.rect);
    }
    piece.cutNs = clock.nsecsElapsed();
}

// Where each source's JPEG cuts go in the canvas, per source, in the order
// of the pieces. Pieces sit at the left edge: a decoder may write the
// gutter on the left, the rest of the row and the gutter on the right.
using Placements = std::vector<QList<imaging::RegionPlacement>>;

Placements PlacementsOf(const Layout& layout, const QList<Source>& sources, uchar* bits,
                        qsizetype stride, int width) {
    Placements placements(std::size_t(sources.size()));
    for (const Piece& piece : layout.pieces) {
        if (!piece.source || piece.rect.isEmpty() || !piece.source->inPlace)
            continue;
        imaging::RegionPlacement place{piece.rect, bits + piece.top * stride, stride};
        place.slackLeft = kCanvasGutter;
        place.slackRight = width - piece.rect.width() + kCanvasGutter;
        placements[std::size_t(piece.source - sources.constData())].append(place);
    }
    return placements;
}

// The decode times of the JPEG pieces, back to their pieces.
void TakeCutTimes(Layout& layout, const QList<Source>& sources, const Placements& placements) {
    std::vector<int> next(placements.size(), 0);
    for (Piece& piece : layout.pieces) {
        if (!piece.source || piece.rect.isEmpty() || !piece.source->inPlace)
            continue;
        const auto index = std::size_t(piece.source - sources.constData());
        if (next[index] < placements[index].size())
            piece.cutNs = placements[index][next[index]++].decodeNs;
    }
}

// Decoded pictures are copied; the cuts of a JPEG are decoded in place,
// each picture on a thread of its own.
void PlacePieces(Layout& layout, const QList<Source>& sources, QImage& canvas) {
    Placements placements =
        PlacementsOf(layout, sources, canvas.bits(), canvas.bytesPerLine(), canvas.width());
    for (Piece& piece : layout.pieces) {
        if (piece.source && !piece.rect.isEmpty() && !piece.source->inPlace)
            CopyPiece(piece, canvas);
    }
    std::vector<std::function<void()>> jobs;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        if (!placements[i].isEmpty())
            jobs.push_back([&, i] {
                layout.decodedWhole[i] =
                    imaging::DecodeJpegRegions(sources[qsizetype(i)].jpeg, placements[i]);
            });
    }
    RunTogether(jobs);
    TakeCutTimes(layout, sources, placements);
}

// What is left once the pieces are in place: white beside them, the failed
// pictures named, the timing text of the last cut.
ComposedPaper Finish(const PaperPlan& plan, const QList<Source>& sources, const Layout& layout,
                     QImage canvas) {
    ComposedPaper paper;
    if (!canvas.isNull())
        FillUncovered(layout, canvas);
    ReportFailures(plan, sources, layout, paper.outcome.failedPictures);
    const Piece& last = layout.pieces.last();
    paper.outcome.timingText = TimingText(last.fetchMs, last.cutNs / 1000000);
    paper.image = canvas;
    return paper;
}

// The answer image of a plan from one source per fetch; `canvas` is a
// picture whose memory may be used again when it has the answer's size.
ComposedPaper Build(const PaperPlan& plan, QList<Source>& sources, const HeldPicture& heldBefore,
                    QImage canvas) {
    Layout layout;
    LayOut(plan, sources, heldBefore, layout);
    if (layout.pieces.isEmpty())
        return ComposedPaper();
    if (!AllocateCanvas(layout, canvas)) {
        ComposedPaper paper;
        ReportFailures(plan, sources, layout, paper.outcome.failedPictures);
        paper.outcome.pictureTooLarge = kPictureTooLargeMessage;
        paper.outcome.timingText = TimingText(layout.pieces.last().fetchMs, 0);
        return paper;
    }
    if (!canvas.isNull())
        PlacePieces(layout, sources, canvas);
    return Finish(plan, sources, layout, std::move(canvas));
}

// Cuts decoded as their pictures arrive, into an answer image laid out
// before any picture is there. In cut mode "自动" a page at least as large
// as its cuts reach gives their rectangles as they are, so a layout from
// those sizes holds unless a page turns out smaller; then the paper is laid
// out again once all have arrived, from the bytes kept.
struct EarlyDecoding {
    const PaperPlan* plan = nullptr;
    QList<Source> sources; // one per fetch: the size its cuts need, then what arrived
    Layout layout;
    QImage canvas;
    Placements placements;
    std::vector<char> decoded; // per fetch: its cuts are in place
    bool active = false;
};

// The size of picture `fetch` that its cuts reach; empty when a cut takes
// the whole picture, whose size nothing foretells.
QSize NeededSize(const PaperPlan& plan, int fetch) {
    QSize needed(1, 1);
    for (const PaperPlan::Cut& cut : plan.cuts) {
        if (cut.skipped || cut.fetch != fetch)
            continue;
        if (cut.wholePicture)
            return QSize();
        const CutRegion& r = cut.region;
        needed = needed.expandedTo(QSize(std::max(r.X1, r.X2), std::max(r.Y1, r.Y2)));
    }
    return needed;
}

// The cuts of picture `fetch` come out the same from a picture of either size.
bool SameRects(const PaperPlan& plan, int fetch, QSize a, QSize b) {
    for (const PaperPlan::Cut& cut : plan.cuts) {
        if (cut.skipped || cut.fetch != fetch)
            continue;
        const CutRegion& r = cut.region;
        if (imaging::ClampedSelection(a, r.X1, r.Y1, r.X2, r.Y2) !=
            imaging::ClampedSelection(b, r.X1, r.Y1, r.X2, r.Y2))
            return false;
    }
    return true;
}

// Lays the paper out from the sizes its pictures need and takes the canvas
// (in `previous`'s memory when it fits); false when that cannot be done
// before the pictures arrive.
bool PrepareEarly(const PaperPlan& plan, const HeldPicture& heldBefore, QImage& previous,
                  EarlyDecoding& early) {
    early.plan = &plan;
    for (int f = 0; f < plan.fetches.size(); ++f) {
        const QSize needed = NeededSize(plan, f);
        if (needed.isEmpty() || needed.width() > kLargestPictureSide ||
            needed.height() > kLargestPictureSide)
            return false;
        // Taken for a JPEG until it arrives: its cuts get their places.
        early.sources.append(Source{QImage(), QByteArray(), needed, true, true, 0});
    }
    LayOut(plan, early.sources, heldBefore, early.layout);
    if (early.layout.pieces.isEmpty())
        return false;
    early.canvas = std::move(previous);
    if (!AllocateCanvas(early.layout, early.canvas) || early.canvas.isNull()) {
        previous = std::move(early.canvas);
        return false;
    }
    early.placements = PlacementsOf(early.layout, early.sources, early.canvas.bits(),
                                    early.canvas.bytesPerLine(), early.canvas.width());
    early.decoded.assign(std::size_t(plan.fetches.size()), 0);
    early.active = true;
    return true;
}

// On the worker that received picture `i`: its cuts go into place now when
// it is a JPEG that gives them as laid out.
void DecodeOnArrival(EarlyDecoding& early, int i, const FetchedPicture& picture) {
    if (!early.active || picture.jpeg.isEmpty() ||
        !SameRects(*early.plan, i, early.sources[i].size, picture.jpegSize))
        return;
    const auto index = std::size_t(i);
    early.layout.decodedWhole[index] =
        imaging::DecodeJpegRegions(picture.jpeg, early.placements[index]);
    early.decoded[index] = 1;
}

// Once all arrived: whether the early layout is the one the pictures give
// (a failed picture gives white areas of its cuts' sizes), and then the
// rest put in place: pictures decoded whole copied, failed ones white.
bool FinishEarly(const QList<FetchedPicture>& pictures, EarlyDecoding& early) {
    for (int i = 0; i < pictures.size(); ++i) {
        const FetchedPicture& p = pictures[i];
        const QSize size = !p.jpeg.isEmpty()   ? p.jpegSize
                           : !p.image.isNull() ? p.image.size()
                                               : QSize(kLargestPictureSide, kLargestPictureSide);
        if (!early.decoded[std::size_t(i)] &&
            !SameRects(*early.plan, i, early.sources[i].size, size))
            return false;
    }
    for (int i = 0; i < pictures.size(); ++i) {
        Source& source = early.sources[i];
        source.image = pictures[i].image;
        source.whole = pictures[i].ok;
        source.inPlace = early.decoded[std::size_t(i)];
        source.readyMs = pictures[i].elapsedMs;
    }
    const Source* const first = early.sources.constData();
    for (Piece& piece : early.layout.pieces) {
        if (!piece.source)
            continue; // white
        // (Else fetched now, or a picture held from before.)
        if (piece.source >= first && piece.source < first + pictures.size()) {
            if (piece.fetch >= 0)
                piece.fetchMs = piece.source->readyMs;
            if (!piece.source->inPlace && piece.source->image.isNull()) {
                piece.source = nullptr; // failed: white
                continue;
            }
        }
        if (!piece.source->inPlace && !piece.rect.isEmpty())
            CopyPiece(piece, early.canvas);
    }
    TakeCutTimes(early.layout, early.sources, early.placements);
    return true;
}

// A page view without a picture cannot give its page again: its page is
// fetched anew when a cut asks for it.
void ForgetEmptyViews(QList<PageSlot>& table, const QList<imaging::ImageView*>& pageViews) {
    for (int s = 0; s < table.size() && s < pageViews.size(); ++s) {
        if (!pageViews[s] || !pageViews[s]->hasPicture())
            table[s].Loaded = false;
    }
}

} // namespace

ComposedPaper ComposePaper(const PaperPlan& plan, const QList<FetchedPicture>& pictures,
                           const std::function<QImage(int view)>& heldBefore) {
    QList<Source> sources = SourcesOf(pictures);
    return Build(plan, sources, heldBefore, QImage());
}

ComposeOutcome ComposeAnswerImage(TPublicFuctionObject& state,
                                  const QList<imaging::ImageView*>& pageViews,
                                  imaging::ImageView& mainView) {
    return ComposeAnswerImage(state, state.Cuts, state.PageSlots, pageViews, mainView,
                              MissingView::FetchAnyway);
}

namespace {

// The pictures of a plan fetched, and the answer image composed: early,
// as they arrive, when the layout allows, else once all are there.
ComposedPaper FetchAndCompose(TPublicFuctionObject& state, const PaperPlan& plan,
                              const HeldPicture& heldBefore, QImage previous,
                              QList<FetchedPicture>& pictures) {
    QStringList addresses;
    for (const PaperPlan::Fetch& f : plan.fetches)
        addresses.append(f.address);
    EarlyDecoding early;
    PrepareEarly(plan, heldBefore, previous, early);
    pictures = FetchPicturesForRegions(
        state.http(), addresses,
        [&early](int i, const FetchedPicture& picture) { DecodeOnArrival(early, i, picture); });
    if (early.active && FinishEarly(pictures, early))
        return Finish(plan, early.sources, early.layout, std::move(early.canvas));
    // Laid out again from what arrived, in the same memory when it fits.
    QList<Source> sources = SourcesOf(pictures);
    return Build(plan, sources, heldBefore,
                 early.active ? std::move(early.canvas) : std::move(previous));
}

} // namespace

ComposeOutcome ComposeAnswerImage(TPublicFuctionObject& state, const QList<CutRegion>& cuts,
                                  QList<PageSlot>& table,
                                  const QList<imaging::ImageView*>& pageViews,
                                  imaging::ImageView& mainView, MissingView missing) {
    ForgetEmptyViews(table, pageViews);
    const PaperPlan plan = PlanPaper(
        cuts, state.CutMode == kAutoCut, table, int(pageViews.size()),
        [&state](int n) { return state.PageImageAddress(n); },
        [&state](int n) { return state.CutImageAddress(n); }, missing);
    // What the page views held before this paper, for cuts that reuse it.
    QList<QImage> held;
    for (imaging::ImageView* view : pageViews)
        held.append(view ? view->image() : QImage());
    bool anyCut = false;
    for (const PaperPlan::Cut& cut : plan.cuts)
        anyCut = anyCut || !cut.skipped;
    // The answer image goes into the memory of the one it replaces when the
    // size is the same; the view shows none meanwhile (its window does not
    // paint it while a paper is being composed).
    QImage previous;
    if (anyCut)
        previous = mainView.takeImage();
    QList<FetchedPicture> pictures;
    const ComposedPaper paper = FetchAndCompose(
        state, plan,
        [&held](int view) { return view >= 0 && view < held.size() ? held[view] : QImage(); },
        std::move(previous), pictures);
    // Each page view holds what was decoded of its page: a picture decoded
    // whole, or nothing when its cuts went straight into the answer image.
    for (int i = 0; i < plan.fetches.size(); ++i) {
        const int v = plan.fetches[i].view;
        if (v >= 0 && v < pageViews.size() && pageViews[v])
            pageViews[v]->setImage(pictures[i].image);
    }
    if (anyCut)
        mainView.setImage(paper.image);
    return paper.outcome;
}

QStringList ComposeMessages(const ComposeOutcome& outcome) {
    QStringList messages;
    if (!outcome.failedPictures.isEmpty())
        messages.append(FailedPicturesMessage(outcome.failedPictures));
    if (!outcome.pictureTooLarge.isEmpty())
        messages.append(outcome.pictureTooLarge);
    return messages;
}

} // namespace paper
