// Typing into the edited text on the stage: characters, Delete and Forward
// Delete, and the caret and selection keys. Every key is its own
// transaction; the typing ones share one kind so that a run of them merges
// into one "Text Change" step. A rich text container's text lives in the
// live stage's layout engine: its keys go there, each edit recorded in the
// typing step as one of the stage's own undo steps, and the container keeps
// the stage's markup in the same step, so that every saved form holds what
// was typed.
#include "SketchView/SketchView.h"

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "mivrel/Exceptions.h"
#include <algorithm>
#include <string>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/TextStyle.h"
#include "ksadocmodel/messaging/src/Messages.h"

using nubraui::ui::KeyboardEvent;

namespace {

constexpr int kTypingEditSelectText = 91;
constexpr int kTypingEditTextChange = 163;
constexpr int kTypingEditSelectAllText = 92;
// A new step; a step merged into the previous one of the same kind and type.
constexpr int kTypingKindNewStep = 256;
constexpr int kTypingKindMergedTyping = 257;

constexpr int16_t kTypingKeyReturn = 36, kTypingKeyTab = 48, kTypingKeySpace = 49, kTypingKeyDelete = 51, kTypingKeyEnter = 76,
                  kTypingKeyHome = 115, kTypingKeyPageUp = 116, kTypingKeyForwardDelete = 117, kTypingKeyEnd = 119, kTypingKeyPageDown = 121,
                  kTypingKeyLeft = 123, kTypingKeyRight = 124, kTypingKeyDown = 125, kTypingKeyUp = 126;

// Caret directions of CPicText::Arrow.
enum TypingArrowCode : int {
    kTypingArrowUp = 0, kTypingArrowLeft = 1, kTypingArrowRight = 2, kTypingArrowWordLeft = 3, kTypingArrowWordRight = 4, kTypingArrowDown = 5,
    kTypingArrowLineStart = 6, kTypingArrowLineEnd = 7, kTypingArrowTextStart = 8, kTypingArrowTextEnd = 9, kTypingArrowPageUp = 10,
    kTypingArrowPageDown = 11
};

bool TypingKeyHeld(const KeyboardEvent& event, uint8_t bit)
{
    return (event.GetModifiers() & bit) != 0;
}

// The busy cursor stays away for one key.
struct TypingBusySuppressed {
    TypingBusySuppressed() { ks::Cursor::SuppressBusy(); }
    ~TypingBusySuppressed() { ks::Cursor::RestoreBusy(); }
};

// Runs an edit in a transaction on the view's page; an exception rolls the
// edit back and the key still counts as used.
template <class Edit>
void RunTypingKeyStep(CSketchView& view, int kind, int editType, Edit&& edit)
{
    TryAsUndoStep(view.GetPage(), TransactionDescriptor(editType), edit, kind);
}

TransactionDescriptor* LatestTypingStepOfType(CSketchView& view, int editType)
{
    CSketchDoc* doc = view.GetDocument();
    const TransactionDescriptor* found = doc ? doc->GetNextRepeatDescriptorForType(editType) : nullptr;
    return const_cast<TransactionDescriptor*>(found);
}

// The edited rich text container, brought onto its document's live stage
// when it is not there yet (a view drawn without the live stage shows it
// nowhere); null when the edited text is no container or no live stage
// lays it out.
CPicVeldsparText* EditedRichText(CPicObj* edited)
{
    if (!edited || !edited->IsPicVeldsparText())
        return nullptr;
    auto* text = static_cast<CPicVeldsparText*>(edited);
    if (!text->getVeldsparPreviewManager()) {
        CDocumentModel* doc = text->OwnerModel();
        IStagePlayer* player = doc ? doc->GetStagePlayerManager().GetPlayer(true) : nullptr;
        if (!player)
            return nullptr;
        player->InitializeVeldspar(true);
        text->PrepareForPlayer(player);
    }
    return text->getVeldsparPreviewManager() ? text : nullptr;
}

// A container's text (paragraphs end with U+000D) and its selection: the
// anchor, where a Shift move started, and the caret, which moves.
struct RichSelection {
    std::u16string text;
    int anchor = 0, caret = 0;
    int Size() const { return static_cast<int>(text.size()); }
    int Low() const { return std::min(anchor, caret); }
    int High() const { return std::max(anchor, caret); }
};

RichSelection RichSelectionOf(CPicVeldsparText* text)
{
    RichSelection s;
    s.text = VeldsparDozade::getTextInFlow(text, false, false).Str();
    s.anchor = std::clamp(VeldsparDozade::getStartSelection(text), 0, s.Size());
    s.caret = std::clamp(VeldsparDozade::getEndSelection(text), 0, s.Size());
    return s;
}

// Where a caret key that moves along the text puts the caret of a
// container's text. (Moves to a line's ends, from line to line and by
// pages take the laid-out lines, below.)
int RichCaretTarget(const RichSelection& s, int direction, bool extend)
{
    const int size = s.Size();
    const bool collapses = !extend && s.Low() != s.High();
    const int i = s.caret;
    switch (direction) {
    case kTypingArrowLeft:
        return collapses ? s.Low() : std::max(0, i - 1);
    case kTypingArrowRight:
        return collapses ? s.High() : std::min(size, i + 1);
    // By words in the text's own order, from the range's start (back) or
    // end (on) when a range collapses.
    case kTypingArrowWordLeft:
        return veldspar2classic::WordMove(s.text, collapses ? s.Low() : i, true);
    case kTypingArrowWordRight:
        return veldspar2classic::WordMove(s.text, collapses ? s.High() : i, false);
    case kTypingArrowTextStart:
        return 0;
    case kTypingArrowTextEnd:
        return size;
    default:
        return i;
    }
}

// Where a caret key puts the caret of a container laid out in columns:
// Up and Down go to the character before and after, Left to the next
// column (columns follow each other to the left) and Right to the one
// before, at the same place along the column. A move from a range without
// Shift starts from the range's end it goes towards.
int RichColumnCaretTarget(CPicVeldsparText* text, const RichSelection& s, int direction, bool extend, int* along)
{
    switch (direction) {
    case kTypingArrowUp:
        return RichCaretTarget(s, kTypingArrowLeft, extend);
    case kTypingArrowDown:
        return RichCaretTarget(s, kTypingArrowRight, extend);
    case kTypingArrowLeft:
    case kTypingArrowRight: {
        const bool next = direction == kTypingArrowLeft;
        const int from = !extend && s.Low() != s.High() ? (next ? s.High() : s.Low()) : s.caret;
        return veldspar2classic::LineMoveInChain(text, from, next ? 1 : -1, along);
    }
    default:
        return RichCaretTarget(s, direction, extend);
    }
}

// Where a caret key puts the caret of a container laid out in rows: Up
// and Down go to the laid-out line before and after (a wrapped line is a
// line of its own), on through the chain's containers and a box's
// columns, at the same place along the line. A move from a range without
// Shift starts from the range's end it goes towards. Left and Right go
// to the place shown next to the caret that way in a row of
// bidirectional text, by characters in others.
int RichRowCaretTarget(CPicVeldsparText* text, const RichSelection& s, int direction, bool extend, int* along)
{
    if ((direction == kTypingArrowLeft || direction == kTypingArrowRight) && (extend || s.Low() == s.High())) {
        const int to = veldspar2classic::SideMoveInChain(text, s.caret, direction == kTypingArrowLeft);
        if (to >= 0)
            return to;
    }
    if (direction != kTypingArrowUp && direction != kTypingArrowDown)
        return RichCaretTarget(s, direction, extend);
    const bool up = direction == kTypingArrowUp;
    const int from = !extend && s.Low() != s.High() ? (up ? s.Low() : s.High()) : s.caret;
    return veldspar2classic::LineMoveInChain(text, from, up ? -1 : 1, along);
}

// Where a caret key puts the caret of a container: Home and End go to the
// ends of the laid-out line (or column) that shows the caret, Page Up and
// Page Down a box's height of lines (a box's width of columns) on, at the
// same place along the line; the other keys as rows or columns take them.
// A page move from a range without Shift starts from the range's end it
// goes towards.
int RichKeyCaretTarget(CPicVeldsparText* text, const RichSelection& s, int direction, bool extend, int* along)
{
    switch (direction) {
    case kTypingArrowLineStart:
    case kTypingArrowLineEnd:
        return veldspar2classic::LineEndInChain(text, s.caret, direction == kTypingArrowLineEnd);
    case kTypingArrowPageUp:
    case kTypingArrowPageDown: {
        const bool up = direction == kTypingArrowPageUp;
        const int from = !extend && s.Low() != s.High() ? (up ? s.Low() : s.High()) : s.caret;
        return veldspar2classic::PageMoveInChain(text, from, up ? -1 : 1, along);
    }
    default:
        return text->IsVertical() ? RichColumnCaretTarget(text, s, direction, extend, along)
                                  : RichRowCaretTarget(text, s, direction, extend, along);
    }
}

// Whether a caret key moves the caret from line to line, keeping its place
// along the line over a run of such moves: Up and Down in rows, Left and
// Right in columns, and Page Up and Page Down.
bool RichLineMove(CPicVeldsparText* text, int direction)
{
    if (direction == kTypingArrowPageUp || direction == kTypingArrowPageDown)
        return true;
    return text->IsVertical() ? direction == kTypingArrowLeft || direction == kTypingArrowRight
                              : direction == kTypingArrowUp || direction == kTypingArrowDown;
}

// The latest "Text Change" step names the whole text, and the panels that
// show steps hear of it.
void NameTextChangeStep(CSketchView& view, const CString& whole)
{
    if (TransactionDescriptor* latest = LatestTypingStepOfType(view, kTypingEditTextChange))
        latest->SetArguments(1, whole);
    ksadocmodel::messaging::GetTransactionDescriptorUpdatedMessageBroadcaster().BroadcastMessage({});
}

// Replaces `length` characters of a container's text from `start` as a
// typing step: the stage's edit is one of its own undo steps inside it,
// and the container takes the stage's markup in the same step.
void EditRichText(CSketchView& view, CPicVeldsparText* text, const CString& with, int start, int length)
{
    TypingBusySuppressed busy;
    veldspar2classic::RememberAlong(nullptr, veldspar2classic::kNoAlong);
    RunTypingKeyStep(view, kTypingKindMergedTyping, kTypingEditTextChange, [&] {
        view.UpdateTextSel(2);
        if (with.IsEmpty())
            text->DeleteText(start, length);
        else
            text->ReplaceText(with, start, length);
        text->UpdateDataFromAS();
    });
    NameTextChangeStep(view, VeldsparDozade::getTextInFlow(text, false, false));
}

} // namespace

