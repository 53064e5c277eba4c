// The paper path against its floor: paper open in the marking window, each
// demo question group, a review row switch and the tag writer and reader,
// each beside the same GETs and decodes done bare in the same run; or, with
// --memory, the resident memory with a paper open and after many opens.
// Prints figures and ratios; never fails on time.
//
//   bench_paper --server 127.0.0.1:P --delayed-server 127.0.0.1:Q [--rounds N]
//               [--https-server 127.0.0.1:S --ca CA.pem]
//               [--cases abcdei]    (only these cases)
//   bench_paper --far-server 127.0.0.1:F --far-https-server 127.0.0.1:G --ca CA.pem
//               [--rounds N]        (25 ms each way: cases j and k)
//   bench_paper --server 127.0.0.1:P --memory [--opens N]
//
// The servers are demo servers with pictures drawn at 200 dpi beforehand;
// the delayed one answers every request 50 ms late, the HTTPS one serves a
// certificate of the CA given (the client trusts it through SSL_CERT_FILE),
// the far ones sit behind 25 ms of delay each way (scripts/bench.sh).

#include "BenchSupport.h"

#include "AppPaths.h"
#include "FontSubstitutions.h"
#include "GbkText.h"
#include "HttpGet.h"
#include "ImageView.h"
#include "IniFile.h"
#include "Messages.h"
#include "PaperAtTheLimit.h"
#include "PaperComposer.h"
#include "PaperPlan.h"
#include "ScoreTexts.h"
#include "TagFormat.h"
#include "UntMainWindow.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCommandLineParser>
#include <QImageReader>
#include <QPoint>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Counts message boxes instead of showing them: a benchmark must not wait
// for a click, and a message means a round went wrong.
class CountingMessages : public IMessages {
public:
    void showMessage(const QString& text) override {
        ++count;
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    }
    bool askOkCancel(const QString&) override { return true; }
    int count = 0;
};

// Takes the expected "no paper" of the call-back that closes a paper.
class SilentMessages : public IMessages {
public:
    void showMessage(const QString&) override {}
    bool askOkCancel(const QString&) override { return false; }
};

// The program's transport, remembering the addresses of the last command so
// the floors fetch exactly the same ones.
class RecordingHttp : public IHttpGet {
public:
    HttpResult get(const QByteArray& address) override {
        addresses.append(address);
        return m_http.get(address);
    }
    QList<HttpResult> getAll(const QList<QByteArray>& list, const Arrival& arrived,
                             const Arrival& onWorker) override {
        addresses += list;
        return m_http.getAll(list, arrived, onWorker);
    }
    QList<QByteArray> addresses;

private:
    QtHttpGet m_http;
};

// The A4 regions at 200 dpi (1654 x 2339) the paper cases cut: 1493 x 800
// each, two to a page.
const QList<CutRegion> kTwoPages = {{1, 1, 80, 533, 1573, 1333, 0},
                                    {2, 1, 80, 1373, 1573, 2173, 0},
                                    {3, 2, 80, 107, 1573, 907, 0},
                                    {4, 2, 80, 947, 1573, 1747, 0}};
const QList<CutRegion> kThreePages = {{1, 1, 80, 533, 1573, 1333, 0},
                                      {2, 2, 80, 107, 1573, 907, 0},
                                      {3, 3, 80, 107, 1573, 907, 0},
                                      {4, 3, 80, 947, 1573, 1747, 0}};

// A signed-in marking window on one permission, the way a marker has it
// after the first show.
class MarkingSession {
public:
    MarkingSession(const QString& server, const QString& permission) {
        SetAppDir(m_dir.path());
        IniFile(ConfigIniPath())
            .writeString(QStringLiteral("ViewPaper"), QStringLiteral("PermissionId"), permission);
        // "host:port" is a plain HTTP server; a whole address may name https://.
        state.ServerUrl =
            server.contains(QLatin1String("://")) ? server : QStringLiteral("http://") + server;
        if (!state.ValidateUser(QStringLiteral("t01"), QStringLiteral("1")))
            std::fprintf(stderr, "sign-in at %s failed\n", server.toUtf8().constData());
        window = std::make_unique<TFrmMainWindow>(state);
        window->resize(1280, 900);
        window->show(); // the first show fetches the parameters
        QApplication::processEvents();
    }

