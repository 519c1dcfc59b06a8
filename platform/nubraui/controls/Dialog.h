// The toolkit's dialog window as a node, free of Qt: a title, a content
// view (the dialog's one child, placed at 0, 0), a window rectangle on the
// screen, and a modal run that ends with OK (result 1) or Cancel (0).
//
// The Qt front installs a presenter that shows the window over the main
// window and runs a nested event loop (InstallQtDialogPresenter,
// QtControls.h). Without a presenter a modal run calls the scripted driver
// that a test installed, once; the run never blocks: a dialog the driver
// leaves open closes as cancelled when it returns.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/Drawbot.h"

namespace nubraui::controls {

class UI_Dialog;
using UI_DialogP = std::shared_ptr<UI_Dialog>;

class UI_Dialog : public UI_View {
public:
    UI_Dialog();
    // A dialog that goes in its modal session ends it.
    ~UI_Dialog() override;

    void UI_SetTitle(std::u16string title);
    const std::u16string& UI_GetTitle() const { return m_title; }
    // The title its window shows: its own, else the application's name
    // (a message box without a title of its own is titled with it).
    const std::u16string& UI_GetShownTitle() const;
    // The application's name for those windows; answers the one it replaces.
    static std::u16string SetApplicationName(std::u16string name);

    // The content view: the dialog's only child, at 0, 0.
    void SetContent(UI_ViewP content);
    UI_ViewP GetContent() const { return m_content; }

    // The window's rectangle on the screen (its structure); its size is the
    // dialog's frame size.
    drawbot::RectT<int> GetStructureRect() const;
    void SetStructureRect(const drawbot::RectT<int>& rect);
    // Centres the window on the screen (on its parent window on screen).
    void Center();
    int GetCenterCount() const { return m_centerCount; }

    // Runs the window modally; answers the result (1 OK, 0 Cancel). In an
    // unattended run only a scripted driver answers: nobody sees the
    // screen, so without a driver the window closes at once, cancelled.
    int RunModal();
    bool IsRunning() const { return m_running; }
    void DefaultCloseOk() { Close(1); }
    void DefaultCloseCancel() { Close(0); }
    bool IsClosed() const { return m_closed; }
    int GetResult() const { return m_result; }

    // Escape, or the window's close box, asks this handler; without one the
    // cancel button (a UI_TextButton marked so) is pressed, or the window
    // closes as cancelled.
    void SetCancelRequestHandler(std::function<void()> handler) { m_cancelRequest = std::move(handler); }
    // Escape.
    virtual void RequestCancel();
    // Return presses the default button (a UI_TextButton inside marked so).
    virtual void RequestDefault();
    // Whether Return in a one-line text field of the window presses the
    // default button too (the default); when not, Return only commits the
    // field and the window stays open.
    void SetTextEditReturnClosesDialog(bool closes) { m_textEditReturnCloses = closes; }
    bool GetTextEditReturnClosesDialog() const { return m_textEditReturnCloses; }
    // The window's close box; by default as Escape.
    virtual void RequestClose() { RequestCancel(); }

    // A modal session that does not block: the window opens modally and
    // BeginModal returns; ModalDuring lets the window handle the events
    // that are waiting, once (without a presenter it calls the scripted
    // driver); EndModal closes the window. The application's own posted
    // calls, idle time and quit requests wait while the window pumps.
    virtual void BeginModal();
    virtual void ModalDuring();
    virtual void EndModal();
    bool InModalSession() const { return m_session; }

    // The function handed each platform event of the window (kept for
    // callers; the Qt front passes none).
    using ClientOSEventFunc = void (*)(void*);
    void UI_SetClientOSEventFunc(ClientOSEventFunc func) { m_clientOSEventFunc = func; }
    ClientOSEventFunc UI_GetClientOSEventFunc() const { return m_clientOSEventFunc; }

    // The screen side.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        // Shows the dialog modally and returns when it has closed.
        virtual void RunModal(UI_Dialog& dialog) = 0;
        // The dialog closed (the nested loop ends).
        virtual void Closed(UI_Dialog& dialog) = 0;
        // The modal session that does not block (see BeginModal).
        virtual void BeginSession(UI_Dialog&) {}
        virtual void PumpSession(UI_Dialog&) {}
        virtual void EndSession(UI_Dialog&) {}
    };
    // Both answer the one they replace; null or empty: none.
    static Presenter* SetPresenter(Presenter* presenter);
    using ScriptedDriver = std::function<void(UI_Dialog&)>;
    static ScriptedDriver SetScriptedModalDriver(ScriptedDriver driver);
    static bool HasPresenter();
    static bool HasScriptedModalDriver();
    // An unattended run (the command line's --quit-after-load): no one
    // answers a window on the screen.
    static void SetUnattended(bool unattended);
    static bool IsUnattended();
    // The screen's size that Center uses without a presenter.
    static constexpr int kHeadlessScreenWidth = 1400;
    static constexpr int kHeadlessScreenHeight = 900;

private:
    void Close(int result);

    std::u16string m_title;
    UI_ViewP m_content;
    int m_left = 0;
    int m_top = 0;
    int m_centerCount = 0;
    bool m_running = false;
    bool m_session = false;
    bool m_closed = false;
    bool m_textEditReturnCloses = true;
    int m_result = 0;
    std::function<void()> m_cancelRequest;
    ClientOSEventFunc m_clientOSEventFunc = nullptr;
};

// Finds a view by node ID below (and including) a view; null when none.
UI_View* FindViewByID(UI_View& root, const std::string& id);
// The first text button below a view with the default (or cancel) mark.
UI_TextButton* FindMarkedButton(UI_View& root, bool defaultButton);
// The dialog window a view lies in; null when none.
UI_Dialog* EnclosingDialog(UI_View* view);

// Whether a modal window is open: on screen the platform's answer (the Qt
// front installs it), headless a dialog running modally or in a modal
// session. An empty query restores the headless answer.
bool IsModalWindowOpen();
void SetModalWindowQuery(std::function<bool()> query);

} // namespace nubraui::controls
