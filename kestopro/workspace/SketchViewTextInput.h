// The input-method client of the stage node while a classic text is edited:
// it keeps the marked (composed, not yet committed) text the input method
// shows, puts marked and committed text into the edited text through the
// view, decides which key-downs the input method has, and answers the
// rectangle of the character cell that the candidates are placed by. The
// stage node makes one when the caret starts and drops it when the caret
// stops; the toolkit's scroll view hands it the input method's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "nubraui/ui/SubView.h"

class TarvelSketchView;

class SketchViewTextInput
{
public:
    explicit SketchViewTextInput(TarvelSketchView* node);
    virtual ~SketchViewTextInput() = default;
    SketchViewTextInput(const SketchViewTextInput&) = delete;
    SketchViewTextInput& operator=(const SketchViewTextInput&) = delete;

    // A composition is shown (the marked range is not empty).
    virtual bool IsCompositionActive() const;
    // Commits a pending composition as typed text and ends it.
    virtual void CommitIMEText();

    // ----- The input method's calls.
    // Committed text replaces the marked text (or the selection) as typing.
    void InsertText(const std::u16string& text);
    // The composed text replaces the previous marked text and stays
    // selected, with the input method's caret `location` inside it; an
    // empty text removes the marked characters.
    void SetMarkedText(const std::u16string& text, std::int64_t location, std::int64_t length);
    // The marked characters leave the text; the composition ends.
    void UnmarkText();
    bool HasMarkedText() const { return m_markedText.has_value(); }
    // (0, length) of the marked text; (kNotFound, 0) without one.
    std::int64_t MarkedLocation() const;
    std::int64_t MarkedLength() const;
    static constexpr std::int64_t kNotFound = INT64_MAX;

    // A key-down while a classic text is edited; true: consumed. Without a
    // composition Escape ends the edit and the text keys (Return, Delete,
    // Enter, Home, Forward Delete, End, the arrows) go to the view's text
    // keys; other keys go the node's ordinary way (Command keys and the
    // function keys to the menus, letters as typed characters). During a
    // composition the input method has every key: none reaches the text.
    bool DispatchKeyDown(const nubraui::ui::KeyboardEvent& event);

    // The character cell at the caret in the node's device pixels: one cell
    // of the style's size, for vertical text (or a cell that would reach
    // below the view) 30 pixels to the right of it. An edited rich text
    // container's cell is where the stage lays out the start of its
    // selection. False without marked text or an edited text.
    bool CandidateRect(nubraui::ui::RectF& out) const;

private:
    void ClearMarkedText();

    TarvelSketchView* m_node;
    std::optional<std::u16string> m_markedText;
    std::int64_t m_markedLocation = kNotFound;
    std::int64_t m_markedLength = 0;
};
