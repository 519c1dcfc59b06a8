// The toolkit's console view: the text the program writes to it, kept line
// by line and shown in a read-only text control (id "ConsoleOut", the only
// control of the view's first child), and in the console view state below
// it the developer console's entry line ("ConsoleIn"): a line committed
// with Return runs as a console command
// (revozodod::console::CommandRegistry::ExecuteCommandLine) and is posted
// with its output.
//
// View states: 1 console view (the output and the entry line), 2 debug
// database view and 3 trace volume view (they show the output alone here),
// 4 output view (the output alone). A new view is in the console view.
//
// Lines: a line ends with a line feed; text after the last one counts as a
// line too. The view keeps at most kMaxLineCount lines (class-wide): a post
// that goes past it drops the oldest lines, a sixteenth of the limit at a
// time so that each post costs the same, and the text then begins with one
// line saying how many lines were dropped so far (counted since the last
// clearing, never among the kept lines).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "nubraui/controls/Controls.h"

namespace nubraui::drawbot {
class DrawSupplier;
}

namespace nubraui::sharedui {

class ConsoleView : public controls::UI_View {
public:
    enum ViewState : int {
        kConsoleView = 1,
        kDebugDatabaseView = 2,
        kTraceVolumeView = 3,
        kOutputView = 4,
    };
    static constexpr const char* kOutputControlID = "ConsoleOut";
    static constexpr const char* kEntryLineID = "ConsoleIn";
    static constexpr float kEntryLineHeight = 24;

    // The most lines a console view keeps.
    static inline std::int64_t kMaxLineCount = 1000000;

    explicit ConsoleView(const drawbot::DrawSupplier* supplier = nullptr);
    ~ConsoleView() override;

    // States outside 1 to 4 change nothing.
    void ShowView(int state);
    int GetVisibleView() const { return m_state; }

    // Appends the text (UTF-8, each post whole: ill-formed bytes become
    // U+FFFD), lines and all.
    void PostBuffer(std::string_view utf8);
    std::u16string GetOutput() const;
    void ClearOutput();

    // The lines kept now, and those dropped since the last clearing.
    std::int64_t GetLineCount() const;
    std::int64_t GetDroppedLineCount() const { return m_dropped; }
    // The text that names the dropped lines ("" while none were).
    static std::u16string DroppedLinesNotice(std::int64_t dropped);

    // Runs a line of the developer console: the line after "> ", then what
    // the command wrote (or that no command has the name).
    void RunCommandLine(const std::u16string& line);

    const controls::UI_ViewP& GetOutputPane() const { return m_pane; }
    const controls::UI_TextEditP& GetOutputControl() const { return m_output; }
    const controls::UI_TextEditP& GetEntryLine() const { return m_entry; }

    // The output fills the view; the entry line (console view only) runs
    // along its bottom.
    void UI_SizeChanged() override;
    void UI_Draw(drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event) override { return DispatchMouseToChild(event); }

private:
    void Layout();
    void AppendUnits(std::u16string_view text);
    void DropOldestLines();

    controls::UI_ViewP m_pane;
    controls::UI_TextEditP m_output;
    controls::UI_TextEditP m_entry;
    int m_state = kConsoleView;
    // The units of each complete line kept (its line feed included), the
    // units after the last line feed, and those of the notice at the front.
    std::deque<std::uint32_t> m_lines;
    std::size_t m_partial = 0;
    std::size_t m_noticeUnits = 0;
    std::int64_t m_dropped = 0;
};

} // namespace nubraui::sharedui