void CSketchView::StartNewRichText(CPicVeldsparText* container)
{
    const auto& properties = RichTextStyle().newTextProperties;
    CPicVeldsparText* text = properties ? EditedRichText(container) : nullptr;
    IStagePlayer* player = text ? text->GetPreview().player : nullptr;
    StageVeldsparPreview* preview = text ? text->getVeldsparPreviewManager() : nullptr;
    if (!player || !preview || text->GetLength() > 0)
        return;
    // Only a property the stage took made an edit to undo: one it refused
    // records nothing, so that no later edit is taken for it.
    bool changed = false;
    for (const auto& [name, value] : properties()) {
        const std::int64_t before = player->GetUndoGeneration();
        preview->SetTextPropertyValue(text->PreviewAtom(), name, value);
        if (before >= 0 && player->GetUndoGeneration() != before) {
            text->SaveVeldsparUndo(true, static_cast<long>(before));
            changed = true;
        }
    }
    if (changed) {
        text->Invalidate(CPicObj::kInvalidateSelf);
        text->stageTextChanged();
    }
}

CPicText* CSketchView::GetActivePicText()
{
    CPicObj* edited = ActiveText();
    return edited && edited->IsPicText() ? static_cast<CPicText*>(edited) : nullptr;
}

bool CSketchView::OnChar(const KeyboardEvent& event)
{
    return ActiveText() && HandleTextChar(event);
}