    // F5 and the first repaint of what it changed.
    void openPaper() {
        http.addresses.clear();
        window->ActLoadPaperExecute();
        QApplication::processEvents();
    }
    // Off the screen, ready for the next F5 (which brings the same paper
    // back, since it was not submitted): the marker calls back a paper that
    // is not there, which clears the window.
    void closePaper() {
        window->findChild<QComboBox*>(QStringLiteral("ComboBoxCallBackNumber"))->setCurrentIndex(9);
        SilentMessages silent;
        IMessages* shown = SetMessages(&silent);
        window->ActCallBackExecute();
        SetMessages(shown);
        QApplication::processEvents();
    }
    // The request and the pictures of the last paper.
    QByteArray question() const { return http.addresses.value(0); }
    QList<QByteArray> pictures() const { return http.addresses.mid(1); }

    QTemporaryDir m_dir;
    RecordingHttp http;
    XmlReply xml;
    TPublicFuctionObject state{http, xml};
    std::unique_ptr<TFrmMainWindow> window;
};

// What the tight floor needs of a paper: its cuts as the window's plan
// takes them (pictures in fetch order, rectangles kept inside the
// pictures, stacked), and what the two views show first.
struct FloorPaper {
    QList<bench::FloorCut> cuts;
    QSize answerSize{0, 0};
    bench::FloorViews views;
};

QSize PictureSize(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer).size();
}

// The cuts of `cuts` on fresh page slots, with `views` page views, fetched
// as `pictures` (the addresses the client asked for, in its order).
FloorPaper FloorPaperOf(TPublicFuctionObject& state, const QList<CutRegion>& cuts, int views,
                        const QList<QByteArray>& pictures, bench::BareFloor& floor) {
    QList<PageSlot> table(state.PageCount + 1, PageSlot{-1, false});
    const paper::PaperPlan plan = paper::PlanPaper(
        cuts, state.CutMode == QStringLiteral("自动"), table, views,
        [&state](int n) { return state.PageImageAddress(n); },
        [&state](int n) { return state.CutImageAddress(n); });
    FloorPaper paper;
    if (plan.fetches.size() != pictures.size()) {
        std::fprintf(stderr, "tight floor: %lld pictures planned, %lld fetched\n",
                     static_cast<long long>(plan.fetches.size()),
                     static_cast<long long>(pictures.size()));
        return paper;
    }
    QList<QSize> sizes;
    for (const QByteArray& address : pictures)
        sizes.append(PictureSize(floor.get(address)));
    for (const paper::PaperPlan::Cut& cut : plan.cuts) {
        if (cut.skipped || cut.fetch < 0)
            continue;
        const QSize size = sizes[cut.fetch];
        const CutRegion& r = cut.region;
        const QRect rect = cut.wholePicture
                               ? QRect(QPoint(0, 0), size)
                               : imaging::ClampedSelection(size, r.X1, r.Y1, r.X2, r.Y2);
        if (rect.isEmpty())
            continue;
        paper.cuts.append({cut.fetch, rect, paper.answerSize.height()});
        paper.answerSize = QSize(std::max(paper.answerSize.width(), rect.width()),
                                 paper.answerSize.height() + rect.height());
    }
    return paper;
}

// What a view shows at the top of a paper: its viewport, zoom and the part
// of the picture in sight.
void TakeView(const imaging::ImageView* view, bench::FloorViews& views, bool thumbnail) {
    if (!view)
        return;
    if (thumbnail) {
        views.thumbnailViewport = view->viewport()->size();
        return;
    }
    views.mainViewport = view->viewport()->size();
    views.mainShown = view->visibleImageRect();
    views.zoom = view->zoom();
}

