// Speed of Control > Test Movie in the whole main window, offscreen, beside
// the web player's own start of the same movie.
// BM_TestMovieFirstFrame: Ctrl+Enter in the HelloAS3 example (a document
// class and a frame script tracing "frame1"), the application warm (one
// Test Movie of it run and its window closed first, so that the compiler's
// virtual machine and the web player's engine are started), timed until the
// Output panel has the frame's trace (frame 1 playing in the movie's
// window). Counters: "key_s" until the key's handling returned (the
// publishing runs after it, in the event loop), "window_s" until the
// movie's window was there, "first_s" the warming run (the compiler's
// machine and the engine starting).
// BM_PlainPageFirstFrame: the peer, the same SWF (the one the Test Movie
// above wrote) in a small page of its own in the same web engine: a new
// view and page each round (a profile of its own, no cache), the page, the
// movie and the player's script and modules (read from the folder beside
// the web player library) served over HTTP on the loopback, played with
// the player's defaults but for autoplay, timed from the view's making
// until frame 1 traced.
// Each reports the load average at its start ("load1").
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/OutputLines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shell/tests/ShellTestSupport.h"
#include "ui/tabs/front/TestMovieWindows.h"
#include "ui/tabs/TestMovieTab.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestotest::OutputLines;

constexpr qint64 kGiveUpMs = 60000;

// The process's window, made once (one toolkit a process), and what lives
// beside it; taken down in order at the end (see main).
AppWindowHarness* g_harness = nullptr;
OutputLines* g_output = nullptr;

AppWindowHarness& Harness()
{
    if (!g_harness) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        g_harness = new AppWindowHarness("kesto_testmovie_bench");
    }
    return *g_harness;
}

OutputLines& Output()
{
    if (!g_output)
        g_output = new OutputLines;
    return *g_output;
}

double LoadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

kestopro::swfviewer::TestMovieWindow* MovieWindow(AppWindowHarness& h)
{
    for (const auto& window : h.window->GetMovieWindows()->GetWindows())
        if (window->GetTab().GetName() == u"HelloAS3.swf" && !window->GetTab().IsClosed())
            return window.get();
    return nullptr;
}

// The example opened from a copy, once; null when it did not open.
kestopro::BaseDocument* Example(AppWindowHarness& h)
{
    static kestopro::BaseDocument* document = [&h]() -> kestopro::BaseDocument* {
        const fs::path folder = kestotest::ScratchFolder("testmovie-bench");
        fs::remove_all(folder / "HelloAS3");
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", folder / "HelloAS3", fs::copy_options::recursive);
        return h.Open(folder / "HelloAS3" / "HelloAS3.xks");
    }();
    return document;
}

// The SWF the last Test Movie wrote.
QByteArray& Movie()
{
    static QByteArray bytes;
    return bytes;
}

struct Run {
    double key = -1, window = -1, trace = -1;
};

// One Ctrl+Enter from the example's stage, until frame 1 traced; the window
// closed after.
Run TestMovie(AppWindowHarness& h, kestopro::BaseDocument* document)
{
    h.Window()->activateWindow();
    QApplication::setActiveWindow(h.Window());
    h.app.SetActiveDocument(document);
    h.Settle();
    h.ActiveStage()->GetScrollView()->viewport()->setFocus();
    h.Settle();
    const std::size_t before = Output().Count("frame1");
    Run run;
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    run.key = clock.nsecsElapsed() / 1e9;
    while (clock.elapsed() < kGiveUpMs) {
        if (run.window < 0 && MovieWindow(h))
            run.window = clock.nsecsElapsed() / 1e9;
        if (Output().Count("frame1") > before) {
            run.trace = clock.nsecsElapsed() / 1e9;
            break;
        }
        h.Settle();
    }
    if (kestopro::swfviewer::TestMovieWindow* window = MovieWindow(h)) {
        QFile movie(QString::fromStdU16String(window->GetTab().GetMoviePath()));
        if (movie.open(QIODevice::ReadOnly))
            Movie() = movie.readAll();
        window->GetWindow()->close();
        h.Settle();
        h.Settle();
    }
    return run;
}

