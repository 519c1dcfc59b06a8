/*
 * Plays SWF movies for a host by showing a web page, which runs Ruffle, inside the host's own
 * window. Initialize keeps the host's function table, makes the one Engine and fills the player
 * table, whose functions find their Player through the handle. A Player checks a movie, stores it
 * in the Engine under a new number and sends scripts to its Page; the page fetches the bytes
 * through SchemeHandler. Answers come back through Bridge or as requests to the "kesto" scheme,
 * and go on to the host. A page passes from Player to Player, and EndEngine takes everything down
 * before the application is gone.
 */
#include "WebPlayer.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWidget>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace webplayer {

namespace {

// The host's table is kept by address, not copied, so it must stay in place as long as players
// run. A later Initialize replaces it.
const QXAFunctionTable* s_host = nullptr;

// Gives a host function in its real type, or null before Initialize; callers test the result
// before each use.
template <class F>
F Host(QXASlot slot)
{
    return s_host ? QXSlotAs<F>(s_host->entries[slot]) : nullptr;
}

// Where this library lies: Ruffle's files are in its "ruffle" folder.
QString LibraryFolder()
{
    // The address of a function of this library makes dladdr name the library's own file, not the
    // program that loaded it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// Makes a script literal, quotes included, by writing a one-element JSON array and cutting off its
// brackets: a"b becomes ["a\"b"] and then "a\"b". Text from outside must go through here before it
// is put into a script, or a quote in it would end the literal.
QString JsString(const QString& text)
{
    QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

// An unreadable file and an empty one both give an empty array; callers take either as not found.
QByteArray ReadResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// Only the page's own scheme (and what the page makes itself) is fetched,
// and the web addresses of movies the host asked to play.
class Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("kesto") || scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
            return;
        // The whole address is compared, so another file from the same site is blocked unless it
        // was added itself.
        if (allowed.contains(info.requestUrl()))
            return;
        info.block(true);
    }
    QSet<QUrl> allowed;
};

// The profile, the scheme's files, the movies in memory and the warm page.
struct Engine {
    Engine()
    {
        ruffleFolder = LibraryFolder() + QStringLiteral("/ruffle");
        // No storage name: nothing of the profile goes to disk.
        profile = new QWebEngineProfile();
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // The player's menu is found by its English captions.
        profile->setHttpAcceptLanguage(QStringLiteral("en-US"));
        profile->installUrlSchemeHandler("kesto", &scheme);
        profile->setUrlRequestInterceptor(&interceptor);
    }
    // Pages must go before the profile they were made with. The scheme handler and the interceptor
    // are members, destroyed only after this body, so the profile never outlives them.
    ~Engine()
    {
        delete warm;
        delete profile;
    }
    // Passes the page to the caller, which owns it until ReturnPage or deletes it itself, as Drop
    // does. The spare is taken out of its place first, so two players never share a page.
    Page* TakePage()
    {
        Page* page = warm;
        warm = nullptr;
        return page ? page : new Page(profile);
    }
    // The player is cut off first, so that what the page still reports reaches nobody. One page at
    // most is kept as a spare, and only if it has finished loading; any other is deleted, along
    // with the scripts waiting in it.
    void ReturnPage(Page* page)
    {
        page->SetPlayer(nullptr);
        page->Run(QStringLiteral("kesto.unload()"));
        if (!warm && page->IsReady())
            warm = page;
        else
            delete page;
    }

