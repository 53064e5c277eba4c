#include "PaperComposer.h"

#include "PictureDecoder.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>

#include <cstdlib>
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
    QSize size;         // of the picture; empty when nothing can be taken from it
    bool whole = false; // fetched, and decoded whole (a JPEG: so far)
    qint64 readyMs = 0;
};

QList<Source> SourcesOf(const QList<FetchedPicture>& pictures) {
    QList<Source> sources;
    sources.reserve(pictures.size());
    for (const FetchedPicture& p : pictures) {
        const QSize size = p.jpeg.isEmpty() ? p.image.size() : p.jpegSize;
        sources.append(Source{p.image, p.jpeg, size, p.ok, p.elapsedMs});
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
        layout.held.append(Source{image, {}, image.size(), true, 0});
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

// Answer images are decoded straight into place: each is the inner
// rectangle of a wider buffer, with kGutter pixels of room beside every
// row, where the decoder writes the whole blocks around a cut. The buffer
// lives as long as the last QImage that shows it; the live ones are known
// by their first pixel, so the next paper of the same size can take the
// memory of the one it replaces.
constexpr int kGutter = 64;

QMutex& CanvasMutex() {
    static QMutex mutex;
    return mutex;
}

QSet<const uchar*>& LiveCanvases() {
    static QSet<const uchar*> live;
    return live;
}

void FreeCanvas(void* buffer) {
    {
        const QMutexLocker lock(&CanvasMutex());
        LiveCanvases().remove(static_cast<const uchar*>(buffer) + kGutter * 4);
    }
    std::free(buffer);
}

qsizetype CanvasStride(int width) {
    // Whole cache lines per row.
    return (qsizetype(width + 2 * kGutter) * 4 + 63) / 64 * 64;
}

QImage MakeCanvas(QSize size) {
    const qsizetype stride = CanvasStride(size.width());
    void* buffer = std::aligned_alloc(64, size_t(stride) * size_t(size.height()));
    if (!buffer)
        return QImage();
    uchar* inner = static_cast<uchar*>(buffer) + kGutter * 4;
    {
        const QMutexLocker lock(&CanvasMutex());
        LiveCanvases().insert(inner);
    }
    return QImage(inner, size.width(), size.height(), stride, QImage::Format_RGB32, FreeCanvas,
                  buffer);
}

// `image` is a canvas of that size that nothing else holds.
bool IsFreeCanvas(const QImage& image, QSize size) {
    if (image.size() != size || image.format() != QImage::Format_RGB32 || !image.isDetached() ||
        image.bytesPerLine() != CanvasStride(size.width()))
        return false;
    const QMutexLocker lock(&CanvasMutex());
    return LiveCanvases().contains(image.constBits());
}

// The answer image, in the memory of `canvas` when that is a canvas of the
// size. False beyond what Qt would allocate for a picture: allocating it
// would take the machine's memory or fail.
bool AllocateCanvas(const Layout& layout, QImage& canvas) {
    if ((layout.width + 2 * kGutter) * layout.height * 4 > imaging::PictureAllocationLimit())
        return false;
    const QSize total{int(layout.width), int(layout.height)};
    if (total.isEmpty()) {
        canvas = QImage();
        return true;
    }
    if (IsFreeCanvas(canvas, total))
        canvas.bits(); // the same memory; a new cache key, as for a new picture
    else
        canvas = MakeCanvas(total);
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

// Decoded pictures are copied; the cuts of a JPEG are decoded in place,
// each picture on a thread of its own, and their times go back to their
// pieces in the order they were placed. Only what lies beside a JPEG's
// pieces in the canvas may be written besides the pieces.
void PlacePieces(Layout& layout, const QList<Source>& sources, QImage& canvas) {
    uchar* const bits = canvas.bits();
    std::vector<QList<imaging::RegionPlacement>> placements(std::size_t(sources.size()));
    for (Piece& piece : layout.pieces) {
        if (!piece.source || piece.rect.isEmpty())
            continue;
        if (piece.source->jpeg.isEmpty()) {
            CopyPiece(piece, canvas);
            continue;
        }
        const auto index = std::size_t(piece.source - sources.constData());
        imaging::RegionPlacement place{piece.rect, bits + piece.top * canvas.bytesPerLine(),
                                       canvas.bytesPerLine()};
        // Pieces sit at the left edge: the gutter on the left, the rest of
        // the row and the gutter on the right.
        place.slackLeft = kGutter;
        place.slackRight = canvas.width() - piece.rect.width() + kGutter;
        placements[index].append(place);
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
    std::vector<int> next(std::size_t(sources.size()), 0);
    for (Piece& piece : layout.pieces) {
        if (!piece.source || piece.rect.isEmpty() || piece.source->jpeg.isEmpty())
            continue;
        const auto index = std::size_t(piece.source - sources.constData());
        piece.cutNs = placements[index][next[index]++].decodeNs;
    }
}

// The answer image of a plan from one source per fetch; `canvas` is a
// picture whose memory may be used again when it has the answer's size.
ComposedPaper Build(const PaperPlan& plan, QList<Source>& sources, const HeldPicture& heldBefore,
                    QImage canvas) {
    ComposedPaper paper;
    ComposeOutcome& outcome = paper.outcome;
    Layout layout;
    LayOut(plan, sources, heldBefore, layout);
    if (layout.pieces.isEmpty())
        return paper;
    if (!AllocateCanvas(layout, canvas)) {
        ReportFailures(plan, sources, layout, outcome.failedPictures);
        outcome.pictureTooLarge = kPictureTooLargeMessage;
        outcome.timingText = TimingText(layout.pieces.last().fetchMs, 0);
        return paper;
    }
    if (!canvas.isNull()) {
        PlacePieces(layout, sources, canvas);
        FillUncovered(layout, canvas);
    }
    ReportFailures(plan, sources, layout, outcome.failedPictures);
    const Piece& last = layout.pieces.last();
    outcome.timingText = TimingText(last.fetchMs, last.cutNs / 1000000);
    paper.image = canvas;
    return paper;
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

ComposeOutcome ComposeAnswerImage(TPublicFuctionObject& state, const QList<CutRegion>& cuts,
                                  QList<PageSlot>& table,
                                  const QList<imaging::ImageView*>& pageViews,
                                  imaging::ImageView& mainView, MissingView missing) {
    ForgetEmptyViews(table, pageViews);
    const PaperPlan plan = PlanPaper(
        cuts, state.CutMode == kAutoCut, table, int(pageViews.size()),
        [&state](int n) { return state.PageImageAddress(n); },
        [&state](int n) { return state.CutImageAddress(n); }, missing);
    QStringList addresses;
    for (const PaperPlan::Fetch& f : plan.fetches)
        addresses.append(f.address);
    // What the page views held before this paper, for cuts that reuse it.
    QList<QImage> held;
    for (imaging::ImageView* view : pageViews)
        held.append(view ? view->image() : QImage());
    QList<Source> sources = SourcesOf(FetchPicturesForRegions(state.http(), addresses));

    bool anyCut = false;
    for (const PaperPlan::Cut& cut : plan.cuts)
        anyCut = anyCut || !cut.skipped;
    // The answer image goes into the memory of the one it replaces when the
    // size is the same (nothing paints between here and the new picture).
    QImage previous;
    if (anyCut)
        previous = mainView.takeImage();
    const ComposedPaper paper = Build(
        plan, sources,
        [&held](int view) { return view >= 0 && view < held.size() ? held[view] : QImage(); },
        std::move(previous));
    // Each page view holds what was decoded of its page: a picture decoded
    // whole, or nothing when its cuts went straight into the answer image.
    for (int i = 0; i < plan.fetches.size(); ++i) {
        const int v = plan.fetches[i].view;
        if (v >= 0 && v < pageViews.size() && pageViews[v])
            pageViews[v]->setImage(sources[i].image);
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