// Paper open against the floors of the same GETs, rounds interleaved; the
// paper is closed after each client round, outside the measured time.
void PaperCase(const QString& name, MarkingSession& session, int rounds) {
    bench::BareFloor floor;
    session.openPaper();
    const QByteArray question = session.question();
    const QList<QByteArray> pictures = session.pictures();
    FloorPaper tight =
        FloorPaperOf(session.state, session.state.Cuts, session.state.PageCount, pictures, floor);
    TakeView(session.window->findChild<imaging::ImageView*>(QStringLiteral("ViewImageEnVect")),
             tight.views, false);
    TakeView(session.window->findChild<imaging::ImageView*>(QStringLiteral("MyImageEnView")),
             tight.views, true);
    session.closePaper();
    const auto tightFloor = [&] {
        floor.tight(question, pictures, tight.cuts, tight.answerSize, tight.views);
    };
    tightFloor(); // its answer picture is allocated once, as the client's is
    const QList<bench::Series> s = bench::Interleaved(
        rounds,
        {[&] { session.openPaper(); }, [&] { floor.sequential(question, pictures); },
         [&] { floor.parallel(question, pictures); }, tightFloor},
        [&](int path) {
            if (path == 0)
                session.closePaper();
        });
    bench::PrintRow(name, s[0], s[1], s[2], s[3]);
    if (const int failed = floor.takeFailures())
        std::fprintf(stderr, "%s: %d floor pictures failed\n", name.toUtf8().constData(), failed);
}

// A review row switch: the review window's composer call for one student,
// then another, with fresh page slots per row, and the repaint.
void ReviewCase(MarkingSession& session, int rounds) {
    TPublicFuctionObject& state = session.state;
    const QList<CutRegion> cuts = kTwoPages;
    std::vector<std::unique_ptr<imaging::ImageView>> owned;
    QList<imaging::ImageView*> pageViews;
    for (int i = 0; i <= state.PageCount; ++i) {
        owned.push_back(std::make_unique<imaging::ImageView>());
        pageViews.append(owned.back().get());
    }
    imaging::ImageView review;
    review.resize(1100, 800);
    review.show();
    const QStringList students = {QStringLiteral("260101"), QStringLiteral("260102")};
    int row = 0;
    const auto showRow = [&] {
        state.StudentId = students[row++ % students.size()];
        QList<PageSlot> table(state.PageCount + 1, PageSlot{-1, false});
        paper::ComposeAnswerImage(state, cuts, table, pageViews, review, paper::MissingView::Skip);
        review.viewport()->update();
        QApplication::processEvents();
    };
    session.http.addresses.clear();
    showRow();
    const QList<QByteArray> pictures = session.http.addresses;
    bench::BareFloor floor;
    FloorPaper tight = FloorPaperOf(state, cuts, int(pageViews.size()), pictures, floor);
    TakeView(&review, tight.views, false);
    const auto tightFloor = [&] {
        floor.tight(QByteArray(), pictures, tight.cuts, tight.answerSize, tight.views);
    };
    tightFloor();
    const QList<bench::Series> s =
        bench::Interleaved(rounds, {showRow, [&] { floor.sequential(QByteArray(), pictures); },
                                    [&] { floor.parallel(QByteArray(), pictures); }, tightFloor});
    bench::PrintRow(QStringLiteral("(d) review row, 4 regions on 2 pages"), s[0], s[1], s[2], s[3]);
}

// One paper open over the network with its floors: the same GETs over the
// kept-alive connections of a bare QNetworkAccessManager (seq, par), and
// the same with the paper request on a connection of its own, as the client
// must send it (own).
struct NetworkCase {
    QString name;
    MarkingSession* session = nullptr;
    bench::BareFloor floor;
    QByteArray question;
    QList<QByteArray> pictures;
    bench::Series client, sequential, parallel, own;

    void prepare() {
        session->openPaper();
        question = session->question();
        pictures = session->pictures();
        session->closePaper();
        floor.parallel(question, pictures); // the floor's connections, opened
    }
    // Path k of a round; the client's paper is closed outside the measured time.
    void runPath(int k) {
        switch (k) {
        case 0:
            client.ms.append(bench::TimeMs([&] { session->openPaper(); }));
            session->closePaper();
            break;
        case 1:
            sequential.ms.append(bench::TimeMs([&] { floor.sequential(question, pictures); }));
            break;
        case 2:
            parallel.ms.append(bench::TimeMs([&] { floor.parallel(question, pictures); }));
            break;
        default:
            own.ms.append(bench::TimeMs([&] { floor.parallelFirstOnItsOwn(question, pictures); }));
        }
    }
};