    QString ruffleFolder;
    QWebEngineProfile* profile = nullptr;
    SchemeHandler scheme;
    Interceptor interceptor;
    // A movie in memory; one read from a file keeps its file's name and
    // folder, from which the files it loads by plain name (the runtime
    // shared libraries copied beside it) are read.
    struct Movie {
        QByteArray bytes;
        QString name = QStringLiteral("movie.swf");
        QString folder;
    };
    // Movies by number. Show adds an entry; it goes when its player loads another movie or is
    // deleted.
    std::map<int, Movie> movies;
    // Numbers start at 1 and are not used twice, so 0 can stand for "no movie" and a late message
    // about an earlier movie can be told apart.
    int nextMovie = 1;
    Page* warm = nullptr;
    // Each Player enters itself when made and leaves when deleted. Calls that arrive as requests
    // are matched to a player through this set.
    QSet<Player*> players;
};

Engine* s_engine = nullptr;
// The application that ran the pages has ended: no page runs again in this
// process.
bool s_ended = false;

// Registered to run as the application ends. The global pointer is cleared before anything is
// taken down, so requests and player destructors that run from here on find no engine. The Player
// objects themselves stay, since the host deletes them.
void EndEngine()
{
    s_ended = true;
    Engine* engine = s_engine;
    s_engine = nullptr;
    if (!engine)
        return;
    // Players the host kept until the end let go of their pages first.
    const QSet<Player*> players = engine->players;
    for (Player* player : players)
        player->Drop();
    delete engine;
}

// A dialog call of a page (its script's xmlui.get, set, accept or cancel):
// "/dialog/<movie>/<key>/<action>?name=...&value=...", answered with
// {"ok": bool} and, for a get, the value. Only the player showing that movie
// with that key is asked. The call is carried out after the request's own
// turn of the event loop (the host may close its dialog or ask the user),
// then answered; the page waits for the answer.
void AnswerDialogCall(QWebEngineUrlRequestJob* job)
{
    // At most nine digits always fit an int, and the key has the 32 hexadecimal digits that
    // RunLoad makes.
    static const QRegularExpression kCall(
        QStringLiteral("^/dialog/([0-9]{1,9})/([0-9a-f]{32})/(get|set|accept|cancel)$"));
    const QUrl url = job->requestUrl();
    const auto match = kCall.match(url.path());
    if (!match.hasMatch() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const int movie = match.captured(1).toInt();
    const QString key = match.captured(2);
    const QString action = match.captured(3);
    const QUrlQuery query(url);
    const QByteArray name = query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded).toUtf8();
    const QByteArray value = query.queryItemValue(QStringLiteral("value"), QUrl::FullyDecoded).toUtf8();
    // The number handed to the host's CustomAction for each action; 4, the get, is tested again
    // below since it alone sends a value back.
    const std::int32_t code = action == QLatin1String("get")      ? 4
                              : action == QLatin1String("set")    ? 5
                              : action == QLatin1String("accept") ? 7
                                                                  : 8;
    // The page may give up the request at any time. Being the context of the queued call, the job
    // takes that call with it when it goes; the guarded pointer covers the time while the call
    // runs.
    QPointer<QWebEngineUrlRequestJob> pending(job);
    QMetaObject::invokeMethod(
        job,
        [pending, movie, key, code, name, value] {
            if (!pending)
                return;
            // The player is looked for now: it may have gone meanwhile.
            Player* player = nullptr;
            if (s_engine)
                for (Player* each : s_engine->players)
                    if (each->MovieId() == movie && each->HoldsDialogKey(key))
                        player = each;
            QJsonObject answer;
            QByteArray result;
            const bool ok = player && player->DialogAction(code, name, value, &result);
            answer.insert(QStringLiteral("ok"), ok);
            if (ok && code == 4)
                answer.insert(QStringLiteral("value"), QString::fromUtf8(result));
            // Tested again because the host has just run its own code, in which events may have
            // been handled and the job deleted.
            if (!pending)
                return;
            // The reply is read after this function has returned, so the buffer lives on the heap;
            // as the job's child it is freed with it.
            auto* buffer = new QBuffer(pending.data());
            buffer->setData(QJsonDocument(answer).toJson(QJsonDocument::Compact));
            buffer->open(QIODevice::ReadOnly);
            pending->reply("application/json", buffer);
        },
        Qt::QueuedConnection);
}

// A call of the host by the movie shown (its ExternalInterface.call of a
// function the page offers, "updateProperties"): "/call/<movie>/<key>/<name>
// ?request=<invoke ...>", answered with {"ok": bool}. Only the player showing
// that movie with that key is asked, and only with a request for the
// function the address names; the host reads the request itself.
void AnswerHostCall(QWebEngineUrlRequestJob* job)
{
    static const QRegularExpression kCall(QStringLiteral("^/call/([0-9]{1,9})/([0-9a-f]{32})/(updateProperties)$"));
    constexpr qsizetype kMaxRequestBytes = 1 << 20;
    const QUrl url = job->requestUrl();
    const auto match = kCall.match(url.path());
    if (!match.hasMatch() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const int movie = match.captured(1).toInt();
    const QString key = match.captured(2);
    const QByteArray name = match.captured(3).toUtf8();
    const QByteArray request =
        QUrlQuery(url).queryItemValue(QStringLiteral("request"), QUrl::FullyDecoded).toUtf8();
    // The closing quote is part of the comparison: a request for "updatePropertiesX" begins with
    // the same letters but does not match.
    if (request.size() > kMaxRequestBytes || !request.startsWith("<invoke name=\"" + name + "\"")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QPointer<QWebEngineUrlRequestJob> pending(job);
    QMetaObject::invokeMethod(
        job,
        [pending, movie, key, request] {
            if (!pending)
                return;
            Player* player = nullptr;
            if (s_engine)
                for (Player* each : s_engine->players)
                    if (each->MovieId() == movie && each->HoldsDialogKey(key))
                        player = each;
            const bool ok = player && player->HostCall(request);
            // As with a dialog call, the job may have gone while the host was at work.
            if (!pending)
                return;
            QJsonObject answer;
            answer.insert(QStringLiteral("ok"), ok);
            auto* buffer = new QBuffer(pending.data());
            buffer->setData(QJsonDocument(answer).toJson(QJsonDocument::Compact));
            buffer->open(QIODevice::ReadOnly);
            pending->reply("application/json", buffer);
        },
        Qt::QueuedConnection);
}

// Serves every address of the "kesto" scheme. Dialog and host calls are answered later by their
// own functions; everything else is a file whose bytes are collected in data and sent at the end.
// Each way out must either reply or fail the job, or the page would wait without end.
void SchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const QString path = url.path();
    QByteArray data;
    QByteArray type = "application/octet-stream";
    // One plain name: no slash, and no dot in front, so ".." and hidden files do not match.
    static const QRegularExpression kFileName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    static const QRegularExpression kMovie(QStringLiteral("^/movie/([0-9]{1,9})/([^/]+)$"));
    if (url.host() != QLatin1String("player") || !s_engine) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (path.startsWith(QLatin1String("/dialog/"))) {
        AnswerDialogCall(job);
        return;
    }
    if (path.startsWith(QLatin1String("/call/"))) {
        AnswerHostCall(job);
        return;
    }
    if (path == QLatin1String("/player.html")) {
        data = ReadResource(QStringLiteral(":/kesto/webplayer/player.html"));
        type = "text/html";
    } else if (path == QLatin1String("/player.js")) {
        data = ReadResource(QStringLiteral(":/kesto/webplayer/player.js"));
        type = "text/javascript";
    } else if (path == QLatin1String("/qwebchannel.js")) {
        data = ReadResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        type = "text/javascript";
    } else if (path.startsWith(QLatin1String("/ruffle/"))) {
        // Skips the 8 characters of "/ruffle/".
        const QString name = path.mid(8);
        const QFileInfo file(QDir(s_engine->ruffleFolder), name);
        if (!kFileName.match(name).hasMatch() || !file.isFile()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        data = ReadResource(file.filePath());
        type = name.endsWith(QLatin1String(".wasm")) ? "application/wasm" : "text/javascript";
    } else if (const auto match = kMovie.match(path); match.hasMatch()) {
        auto it = s_engine->movies.find(match.captured(1).toInt());
        const QString name = match.captured(2);
        if (it == s_engine->movies.end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The movie itself comes from memory, the same bytes that were checked, even if its file
        // has changed since. Pushed movies have no folder, so any other name is refused for them
        // below.
        if (name == it->second.name) {
            data = it->second.bytes;
        } else {
            // A file beside a movie read from a file: a plain name in the
            // movie's own folder, nothing above or below it.
            const QFileInfo file(QDir(it->second.folder), name);
            if (it->second.folder.isEmpty() || !kFileName.match(name).hasMatch() || !file.isFile() ||
                file.size() > static_cast<qint64>(kMaxMovieBytes)) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            data = ReadResource(file.filePath());
            if (data.isEmpty()) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
        }
    } else {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Here an empty result means that a built-in or Ruffle file is missing. The movie branch has
    // already refused empty files of its own.
    if (data.isEmpty() && !path.startsWith(QLatin1String("/movie/"))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}

} // namespace

// ---- Bridge

void Bridge::ready()
{
    m_page.Ready();
}

// Messages arrive some time after the page sent them, and a page is used for several movies and
// players. The number must therefore match the movie shown now; a message about an earlier one
// finds no player and is dropped.
Player* Bridge::PlayerOf(int movie) const
{
    Player* player = m_page.GetPlayer();
    return player && player->MovieId() == movie ? player : nullptr;
}

void Bridge::loaded(int movie, int width, int height, int frames, double rate)
{
    if (Player* player = PlayerOf(movie))
        player->Loaded(width, height, frames, rate);
}

void Bridge::firstFrame(int movie)
{
    if (Player* player = PlayerOf(movie))
        player->FirstFrame();
}

void Bridge::trace(int movie, const QString& text)
{
    if (Player* player = PlayerOf(movie))
        player->Trace(text.toUtf8());
}

void Bridge::fscommand(int movie, const QString& command, const QString& arguments)
{
    if (Player* player = PlayerOf(movie))
        player->FSCommand(command.toUtf8(), arguments.toUtf8());
}

void Bridge::error(int movie, const QString& text)
{
    if (Player* player = PlayerOf(movie))
        player->Error(text.toUtf8());
}

// ---- Page

Page::Page(QWebEngineProfile* profile) : QWebEnginePage(profile), m_bridge(std::make_unique<Bridge>(*this))
{
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Lets a movie start, with sound, before the user has clicked in the page.
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    // Loading the page must not take the keyboard focus from the host's window.
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    auto* channel = new QWebChannel(this);
    // The channel and its object are in place before the load below, so the page's script finds
    // "bridge" when it connects.
    channel->registerObject(QStringLiteral("bridge"), m_bridge.get());
    setWebChannel(channel);
    load(QUrl(QStringLiteral("kesto://player/player.html")));
}

Page::~Page() = default;

// Scripts sent before the page is ready are kept and run later in the order sent, so callers need
// not ask whether it has loaded.
void Page::Run(const QString& script)
{
    if (!m_ready) {
        m_pending.push_back(script);
        return;
    }
    runJavaScript(script);
}

void Page::Ready()
{
    m_ready = true;
    // The list is emptied before the scripts run, and m_ready is already set, so a script sent
    // from now on goes straight to the page.
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString& script : pending)
        runJavaScript(script);
}

bool Page::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // The page's own document, once: it never navigates away.
    if (isMainFrame && !m_loaded && url == QUrl(QStringLiteral("kesto://player/player.html"))) {
        m_loaded = true;
        return true;
    }
    return false;
}

// No window is made, so a page's request for a new one comes to nothing.
QWebEnginePage* Page::createWindow(WebWindowType)
{
    return nullptr;
}

// Console output is dropped; what the host is to hear comes through Bridge's trace and error.
void Page::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) {}

// ---- Player

Player::Player(QXP* handle) : m_handle(handle)
{
    s_engine->players.insert(this);
    m_page = s_engine->TakePage();
    m_page->SetPlayer(this);
    m_attach.setInterval(50);
    QObject::connect(&m_attach, &QTimer::timeout, this, [this] { Attach(); });
    Attach();
}

// The view goes first, so that the page returned to the engine is shown nowhere. After EndEngine
// there is no engine left, and Drop has already deleted the page.
Player::~Player()
{
    m_attach.stop();
    if (m_host)
        m_host->removeEventFilter(this);
    delete m_view.data();
    if (s_engine) {
        s_engine->players.remove(this);
        s_engine->movies.erase(m_movieId);
        if (m_page)
            s_engine->ReturnPage(m_page);
    }
    m_page = nullptr;
}

// Used when the application ends, before the profile is deleted. The page is deleted here instead
// of returned, and with m_page null, later calls that need a page return false until the host
// deletes this player.
void Player::Drop()
{
    m_attach.stop();
    if (m_host)
        m_host->removeEventFilter(this);
    delete m_view.data();
    delete m_page;
    m_page = nullptr;
}

// Puts the view into the host's window, and can be called again at any time: without a window it
// retries every 50 ms, with the same window and a living view it changes nothing, and with a new
// window it moves the event filter and the view there.
void Player::Attach()
{
    if (!m_page)
        return;
    auto window = Host<qxa::GetWindowHandle>(kQXA_GetWindowHandle);
    QWidget* host = window ? static_cast<QWidget*>(window(m_handle)) : nullptr;
    if (!host) {
        // The host's window comes once its view is on screen.
        if (!m_attach.isActive())
            m_attach.start();
        return;
    }
    m_attach.stop();
    if (host == m_host && m_view)
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    host->installEventFilter(this);
    if (!m_view) {
        m_view = new QWebEngineView(host);
        m_view->setPage(m_page);
    } else {
        // setParent hides a widget, so the show below is needed after a move too.
        m_view->setParent(host);
    }
    Fit();
    m_view->show();
}

void Player::Fit()
{
    if (m_view && m_host)
        m_view->setGeometry(m_host->rect());
}

bool Player::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        Fit();
    // The view is a child of the host's widget and is deleted with it, but the page survives. The
    // timer asks the host for its next window, where Attach shows the page in a new view.
    if (watched == m_host && event->type() == QEvent::Destroy)
        m_attach.start();
    // The events are only watched; the host's widget still handles them itself.
    return QObject::eventFilter(watched, event);
}

// Takes three kinds of address. A web address goes to the page as it is; a readable file is read
// and passed to Show; a "file" address that is relative or cannot be opened starts a push, whose
// bytes come through PushDataBuf. True for a web address or a push means only that it was begun,
// not that a movie plays.
bool Player::LoadMovie(const char* url, bool play)
{
    if (!url || !m_page || !s_engine)
        return false;
    const QString text = QString::fromUtf8(url);
    const QUrl address(text);
    if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https")) {
        // A web address the host chose to play: the page may fetch it.
        s_engine->interceptor.allowed.insert(address);
        // The page fetches the bytes itself, so there is no header to read here, and
        // GetMovieBounds reports no size.
        m_header = SwfHeader();
        m_frame = -1;
        m_playing = play;
        m_running = false;
        s_engine->movies.erase(m_movieId);
        m_movieId = s_engine->nextMovie++;
        RunLoad(text, play);
        return true;
    }
    const QString path = address.isLocalFile() ? address.toLocalFile() : text;
    QFile file(path);
    m_pushOpen = false;
    // This test also opens the file when it can, which is why the next one asks isOpen first. A
    // plain path is not tried here, so a failure with it is reported as an error.
    if (address.scheme() == QLatin1String("file") && (!QFileInfo(path).isAbsolute() || !file.open(QIODevice::ReadOnly))) {
        // The host pushes the movie's bytes next.
        m_pushed.clear();
        m_pushLength = -1;
        m_pushOpen = true;
        return true;
    }
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
        Error("The movie could not be opened: " + path.toUtf8());
        return false;
    }
    // Bounds the memory used, however long the file is.
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxMovieBytes) + 1);
    const QFileInfo info(path);
    return Show(bytes, play, info.fileName(), info.absolutePath());
}

