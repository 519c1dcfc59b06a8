// Typing into the edited classic text on the stage: characters, Delete and
// Forward Delete, and the caret and selection keys. Every key is its own
// transaction; the typing ones share one kind so that a run of them merges
// into one "Text Change" step.
#include "AppFramework/SketchView.h"

#include "AppFramework/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "mivrel/Exceptions.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/TextStyle.h"
#include "ksadocmodel/messaging/src/Messages.h"

using nubraui::ui::KeyboardEvent;

namespace {

// The same number is used to record a step and afterwards to find its descriptor, so both uses
// must stay in agreement.
constexpr int kTypingEditSelectText = 91;
constexpr int kTypingEditTextChange = 163;
// A new step; a step merged into the previous one of the same kind and type.
constexpr int kTypingKindNewStep = 256;
constexpr int kTypingKindMergedTyping = 257;

// These are macOS virtual key codes. They name the key, not the character it produces, so they
// stay the same under other keyboard layouts.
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
    // Being a destructor, this runs on every way out of the key's handler, early returns and
    // exceptions included.
    ~TypingBusySuppressed() { ks::Cursor::RestoreBusy(); }
};

// Runs an edit in a transaction on the view's page; an exception rolls the
// edit back and the key still counts as used.
template <class Edit>
void RunTypingKeyStep(CSketchView& view, int kind, int editType, Edit&& edit)
{
    TryAsUndoStep(view.GetPage(), TransactionDescriptor(editType), edit, kind);
}

// Returns null without a document or a matching descriptor. The const is cast away so that callers
// can fill in the arguments of a step that is already recorded.
TransactionDescriptor* LatestTypingStepOfType(CSketchView& view, int editType)
{
    CSketchDoc* doc = view.GetDocument();
    const TransactionDescriptor* found = doc ? doc->GetNextRepeatDescriptorForType(editType) : nullptr;
    return const_cast<TransactionDescriptor*>(found);
}

} // namespace

// Null also while rich text is being edited, so a set ActiveText() doesn't mean there is a text
// here.
CPicText* CSketchView::GetActivePicText()
{
    CPicObj* edited = ActiveText();
    return edited && edited->IsPicText() ? static_cast<CPicText*>(edited) : nullptr;
}

bool CSketchView::OnChar(const KeyboardEvent& event)
{
    return ActiveText() && HandleTextChar(event);
}

// Call this after the step has run, since it looks up the recorded descriptor. That descriptor
// gets the whole text rather than the typed character, so a merged run of keys ends up describing
// the final text. The message goes out even when no descriptor was found.
void CSketchView::AfterTextChange(CPicText* text)
{
    if (TransactionDescriptor* latest = LatestTypingStepOfType(*this, kTypingEditTextChange)) {
        CString whole;
        text->GetText(whole, false, 0);
        latest->SetArguments(1, whole);
    }
    ksadocmodel::messaging::GetTransactionDescriptorUpdatedMessageBroadcaster().BroadcastMessage({});
}

// False means the key wasn't used for typing and may be handled elsewhere. Keys with Control or
// Command held are turned away before anything changes.
bool CSketchView::HandleTextChar(const KeyboardEvent& event)
{
    if (TypingKeyHeld(event, nubraui::ui::kModControl) || TypingKeyHeld(event, nubraui::ui::kModCommand))
        return false;
    const int16_t code = event.GetKeyCode();
    bool space = code == kTypingKeySpace;
    // Of the keys that don't print, only Return, Enter, Tab and space are typed; space is
    // recognised by its character as well as its key code.
    if (!event.IsPrintable()) {
        if (!space && event.GetCharacter() == u' ')
            space = true;
        if (code != kTypingKeyReturn && code != kTypingKeyTab && code != kTypingKeyEnter && !space)
            return false;
    }
    CPicText* text = GetActivePicText();
    if (!text)
        return false;
    char16_t typed = event.GetCharacter();
    // Return and Enter both insert a carriage return, whatever character the event carries.
    if (code == kTypingKeyReturn || code == kTypingKeyEnter)
        typed = u'\r';
    else if (code == kTypingKeyTab)
        typed = u'\t';
    else if (space)
        typed = u' ';
    // A character of 0 gives an empty string, so the step then only removes the selected text.
    const CString characters = typed ? CString(std::u16string(1, typed).c_str()) : CString();
    TypingBusySuppressed busy;
    RunTypingKeyStep(*this, kTypingKindMergedTyping, kTypingEditTextChange, [&] {
        if (!text->HasSelection())
            UpdateTextSel(2);
        // The selected characters are taken out before the insertion, so typing replaces them.
        text->ClearSelection();
        text->InsertChars(characters);
    });
    AfterTextChange(text);
    return true;
}