void CSketchView::AfterTextChange(CPicText* text)
{
    if (TransactionDescriptor* latest = LatestTypingStepOfType(*this, kTypingEditTextChange)) {
        CString whole;
        text->GetText(whole, false, 0);
        latest->SetArguments(1, whole);
    }
    ksadocmodel::messaging::GetTransactionDescriptorUpdatedMessageBroadcaster().BroadcastMessage({});
}

bool CSketchView::HandleTextChar(const KeyboardEvent& event)
{
    if (TypingKeyHeld(event, nubraui::ui::kModControl) || TypingKeyHeld(event, nubraui::ui::kModCommand))
        return false;
    const int16_t code = event.GetKeyCode();
    bool space = code == kTypingKeySpace;
    if (!event.IsPrintable()) {
        if (!space && event.GetCharacter() == u' ')
            space = true;
        if (code != kTypingKeyReturn && code != kTypingKeyTab && code != kTypingKeyEnter && !space)
            return false;
    }
    CPicText* text = GetActivePicText();
    CPicVeldsparText* rich = text ? nullptr : EditedRichText(ActiveText());
    if (!text && !rich)
        return false;
    char16_t typed = event.GetCharacter();
    if (code == kTypingKeyReturn || code == kTypingKeyEnter)
        typed = u'\r';
    else if (code == kTypingKeyTab)
        typed = u'\t';
    else if (space)
        typed = u' ';
    const CString characters = typed ? CString(std::u16string(1, typed).c_str()) : CString();
    if (rich) {
        const RichSelection s = RichSelectionOf(rich);
        if (characters.IsEmpty() && s.Low() == s.High())
            return false;
        EditRichText(*this, rich, characters, s.Low(), s.High() - s.Low());
        return true;
    }
    TypingBusySuppressed busy;
    RunTypingKeyStep(*this, kTypingKindMergedTyping, kTypingEditTextChange, [&] {
        if (!text->HasSelection())
            UpdateTextSel(2);
        text->ClearSelection();
        text->InsertChars(characters);
    });
    AfterTextChange(text);
    return true;
}