// Starts or ends a push of known length. A start clears what was left of an earlier one and is
// refused unless the length is from 1 to kMaxMovieBytes. An end shows what has arrived, even if it
// is less than was announced, and returns false when no push is under way.
bool Player::PushData(bool start, std::int32_t length)
{
    if (start) {
        m_pushed.clear();
        m_pushLength = length > 0 && static_cast<std::size_t>(length) <= kMaxMovieBytes ? length : -1;
        return m_pushLength > 0;
    }
    if (m_pushLength < 0)
        return false;
    m_pushLength = -1;
    return Show(std::exchange(m_pushed, {}), true);
}

// Adds a block to the push under way. After LoadMovie the length is unknown, and a null or empty
// block ends the push; after PushData the movie is shown by itself once complete. With 100000
// bytes announced, blocks of 60000 and 40000 show it on the second call, and an end call after
// that returns false.
bool Player::PushDataBuf(const unsigned char* data, std::int32_t length)
{
    if (m_pushOpen) {
        if (!data || length == 0) {
            // Like the pushes of a known length, the movie plays: without
            // playing, the page shows only its play button.
            m_pushOpen = false;
            return Show(std::exchange(m_pushed, {}), true);
        }
        if (length < 0 || static_cast<std::size_t>(m_pushed.size()) + length > kMaxMovieBytes) {
            m_pushOpen = false;
            m_pushed.clear();
            Error("The movie is too large to play (more than 64 MB)");
            return false;
        }
        m_pushed.append(reinterpret_cast<const char*>(data), length);
        return true;
    }
    // A block that would pass the announced length is refused whole, and the bytes already here
    // are kept: with 90000 of 100000 in, a block of 20000 adds nothing.
    if (m_pushLength < 0 || !data || length < 0 || m_pushed.size() + length > m_pushLength)
        return false;
    m_pushed.append(reinterpret_cast<const char*>(data), length);
    if (m_pushed.size() == m_pushLength) {
        // The push is closed before the movie is shown, whether Show accepts it or not.
        m_pushLength = -1;
        return Show(std::exchange(m_pushed, {}), true);
    }
    return true;
}