// Cases measured in the same rounds, every path of every case in a rotating
// order; then a row each, the client beside its own-connection floor, and
// the second case's client against the first's.
void RunNetworkCases(NetworkCase& first, NetworkCase& second, int rounds) {
    NetworkCase* cases[] = {&first, &second};
    for (NetworkCase* c : cases)
        c->prepare();
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 8; ++k) {
            const int path = (r + k) % 8;
            cases[path % 2]->runPath(path / 2);
        }
    }
    for (NetworkCase* c : cases) {
        bench::PrintRow(c->name, c->client, c->sequential, c->parallel);
        std::printf("%-44s own floor %6.1f %7.1f ms, client/own %5.2f (%4.2f)\n", "", c->own.min(),
                    c->own.median(), c->client.median() / c->own.median(),
                    c->client.min() / c->own.min());
        if (const int failed = c->floor.takeFailures())
            std::fprintf(stderr, "%s: %d floor pictures failed\n", c->name.toUtf8().constData(),
                         failed);
    }
    std::printf("%-44s HTTPS / HTTP client: median %.2f (min %.2f)\n", "",
                second.client.median() / first.client.median(),
                second.client.min() / first.client.min());
    std::fflush(stdout);
}

// HTTPS against HTTP in the same rounds: (i) at the servers' own speed,
// (j) and (k) with 25 ms added each way.
void TlsCases(const QString& http, const QString& https, bool far, int rounds) {
    const QString delay = far ? QStringLiteral(", 25 ms each way") : QString();
    MarkingSession plain(http, QStringLiteral("010101"));
    MarkingSession secure(QStringLiteral("https://") + https, QStringLiteral("010101"));
    plain.state.Cuts = kTwoPages;
    secure.state.Cuts = kTwoPages;
    NetworkCase first, second;
    first.name =
        (far ? QStringLiteral("(j) HTTP paper open") : QStringLiteral("(i) HTTP paper open")) +
        delay;
    first.session = &plain;
    second.name =
        (far ? QStringLiteral("(k) HTTPS paper open") : QStringLiteral("(i) HTTPS paper open")) +
        delay;
    second.session = &secure;
    RunNetworkCases(first, second, rounds);
}

// BuildTag and DrawTag of a tag of the 499-byte limit.
void TagCase(int rounds) {
    const bench::PaperAtTheLimit paper;
    const QList<TSubQuestion>& subs = paper.subs;
    const imaging::VectorLayer& layer = paper.layer;
    const QString tag = paper::BuildTag(layer, subs);
    const int bytes = gbk::byteCount(tag);
    imaging::VectorLayer target;
    bench::Series build, draw;
    for (int r = 0; r < rounds; ++r) {
        QString built;
        build.ms.append(bench::TimeMs([&] { built = paper::BuildTag(layer, subs); }));
        draw.ms.append(bench::TimeMs(
            [&] { paper::DrawTag(target, subs, built, [](int, const QString&) {}); }));
    }
    std::printf("(e) tag of %d bytes, %lld objects: BuildTag min %.4f median %.4f ms, "
                "DrawTag min %.4f median %.4f ms\n",
                bytes, static_cast<long long>(layer.count()), build.min(), build.median(),
                draw.min(), draw.median());
}

struct Servers {
    QString plain, delayed, https; // at the servers' own speed
    QString farPlain, farHttps;    // 25 ms each way
};

// (a) to (d) against the servers at their own speed.
void PaperCases(const QString& server, const QString& delayedServer, int rounds, bool groups) {
    {
        MarkingSession session(server, QStringLiteral("010101"));
        session.state.Cuts = kTwoPages;
        PaperCase(QStringLiteral("(a) paper open, 4 regions on 2 A4 pages"), session, rounds);
        ReviewCase(session, rounds);
    }
    if (!delayedServer.isEmpty()) {
        MarkingSession session(delayedServer, QStringLiteral("010101"));
        session.state.Cuts = kThreePages;
        PaperCase(QStringLiteral("(b) the same on 3 pages, 50 ms server delay"), session, rounds);
    }
    for (const QString& permission :
         {QStringLiteral("010101"), QStringLiteral("010201"), QStringLiteral("010301"),
          QStringLiteral("020101"), QStringLiteral("020201")}) {
        if (!groups)
            break;
        MarkingSession session(server, permission);
        PaperCase(
            QStringLiteral("(c) question group %1 (%2)")
                .arg(permission.left(4), session.state.CutMode == "自动" ? "pages" : "ready-cut"),
            session, rounds);
    }
}