void CSketchView::DeleteTextChar(bool forward)
{
    if (CPicVeldsparText* rich = EditedRichText(ActiveText())) {
        // The selection, else the character before (after) the caret.
        const RichSelection s = RichSelectionOf(rich);
        int from = s.Low(), count = s.High() - s.Low();
        if (count == 0 && (forward ? from < s.Size() : from > 0)) {
            from -= forward ? 0 : 1;
            count = 1;
        }
        if (count > 0)
            EditRichText(*this, rich, CString(), from, count);
        return;
    }
    TypingBusySuppressed busy;
    CPicText* text = GetActivePicText();
    RunTypingKeyStep(*this, kTypingKindMergedTyping, kTypingEditTextChange, [&] {
        UpdateTextSel(2);
        if (!text)
            return;
        if (!text->HasSelection()) {
            if (text->IsVertical())
                text->Arrow(forward ? kTypingArrowDown : kTypingArrowUp, true);
            else
                text->Arrow(forward ? kTypingArrowRight : kTypingArrowLeft, true);
        }
        text->ClearSelection();
    });
    if (text)
        AfterTextChange(text);
}

void CSketchView::MoveTextCaret(int direction, bool extend)
{
    if (CPicVeldsparText* rich = EditedRichText(ActiveText())) {
        // A run of line moves keeps the place along the line the first one
        // started from, also past a shorter line; any other move or click
        // forgets it.
        const RichSelection s = RichSelectionOf(rich);
        const bool lineMove = RichLineMove(rich, direction);
        int along = veldspar2classic::RememberedAlong(rich);
        int* kept = lineMove ? &along : nullptr;
        const int to = RichKeyCaretTarget(rich, s, direction, extend, kept);
        const int anchor = extend ? s.anchor : to;
        if (anchor == s.anchor && to == s.caret)
            return;
        TypingBusySuppressed busy;
        RunTypingKeyStep(*this, kTypingKindNewStep, kTypingEditSelectText, [&] {
            veldspar2classic::SelectRecorded(rich, anchor, to);
            UpdateTextSel(0);
        });
        if (lineMove)
            veldspar2classic::RememberAlong(rich, along);
        CPicBounds bounds;
        rich->GetBounds(&bounds);
        InvalidateDocRect(&bounds.m_rect, false, false);
        if (TransactionDescriptor* latest = LatestTypingStepOfType(*this, kTypingEditSelectText))
            latest->SetArguments(2, std::min(anchor, to), std::max(anchor, to));
        return;
    }
    CPicText* text = GetActivePicText();
    if (!text)
        return;
    TypingBusySuppressed busy;
    RunTypingKeyStep(*this, kTypingKindNewStep, kTypingEditSelectText, [&] {
        text->Arrow(direction, extend);
        UpdateTextSel(0);
    });
    // The selection's highlight is drawn with the text into the buffer.
    CPicBounds bounds;
    text->GetBounds(&bounds);
    InvalidateDocRect(&bounds.m_rect, false, false);
    if (TransactionDescriptor* latest = LatestTypingStepOfType(*this, kTypingEditSelectText)) {
        int start = 0, end = 0;
        text->GetSelection(&start, &end);
        latest->SetArguments(2, start, end);
    }
}