// The bytes are checked before anything is changed, so a refused movie leaves the one shown, its
// number and its stored bytes as they were. An accepted one gets a new number, so the page never
// sees two movies under one address.
bool Player::Show(const QByteArray& bytes, bool play, const QString& name, const QString& folder)
{
    if (!m_page || !s_engine)
        return false;
    const SwfHeader header = ReadSwfHeader(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           static_cast<std::size_t>(bytes.size()));
    if (!header.valid) {
        Error(QByteArray("The movie could not be played: ") + header.problem.c_str());
        return false;
    }
    m_header = header;
    s_engine->movies.erase(m_movieId);
    m_movieId = s_engine->nextMovie++;
    static const QRegularExpression kPlainName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    Engine::Movie& movie = s_engine->movies[m_movieId];
    movie.bytes = bytes;
    // The name becomes part of an address that requestStarted matches again, so only a plain one
    // is kept. "my film.swf" has a space: it is served as "movie.swf", and without a folder no
    // files beside it are read.
    if (kPlainName.match(name).hasMatch() && !folder.isEmpty()) {
        movie.name = name;
        movie.folder = folder;
    }
    // -1 means that the frame is not known, as in a movie that plays.
    m_frame = -1;
    m_playing = play;
    m_running = false;
    RunLoad(QStringLiteral("kesto://player/movie/%1/%2").arg(m_movieId).arg(movie.name), play);
    return true;
}

