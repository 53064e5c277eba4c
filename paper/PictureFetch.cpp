#include "PictureFetch.h"

#include "GbkText.h"
#include "HttpGet.h"
#include "PictureDecoder.h"

#include <QElapsedTimer>

#include <optional>

namespace paper {

namespace {

// What a worker makes of a picture's bytes as they arrive.
void TakePicture(FetchedPicture& picture, QByteArray& bytes, bool keepJpeg) {
    if (keepJpeg) {
        if (const std::optional<QSize> size = imaging::PlaceableJpegSize(bytes)) {
            picture.jpeg = std::move(bytes);
            picture.jpegSize = *size;
            picture.ok = true; // so far: its regions are decoded later
            return;
        }
    }
    imaging::DecodedPicture decoded = imaging::DecodePicture(bytes);
    picture.ok = decoded.ok;
    picture.image = std::move(decoded.image); // what arrived, when cut short
    bytes.clear();
}

QList<FetchedPicture> Fetch(IHttpGet& http, const QStringList& addresses, bool keepJpeg,
                            const PictureReady& ready) {
    QList<QByteArray> encoded;
    encoded.reserve(addresses.size());
    for (const QString& address : addresses)
        encoded.append(address.toLatin1());
    QList<FetchedPicture> pictures(addresses.size());
    QElapsedTimer clock;
    clock.start();
    FetchedPicture* const out = pictures.data(); // no QList call on the workers
    http.getAll(encoded, {}, [&](int i, HttpResult& result) {
        FetchedPicture& picture = out[i];
        if (result.ok)
            TakePicture(picture, result.body, keepJpeg);
        result.body.clear();
        picture.elapsedMs = clock.elapsed();
        if (ready)
            ready(i, picture);
    });
    return pictures;
}

} // namespace

QList<FetchedPicture> FetchPictures(IHttpGet& http, const QStringList& addresses) {
    return Fetch(http, addresses, false, {});
}

QList<FetchedPicture> FetchPicturesForRegions(IHttpGet& http, const QStringList& addresses,
                                              const PictureReady& ready) {
    return Fetch(http, addresses, true, ready);
}

QString PictureName(const QString& address) {
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return address;
    const int q = address.indexOf(QLatin1Char('?'));
    if (q < 0)
        return address;
    // The query holds percent-encoded GBK bytes; decode them ourselves so a
    // Chinese folder name reads back as typed.
    const QByteArray query = address.mid(q + 1).toLatin1();
    for (const QByteArray& pair : query.split('&')) {
        if (pair.startsWith("File="))
            return gbk::decode(QByteArray::fromPercentEncoding(pair.mid(5)));
    }
    return address;
}

QString FailedPicturesMessage(const QStringList& names) {
    // One line per picture; the marker can still submit the paper with an
    // exception choice or call it back later.
    QString text = QStringLiteral("试卷图片下载失败:");
    for (const QString& name : names)
        text += QLatin1Char('\n') + name;
    text += QLatin1Char('\n') + QStringLiteral("未能显示的部分以空白代替。");
    return text;
}

} // namespace paper
