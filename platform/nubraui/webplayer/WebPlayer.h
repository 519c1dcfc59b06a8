// The web player: a player library (BrimletLib.so) that plays movies with
// Ruffle's web build in a Qt WebEngine page. Each player is one page shown
// by a web view laid over the host's window (QXA_GetWindowHandle); the
// page's files and the movie come from memory through the "kesto" scheme
// (kesto://player/), and the page reports to the player over a web channel:
// traces, fscommands and errors go to the host's callbacks. A movie in a
// dialog reaches the dialog through ExternalInterface ("xmlui.get", "set",
// "accept", "cancel"), which the page passes to the host's custom actions
// and waits for the answer; a component's interface movie reaches its host
// the same way ("updateProperties"), through the host's function calls.
// The host's calls into the movie (its functions offered through
// ExternalInterface) run on the page; a call that asks for a reply waits
// for the function's return value.
//
// The page cannot navigate away, open windows or reach the network, and
// keeps nothing on disk (an off-the-record profile). A page whose player
// was deleted stays loaded, hidden, and serves the next player.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWebEnginePage>

#include <map>
#include <memory>

#include "SwfHeader.h"
#include "playerengine/QXAbi.h"

class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace webplayer {

class Page;
class Player;

// What the page tells its player; the page's script calls these.
class Bridge : public QObject {
    Q_OBJECT
public:
    explicit Bridge(Page& page) : m_page(page) {}
    Q_INVOKABLE void ready();
    // Each message names the movie it comes from; one of a movie the
    // player has since replaced reaches nobody.
    Q_INVOKABLE void loaded(int movie, int width, int height, int frames, double rate);
    Q_INVOKABLE void firstFrame(int movie);
    Q_INVOKABLE void trace(int movie, const QString& text);
    Q_INVOKABLE void fscommand(int movie, const QString& command, const QString& arguments);
    Q_INVOKABLE void error(int movie, const QString& text);

private:
    Player* PlayerOf(int movie) const;
    Page& m_page;
};

class Page : public QWebEnginePage {
public:
    explicit Page(QWebEngineProfile* profile);
    ~Page() override;

    // Runs the script once the page is ready, in order.
    void Run(const QString& script);
    void Ready();
    bool IsReady() const { return m_ready; }
    Player* GetPlayer() const { return m_player; }
    void SetPlayer(Player* player) { m_player = player; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    Player* m_player = nullptr;
    std::unique_ptr<Bridge> m_bridge;
    bool m_ready = false;
    bool m_loaded = false;
    QStringList m_pending;
};

class Player : public QObject {
public:
    explicit Player(QXP* handle);
    ~Player() override;

    // The movie shown now (0 before the first).
    int MovieId() const { return m_movieId; }

    // Loads the movie at `url` (a file path or a file: address).
    bool LoadMovie(const char* url, bool play);
    // Movie bytes pushed by the host: PushData(true, length) starts a movie,
    // PushDataBuf appends; it plays once `length` bytes came (or with
    // PushData(false, ...)).
    bool PushData(bool start, std::int32_t length);
    bool PushDataBuf(const unsigned char* data, std::int32_t length);

    // Calls a function the movie shown offers to its host (an "invoke"
    // request); the page carries it out once the movie offers it. With
    // `reply` the caller waits (at most kReplyWaitMs) for the function's
    // return value, as XML: it comes when the movie has started, no earlier
    // call still waits and the movie offers the function; otherwise the call
    // waits its turn and `reply` stays empty. A call made while another
    // waits for its reply gets none.
    bool CallMovie(const char* request, QByteArray* reply = nullptr);
    static constexpr int kReplyWaitMs = 2000;
    bool GetMovieBounds(std::int32_t* width, std::int32_t* height) const;
    std::int32_t TotalFrames() const { return m_header.valid ? m_header.frameCount : 0; }
    // Frames count from a Rewind; before one (or after playing) the frame is
    // not known and counts as the first.
    std::int32_t CurrentFrame() const { return m_frame < 0 ? 0 : m_frame; }
    bool GotoFrame(std::int32_t frame);
    bool Play(bool play);
    bool Stop();
    bool IsPlaying() const { return m_playing; }
    bool IsRunning() const { return m_running; }
    bool Run();
    bool Suspend();
    std::int32_t Version() const;

    // The application ends: the page and the view go now, the player stays
    // without them until the host deletes it.
    void Drop();

    // From the page.
    void Loaded(int width, int height, int frames, double rate);
    void FirstFrame();
    void Trace(const QByteArray& text);
    void FSCommand(const QByteArray& command, const QByteArray& arguments);
    void Error(const QByteArray& text);
    // A dialog call of the movie shown (the host's custom actions: 4 get,
    // 5 set, 7 accept, 8 cancel); whether the host carried it out, and for
    // a get the value it gave.
    bool DialogAction(std::int32_t code, const QByteArray& name, const QByteArray& value, QByteArray* result);
    // A call of the host by the movie shown: the request (an "invoke"
    // element) to the host's function-call handler; whether it handled it.
    bool HostCall(const QByteArray& request);
    // Whether `key` is the one the page was given with the movie shown.
    bool HoldsDialogKey(const QString& key) const { return !m_dialogKey.isEmpty() && key == m_dialogKey; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `name` and `folder`: the file the movie was read from (none for
    // bytes pushed by the host).
    bool Show(const QByteArray& bytes, bool play, const QString& name = QString(), const QString& folder = QString());
    void Attach();
    void Fit();
    // Starts the movie `m_movieId` at `url` on the page, with a new key.
    void RunLoad(const QString& url, bool play);

    QXP* m_handle;
    Page* m_page = nullptr;
    QPointer<QWebEngineView> m_view;
    QPointer<QWidget> m_host;
    QTimer m_attach;
    int m_movieId = 0;
    // The key the page's dialog calls for the movie shown must carry: the
    // host answers only its own page, not requests another movie makes.
    QString m_dialogKey;
    SwfHeader m_header;
    QByteArray m_pushed;
    std::int32_t m_pushLength = -1;
    // A "file://" address that names no file: its bytes come through
    // PushDataBuf until an empty piece ends them.
    bool m_pushOpen = false;
    std::int32_t m_frame = -1;
    bool m_playing = false;
    bool m_running = false;
};

} // namespace webplayer