void Player::RunLoad(const QString& url, bool play)
{
    // Four 32-bit numbers from the system's generator give 16 bytes, 32 hexadecimal digits, the
    // form the dialog and call addresses expect. Each load makes a new key and hands it to the
    // page.
    quint32 key[4];
    QRandomGenerator::system()->fillRange(key);
    m_dialogKey = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key), sizeof key).toHex());
    m_page->Run(QStringLiteral("kesto.load(%1, %2, %3, %4)")
                    .arg(JsString(url), play ? "true" : "false")
                    .arg(m_movieId)
                    .arg(JsString(m_dialogKey)));
}

// Calls a function of the movie. Without a reply wanted, with a page not yet ready, or inside
// another wait, the call is only queued and the reply stays empty. Otherwise it waits up to
// kReplyWaitMs. True means that the call was sent, not that an answer came: at the limit the
// result is still true, with an empty reply.
bool Player::CallMovie(const char* request, QByteArray* reply)
{
    if (reply)
        reply->clear();
    if (!request || !m_page || m_movieId == 0)
        return false;
    const QByteArray text(request);
    if (text.size() > (1 << 20))
        return false;
    const QString quoted = JsString(QString::fromUtf8(text));
    // One wait at a time: a call made from inside a wait (a timer of the
    // host's) is only queued.
    static bool s_waiting = false;
    if (!reply || !m_page->IsReady() || s_waiting) {
        m_page->Run(QStringLiteral("kesto.call(%1, %2)").arg(quoted).arg(m_movieId));
        return true;
    }
    // The page answers after the scripts sent before; the wait ends with
    // the answer or at the limit, whichever comes first. The state outlives
    // a late answer.
    struct Wait {
        QEventLoop loop;
        bool answered = false;
        QVariant value;
    };
    auto wait = std::make_shared<Wait>();
    // World 0 is the page's main one, where its own scripts and so the "kesto" object live.
    m_page->runJavaScript(QStringLiteral("kesto.callNow(%1, %2)").arg(quoted).arg(m_movieId), 0,
                          [wait](const QVariant& value) {
                              wait->answered = true;
                              wait->value = value;
                              wait->loop.quit();
                          });
    // An answer that came at once has already called quit, which does nothing on a loop not yet
    // running; starting the loop then would wait out the full limit.
    if (!wait->answered) {
        QTimer::singleShot(kReplyWaitMs, &wait->loop, &QEventLoop::quit);
        s_waiting = true;
        // Timers and the host's own events still run in here, so the host may even delete this
        // player. After the wait the code uses only the shared state and the caller's reply, no
        // member.
        wait->loop.exec(QEventLoop::ExcludeUserInputEvents);
        s_waiting = false;
    }
    if (wait->answered && wait->value.typeId() == QMetaType::QString)
        *reply = wait->value.toString().toUtf8();
    return true;
}

