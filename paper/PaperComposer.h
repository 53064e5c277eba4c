#pragma once
// Building the answer image of a paper: the cut regions of the student's
// page pictures (or the ready-cut region pictures) stacked, top to bottom,
// into one picture.
//
// The data flows one way, in three steps that the marking window, the review
// window and the tests share:
//   1. PlanPaper (PaperPlan.h): which pictures are fetched and which picture
//      and rectangle each cut takes;
//   2. FetchPictures (PictureFetch.h): all of them through the request
//      layer, decoded;
//   3. ComposePaper: the answer image, built once from the pictures.
// ComposeAnswerImage runs them for a window, with two shortcuts: of a JPEG
// page only the rows and columns its cuts need are decoded, straight into
// the answer image; and in cut mode "自动" the answer image is laid out
// before the pages arrive, so each is decoded on the thread that received
// it while the others are still on their way.

#include "ImageView.h"
#include "PaperPlan.h"
#include "PictureFetch.h"
#include "UntPublic.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace paper {

// What a composition reports back to the window.
struct ComposeOutcome {
    // "提卷…毫秒切割…毫秒" of the last cut (the text restarts with every
    // cut); empty when the paper has no cuts.
    QString timingText;
    // Names of the pictures that could not be loaded whole (the File value
    // of a GetImageFile address, or the file path), each once, in order.
    // Their cuts were composed from what arrived of them, white for the
    // rest.
    QStringList failedPictures;
    // Empty, or the message for the marker when the answer image would be
    // larger than a picture may be (PictureAllocationLimit): nothing was
    // allocated and the main view shows no picture.
    QString pictureTooLarge;
};

// The largest side a picture can have (JPEG's limit): a failed picture's
// white stand-in is kept within it.
constexpr int kLargestPictureSide = 65535;
// What the marker is told when the answer image is too large to show.
inline const QString kPictureTooLargeMessage = QStringLiteral("试卷图片过大，无法显示!!");

struct ComposedPaper {
    QImage image; // null when no cut gave a region
    ComposeOutcome outcome;
};

// The answer image of a plan. Cut r is taken from its picture: in mode
// "自动" the rectangle X1,Y1-X2,Y2 kept inside the picture, otherwise the
// whole picture; the first becomes the image, each further one goes below
// at the left edge, the image growing on white to the widest. A cut whose
// picture failed is a white area of its rectangle's size (kept inside
// kLargestPictureSide), never anything of an earlier picture; one whose
// picture was cut short takes what arrived of it. `heldBefore(view)` gives
// the picture a page view held before this paper (for cuts with fetch -1).
// The image is allocated once, at its final size, and not at all when it
// would pass the picture allocation limit (see pictureTooLarge).
ComposedPaper ComposePaper(const PaperPlan& plan, const QList<FetchedPicture>& pictures,
                           const std::function<QImage(int view)>& heldBefore = {});

// The whole path for a window: plans `cuts` on the slot table `table` with
// the window's page views, fetches (addresses from the client state's
// PageImageAddress and CutImageAddress) and puts the answer image on
// `mainView` (which keeps its picture when no cut takes part, and shows none
// when the answer image is too large, or while the pictures are fetched);
// the answer image reuses the memory of the one it replaces when their sizes
// agree. Each page view fetched into
// holds what was decoded of its page: a picture decoded whole (what arrived
// when cut short), or none at all when its cuts were decoded straight into
// the answer image (a JPEG) or it failed. A slot whose page view holds no
// picture counts as not loaded, so a later cut fetches its page again.
ComposeOutcome ComposeAnswerImage(TPublicFuctionObject& state, const QList<CutRegion>& cuts,
                                  QList<PageSlot>& table,
                                  const QList<imaging::ImageView*>& pageViews,
                                  imaging::ImageView& mainView, MissingView missing);

// The marking window's paper: state.Cuts on state.PageSlots.
ComposeOutcome ComposeAnswerImage(TPublicFuctionObject& state,
                                  const QList<imaging::ImageView*>& pageViews,
                                  imaging::ImageView& mainView);

// What a composition has to tell the marker, in order: the pictures that
// failed, and that the answer image was too large to show.
QStringList ComposeMessages(const ComposeOutcome& outcome);

} // namespace paper
