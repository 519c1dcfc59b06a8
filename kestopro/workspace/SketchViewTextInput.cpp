#include "kestopro/workspace/SketchViewTextInput.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "ObjectStore/TextStyle.h"
#include "kestopro/workspace/TarvelSketchView.h"

using nubraui::ui::KeyboardEvent;

namespace {

constexpr int16_t kInputKeyEscape = 53;
// The candidates stand this far to the right of a vertical text's cell.
constexpr float kInputCandidateShift = 30.0f;

// The keys the view's text keys take while nothing is composed.
bool InputTextKey(int16_t code)
{
    switch (code) {
    case 36:  // Return
    case 51:  // Delete
    case 76:  // Enter
    case 115: // Home
    case 117: // Forward Delete
    case 119: // End
    case 123: // Left
    case 124: // Right
    case 125: // Down
    case 126: // Up
        return true;
    default:
        return false;
    }
}

// The laid-out text of a rich text container's flow that shows the start
// of the container's selection, its selection set there and its matrix
// placing it as the stage does (the container's, in by the two-pixel
// gutter) until Restore.
struct RichCell
{
    CPicText* text = nullptr;
    MATRIX matrix{};
    int start = 0, end = 0;
    void Restore()
    {
        text->matrix = matrix;
        text->SetSelection(start, end);
    }
};

std::optional<RichCell> RichCellOf(CPicObj* edited)
{
    if (!edited || !edited->IsPicVeldsparText())
        return std::nullopt;
    const std::vector<veldspar2classic::ShownSelection> shown =
        veldspar2classic::SelectionInChain(static_cast<CPicVeldsparText*>(edited));
    if (shown.empty() || !shown.front().text || !shown.front().container)
        return std::nullopt;
    const veldspar2classic::ShownSelection& first = shown.front();
    RichCell cell;
    cell.text = first.text;
    cell.matrix = first.text->matrix;
    first.text->GetSelection(&cell.start, &cell.end);
    first.container->GetMatrix(&first.text->matrix);
    first.text->matrix.tx += 40;
    first.text->matrix.ty += 40;
    first.text->SetSelection(first.from, first.from);
    return cell;
}

CString InputString(const std::u16string& text)
{
    return CString(text.c_str());
}

} // namespace

SketchViewTextInput::SketchViewTextInput(TarvelSketchView* node) : m_node(node) {}

bool SketchViewTextInput::IsCompositionActive() const
{
    return MarkedLength() != 0;
}

std::int64_t SketchViewTextInput::MarkedLocation() const
{
    return m_markedText ? 0 : kNotFound;
}

std::int64_t SketchViewTextInput::MarkedLength() const
{
    return m_markedText ? static_cast<std::int64_t>(m_markedText->size()) : 0;
}

void SketchViewTextInput::ClearMarkedText()
{
    m_markedText.reset();
    m_markedLocation = kNotFound;
    m_markedLength = 0;
}

void SketchViewTextInput::InsertText(const std::u16string& text)
{
    // The text goes in as ordinary typing over the marked text; a failure
    // is rolled back by the view's step and still ends the composition.
    if (m_node)
        m_node->IMEChangeText(InputString(text), false, 0);
    ClearMarkedText();
}

void SketchViewTextInput::SetMarkedText(const std::u16string& text, std::int64_t location, std::int64_t length)
{
    m_markedText.reset();
    m_markedLocation = location;
    m_markedLength = length;
    if (text.empty()) {
        UnmarkText();
        return;
    }
    m_markedText = text;
    if (m_node)
        m_node->IMEChangeText(InputString(text), true, static_cast<int>(std::clamp<std::int64_t>(location, 0, INT32_MAX)));
}

void SketchViewTextInput::UnmarkText()
{
    ClearMarkedText();
    if (m_node)
        m_node->IMEChangeText(CString(), true, 0);
}

void SketchViewTextInput::CommitIMEText()
{
    if (m_markedText) {
        const std::u16string marked = *m_markedText;
        InsertText(marked);
    }
    ClearMarkedText();
}

bool SketchViewTextInput::DispatchKeyDown(const KeyboardEvent& event)
{
    if (event.GetAction() != KeyboardEvent::kPress || !m_node)
        return false;
    if (IsCompositionActive())
        return true;
    if (event.GetModifiers() & nubraui::ui::kModCommand)
        return false;
    const int16_t code = event.GetKeyCode();
    if (code == kInputKeyEscape) {
        // Ending the edit drops this client: nothing of it is touched after.
        m_node->OnCancelEdit();
        return true;
    }
    if (InputTextKey(code))
        return m_node->DoOnKeyDownForText(event);
    return false;
}

bool SketchViewTextInput::CandidateRect(nubraui::ui::RectF& out) const
{
    out = nubraui::ui::RectF{};
    if (!m_markedText || !m_node)
        return false;
    CPicText* text = m_node->GetActivePicText();
    // An edited rich text container: the laid-out text that shows the
    // start of its selection, placed as the stage places it.
    std::optional<RichCell> rich;
    if (!text && (rich = RichCellOf(m_node->ActiveText())))
        text = rich->text;
    if (!text)
        return false;
    SRECT cell;
    m_node->SelectionBounds(&cell, false);
    int start = 0, end = 0;
    text->GetSelection(&start, &end);
    const bool vertical = text->IsVertical();
    if (start < text->GetLength()) {
        SPOINT caret{0, 0};
        text->GetSelectionLoc(&caret);
        CTextStyle style;
        text->GetStyleFromPos(&style, start);
        cell = SRECT{caret.x, caret.x, caret.y, caret.y};
        if (!vertical)
            cell.ymax = caret.y + style.size;
        else if (!text->IsFlowReversed())
            cell.xmax = caret.x + style.size;
    }
    if (rich)
        rich->Restore();
    MATRIX toDevice;
    m_node->DocToDevice(&toDevice, true, false);
    SRECT device;
    MatrixTransformRect(&toDevice, &cell, &device);
    out.x = static_cast<float>(device.xmin);
    out.y = static_cast<float>(device.ymin);
    out.width = static_cast<float>(device.xmax - device.xmin);
    out.height = static_cast<float>(device.ymax - device.ymin);
    const SRECT screen = m_node->GetScreenRect();
    const float viewHeight = static_cast<float>(screen.ymax - screen.ymin);
    out.height = std::min(out.height, viewHeight);
    if (out.y + out.height > viewHeight) {
        // A cell that would reach below the view sits on its bottom edge,
        // the candidates beside it.
        out.y = viewHeight - out.height;
        out.x = static_cast<float>(device.xmax) + kInputCandidateShift;
    } else if (vertical) {
        out.x = static_cast<float>(device.xmax) + kInputCandidateShift;
    }
    return true;
}