bool Player::GetMovieBounds(std::int32_t* width, std::int32_t* height) const
{
    if (width)
        *width = m_header.valid ? m_header.width : 0;
    if (height)
        *height = m_header.valid ? m_header.height : 0;
    return m_header.valid;
}

// Frames count from 0 and are brought into range: of 10 frames, a call for 50 goes to 9. From an
// unknown frame, going to 3 sends one Rewind and three Forwards; from 5 it sends two Backs. Frame
// 0 is always reached by Rewind.
bool Player::GotoFrame(std::int32_t frame)
{
    if (!m_header.valid || !m_page)
        return false;
    const std::int32_t last = std::max(0, m_header.frameCount - 1);
    frame = std::clamp(frame, 0, last);
    // The player's menu steps the movie: Rewind, then Forward and Back.
    QJsonArray steps;
    std::int32_t at = m_frame;
    if (at < 0 || frame == 0) {
        steps.append(QJsonArray{1, QStringLiteral("Rewind")});
        at = 0;
    }
    for (; at < frame; ++at)
        steps.append(QJsonArray{2, QStringLiteral("Forward")});
    for (; at > frame; --at)
        steps.append(QJsonArray{3, QStringLiteral("Back")});
    // The movie stops first: stepping a playing movie would leave it
    // playing where a step was refused.
    m_page->Run(QStringLiteral("kesto.play(false); kesto.steps(%1)")
                    .arg(QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))));
    // This is reckoned from the steps sent; the page does not report where it stands.
    m_frame = frame;
    m_playing = false;
    return true;
}

bool Player::Play(bool play)
{
    if (!play)
        return Stop();
    if (!m_header.valid || !m_page)
        return false;
    m_page->Run(QStringLiteral("kesto.play(true)"));
    m_playing = true;
    // The frame moves on by itself now, so the next GotoFrame has to begin with a Rewind.
    m_frame = -1;
    return true;
}

bool Player::Stop()
{
    if (!m_header.valid || !m_page)
        return false;
    m_page->Run(QStringLiteral("kesto.play(false)"));
    m_playing = false;
    return true;
}

bool Player::Run()
{
    if (!m_page)
        return false;
    m_page->Run(QStringLiteral("kesto.resume()"));
    return true;
}

bool Player::Suspend()
{
    if (!m_page)
        return false;
    m_page->Run(QStringLiteral("kesto.suspend()"));
    m_running = false;
    return true;
}

std::int32_t Player::Version() const
{
    return 13 << 16;
}

// The page's figures are not used: size and frame count come from the header that Show has read.
void Player::Loaded(int, int, int, double) {}

void Player::FirstFrame()
{
    m_running = true;
    // The first frame shows wherever the window opened: the view is laid
    // out again, as a move of its window would lay it out, so that the
    // page's surface is drawn into a window that came up over another.
    if (m_view && m_host) {
        // Setting the size it already has would do nothing, so the view grows by one pixel and Fit
        // takes it back.
        m_view->resize(m_view->width(), m_view->height() + 1);
        Fit();
        m_view->update();
    }
}

// The text lives only for the length of the call; a host that wants it longer must copy it.
void Player::Trace(const QByteArray& text)
{
    if (auto trace = Host<qxa::Trace>(kQXA_Trace))
        trace(m_handle, text.constData());
}