bool CSketchView::DoOnKeyDownForText(const KeyboardEvent& event)
{
    const bool shift = TypingKeyHeld(event, nubraui::ui::kModShift);
    const bool command = TypingKeyHeld(event, nubraui::ui::kModCommand);
    const bool option = TypingKeyHeld(event, nubraui::ui::kModOption);
    const bool control = TypingKeyHeld(event, nubraui::ui::kModControl);
    const bool kerning = command && option;
    if (!ActiveText())
        return false;
    CPicText* text = GetActivePicText();
    switch (event.GetKeyCode()) {
    case kTypingKeySpace:
        if (control)
            return true;
        break;
    case kTypingKeyDelete:
        DeleteTextChar(false);
        return true;
    case kTypingKeyForwardDelete:
        DeleteTextChar(true);
        return true;
    case kTypingKeyHome:
        MoveTextCaret(command ? kTypingArrowTextStart : kTypingArrowLineStart, shift);
        return true;
    case kTypingKeyEnd:
        MoveTextCaret(command ? kTypingArrowTextEnd : kTypingArrowLineEnd, shift);
        return true;
    case kTypingKeyPageUp:
    case kTypingKeyPageDown: {
        const bool up = event.GetKeyCode() == kTypingKeyPageUp;
        // A rich text container's caret moves by its laid-out lines; a
        // classic text's only while it scrolls.
        if ((text && text->ScrollingMode()) || (!text && EditedRichText(ActiveText())))
            MoveTextCaret(up ? kTypingArrowPageUp : kTypingArrowPageDown, shift);
        else
            HandleNavigationKeyDown(static_cast<unsigned>(event.GetKeyCode()), 0, 0, shift, control, option);
        return true;
    }
    case kTypingKeyLeft:
    case kTypingKeyRight: {
        const bool left = event.GetKeyCode() == kTypingKeyLeft;
        if (kerning)
            ApplyKern((left ? -1 : 1) * (shift ? 3 : 1));
        else if (command)
            MoveTextCaret(left ? kTypingArrowWordLeft : kTypingArrowWordRight, shift);
        else
            MoveTextCaret(left ? kTypingArrowLeft : kTypingArrowRight, shift);
        return true;
    }
    case kTypingKeyUp:
    case kTypingKeyDown:
        if (kerning)
            ApplyKern(0);
        else
            MoveTextCaret(event.GetKeyCode() == kTypingKeyUp ? kTypingArrowUp : kTypingArrowDown, shift);
        return true;
    default:
        break;
    }
    return ActiveText() && HandleTextChar(event);
}