void BM_TestMovieFirstFrame(benchmark::State& state)
{
    const double load = LoadAverage();
    AppWindowHarness& h = Harness();
    kestopro::BaseDocument* document = Example(h);
    if (!document) {
        state.SkipWithError("the example did not open");
        return;
    }
    // Warm: the compiler's machine and the web engine started.
    Run warm = TestMovie(h, document);
    if (warm.trace < 0) {
        state.SkipWithError("the warm-up Test Movie did not trace");
        return;
    }
    double key = 0, window = 0;
    for (auto _ : state) {
        const Run run = TestMovie(h, document);
        if (run.trace < 0) {
            state.SkipWithError("no trace of frame 1");
            return;
        }
        key += run.key;
        window += run.window;
        state.SetIterationTime(run.trace);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_s"] = warm.trace;
    state.counters["key_s"] = key / n;
    state.counters["window_s"] = window / n;
    state.counters["load1"] = load;
}
BENCHMARK(BM_TestMovieFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The folder beside the web player library that holds the player's package
// (its package.json naming its main script), that script's name, and the
// name of the player element's method answering its interface (the
// package's own name).
bool FindPlayerFiles(QString& folder, QString& script, QString& api)
{
    const QDir beside = QFileInfo(QStringLiteral(KESTO_WEB_PLAYER)).absoluteDir();
    for (const QFileInfo& each : beside.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile manifest(QDir(each.absoluteFilePath()).filePath(QStringLiteral("package.json")));
        if (!manifest.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject package = QJsonDocument::fromJson(manifest.readAll()).object();
        const QString main = package.value(QStringLiteral("main")).toString();
        const QString name = package.value(QStringLiteral("name")).toString().section(QLatin1Char('/'), -1);
        if (!main.isEmpty() && !name.isEmpty() && QFileInfo(QDir(each.absoluteFilePath()), main).isFile()) {
            folder = each.absoluteFilePath();
            script = main;
            api = name;
            return true;
        }
    }
    return false;
}

// The plain page: the player's script, then one player made through the
// script's own entry (the one global object with a newest()), playing the
// movie; frame 1's trace becomes the page's title.
QByteArray PlainPage(const QString& script, const QString& api)
{
    return QStringLiteral(
               "<!doctype html><html><head><meta charset=\"utf-8\">"
               "<style>html,body{margin:0;width:100%;height:100%}#p{width:550px;height:400px}</style>"
               "<script src=\"files/%1\"></script></head><body><div id=\"p\"></div><script>"
               "const api = Object.keys(window).map((k) => window[k])"
               ".find((v) => v && typeof v === 'object' && typeof v.newest === 'function');"
               "api.config = { autoplay: 'on', publicPath: 'files/', polyfills: false };"
               "const element = api.newest().createPlayer();"
               "element.style.width = '550px'; element.style.height = '400px';"
               "document.getElementById('p').appendChild(element);"
               "const face = element[%2]();"
               "const seen = (text) => { if (String(text) === 'frame1') document.title = 'frame1'; };"
               "face.traceObserver = seen;"
               "face.load({ url: 'movie.swf' }).then(() => { face.traceObserver = seen; });"
               "</script></body></html>")
        .arg(script, QString::fromUtf8(QJsonDocument(QJsonArray{api}).toJson(QJsonDocument::Compact)).mid(1).chopped(1))
        .toUtf8();
}

// The plain page's files over HTTP on the loopback, as a web server gives
// them: the page, the movie, and the player's files by plain name.
class PlainServer {
public:
    bool Listen()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
    }
    QString folder;
    QByteArray page;

private:
    void Answer(QTcpSocket* socket)
    {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        m_requests.remove(socket);
        const QString path = words.size() >= 2 ? QString::fromUtf8(words[1]).section(QLatin1Char('?'), 0, 0) : QString();
        QByteArray data;
        QByteArray type = "application/octet-stream";
        QByteArray status = "200 OK";
        if (path == QLatin1String("/page.html")) {
            data = page;
            type = "text/html";
        } else if (path == QLatin1String("/movie.swf")) {
            data = Movie();
        } else if (path.startsWith(QLatin1String("/files/")) && !path.mid(7).contains(QLatin1Char('/'))) {
            const QString name = path.mid(7);
            QFile file(QDir(folder).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                data = file.readAll();
            else
                status = "404 Not Found";
            type = name.endsWith(QLatin1String(".wasm")) ? "application/wasm" : "text/javascript";
        } else {
            status = "404 Not Found";
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(data.size()) + "\r\nConnection: close\r\n\r\n" + data);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_requests;
};

PlainServer* g_server = nullptr;
bool g_listening = false;
QWebEngineProfile* g_profile = nullptr;

void BM_PlainPageFirstFrame(benchmark::State& state)
{
    const double load = LoadAverage();
    AppWindowHarness& h = Harness();
    if (Movie().isEmpty()) {
        // The movie the Test Movie writes (kept from a run of it here).
        kestopro::BaseDocument* document = Example(h);
        if (document)
            TestMovie(h, document);
    }
    if (Movie().isEmpty()) {
        state.SkipWithError("no movie from Test Movie");
        return;
    }
    if (!g_server) {
        g_server = new PlainServer;
        g_listening = g_server->Listen();
    }
    PlainServer& server = *g_server;
    QString script, api;
    if (!FindPlayerFiles(server.folder, script, api)) {
        state.SkipWithError("the web player's files are not beside it");
        return;
    }
    if (!g_listening) {
        state.SkipWithError("no server on the loopback");
        return;
    }
    server.page = PlainPage(script, api);
    // A profile of its own without a cache: each round's page starts cold.
    if (!g_profile) {
        g_profile = new QWebEngineProfile();
        g_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    }
    QWebEngineProfile* profile = g_profile;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        double seconds = -1;
        {
            QWebEngineView view;
            auto* page = new QWebEnginePage(profile, &view);
            view.setPage(page);
            QObject::connect(page, &QWebEnginePage::titleChanged, [&](const QString& title) {
                if (title == QLatin1String("frame1") && seconds < 0)
                    seconds = clock.nsecsElapsed() / 1e9;
            });
            view.resize(550, 400);
            view.show();
            QEventLoop waiting;
            QObject::connect(page, &QWebEnginePage::titleChanged, &waiting, &QEventLoop::quit);
            QTimer::singleShot(kGiveUpMs, &waiting, &QEventLoop::quit);
            page->setUrl(QUrl(server.Url(QStringLiteral("page.html"))));
            while (seconds < 0 && clock.elapsed() < kGiveUpMs)
                waiting.exec();
        }
        h.Settle();
        if (seconds < 0) {
            state.SkipWithError("the plain page never traced frame 1");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["load1"] = load;
}
BENCHMARK(BM_PlainPageFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The page's profile, the server, the Output lines and the window are taken
// down before the process ends its own statics (the compiler's machine and
// the web engine end with the application).
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_profile;
    delete g_server;
    delete g_output;
    delete g_harness;
    return 0;
}