void Player::FSCommand(const QByteArray& command, const QByteArray& arguments)
{
    if (auto fscommand = Host<qxa::FSCommand>(kQXA_FSCommand))
        fscommand(m_handle, command.constData(), arguments.constData());
}

void Player::Error(const QByteArray& text)
{
    if (auto error = Host<qxa::SendError>(kQXA_SendError))
        error(m_handle, 1, text.constData());
}

// Passes a dialog action to the host, for which 0 means success. The host may set an answer even
// when it reports failure, so the block is copied and given back in both cases; AnswerDialogCall
// uses the value only after a success.
bool Player::DialogAction(std::int32_t code, const QByteArray& name, const QByteArray& value, QByteArray* result)
{
    auto action = Host<qxa::CustomAction>(kQXA_CustomAction);
    if (!action)
        return false;
    char* answer = nullptr;
    const bool done = action(m_handle, code, name.constData(), value.constData(), &answer) == 0;
    if (answer) {
        if (result)
            *result = QByteArray(answer);
        // The host's block goes back to the host.
        if (auto free = Host<qxa::MemFree>(kQXA_MemFree))
            free(answer);
    }
    return done;
}

bool Player::HostCall(const QByteArray& request)
{
    auto call = Host<qxa::CallFunction>(kQXA_CallFunction);
    if (!call)
        return false;
    char* answer = nullptr;
    const bool done = call(m_handle, request.constData(), &answer) == 0;
    // The request's answer is not passed on, but its block still belongs to the host's allocator
    // and must go back there.
    if (answer)
        if (auto free = Host<qxa::MemFree>(kQXA_MemFree))
            free(answer);
    return done;
}

// ---- the player table

namespace {

// Null for a null handle, or for one whose player was never made or is already deleted. The
// table's functions test for it and then return their failure value or 0.
Player* Of(QXP* handle)
{
    return handle ? static_cast<Player*>(handle->playerData) : nullptr;
}

// Nothing is taken down here: the engine stays for players made later and ends with the
// application, in EndEngine.
void Shutdown() {}

std::int32_t CreatePlayer(QXP* handle)
{
    if (!handle || !s_engine)
        return 1;
    handle->playerData = new Player(handle);
    return 0;
}

void DeletePlayer(QXP* handle)
{
    if (Player* player = Of(handle)) {
        // Cleared before the delete, so a call the host makes on this handle while the player is
        // going finds none.
        handle->playerData = nullptr;
        delete player;
    }
}

// The bitmap is not drawn into: the page shows the movie.
std::int32_t SetBitmap(QXP*, const QXBitmap*)
{
    return 0;
}

// Returns 0 for success, as CreatePlayer does, while the bool functions return true. Only level 0
// is taken; a movie for any other level is refused.
std::int32_t LoadMovie(QXP* handle, std::int32_t level, const char* url, std::int32_t play)
{
    Player* player = Of(handle);
    return player && level == 0 && player->LoadMovie(url, play != 0) ? 0 : 1;
}

bool GetMovieBounds(QXP* handle, std::int32_t* width, std::int32_t* height)
{
    Player* player = Of(handle);
    if (!player) {
        if (width)
            *width = 0;
        if (height)
            *height = 0;
        return false;
    }
    return player->GetMovieBounds(width, height);
}

std::int32_t IsPlaying(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->IsPlaying() ? 1 : 0;
}

std::int32_t TotalFrames(QXP* handle)
{
    Player* player = Of(handle);
    return player ? player->TotalFrames() : 0;
}

std::int32_t CurrentFrame(QXP* handle)
{
    Player* player = Of(handle);
    return player ? player->CurrentFrame() : 0;
}

bool GotoFrame(QXP* handle, std::int32_t frame)
{
    Player* player = Of(handle);
    return player && player->GotoFrame(frame);
}

bool Play(QXP* handle, std::int32_t play)
{
    Player* player = Of(handle);
    return player && player->Play(play != 0);
}

bool StopPlay(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->Stop();
}

bool IsRunning(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->IsRunning();
}

bool Run(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->Run();
}

bool Suspend(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->Suspend();
}

std::int32_t Version(QXP* handle)
{
    Player* player = Of(handle);
    return player ? player->Version() : 0;
}

bool PushData(QXP* handle, std::int32_t flag, std::int32_t value)
{
    Player* player = Of(handle);
    return player && player->PushData(flag != 0, value);
}

bool PushDataBuf(QXP* handle, unsigned char* data, std::int32_t length)
{
    Player* player = Of(handle);
    return player && player->PushDataBuf(data, length);
}

// A call into the movie shown, carried out on the page after what came
// before it; no answer comes back.
bool CallFunction(QXP* handle, const char* request)
{
    Player* player = Of(handle);
    return player && player->CallMovie(request);
}

// The same call, its return value (when one came) handed to the host in a
// block of the host's allocator.
bool CallFunction2(QXP* handle, const char* request, char** result)
{
    if (result)
        *result = nullptr;
    Player* player = Of(handle);
    if (!player)
        return false;
    QByteArray reply;
    if (!player->CallMovie(request, result ? &reply : nullptr))
        return false;
    // The host frees the block, so it must come from the host's own allocator.
    auto alloc = Host<qxa::MemAlloc>(kQXA_MemAlloc);
    if (reply.isEmpty() || !alloc)
        return true;
    auto* block = static_cast<char*>(alloc(static_cast<int>(reply.size()) + 1));
    if (!block)
        return true;
    // The extra byte is the closing zero that QByteArray keeps after its data.
    std::memcpy(block, reply.constData(), static_cast<std::size_t>(reply.size()) + 1);
    *result = block;
    return true;
}

// Stands in several slots for settings that have no effect here, such as the quality: the value is
// ignored and the answer is false.
bool Accepted(QXP*, std::int32_t)
{
    return false;
}

std::int32_t ScaleAccepted(QXP*, double)
{
    return 0;
}

void SetLangCode(QXP*, std::int32_t) {}

// The page's sandbox does not start for root: it is turned off then, and
// only then. The pages keep away from the network's background services.
void PrepareEngineEnvironment()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fprintf(stderr, "kestopro: running as root: the web player's page sandbox is off\n");
    }
    // Flags already set by the user stay in front, and one already there is not added twice: "--x"
    // becomes "--x --disable-background-networking" and so on.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag : {"--disable-background-networking", "--disable-component-update", "--disable-sync"})
        if (!flags.contains(flag))
            flags += QByteArray(flags.isEmpty() ? "" : " ") + flag;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace

