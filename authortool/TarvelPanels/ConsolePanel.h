// The Output panel (panel 383, "Output"): every text of the application's
// trace host — a movie's trace lines during Test Movie, the movie builder's
// warnings, the lines of publishing, of scripts and of the rest of the
// program. It holds no text of its own: the toolkit's console view keeps
// the lines in its read-only text control "ConsoleOut"; the panel adds its
// flyout and context menus, the choice between the console view's output
// view (4) and console view (1, the developer console's entry line below
// the output, offered while the preference "OutputPanel" / "Show Console
// Panel" is not 0), the text's font (the code editor's, at "Editor Font
// Size" + 3) and the visible view in the workspace layout
// ("ConsoleViewState"; older layouts keep "DisplayConsoleView").
//
// At most one Output panel exists; GetInstance answers it. Closing its tab
// hides it: the panel, its text and its Show Output setting stay.
//
// The view keeps the last ConsolePanel::kKeptLines lines of output: a
// movie that traces in a loop would otherwise fill the memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Utility/TraceHost.h"
#include "nubraui/controls/Controls.h"
#include "ui/pellow/PellowPanel.h"

namespace nubraui::sharedui {
class ConsoleView;
}

namespace kestoauth {

extern const std::string kConsoleOut;

class ConsolePanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 383;
    // The menu commands.
    static constexpr unsigned kCopyCommand = 34842;
    static constexpr unsigned kClearCommand = 34843;
    static constexpr unsigned kShowOutputCommand = 34844;
    static constexpr unsigned kOutputViewCommand = 13;
    static constexpr unsigned kConsoleViewCommand = 10;
    // The views the panel may offer.
    static constexpr std::uint32_t kOfferConsoleView = 1;
    static constexpr std::uint32_t kOfferOutputView = 8;
    static constexpr const char* kViewStatePropertyKey = "ConsoleViewState";
    static constexpr const char* kDisplayConsoleViewPropertyKey = "DisplayConsoleView";
    static constexpr std::int64_t kKeptLines = 1000000;

    ConsolePanel(pellowhost::ITabType tabType, std::u16string title, std::uint32_t offeredViews, int initialViewState);
    ~ConsolePanel() override;
    // The panel factory's maker: both views offered, initial state 4.
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    // The one Output panel, or null.
    static ConsolePanel* GetInstance() { return s_instance; }

    // The trace host's operations. Posted text (UTF-16, its own line ends)
    // is dropped while Show Output is off.
    void PostBuffer(const std::u16string& text);
    std::u16string GetOutput() const;
    void ClearOutput();

    // The menu commands: Copy (everything when nothing is selected, which
    // stays selected), Clear, Show Output, and the two views.
    void CopyOutput();
    bool IsPostingEnabled() const { return m_posting; }
    std::uint32_t GetOfferedViews() const { return m_offeredViews; }
    int GetConsoleOption() const { return m_consoleOption; }
    int GetVisibleView() const;
    nubraui::sharedui::ConsoleView* GetConsoleView() const { return m_console.get(); }
    const nubraui::controls::UI_TextEditP& GetOutputControl() const { return m_output; }
    // Copy and Clear, for a context-menu click.
    pellowhost::FlyoutMenu BuildContextMenu();
    void RunContextMenu(nubraui::ui::PointF at);

    // ----- Panel.
    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    bool ShouldGrayForView() override { return false; }
    void DoLoadStateData(const revozodod::proplist::PropList& properties) override;
    void DoSaveStateData(revozodod::proplist::PropList& properties) override;
    bool ObliterateWhenClosed() override { return false; }
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned command) override;
    std::u16string GetHelpID() override { return u"HELPID_PANEL_OUTPUT"; }
    std::int32_t HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void UI_SizeChanged() override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

private:
    void ShowView(int state);

    std::shared_ptr<nubraui::sharedui::ConsoleView> m_console;
    nubraui::controls::UI_TextEditP m_output;
    std::uint32_t m_offeredViews;
    int m_consoleOption = 0;
    bool m_posting = true;

    static inline ConsolePanel* s_instance = nullptr;
};

// Appends an item with the localised text of a key to the menu.
void AddFlyoutMenuItem(pellowhost::FlyoutMenu& menu, const char* key, unsigned id, bool enabled);

// The trace host's handler in the application: every text goes to the
// Output panel, which is opened first when it is not shown (and brought to
// the front when the host asked for that and it is not the focused tab);
// clearing clears it; saving writes its text as UTF-8 to the file,
// appending or truncating, a new or empty file beginning with EF BB BF
// unless `noByteOrderMark` (the host's third flag) is set; while no panel
// exists the text written since the last clear is saved. A handler
// installed before this one hears the lines too (the standard output's
// does not), and is put back when this one goes.
class OutputPanelTraceHandler : public kestoprocore::trace::TraceHandler {
public:
    OutputPanelTraceHandler();
    ~OutputPanelTraceHandler() override;
    OutputPanelTraceHandler(const OutputPanelTraceHandler&) = delete;
    OutputPanelTraceHandler& operator=(const OutputPanelTraceHandler&) = delete;

    void HandleAppendString(const std::u16string& text) override;
    void HandleClear() override;
    void HandleBringOutputWinToTopOnNextFlush(bool bringToTop) override;
    bool HandleSaveTextFile(const std::u16string& path, bool append, bool noByteOrderMark) override;

    // Writes the text to the file as UTF-8 (see above); false when the file
    // cannot be written. A truncating write goes beside the file and is
    // renamed over it, so a failure keeps the old file.
    static bool WriteOutputFile(const std::u16string& path, const std::u16string& text, bool append,
                                bool noByteOrderMark);

private:
    kestoprocore::trace::TraceHandler* m_previous = nullptr;
    bool m_bringToTop = false;
    // The text written while no panel could show it, until a clear.
    std::u16string m_unshown;
};

// Window > Output builds the panel (an empty registration takes it away).
void RegisterOutputPanel();
void UnregisterOutputPanel();

} // namespace kestoauth
