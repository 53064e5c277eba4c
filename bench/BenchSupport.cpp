/*
 * Timing helpers and the floor baselines the paper benchmarks compare against. Each floor fetches
 * with a QNetworkAccessManager that bypasses any proxy, and waits in a local event loop that
 * ignores user input. It then decodes the pictures one by one with QImage, in parallel on the
 * global thread pool, or, for the tight floor, by cropped libjpeg decodes written straight into
 * one kept answer image that is then painted into the two view images. Failures from every floor
 * add up in m_failures until takeFailures reads and resets them. The rest reads /proc for memory
 * and machine details and prints the aligned result table.
 */
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace bench {

// nsecsElapsed gives nanoseconds, so dividing by 1e6 keeps fractions: 2,500,000 ns gives 2.5 ms.
double TimeMs(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// An empty series reports 0 rather than dereferencing an empty range.
double Series::min() const {
    return ms.isEmpty() ? 0 : *std::min_element(ms.begin(), ms.end());
}

// Sorts a copy and takes the middle value or the mean of the two middle values. For example, {5,
// 1, 3, 9} sorts to {1, 3, 5, 9} and gives (3 + 5) / 2 = 4, while {2, 7, 1} gives 2.
double Series::median() const {
    if (ms.isEmpty())
        return 0;
    QList<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

QList<Series> Interleaved(int rounds, const QList<std::function<void()>>& paths,
                          const std::function<void(int path)>& after) {
    QList<Series> series(paths.size());
    for (int r = 0; r < rounds; ++r) {
        for (qsizetype k = 0; k < paths.size(); ++k) {
            // With three paths, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0, and round 2 runs 2, 0,
            // 1. after() is called outside TimeMs, so its cost is not counted.
            const qsizetype i = (r + k) % paths.size();
            series[i].ms.append(TimeMs(paths[i]));
            if (after)
                after(int(i));
        }
    }
    return series;
}

BareFloor::BareFloor() {
    // Requests go straight to the server whatever proxy the system sets.
    m_manager.setProxy(QNetworkProxy::NoProxy);
}

QByteArray BareFloor::get(const QByteArray& address) {
    return getWith(m_manager, address);
}

// Blocks in a local loop until the reply finishes. Any network error yields an empty body, and
// callers count an empty body as a failure.
QByteArray BareFloor::getWith(QNetworkAccessManager& manager, const QByteArray& address) {
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl::fromEncoded(address)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QByteArray body;
    if (reply->error() == QNetworkReply::NoError)
        body = reply->readAll();
    delete reply;
    return body;
}

void BareFloor::sequential(const QByteArray& first, const QList<QByteArray>& pictures) {
    // An empty `first` is not requested. A failed picture GET yields no bytes, so loadFromData
    // fails and the picture counts once as a failure.
    if (!first.isEmpty() && get(first).isEmpty())
        ++m_failures;
    for (const QByteArray& address : pictures) {
        QImage image;
        if (!image.loadFromData(get(address)))
            ++m_failures;
    }
}

void BareFloor::parallel(const QByteArray& first, const QList<QByteArray>& pictures) {
    if (!first.isEmpty() && get(first).isEmpty())
        ++m_failures;
    picturesInParallel(pictures);
}

void BareFloor::parallelFirstOnItsOwn(const QByteArray& first, const QList<QByteArray>& pictures) {
    {
        // A manager of its own has no connection to reuse.
        QNetworkAccessManager own;
        own.setProxy(QNetworkProxy::NoProxy);
        if (getWith(own, first).isEmpty())
            ++m_failures;
    }
    picturesInParallel(pictures);
}

// Reply slots run on this thread, because `context` lives here. Each slot reads its body and
// starts a pool task to decode it. The last task to bring `pending` to zero queues quit() so that
// it runs in this thread's loop. With no pictures, nothing would ever quit the loop, so it is not
// entered.
void BareFloor::picturesInParallel(const QList<QByteArray>& pictures) {
    QEventLoop loop;
    std::atomic<int> pending{int(pictures.size())};
    std::atomic<int> failures{0};
    QObject context;
    const auto oneDone = [&] {
        if (--pending == 0)
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    for (const QByteArray& address : pictures) {
        QNetworkReply* reply = m_manager.get(QNetworkRequest(QUrl::fromEncoded(address)));
        QObject::connect(reply, &QNetworkReply::finished, &context, [&, reply] {
            // A failed reply passes an empty body on, which the decode rejects. That counts a
            // failure and still decrements `pending`, so the loop always ends.
            QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : "";
            reply->deleteLater();
            QThreadPool::globalInstance()->start([&, body = std::move(body)] {
                QImage image;
                if (!image.loadFromData(body))
                    ++failures;
                oneDone();
            });
        });
    }
    if (!pictures.isEmpty())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A task can still be running after its decrement has ended the loop. Waiting here keeps the
    // locals it captured by reference alive until every task is done.
    QThreadPool::globalInstance()->waitForDone();
    m_failures += failures;
}

namespace {

// A libjpeg decode whose fatal errors jump back instead of ending the
// program; on the heap, as nothing changed between setjmp and longjmp may
// be an automatic variable of the frame that calls setjmp.
struct FloorDecoding {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump;
};

// Replaces libjpeg's error exit: longjmp makes setjmp in DecodeCuts return 1, so `ok` stays false.
[[noreturn]] void FloorJpegExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<FloorDecoding*>(info->client_data)->jump, 1);
}

// The cuts of one picture, in the order of their top rows, each row read
// straight into its row of the answer picture (`bits`, `stride`) from the
// left of the leftmost cut (widened to whole blocks) to the right of the
// rightmost; the rows between the cuts are skipped.
void DecodeCutRows(FloorDecoding* d, const QByteArray& bytes, const QList<FloorCut>* cuts,
                   uchar* bits, qsizetype stride) {
    // The cuts must be sorted by top, since scanlines only move forward. The crop spans the union
    // of the cut columns: cuts over x 100–399 and 250–599 give left 100 and right 600. With no
    // cuts the width falls back to 1.
    jpeg_decompress_struct& info = d->info;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_ISLOW; // the pixels of Qt's reader and the client's
    info.do_fancy_upsampling = TRUE;
    // Four bytes per pixel in B, G, R, 0xFF order, which on little-endian machines is
    // QImage::Format_RGB32's layout.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    int left = int(info.output_width);
    int right = 0;
    for (const FloorCut& cut : *cuts) {
        left = std::min(left, cut.rect.left());
        right = std::max(right, cut.rect.right() + 1);
    }
    JDIMENSION x = JDIMENSION(left);
    JDIMENSION width = JDIMENSION(std::max(1, right - left));
    // libjpeg moves x left to a block boundary and widens width to match; with 16-pixel blocks,
    // left 100 becomes 96 and the width grows by 4. Rows are written from answer column 0, which
    // holds picture column x, so the canvas keeps 32 spare columns.
    jpeg_crop_scanline(&info, &x, &width);
    JSAMPROW rows[16];
    for (const FloorCut& cut : *cuts) {
        // A cut that starts at or above the current scanline skips nothing and continues from
        // where reading stands.
        if (JDIMENSION(cut.rect.top()) > info.output_scanline)
            jpeg_skip_scanlines(&info, JDIMENSION(cut.rect.top()) - info.output_scanline);
        while (int(info.output_scanline) <= cut.rect.bottom()) {
            const int y = int(info.output_scanline);
            // Reads at most 16 rows per call: cut rows 40–69 read 40–55, then 56–69. The row
            // pointers are recomputed from output_scanline on each pass, so a call that returns
            // fewer rows simply continues.
            const int n = std::min(16, cut.rect.bottom() + 1 - y);
            for (int i = 0; i < n; ++i)
                rows[i] = bits + qsizetype(cut.top + y - cut.rect.top() + i) * stride;
            jpeg_read_scanlines(&info, rows, JDIMENSION(n));
        }
    }
    // Aborting ends the decode without the rows below the last cut having to be read.
    jpeg_abort_decompress(&info);
}

bool DecodeCuts(const QByteArray& bytes, const QList<FloorCut>& cuts, uchar* bits,
                qsizetype stride) {
    const auto d = std::make_unique<FloorDecoding>();
    d->info.err = jpeg_std_error(&d->errors);
    d->errors.error_exit = FloorJpegExit;
    d->info.client_data = d.get();
    bool ok = false;
    // setjmp returns 0 on the way in and 1 after an error jump. The struct is destroyed on both
    // paths.
    if (setjmp(d->jump) == 0) {
        jpeg_create_decompress(&d->info);
        DecodeCutRows(d.get(), bytes, &cuts, bits, stride);
        ok = true;
    }
    jpeg_destroy_decompress(&d->info);
    return ok;
}

} // namespace

// Cuts are grouped by picture index and sorted by top. The canvas is as wide as the widest of
// answerSize and each picture's cut union, plus 32: an answer 1600 wide with one picture spanning
// 1700 gives 1732.
void BareFloor::tight(const QByteArray& first, const QList<QByteArray>& pictures,
                      const QList<FloorCut>& cuts, QSize answerSize, const FloorViews& views) {
    if (!first.isEmpty() && get(first).isEmpty())
        ++m_failures;
    QHash<int, QList<FloorCut>> byPicture;
    for (const FloorCut& cut : cuts)
        byPicture[cut.picture].append(cut);
    // Every row of a cut is written from the left of its picture's crop: as
    // wide as the columns of all its cuts, and a block more.
    int width = answerSize.width();
    for (QList<FloorCut>& list : byPicture) {
        std::sort(list.begin(), list.end(),
                  [](const FloorCut& a, const FloorCut& b) { return a.rect.top() < b.rect.top(); });
        QRect columns;
        for (const FloorCut& cut : list)
            columns |= cut.rect;
        width = std::max(width, columns.width());
    }
    const QSize canvas(width + 32, answerSize.height());
    // The answer image is only reallocated, and filled white, when its size changes. Otherwise it
    // keeps the previous call's pixels wherever no cut writes.
    if (m_answer.size() != canvas) {
        m_answer = QImage(canvas, QImage::Format_RGB32);
        m_answer.fill(Qt::white);
    }
    // Every pool task writes through this one pointer, each into the rows its own cuts place.
    uchar* const bits = m_answer.bits();
    const qsizetype stride = m_answer.bytesPerLine();

    QEventLoop loop;
    std::atomic<int> pending{int(pictures.size())};
    std::atomic<int> failures{0};
    QObject context;
    for (int i = 0; i < pictures.size(); ++i) {
        QNetworkReply* reply = m_manager.get(QNetworkRequest(QUrl::fromEncoded(pictures[i])));
        QObject::connect(reply, &QNetworkReply::finished, &context, [&, reply, i] {
            QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : "";
            reply->deleteLater();
            QThreadPool::globalInstance()->start([&, i, body = std::move(body)] {
                // A picture with no cuts gets an empty list from value().
                if (!DecodeCuts(body, byPicture.value(i), bits, stride))
                    ++failures;
                if (--pending == 0)
                    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
        });
    }
    if (!pictures.isEmpty())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // As in picturesInParallel, this keeps the captured locals alive until the last task returns.
    QThreadPool::globalInstance()->waitForDone();
    m_failures += failures;
    paintViews(answerSize, views);
}

void BareFloor::paintViews(QSize answerSize, const FloorViews& views) {
    // Wraps m_answer's own buffer at answerSize with its real stride, so the spare columns are
    // never drawn.
    const QImage answer(m_answer.constBits(), answerSize.width(), answerSize.height(),
                        m_answer.bytesPerLine(), QImage::Format_RGB32);
    if (!views.mainViewport.isEmpty()) {
        if (m_mainPaint.size() != views.mainViewport)
            m_mainPaint = QImage(views.mainViewport, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&m_mainPaint);
        p.fillRect(m_mainPaint.rect(), Qt::white);
        // zoom is a percentage. At zoom 50, shown (0, 400, 1280, 900) is drawn at (0, 200, 640,
        // 450). Smoothing is used only below 100.
        const double scale = views.zoom / 100;
        const QRect& shown = views.mainShown;
        p.setRenderHint(QPainter::SmoothPixmapTransform, views.zoom < 100);
        p.drawImage(QRectF(shown.x() * scale, shown.y() * scale, shown.width() * scale,
                           shown.height() * scale),
                    answer, shown);
    }
    const int side = answerSize.width();
    if (!views.thumbnailViewport.isEmpty() && side > 0) {
        if (m_thumbnailPaint.size() != views.thumbnailViewport)
            m_thumbnailPaint = QImage(views.thumbnailViewport, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&m_thumbnailPaint);
        p.fillRect(m_thumbnailPaint.rect(), Qt::white);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The square is the answer's width on each side, cut short by a shorter answer. An answer
        // of 1600×3000 with a viewport 200 wide gives a scale of 0.125 and a 200×200 drawing. The
        // side > 0 test keeps the division defined.
        const QRect square(0, 0, side, std::min(side, answerSize.height()));
        const double scale = double(views.thumbnailViewport.width()) / side;
        p.drawImage(QRectF(0, 0, square.width() * scale, square.height() * scale), answer, square);
    }
}

int BareFloor::takeFailures() {
    const int n = m_failures;
    m_failures = 0;
    return n;
}

// A line such as "VmRSS:   123456 kB" gives 123456 / 1024 ≈ 120.6. An unreadable file or a missing
// line gives 0.
double ResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Takes the first "model name" entry and the first three load-average fields. A file that cannot
// be opened leaves its part blank.
QString MachineLine() {
    QString model;
    QFile cpu(QStringLiteral("/proc/cpuinfo"));
    if (cpu.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : cpu.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                model = QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    QString load;
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        load = QString::fromLatin1(loadavg.readAll().split(' ').mid(0, 3).join(' '));
    return QStringLiteral("%1, %2 cores, Qt %3, load average %4")
        .arg(model)
        .arg(QThread::idealThreadCount())
        .arg(QString::fromLatin1(qVersion()), load);
}

void PrintHeader() {
    std::printf("%-44s %15s %15s %15s %15s %13s %13s %13s\n", "", "client ms", "seq floor ms",
                "par floor ms", "tight floor ms", "client/par", "client/seq", "client/tight");
    std::printf("%-44s %15s %15s %15s %15s %13s %13s %13s\n", "case", "min   median",
                "min   median", "min   median", "min   median", "median (min)", "median (min)",
                "median (min)");
}

void PrintRow(const QString& name, const Series& client, const Series& sequential,
              const Series& parallel, const Series& tight) {
    // A floor figure of 0, which an empty series also gives, makes the ratio 0 rather than a
    // division by zero.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-44s %6.1f %7.1f  %6.1f %7.1f  %6.1f %7.1f", name.toUtf8().constData(),
                client.min(), client.median(), sequential.min(), sequential.median(),
                parallel.min(), parallel.median());
    if (tight.ms.isEmpty())
        std::printf("  %15s", "-");
    else
        std::printf("  %6.1f %7.1f", tight.min(), tight.median());
    std::printf("  %5.2f (%4.2f)  %5.2f (%4.2f)", ratio(client.median(), parallel.median()),
                ratio(client.min(), parallel.min()), ratio(client.median(), sequential.median()),
                ratio(client.min(), sequential.min()));
    if (tight.ms.isEmpty())
        std::printf("  %13s\n", "-");
    else
        std::printf("  %5.2f (%4.2f)\n", ratio(client.median(), tight.median()),
                    ratio(client.min(), tight.min()));
    // Flushing shows each row as soon as its case ends, even when stdout is piped.
    std::fflush(stdout);
}

} // namespace bench