// Returns 0 on success and 1 when it cannot serve: a null table, no QApplication, or an
// application that has already ended. It may be called again; the engine is then kept, and only
// the host's table and the slots are set anew. Slots not named below keep what the caller put
// there.
std::int32_t Initialize(const QXAFunctionTable* host, QXPFunctionTable* table)
{
    if (!host || !table || s_ended || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 1;
    s_host = host;
    if (!s_engine) {
        // Must come before the engine is made, since the web engine reads these variables when it
        // starts.
        PrepareEngineEnvironment();
        // The profile is made in here. Post routines run last registered first, so EndEngine,
        // added after it, runs before any that the web engine's start has added.
        s_engine = new Engine;
        // Before the application ends, and after the engine's own start.
        qAddPostRoutine(&EndEngine);
    }
    QXSlot* s = table->entries;
    s[kQXP_Shutdown] = QXSlotOf(&Shutdown);
    s[kQXP_CreatePlayer] = QXSlotOf(&CreatePlayer);
    s[kQXP_DeletePlayer] = QXSlotOf(&DeletePlayer);
    s[kQXP_SetBitmap] = QXSlotOf(&SetBitmap);
    s[kQXP_IsPlaying] = QXSlotOf(&IsPlaying);
    s[kQXP_TotalFrames] = QXSlotOf(&TotalFrames);
    s[kQXP_CurrentFrame] = QXSlotOf(&CurrentFrame);
    s[kQXP_GotoFrame] = QXSlotOf(&GotoFrame);
    s[kQXP_Play] = QXSlotOf(&Play);
    s[kQXP_StopPlay] = QXSlotOf(&StopPlay);
    s[kQXP_KestoVersion] = QXSlotOf(&Version);
    s[kQXP_LoadMovie] = QXSlotOf(&LoadMovie);
    s[kQXP_GetMovieBounds] = QXSlotOf(&GetMovieBounds);
    s[kQXP_SetQuality] = QXSlotOf(&Accepted);
    s[kQXP_PushData] = QXSlotOf(&PushData);
    s[kQXP_PushDataBuf] = QXSlotOf(&PushDataBuf);
    s[kQXP_IsRunning] = QXSlotOf(&IsRunning);
    s[kQXP_Run] = QXSlotOf(&Run);
    s[kQXP_Suspend] = QXSlotOf(&Suspend);
    s[kQXP_SetPlayerType] = QXSlotOf(&Accepted);
    s[kQXP_SetLangCode] = QXSlotOf(&SetLangCode);
    s[kQXP_SetDoNotDisplayWaterMark] = QXSlotOf(&Accepted);
    s[kQXP_SetContentsScaleFactor] = QXSlotOf(&ScaleAccepted);
    s[kQXP_CallFunction] = QXSlotOf(&CallFunction);
    s[kQXP_CallFunction2] = QXSlotOf(&CallFunction2);
    return 0;
}

} // namespace webplayer

// The entry point for a host that loads this library at run time: C linkage keeps the name
// unmangled, and default visibility exports it even where other symbols are hidden.
extern "C" __attribute__((visibility("default"))) std::int32_t ExternalPlayer_Initialize(const QXAFunctionTable* host,
                                                                                        QXPFunctionTable* player)
{
    return webplayer::Initialize(host, player);
}
