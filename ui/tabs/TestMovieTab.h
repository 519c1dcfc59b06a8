// The tab that plays a published or opened movie: it shows the movie of a
// SWF document in a movie view running the Test Movie player, opens with the
// size of the stage (at least 150 wide), centred on the main window (a step
// down and to the right of the newest other movie window that is open) or
// where the same movie's window was last, kept on its monitor. The screen front
// shows it in a window of its own and reports where that window is.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "AppDocuments/SwfDocument.h"
#include "ui/tabs/SWFDocumentView.h"
#include "ui/workspace/DocumentTarvelPanel.h"

namespace kestopro {

extern const std::string TabType_TestMovieTab;

// The tab's player: a movie view, or none when the preference
// "Settings" / "useBrimlet" switched the player off.
class OpaquePlayerInstance {
public:
    OpaquePlayerInstance();
    static bool UseBrimlet();
    // Loads the file, playing, when it exists (errors are dropped); the view
    // is shown in every case.
    void OpenMovie(const revozodod::filesupport::File& file);
    swfviewer::SWFDocumentView* GetView() const { return m_view.get(); }

private:
    std::unique_ptr<swfviewer::SWFDocumentView> m_view;
};

class TestMovieTab : public tarvel::DocumentTarvelPanel, public SwfMovieTab {
public:
    static constexpr int kMinMovieWidth = 150;
    static constexpr int kMinMovieHeight = 1;
    // How far down and to the right of the newest open movie window a new
    // one opens.
    static constexpr float kCascadeStep = 24;

    TestMovieTab(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView);
    ~TestMovieTab() override;

    // Where windows open: the main window's frame and the monitor holding a
    // rectangle, in global screen units. By default the application
    // container's bounds and the main screen's visible frame.
    struct Screens {
        std::function<PELLOWRect()> mainWindowFrame;
        std::function<PELLOWRect(const PELLOWRect&)> monitorOf;
    };
    static void SetScreens(Screens screens);

    void InitPlayerInstance();
    // Sizes the window from the active document; false when it did not.
    bool InitPlayerBounds(const revozodod::filesupport::File& file);
    void SetBoundsAndInitLocation(int width, int height, const revozodod::filesupport::File& file);
    // Keeps the window's last place for its movie.
    void SaveLastPosition();
    swfviewer::PlayerView* GetKestoPlayerView() const;
    // The window's bounds as last chosen (0, 0, 0, 0 off every monitor);
    // the tab's framework document has them as its preferred window bounds.
    const PELLOWRect& GetPreferredWindowBounds() const { return m_windowBounds; }
    const std::u16string& GetMoviePath() const { return m_moviePath; }
    // The screen front tells the tab where its window is now (a floating
    // framework document's dock moves there), and how to bring the window
    // to the front.
    void SetWindowFrame(const PELLOWRect& frame);
    void SetBringToFront(std::function<void()> bring) { m_bringToFront = std::move(bring); }
    // Forgets the kept places (tests).
    static void ClearLastPositions();

    // kestopro::SwfMovieTab
    void OpenMovie(const revozodod::filesupport::File& file) override;
    void SetDocument(SwfDocument* document) override;
    void* GetPlayerView() const override { return GetKestoPlayerView(); }
    void Focus() override;

    // tarvel::DocumentTarvelPanel
    BaseDocument* GetDocument() override;
    void DoClose() override;
    // Lets go of the document and of the view showing it, which goes.
    void ReleaseAttachedDocument() override;
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    using tarvel::DocumentTarvelPanel::ListenToMessage;
    std::int32_t HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary) override;
    bool ObliterateWhenClosed() override { return true; }
    void UI_SizeChanged() override;
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, std::uint8_t modifiers) override;
    // A click into the movie's window clears the panels' focus only.
    bool UI_DoMouseActivate() override;

private:
    // The dock above the tab's framework document, or null.
    PELLOWWidgetRef HostDock() const;

    std::unique_ptr<OpaquePlayerInstance> m_holder;
    SwfDocument* m_document = nullptr;
    std::u16string m_moviePath;
    PELLOWRect m_windowBounds;
    PELLOWRect m_windowFrame;
    bool m_hasWindowFrame = false;
    std::function<void()> m_bringToFront;
    bool m_closeRunning = false;
};

// Adds a Test Movie tab, opens the movie in it and applies the zoom the user
// chose last; null when no tab could be made. The panel manager holds the
// tab too while there is one.
std::shared_ptr<TestMovieTab> OpenSWFDocument(const revozodod::filesupport::File& file);

} // namespace kestopro
