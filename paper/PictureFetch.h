#pragma once
// Fetching the pictures of a paper (or the sheets of the full-paper viewer)
// through the request layer: all of them together, each decoded on a worker
// thread as it arrives while the others are still on their way.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class IHttpGet;

namespace paper {

// One fetched picture.
struct FetchedPicture {
    // Null when it could not be fetched or decoded; when it was cut short,
    // what arrived of it with white below (and `ok` false). Also null for a
    // JPEG kept undecoded (see `jpeg`).
    QImage image;
    bool ok = false;      // fetched and decoded whole (a kept JPEG: fetched)
    qint64 elapsedMs = 0; // from the start of the fetch until it was ready
    // FetchPicturesForRegions only: the bytes of a JPEG whose regions are
    // decoded later, straight into the answer image, and its size.
    QByteArray jpeg;
    QSize jpegSize;
};

// Fetches and decodes every address; results in the order of `addresses`.
QList<FetchedPicture> FetchPictures(IHttpGet& http, const QStringList& addresses);

// Called on the worker thread that received picture `index` (a position in
// the addresses), once it is ready; it may touch nothing but that picture
// and what the caller set aside for it.
using PictureReady = std::function<void(int index, const FetchedPicture& picture)>;

// As FetchPictures, except that a JPEG whose regions can be decoded into
// place is kept as its bytes and size instead of being decoded whole, and
// `ready` runs for each picture as it is ready.
QList<FetchedPicture> FetchPicturesForRegions(IHttpGet& http, const QStringList& addresses,
                                              const PictureReady& ready = {});

// The name a picture address stands for: the decoded File value of a
// GetImageFile address; any other address as it is.
QString PictureName(const QString& address);

// The message that names the pictures that failed to load.
QString FailedPicturesMessage(const QStringList& names);

} // namespace paper