bool CSketchView::SelectAllRichText()
{
    CPicVeldsparText* rich = EditedRichText(ActiveText());
    if (!rich)
        return false;
    const RichSelection s = RichSelectionOf(rich);
    if (!m_page || (s.anchor == 0 && s.caret == s.Size()))
        return true;
    RunAsUndoStep(m_page, TransactionDescriptor(kTypingEditSelectAllText), [&] {
        veldspar2classic::SelectRecorded(rich, 0, s.Size());
    });
    StartBlinkingTextCursor();
    InvalidateDocRect(nullptr, false, false);
    return true;
}

bool CSketchView::RichTextSelection(CString* selected)
{
    CPicVeldsparText* rich = EditedRichText(ActiveText());
    if (!rich)
        return false;
    const RichSelection s = RichSelectionOf(rich);
    if (s.Low() >= s.High())
        return false;
    if (selected)
        *selected = CString(s.text.substr(static_cast<std::size_t>(s.Low()), static_cast<std::size_t>(s.High() - s.Low())));
    return true;
}

bool CSketchView::DeleteRichTextSelection()
{
    // Only characters selected are taken; a caret alone deletes nothing.
    return RichTextSelection(nullptr) && ReplaceRichTextSelection(CString());
}

bool CSketchView::ReplaceRichTextSelection(const CString& with)
{
    CPicVeldsparText* rich = EditedRichText(ActiveText());
    if (!rich)
        return false;
    const RichSelection s = RichSelectionOf(rich);
    veldspar2classic::RememberAlong(nullptr, veldspar2classic::kNoAlong);
    UpdateTextSel(2);
    if (with.IsEmpty())
        rich->DeleteText(s.Low(), s.High() - s.Low());
    else
        rich->ReplaceText(with, s.Low(), s.High() - s.Low());
    rich->UpdateDataFromAS();
    StartBlinkingTextCursor();
    InvalidateDocRect(nullptr, false, false);
    return true;
}

void CSketchView::IMEChangeText(const CString& composed, bool composing, int caretIndex)
{
    if (CPicVeldsparText* rich = EditedRichText(ActiveText())) {
        // The composition replaces the selection (the marked text of the
        // step before) as typing; while composing, it stays selected so
        // that the next step replaces it.
        const RichSelection s = RichSelectionOf(rich);
        if (composed.IsEmpty() && s.Low() == s.High())
            return;
        EditRichText(*this, rich, composed, s.Low(), s.High() - s.Low());
        if (composing && !composed.IsEmpty()) {
            const int after = RichSelectionOf(rich).caret;
            VeldsparDozade::setSelection(rich, std::min(s.Low(), after), after, false);
        }
        return;
    }
    CPicText* text = GetActivePicText();
    if (!text)
        return;
    TypingBusySuppressed busy;
    // The composition takes the style at the caret, also after the marked
    // text it replaces is gone.
    CTextStyle style;
    text->GetStyle(&style, true);
    const int styleIndex = text->FindStyle(&style);
    RunTypingKeyStep(*this, kTypingKindMergedTyping, kTypingEditTextChange, [&] {
        if (!text->HasSelection())
            UpdateTextSel(2);
        text->ClearSelection();
        text->SetUseIMESelection(composing);
        text->SetIMECursorIndex(caretIndex);
        int start = 0, end = 0;
        text->GetSelection(&start, &end);
        const char16_t* units = composed.GetString();
        int length = 0;
        while (length < composed.GetLength() && units[length] != 0)
            ++length;
        text->InsertValidChars(units, length, styleIndex);
        // While composing, the marked text stays selected so that the next
        // composition step replaces it.
        if (composing) {
            int after = 0;
            text->GetSelection(&after, &end);
            text->SetSelection(start, end);
        }
    });
    AfterTextChange(text);
}
