#pragma once
// What the paper benchmarks share: timing rounds with min and median, the
// floors (the same GETs over a bare QNetworkAccessManager, which keeps its
// connections alive, plus QImage decodes of the same bytes, one after
// another and in parallel; and the tight one: libjpeg-turbo decoding only
// what the cuts need, in parallel, plus the first paint of the two views),
// resident memory and a description of the machine the figures come from.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace bench {

// Milliseconds of one call of `work`.
double TimeMs(const std::function<void()>& work);

// Figures of one measured path over several rounds.
struct Series {
    QList<double> ms;
    double min() const;
    double median() const;
};

// Runs `rounds` rounds of every path; within a round the paths take turns in
// a rotating order, so a slow spell of the shared machine hits them alike.
// `after(i)`, when given, runs untimed after each run of path i.
QList<Series> Interleaved(int rounds, const QList<std::function<void()>>& paths,
                          const std::function<void(int path)>& after = {});

// One cut as the tight floor takes it: rectangle `rect` of picture
// `picture` (a position in the paper's list of pictures) at row `top` of
// the answer picture.
struct FloorCut {
    int picture = 0;
    QRect rect;
    int top = 0;
};

// What the two views of the window paint first: the main view's viewport,
// the part of the answer picture it shows and at what zoom; the thumbnail's
// viewport, which shows the answer's top square across its width.
struct FloorViews {
    QSize mainViewport;
    QRect mainShown;
    double zoom = 100;
    QSize thumbnailViewport;
};

// The floors of a paper: the same GETs done bare.
class BareFloor {
public:
    BareFloor();
    // One GET, waited for in a local event loop; empty on failure.
    QByteArray get(const QByteArray& address);
    // `first` (the paper request, when not empty), then every picture GET
    // with its decode, one after another.
    void sequential(const QByteArray& first, const QList<QByteArray>& pictures);
    // `first`, then all picture GETs at once, each decoded on a pool thread
    // as it arrives; returns when every decode is done.
    void parallel(const QByteArray& first, const QList<QByteArray>& pictures);
    // The same with `first` on a new connection of its own, as the client
    // sends a command that changes something (the pictures still on the
    // kept-alive connections).
    void parallelFirstOnItsOwn(const QByteArray& first, const QList<QByteArray>& pictures);
    // The tight floor: `first`, then all picture GETs at once; as each JPEG
    // arrives, a pool thread decodes with libjpeg-turbo only the rows and
    // columns its cuts cover (crop and skip), straight into one answer
    // picture as wide as `answerSize` (with room for whole blocks) that is
    // kept between calls; then the main view and the thumbnail are painted
    // once, as the window's views draw them.
    void tight(const QByteArray& first, const QList<QByteArray>& pictures,
               const QList<FloorCut>& cuts, QSize answerSize, const FloorViews& views);
    // Pictures that failed to arrive or decode since the last call.
    int takeFailures();

private:
    static QByteArray getWith(QNetworkAccessManager& manager, const QByteArray& address);
    void picturesInParallel(const QList<QByteArray>& pictures);
    void paintViews(QSize answerSize, const FloorViews& views);

    QNetworkAccessManager m_manager;
    int m_failures = 0;
    QImage m_answer;
    QImage m_mainPaint;
    QImage m_thumbnailPaint;
};

// Resident memory of this process in MB (VmRSS).
double ResidentMb();

// CPU model, cores, Qt version and load average, one line.
QString MachineLine();

// One result line: name, client min/median, each floor's min/median and
// the client's ratio to each floor's median (and min); the tight floor's
// columns stay empty where a case has none.
void PrintHeader();
void PrintRow(const QString& name, const Series& client, const Series& sequential,
              const Series& parallel, const Series& tight = {});

} // namespace bench