// Deleting always works on a selection. If there is none, the caret is moved one place with
// extension, which selects the neighbouring character, and that is then removed like any other
// selection.
void CSketchView::DeleteTextChar(bool forward)
{
    TypingBusySuppressed busy;
    CPicText* text = GetActivePicText();
    RunTypingKeyStep(*this, kTypingKindMergedTyping, kTypingEditTextChange, [&] {
        UpdateTextSel(2);
        if (!text)
            return;
        if (!text->HasSelection()) {
            // In vertical text the next character lies below and the previous one above, so the
            // arrows differ from those for horizontal text.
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

// With extend the selection grows or shrinks; without it the caret just moves. Each move is a step
// of its own kind and doesn't merge into typing.
void CSketchView::MoveTextCaret(int direction, bool extend)
{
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
    // The descriptor can be found only once the step is recorded, so the resulting selection is
    // read from the text and added here.
    if (TransactionDescriptor* latest = LatestTypingStepOfType(*this, kTypingEditSelectText)) {
        int start = 0, end = 0;
        text->GetSelection(&start, &end);
        latest->SetArguments(2, start, end);
    }
}

// Sorts the keys for an edited text: deleting, caret movement and kerning are handled here, and
// whatever leaves the switch goes on to HandleTextChar. True means the key is used up.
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
        // Control-Space is used up without typing a space.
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
        // Home goes to the start of the line, or of the whole text with Command; Shift extends the
        // selection in both cases. End mirrors this.
        MoveTextCaret(command ? kTypingArrowTextStart : kTypingArrowLineStart, shift);
        return true;
    case kTypingKeyEnd:
        MoveTextCaret(command ? kTypingArrowTextEnd : kTypingArrowLineEnd, shift);
        return true;
    case kTypingKeyPageUp:
    case kTypingKeyPageDown: {
        const bool up = event.GetKeyCode() == kTypingKeyPageUp;
        // Page keys move the caret only in a classic text that scrolls; otherwise they are passed
        // on to move the view.
        if (text && text->ScrollingMode())
            MoveTextCaret(up ? kTypingArrowPageUp : kTypingArrowPageDown, shift);
        else
            HandleNavigationKeyDown(static_cast<unsigned>(event.GetKeyCode()), 0, 0, shift, control, option);
        return true;
    }
    case kTypingKeyLeft:
    case kTypingKeyRight: {
        const bool left = event.GetKeyCode() == kTypingKeyLeft;
        // Kerning is tested before Command alone, since it includes Command and would otherwise
        // move by words. Shift triples the step: Command-Option-Shift-Left calls ApplyKern(-3).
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
        // With Command and Option, both vertical arrows reset the letter spacing.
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

// Puts input method text in place of the selection. Suppose the caret is at 5: composing one
// character inserts it and selects 5 to 6, the next call removes that range and inserts two
// characters, selecting 5 to 7. The final call, with composing false, replaces them and leaves
// nothing marked. All these steps use the typing kind, so they merge like typed characters.
void CSketchView::IMEChangeText(const CString& composed, bool composing, int caretIndex)
{
    CPicText* text = GetActivePicText();
    if (!text)
        return;
    TypingBusySuppressed busy;
    // The composition takes the style at the caret, also after the marked
    // text it replaces is gone.
    CTextStyle style;
    // Both lookups must come before the edit, while the replaced text and its style still exist.
    text->GetStyle(&style, true);
    const int styleIndex = text->FindStyle(&style);
    RunTypingKeyStep(*this, kTypingKindMergedTyping, kTypingEditTextChange, [&] {
        if (!text->HasSelection())
            UpdateTextSel(2);
        text->ClearSelection();
        text->SetUseIMESelection(composing);
        text->SetIMECursorIndex(caretIndex);
        int start = 0, end = 0;
        // Read after the old selection is gone, so start is the point of insertion.
        text->GetSelection(&start, &end);
        const char16_t* units = composed.GetString();
        // The text ends at its first zero unit, even if the string is longer.
        int length = 0;
        while (length < composed.GetLength() && units[length] != 0)
            ++length;
        text->InsertValidChars(units, length, styleIndex);
        // While composing, the marked text stays selected so that the next
        // composition step replaces it.
        if (composing) {
            int after = 0;
            // Only end is needed from this call: it is the position behind the inserted text, and
            // start still holds the one before it.
            text->GetSelection(&after, &end);
            text->SetSelection(start, end);
        }
    });
    AfterTextChange(text);
}