int RunCases(const Servers& servers, int rounds, const QString& only) {
    const auto wanted = [&only](const char* letter) {
        return only.isEmpty() || only.contains(QLatin1String(letter));
    };
    std::printf("Machine: %s\n", bench::MachineLine().toUtf8().constData());
    std::printf("Rounds per case: %d, interleaved (client, floors in turn)\n\n", rounds);
    bench::PrintHeader();
    if (!servers.plain.isEmpty())
        PaperCases(servers.plain, servers.delayed, rounds, wanted("c"));
    if (!servers.plain.isEmpty() && !servers.https.isEmpty() && wanted("i"))
        TlsCases(servers.plain, servers.https, false, rounds);
    if (!servers.farPlain.isEmpty() && !servers.farHttps.isEmpty() && (wanted("j") || wanted("k")))
        TlsCases(servers.farPlain, servers.farHttps, true, rounds);
    if (wanted("e")) {
        std::printf("\n");
        TagCase(std::max(rounds, 200));
    }
    return 0;
}

int RunMemory(const QString& server, int opens) {
    MarkingSession session(server, QStringLiteral("010101"));
    session.state.Cuts = kTwoPages;
    const double before = bench::ResidentMb();
    session.openPaper();
    const double open = bench::ResidentMb();
    for (int i = 1; i < opens; ++i) {
        session.closePaper();
        session.openPaper();
    }
    const double after = bench::ResidentMb();
    std::printf("(g) resident memory: %.1f MB with the window, %.1f MB with the A4 paper open, "
                "%.1f MB after %d opens\n",
                before, open, after, opens);
    return 0;
}

// The floors' QNetworkAccessManager trusts this CA alone over HTTPS.
void TrustOnlyForFloors(const QString& caFile) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslCertificate::fromPath(caFile));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes would break up the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    });
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    CountingMessages messages;
    SetMessages(&messages);

    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("server"), QStringLiteral("demo server"), QStringLiteral("host:port")});
    parser.addOption({QStringLiteral("delayed-server"),
                      QStringLiteral("demo server answering 50 ms late"),
                      QStringLiteral("host:port")});
    parser.addOption({QStringLiteral("https-server"),
                      QStringLiteral("demo server over HTTPS, for (h) beside --server"),
                      QStringLiteral("host:port")});
    parser.addOption({QStringLiteral("far-server"),
                      QStringLiteral("demo server 25 ms away each way, for (i)"),
                      QStringLiteral("host:port")});
    parser.addOption({QStringLiteral("far-https-server"),
                      QStringLiteral("the same over HTTPS, for (j)"), QStringLiteral("host:port")});
    parser.addOption({QStringLiteral("ca"),
                      QStringLiteral("the only CA the floors trust over HTTPS (the client takes "
                                     "SSL_CERT_FILE)"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("rounds per case"),
                      QStringLiteral("n"), QStringLiteral("15")});
    parser.addOption({QStringLiteral("cases"), QStringLiteral("only these cases, e.g. ab"),
                      QStringLiteral("letters")});
    parser.addOption({QStringLiteral("memory"), QStringLiteral("measure resident memory")});
    parser.addOption({QStringLiteral("opens"), QStringLiteral("papers opened for --memory"),
                      QStringLiteral("n"), QStringLiteral("100")});
    parser.process(app);
    const Servers servers{
        parser.value(QStringLiteral("server")), parser.value(QStringLiteral("delayed-server")),
        parser.value(QStringLiteral("https-server")), parser.value(QStringLiteral("far-server")),
        parser.value(QStringLiteral("far-https-server"))};
    if (servers.plain.isEmpty() && servers.farPlain.isEmpty()) {
        std::fprintf(stderr, "bench_paper: --server or --far-server host:port is needed\n");
        return 2;
    }
    if (parser.isSet(QStringLiteral("ca")))
        TrustOnlyForFloors(parser.value(QStringLiteral("ca")));
    const int code =
        parser.isSet(QStringLiteral("memory"))
            ? RunMemory(servers.plain, std::max(1, parser.value(QStringLiteral("opens")).toInt()))
            : RunCases(servers, std::max(10, parser.value(QStringLiteral("rounds")).toInt()),
                       parser.value(QStringLiteral("cases")));
    if (messages.count > 0)
        std::fprintf(stderr, "bench_paper: %d messages were shown; figures are suspect\n",
                     messages.count);
    SetMessages(nullptr);
    return code;
}
