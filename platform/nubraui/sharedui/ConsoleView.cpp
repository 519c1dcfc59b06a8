/*
 * Keeps a capped text log in a read-only control and runs typed command lines into it. Posted text
 * and command echoes both pass through AppendUnits, which records the length of each line in
 * UTF-16 units while the control holds the text itself. The notice, the kept lines and the partial
 * line must add up to the control's text, because DropOldestLines cuts the front by those counts
 * alone.
 */
#include "nubraui/sharedui/ConsoleView.h"

#include <algorithm>
#include <numeric>

#include "nubraui/ui/NodeBuilder.h"
#include "revozodod/Console.h"
#include "revozodod/Locale.h"
#include "revozodod/Streams.h"
#include "revozodod/UTF.h"

namespace nubraui::sharedui {

using controls::UI_TextEdit;

ConsoleView::ConsoleView(const drawbot::DrawSupplier*)
    : m_pane(std::make_shared<controls::UI_LayoutSubView>()),
      m_output(std::make_shared<UI_TextEdit>(UI_TextEdit::kMultiLine | UI_TextEdit::kReadOnly)),
      m_entry(std::make_shared<UI_TextEdit>())
{
    m_output->SetNodeID(kOutputControlID);
    m_entry->SetNodeID(kEntryLineID);
    m_pane->AppendChild(m_output);
    AppendChild(m_pane);
    AppendChild(m_entry);
    m_entry->NotifyWhenChanged([this](controls::UI_ControlChangedMessage* message) {
        // A commit also comes when the focus leaves the field; only Return may run the line.
        if (!message || message->kind != controls::kChangeCommitted ||
            m_entry->GetCommitReason() != UI_TextEdit::kCommitReturn)
            return;
        const std::u16string line = m_entry->GetText();
        m_entry->SetText({});
        RunCommandLine(line);
    });
    Layout();
}

ConsoleView::~ConsoleView() = default;

void ConsoleView::ShowView(int state)
{
    if (state < kConsoleView || state > kOutputView)
        return;
    m_state = state;
    Layout();
}

void ConsoleView::UI_SizeChanged()
{
    Layout();
}

void ConsoleView::Layout()
{
    const ui::RectF bounds = UI_GetLocalRectF();
    const bool console = m_state == kConsoleView;
    // A view lower than the entry line gives it the whole height: at height 10 the entry line gets
    // 10 and the output 0 instead of -14.
    const float entry = console ? std::min(kEntryLineHeight, bounds.height) : 0;
    m_pane->SetFrame({0, 0, bounds.width, bounds.height - entry});
    m_output->SetFrame({0, 0, bounds.width, bounds.height - entry});
    m_entry->SetFrame({0, bounds.height - entry, bounds.width, entry});
    m_entry->SetVisible(console);
    Redraw();
}

std::u16string ConsoleView::DroppedLinesNotice(std::int64_t dropped)
{
    if (dropped <= 0)
        return {};
    std::u16string text = revozodod::config::Localizer::Get().GetLocalizedString(
        "$$$/nubraui/sharedui/ConsoleView/LinesDropped=(@0 earlier lines were dropped)");
    const std::u16string count = revozodod::utility::UTF8to16(std::to_string(dropped));
    // A translation without @0 is used as it stands, without the count.
    if (const size_t at = text.find(u"@0"); at != std::u16string::npos)
        text.replace(at, 2, count);
    return text + u"\n";
}

void ConsoleView::PostBuffer(std::string_view utf8)
{
    if (utf8.empty())
        return;
    AppendUnits(revozodod::utility::UTF8to16(utf8));
}

void ConsoleView::AppendUnits(std::u16string_view text)
{
    if (text.empty())
        return;
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find(u'\n', from);
        if (end == std::u16string_view::npos) {
            m_partial += text.size() - from;
            break;
        }
        // The length takes in what earlier posts left and the line feed: "first\nsec" stores 6 and
        // leaves 3 units, then "ond\n" stores 3 + 3 + 1 = 7.
        m_lines.push_back(static_cast<std::uint32_t>(m_partial + end + 1 - from));
        m_partial = 0;
        from = end + 1;
    }
    // Has to come before the trim, whose unit count already includes the lines of this text.
    m_output->AppendText(text);
    if (GetLineCount() > std::max<std::int64_t>(kMaxLineCount, 1))
        DropOldestLines();
}

void ConsoleView::DropOldestLines()
{
    // Down to fifteen sixteenths of the limit: the copy this takes is made
    // once every limit / 16 lines.
    const std::int64_t limit = std::max<std::int64_t>(kMaxLineCount, 1);
    // A limit of 32 keeps 30, so the next trim comes three lines later. Below 16 the sixteenth is
    // 0 and the trim goes down to the limit itself.
    const std::int64_t keep = std::max<std::int64_t>(limit - limit / 16, 1);
    size_t units = 0;
    std::int64_t dropped = 0;
    // The partial line has no entry in m_lines, so it is never dropped.
    while (!m_lines.empty() && GetLineCount() > keep) {
        units += m_lines.front();
        m_lines.pop_front();
        ++dropped;
    }
    if (dropped == 0)
        return;
    m_dropped += dropped;
    const std::u16string notice = DroppedLinesNotice(m_dropped);
    // One edit takes out the old notice together with the dropped lines, so m_noticeUnits must
    // still hold the old notice's length here.
    m_output->ReplaceTextFront(m_noticeUnits + units, notice);
    m_noticeUnits = notice.size();
}

std::int64_t ConsoleView::GetLineCount() const
{
    return static_cast<std::int64_t>(m_lines.size()) + (m_partial > 0 ? 1 : 0);
}

std::u16string ConsoleView::GetOutput() const
{
    return m_output->GetText();
}

void ConsoleView::ClearOutput()
{
    m_lines.clear();
    m_partial = 0;
    // A length left over from the old notice would make the next trim cut into kept lines.
    m_noticeUnits = 0;
    m_dropped = 0;
    m_output->SetText({});
}

void ConsoleView::RunCommandLine(const std::u16string& line)
{
    std::u16string trimmed = line;
    while (!trimmed.empty() && (trimmed.back() == u' ' || trimmed.back() == u'\t' || trimmed.back() == u'\r'))
        trimmed.pop_back();
    const size_t first = trimmed.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return;
    trimmed.erase(0, first);
    // A line that ends without a line feed gets one before the echo.
    std::u16string echo = m_partial > 0 ? u"\n" : u"";
    echo += u"> " + trimmed + u"\n";
    // Posted before the command runs, so that anything posted meanwhile stands below the echo.
    AppendUnits(echo);
    revozodod::oUTF16StringStream out;
    std::u16string result;
    if (revozodod::console::CommandRegistry::ExecuteCommandLine(trimmed, out)) {
        result = out.str();
    } else {
        std::u16string text = revozodod::config::Localizer::Get().GetLocalizedString(
            "$$$/nubraui/sharedui/ConsoleView/NoCommand=No console command \"@0\".");
        const std::u16string name = trimmed.substr(0, trimmed.find_first_of(u" \t"));
        if (const size_t at = text.find(u"@0"); at != std::u16string::npos)
            text.replace(at, 2, name);
        result = text;
    }
    // The line feed lets the next post start on a line of its own; an empty result stays empty and
    // posts nothing.
    if (!result.empty() && result.back() != u'\n')
        result += u'\n';
    AppendUnits(result);
}

} // namespace nubraui::sharedui
