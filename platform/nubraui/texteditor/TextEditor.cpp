/*
 * Wraps a Scintilla component as an editor node: calls become messages that pass through Send to
 * the engine, which the installed factory makes in the constructor. Settings the component ties to
 * a document are also held in members, so that ApplyDocumentSettings can send them again when
 * another document is shown. Events travel the other way: Notify sorts them and hands them to the
 * Handle methods, which indent, close braces and toggle markers. The completion and over-type
 * methods judge a key against the state kept here. Close drops the engine; from then on Send gives
 * 0 and Notify returns at once.
 */
#include "nubraui/texteditor/TextEditor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/texteditor/ScintillaMessages.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"
#include "revozodod/Locale.h"
#include "revozodod/UTF.h"

namespace nubratexteditor {

using nubraui::drawbot::ColorRGBA;
using nubraui::ui::PointF;
using namespace sci;

namespace {

// Margin 0 holds the line numbers. A click reports its margin's index, and Notify and
// HandleMarginClick compare it with these two.
constexpr int kMarkerMargin = 1;
constexpr int kFoldMargin = 2;
// Widths while the margins are shown; a width of 0 is how a margin is hidden.
constexpr int kMarkerMarginWidth = 16;
constexpr int kFoldMarginWidth = 14;
// The error marker draws the line's background; it stays out of the margin.
constexpr int kErrorMarker = 3;

// The static is built at the first call, so a factory can be installed even while other static
// objects are still being constructed.
EngineFactory& Factory()
{
    static EngineFactory factory;
    return factory;
}

// The component's colours are 0x00BBGGRR; a float becomes a byte by
// multiplication by 255, truncated.
std::intptr_t ToComponentColor(const ColorRGBA& color)
{
    // Clamped first, so that a value outside 0 to 1 can't spill into the neighbouring channel. Red
    // 1.0, green 0.5 and blue 0 become 255, 127 and 0, that is 0x007FFF; alpha has no place in the
    // result.
    auto byte = [](float value) {
        return static_cast<std::intptr_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f) & 0xFF;
    };
    return byte(color.red) | (byte(color.green) << 8) | (byte(color.blue) << 16);
}

// The reverse of ToComponentColor: red comes from the lowest byte. The component's value holds no
// alpha, so the colour is returned opaque.
ColorRGBA FromComponentColor(std::intptr_t value)
{
    return {static_cast<float>(value & 0xFF) / 255.0f, static_cast<float>((value >> 8) & 0xFF) / 255.0f,
            static_cast<float>((value >> 16) & 0xFF) / 255.0f, 1.0f};
}

// Messages carry strings as integers. Nothing here extends the string's life, so it has to outlive
// the Send call it is passed to.
std::intptr_t Text(const char* text)
{
    return reinterpret_cast<std::intptr_t>(text);
}

bool IsBrace(int c)
{
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
}

// Gives 0 for anything that isn't an opening brace, which lets CharAdded use the result as its
// test too.
char ClosingBrace(int c)
{
    switch (c) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    default: return 0;
    }
}

// The component's key definition of a key with modifiers.
std::uintptr_t Key(int key, unsigned modifiers)
{
    // The key code sits in the low 16 bits and the modifiers above them: 'Z' (0x5A) with
    // SCMOD_CTRL (2) gives 0x2005A.
    return static_cast<std::uintptr_t>(key) | (static_cast<std::uintptr_t>(modifiers) << 16);
}

std::u16string Localized(const char* key)
{
    return revozodod::config::Localizer::Get().GetLocalizedString(key);
}

} // namespace

// Maps a unit of the public interface to the component's style number. The table is indexed by the
// unit, so its order must follow the units' values. An unknown unit gives -1, on which the style
// setters do nothing and the getters return a default.
int StyleOfUnit(int unit)
{
    static const int table[kUnitCount] = {
        STYLE_DEFAULT,         STYLE_LINENUMBER, STYLE_BRACELIGHT, STYLE_BRACEBAD,  STYLE_CONTROLCHAR,
        STYLE_INDENTGUIDE,     STYLE_CALLTIP,    SCE_C_DEFAULT,    SCE_C_COMMENT,   SCE_C_COMMENTDOC,
        SCE_C_COMMENTLINE,     SCE_C_COMMENTLINEDOC, SCE_C_WORD,   SCE_C_WORD2,     SCE_C_NUMBER,
        SCE_C_STRING,          SCE_C_STRINGEOL,  SCE_C_CHARACTER,  SCE_C_OPERATOR,
    };
    return unit >= 0 && unit < kUnitCount ? table[unit] : -1;
}

EngineFactory SetEngineFactory(EngineFactory factory)
{
    // The former factory is handed back, so a caller can put it back later. Editors that exist
    // already keep their engine, since the factory is asked in the constructor alone.
    return std::exchange(Factory(), std::move(factory));
}

bool HasEngineFactory()
{
    return static_cast<bool>(Factory());
}

// ----- Context menu handler.

void ContextMenuHandler::HandleMenuResult(long id)
{
    if (m_editor)
        m_editor->HandleMenuResult(id);
}

// Inserts one item and moves the position past it, so that successive calls with the same variable
// lay the items out in call order. A position outside the menu is pulled to its nearest end.
void ContextMenuHandler::AddItemToMenu(orrin::uisupport::Menu& menu, const char* key, int& position, long id,
                                       bool enabled)
{
    position = std::clamp(position, 0, menu.GetItemCount());
    menu.InsertItem(position, Localized(key), static_cast<std::int32_t>(id));
    // The item is addressed by its index, so this has to come before the position moves on.
    menu.EnableItem(position, enabled);
    ++position;
}

void ContextMenuHandler::AddSeparatorToMenu(orrin::uisupport::Menu& menu, int& position)
{
    position = std::clamp(position, 0, menu.GetItemCount());
    menu.InsertSeparator(position);
    ++position;
}

// ----- The node.

UI_TextEditor::UI_TextEditor()
{
    m_wantsFocus = true;
    // With no factory installed the editor stays without an engine. The node is still usable:
    // messages give 0, and settings with a member are kept there. The factory receives a node
    // whose constructor is still running.
    if (Factory())
        m_engine = Factory()(*this);
    SetUpEngine();
}

UI_TextEditor::~UI_TextEditor()
{
    // Does nothing if the editor was closed before. Called from here, the hooks inside Close
    // resolve to this class's versions, because a derived part is already destroyed; a derived
    // class that needs its own hooks run has to be closed earlier.
    Close();
}

// The one way to the component. Without an engine the answer is 0, which reads as false, an empty
// text or a null pointer; callers for which 0 would be a wrong answer test the engine first.
std::intptr_t UI_TextEditor::Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) const
{
    return m_engine ? m_engine->Send(message, wParam, lParam) : 0;
}

// Brings a new component to the editor's starting state: event mask, a hold on its first document,
// margins and marker shapes. The margins begin with width 0 and appear when ShowLineNumbers,
// EnableMarkersOnClick or ShowFoldingMargin widens them.
void UI_TextEditor::SetUpEngine()
{
    if (!m_engine)
        return;
    // Notify relies on these events for the line number width, the marker changes and the reports
    // of deleted text.
    Send(SCI_SETMODEVENTMASK, SC_MODEVENTMASKALL);
    // The editor keeps its first document while it lives, so that it can
    // be shown again after another one.
    m_ownDocument = reinterpret_cast<void*>(Send(SCI_GETDOCPOINTER));
    // This reference is separate from the component's own, which goes when SetDocument shows
    // another document. Close gives it back.
    Send(SCI_ADDREFDOCUMENT, 0, reinterpret_cast<std::intptr_t>(m_ownDocument));
    ApplyDocumentSettings();
    Send(SCI_SETMARGINTYPEN, 0, SC_MARGIN_NUMBER);
    Send(SCI_SETMARGINWIDTHN, 0, 0);
    Send(SCI_SETMARGINTYPEN, kMarkerMargin, SC_MARGIN_SYMBOL);
    // A mask says which markers a margin draws. The folding symbols are taken out here and go to
    // the fold margin below.
    Send(SCI_SETMARGINMASKN, kMarkerMargin, static_cast<std::intptr_t>(~SC_MASK_FOLDERS & ~(1u << kErrorMarker)));
    Send(SCI_SETMARGINWIDTHN, kMarkerMargin, 0);
    // A margin sends click events only when it is sensitive; without this MarkerToggle would not
    // be reached by the mouse.
    Send(SCI_SETMARGINSENSITIVEN, kMarkerMargin, 1);
    Send(SCI_SETMARGINTYPEN, kFoldMargin, SC_MARGIN_SYMBOL);
    Send(SCI_SETMARGINMASKN, kFoldMargin, static_cast<std::intptr_t>(SC_MASK_FOLDERS));
    Send(SCI_SETMARGINWIDTHN, kFoldMargin, 0);
    Send(SCI_SETMARGINSENSITIVEN, kFoldMargin, 1);
    // Breakpoint, debug line and error line until images come.
    Send(SCI_MARKERDEFINE, 1, SC_MARK_CIRCLE);
    Send(SCI_MARKERSETBACK, 1, 0x2020D0);
    Send(SCI_MARKERSETFORE, 1, 0x101080);
    Send(SCI_MARKERDEFINE, 2, SC_MARK_SHORTARROW);
    Send(SCI_MARKERSETBACK, 2, 0x20C0E0);
    Send(SCI_MARKERDEFINE, kErrorMarker, SC_MARK_BACKGROUND);
    Send(SCI_MARKERSETBACK, kErrorMarker, 0xD0D0FF);
    // The component has fixed marker numbers for the parts of the fold tree. Each gets a box or
    // line shape, so that the symbols of neighbouring lines join into one tree.
    const std::pair<unsigned, unsigned> folders[] = {
        {SC_MARKNUM_FOLDEROPEN, SC_MARK_BOXMINUS},          {SC_MARKNUM_FOLDER, SC_MARK_BOXPLUS},
        {SC_MARKNUM_FOLDERSUB, SC_MARK_VLINE},              {SC_MARKNUM_FOLDERTAIL, SC_MARK_LCORNER},
        {SC_MARKNUM_FOLDEREND, SC_MARK_BOXPLUSCONNECTED},   {SC_MARKNUM_FOLDEROPENMID, SC_MARK_BOXMINUSCONNECTED},
        {SC_MARKNUM_FOLDERMIDTAIL, SC_MARK_TCORNER},
    };
    for (const auto& [marker, symbol] : folders) {
        Send(SCI_MARKERDEFINE, marker, symbol);
        Send(SCI_MARKERSETFORE, marker, 0xFFFFFF);
        Send(SCI_MARKERSETBACK, marker, 0x808080);
    }
}

// Sends the document-bound settings from the members. It runs at set-up, after SetDocument and
// after SetLexer, so a new setting of this kind needs a member and a line here, or it is lost when
// the document changes.
void UI_TextEditor::ApplyDocumentSettings()
{
    // Code page, tabs, undo settings and the lexer belong to the shown
    // document in the component: a new document takes the editor's.
    Send(SCI_SETCODEPAGE, SC_CP_UTF8);
    Send(SCI_SETTABWIDTH, static_cast<std::uintptr_t>(m_tabWidth));
    Send(SCI_SETINDENT, static_cast<std::uintptr_t>(m_indentWidth));
    Send(SCI_SETUSETABS, m_useTabs);
    Send(SCI_SETTABINDENTS, m_tabIndents);
    Send(SCI_SETBACKSPACEUNINDENTS, m_backspaceUnindents);
    // The lexer goes first: keyword lists and the fold properties are meant for the lexer that is
    // current when they arrive.
    Send(SCI_SETLEXER, m_lexer == kLexerScript ? SCLEX_CPP : SCLEX_NULL);
    if (m_lexer == kLexerScript) {
        for (int set = 0; set < 2; ++set)
            Send(SCI_SETKEYWORDS, static_cast<std::uintptr_t>(set), Text(m_keywords[set].c_str()));
        Send(SCI_SETPROPERTY, reinterpret_cast<std::uintptr_t>("fold"), Text(m_folding ? "1" : "0"));
        Send(SCI_SETPROPERTY, reinterpret_cast<std::uintptr_t>("fold.comment"), Text("1"));
        Send(SCI_SETPROPERTY, reinterpret_cast<std::uintptr_t>("fold.compact"), Text("0"));
    }
    // A fold whose region goes away (its header commented, say) shows its
    // lines again.
    Send(SCI_SETAUTOMATICFOLD, kAutomaticFoldChange);
}

// ----- Text and undo.

void UI_TextEditor::SetText(const std::string& text)
{
    // The text goes as a zero-terminated string, so it ends at the first embedded zero; AddText is
    // the way to put in bytes with zeros.
    Send(SCI_SETTEXT, 0, Text(text.c_str()));
}

std::string UI_TextEditor::GetText() const
{
    const int length = GetLength();
    if (length <= 0)
        return {};
    // The pointer leads into the component's own buffer and holds only until the text changes, so
    // the bytes are copied at once. The length is given explicitly, which keeps embedded zeros.
    const auto* bytes = reinterpret_cast<const char*>(Send(SCI_GETCHARACTERPOINTER));
    return bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
}

// Positions are byte offsets into the UTF-8 text. Out-of-range ones are clamped, and a range that
// is empty or reversed gives an empty string.
std::string UI_TextEditor::GetTextRange(int start, int end) const
{
    start = std::clamp(start, 0, GetLength());
    // The end is clamped against the start already corrected above, so the lower bound can't
    // exceed the upper one.
    end = std::clamp(end, start, GetLength());
    if (end <= start)
        return {};
    const auto* bytes =
        reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, static_cast<std::uintptr_t>(start), end - start));
    return bytes ? std::string(bytes, static_cast<size_t>(end - start)) : std::string();
}

std::string UI_TextEditor::GetSelectedText() const
{
    const auto [start, end] = GetSelection();
    return GetTextRange(start, end);
}

// Works through the component's target range rather than its selection. With 4 to 9 selected and
// three bytes of text, the target 4 to 9 is replaced and the caret lands at 7. An empty text
// deletes the selection, which is how Clear works.
void UI_TextEditor::AddText(const std::string& text)
{
    // The selection is replaced (or the text inserted at the caret) by
    // the bytes as given, embedded zeros too.
    Send(SCI_SETTARGETSTART, static_cast<std::uintptr_t>(GetSelectionStart()));
    Send(SCI_SETTARGETEND, static_cast<std::uintptr_t>(GetSelectionEnd()));
    // Read before the replacement, since the selection is no longer the same afterwards.
    const int start = GetSelectionStart();
    Send(SCI_REPLACETARGET, text.size(), Text(text.data()));
    const int caret = start + static_cast<int>(text.size());
    Send(SCI_SETEMPTYSELECTION, static_cast<std::uintptr_t>(caret));
}

// The double cast keeps a negative position negative on its way through the unsigned parameter;
// the component takes -1 as the caret. The text ends at its first zero byte.
void UI_TextEditor::InsertText(const std::string& text, int position)
{
    Send(SCI_INSERTTEXT, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(position)), Text(text.c_str()));
}

int UI_TextEditor::GetLength() const
{
    return static_cast<int>(Send(SCI_GETLENGTH));
}

// Returns a byte of the text, not a whole character: a letter outside ASCII takes several
// positions. Outside the text the answer is 0, so callers can look one past the end without
// testing.
int UI_TextEditor::GetCharAt(int position) const
{
    if (position < 0 || position >= GetLength())
        return 0;
    // The component's char may be signed; the cast keeps bytes from 128 up positive.
    return static_cast<unsigned char>(Send(SCI_GETCHARAT, static_cast<std::uintptr_t>(position)));
}

int UI_TextEditor::GetCharBefore(int position) const
{
    return position > 0 ? GetCharAt(position - 1) : 0;
}

void UI_TextEditor::Undo()
{
    Send(SCI_UNDO);
}

void UI_TextEditor::Redo()
{
    Send(SCI_REDO);
}

bool UI_TextEditor::CanUndo() const
{
    return Send(SCI_CANUNDO) != 0;
}

bool UI_TextEditor::CanRedo() const
{
    return Send(SCI_CANREDO) != 0;
}

// Edits up to the matching EndUndoAction are undone in one step. The calls must be paired, as
// CommentSelection, Paste and ReplaceAll do.
void UI_TextEditor::BeginUndoAction()
{
    Send(SCI_BEGINUNDOACTION);
}

void UI_TextEditor::EndUndoAction()
{
    Send(SCI_ENDUNDOACTION);
}

void UI_TextEditor::CollectUndo(bool collect)
{
    Send(SCI_SETUNDOCOLLECTION, collect);
}

void UI_TextEditor::EmptyUndoCollection()
{
    Send(SCI_EMPTYUNDOBUFFER);
}

void UI_TextEditor::SetSavePoint()
{
    Send(SCI_SETSAVEPOINT);
}

bool UI_TextEditor::IsModified() const
{
    return Send(SCI_GETMODIFY) != 0;
}

// ----- Selection and clipboard.

void UI_TextEditor::Cut()
{
    if (!CanCut())
        return;
    // Copied before it is cleared, because Clear removes the selection that Copy reads.
    Copy();
    Clear();
}

void UI_TextEditor::Copy()
{
    // The clipboard takes UTF-16 while the component holds UTF-8. With nothing selected the
    // clipboard is left as it was.
    if (CanCopy())
        nubraui::clipboard::PutText(revozodod::utility::UTF8to16(GetSelectedText()));
}

void UI_TextEditor::Paste()
{
    std::u16string text;
    if (GetReadOnly() || !nubraui::clipboard::GetText(text))
        return;
    // Grouped, so that removing the selection and inserting the text are undone together.
    BeginUndoAction();
    AddText(revozodod::utility::UTF16to8(text));
    EndUndoAction();
    ScrollToCaret();
}

void UI_TextEditor::Clear()
{
    if (CanClear())
        AddText({});
}

void UI_TextEditor::SelectAll()
{
    Send(SCI_SELECTALL);
}

bool UI_TextEditor::CanCut() const
{
    return HasSelection() && !GetReadOnly();
}

bool UI_TextEditor::CanCopy() const
{
    return HasSelection();
}

// The engine is tested first, so an editor without one offers no paste, however full the clipboard
// is.
bool UI_TextEditor::CanPaste() const
{
    return HasEngine() && !GetReadOnly() && nubraui::clipboard::HasText();
}

bool UI_TextEditor::CanClear() const
{
    return HasSelection() && !GetReadOnly();
}

bool UI_TextEditor::CanSelectAll() const
{
    return GetLength() > 0;
}

std::pair<int, int> UI_TextEditor::GetSelection() const
{
    return {GetSelectionStart(), GetSelectionEnd()};
}

void UI_TextEditor::SetSelection(int start, int end)
{
    // The start is the anchor and the end becomes the caret, so a start greater than the end
    // selects backwards.
    Send(SCI_SETSEL, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(start)), end);
}

int UI_TextEditor::GetSelectionStart() const
{
    return static_cast<int>(Send(SCI_GETSELECTIONSTART));
}

int UI_TextEditor::GetSelectionEnd() const
{
    return static_cast<int>(Send(SCI_GETSELECTIONEND));
}

bool UI_TextEditor::HasSelection() const
{
    // The engine test is needed: without one Send gives 0, which would read here as "not empty".
    return HasEngine() && Send(SCI_GETSELECTIONEMPTY) == 0;
}

int UI_TextEditor::GetCurrentPosition() const
{
    return static_cast<int>(Send(SCI_GETCURRENTPOS));
}

// Drops any selection and puts the caret at the position, without scrolling to it; callers that
// want it in view add ScrollToCaret. A negative position becomes 0.
void UI_TextEditor::SetCurrentPosition(int position)
{
    Send(SCI_SETEMPTYSELECTION, static_cast<std::uintptr_t>(std::max(0, position)));
}

void UI_TextEditor::DuplicateSelection()
{
    Send(SCI_SELECTIONDUPLICATE);
}

namespace {

// The lines a selection covers: a selection ending at the start of a line
// leaves that line out.
std::pair<int, int> SelectedLines(const UI_TextEditor& editor)
{
    const auto [start, end] = editor.GetSelection();
    const int first = editor.GetLineFromPosition(start);
    int last = editor.GetLineFromPosition(end);
    if (last > first && editor.GetPositionFromLine(last) == end)
        --last;
    return {first, last};
}

} // namespace

namespace {

// The whole text is selected (and there is some).
bool AllSelected(const UI_TextEditor& editor)
{
    const auto [start, end] = editor.GetSelection();
    return start == 0 && end == editor.GetLength() && end > 0;
}

} // namespace

// With the whole text selected it is wrapped in one block comment; otherwise the lines the
// selection touches get "//" at their very start, before the indentation. With no selection that
// is the caret's line.
void UI_TextEditor::CommentSelection()
{
    if (!HasEngine() || GetReadOnly())
        return;
    BeginUndoAction();
    if (AllSelected(*this)) {
        const int end = GetLength();
        InsertText("*/", end);
        InsertText("/*", 0);
        // Selecting everything again lets UncommentSelection take its block branch right
        // afterwards.
        SetSelection(0, GetLength());
    } else {
        const auto [first, last] = SelectedLines(*this);
        // The line's position is asked anew each time, since every "//" moves the lines after it
        // by two.
        for (int line = first; line <= last; ++line)
            InsertText("//", GetPositionFromLine(line));
    }
    EndUndoAction();
}

// The counterpart of CommentSelection. It removes a block comment only if the whole text is
// selected and lies between the marks; otherwise it takes one "//" from each selected line that
// begins with it.
void UI_TextEditor::UncommentSelection()
{
    if (!HasEngine() || GetReadOnly())
        return;
    BeginUndoAction();
    const int length = GetLength();
    if (AllSelected(*this) && length >= 4 && GetTextRange(0, 2) == "/*" && GetTextRange(length - 2, length) == "*/") {
        // The closing mark goes first, so that its offset still holds.
        Send(SCI_DELETERANGE, static_cast<std::uintptr_t>(length - 2), 2);
        Send(SCI_DELETERANGE, 0, 2);
        SetSelection(0, GetLength());
    } else {
        const auto [first, last] = SelectedLines(*this);
        for (int line = first; line <= last; ++line) {
            // Looked for after the indentation, so comments typed in front of indented code are
            // found as well as those put at the line start.
            const int indent = static_cast<int>(Send(SCI_GETLINEINDENTPOSITION, static_cast<std::uintptr_t>(line)));
            if (GetCharAt(indent) == '/' && GetCharAt(indent + 1) == '/')
                Send(SCI_DELETERANGE, static_cast<std::uintptr_t>(indent), 2);
        }
    }
    EndUndoAction();
}

void UI_TextEditor::SetSelectionStart(int position)
{
    Send(SCI_SETSELECTIONSTART, static_cast<std::uintptr_t>(std::max(0, position)));
}

void UI_TextEditor::SetSelectionEnd(int position)
{
    Send(SCI_SETSELECTIONEND, static_cast<std::uintptr_t>(std::max(0, position)));
}

// The header bit of the fold level marks a line that begins a foldable region.
bool UI_TextEditor::IsLineFoldable(int line) const
{
    constexpr std::intptr_t kHeaderFlag = 0x2000;
    return HasEngine() && (Send(SCI_GETFOLDLEVEL, static_cast<std::uintptr_t>(line)) & kHeaderFlag) != 0;
}

bool UI_TextEditor::IsLineVisible(int line) const
{
    return HasEngine() && Send(SCI_GETLINEVISIBLE, static_cast<std::uintptr_t>(line)) != 0;
}

// ----- Lines.

int UI_TextEditor::GetLineCount() const
{
    return HasEngine() ? static_cast<int>(Send(SCI_GETLINECOUNT)) : 0;
}

int UI_TextEditor::GetCurrentLineNumber() const
{
    return GetLineFromPosition(GetCurrentPosition());
}

// A negative position stands for the caret, as a negative line stands for the caret's line in the
// methods below. The column counts tabs at their width, so it can differ from the byte distance to
// the line start.
int UI_TextEditor::GetColumn(int position) const
{
    if (position < 0)
        position = GetCurrentPosition();
    return static_cast<int>(Send(SCI_GETCOLUMN, static_cast<std::uintptr_t>(position)));
}

int UI_TextEditor::GetLineFromPosition(int position) const
{
    return static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<std::uintptr_t>(std::max(0, position))));
}

int UI_TextEditor::GetPositionFromLine(int line) const
{
    if (line < 0)
        line = GetCurrentLineNumber();
    return static_cast<int>(Send(SCI_POSITIONFROMLINE, static_cast<std::uintptr_t>(line)));
}

// The end lies before the line end characters, so the range from GetPositionFromLine to here is
// the line's bare text.
int UI_TextEditor::GetLineEndPosition(int line) const
{
    if (line < 0)
        line = GetCurrentLineNumber();
    return static_cast<int>(Send(SCI_GETLINEENDPOSITION, static_cast<std::uintptr_t>(line)));
}

int UI_TextEditor::GetLineIndentation(int line) const
{
    if (line < 0)
        line = GetCurrentLineNumber();
    return static_cast<int>(Send(SCI_GETLINEINDENTATION, static_cast<std::uintptr_t>(line)));
}

void UI_TextEditor::SetLineIndentation(int line, int indentation)
{
    if (line < 0)
        line = GetCurrentLineNumber();
    Send(SCI_SETLINEINDENTATION, static_cast<std::uintptr_t>(line), std::max(0, indentation));
}

int UI_TextEditor::GetIndentWidth() const
{
    const int indent = static_cast<int>(Send(SCI_GETINDENT));
    // An indent of 0 means the tab width.
    return indent > 0 ? indent : static_cast<int>(Send(SCI_GETTABWIDTH));
}

void UI_TextEditor::GotoLineEnsureVisible(int line)
{
    if (line < 0)
        line = GetCurrentLineNumber();
    // Unfolds first: the line may lie in a closed fold, and the caret would then go to a place
    // that isn't shown.
    Send(SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<std::uintptr_t>(line));
    Send(SCI_GOTOLINE, static_cast<std::uintptr_t>(line));
}

void UI_TextEditor::ScrollToCaret()
{
    Send(SCI_SCROLLCARET);
}

int UI_TextEditor::GetFirstVisibleLine() const
{
    return static_cast<int>(Send(SCI_GETFIRSTVISIBLELINE));
}

void UI_TextEditor::SetFirstVisibleLine(int line)
{
    Send(SCI_SETFIRSTVISIBLELINE, static_cast<std::uintptr_t>(std::max(0, line)));
}

// The coordinates are relative to the component's text area; MapToGlobal turns them into screen
// coordinates where there is an engine.
PointF UI_TextEditor::GetPointFromPosition(int position) const
{
    return {static_cast<float>(Send(SCI_POINTXFROMPOSITION, 0, position)),
            static_cast<float>(Send(SCI_POINTYFROMPOSITION, 0, position))};
}

int UI_TextEditor::GetLineHeight(int line) const
{
    return static_cast<int>(Send(SCI_TEXTHEIGHT, static_cast<std::uintptr_t>(std::max(0, line))));
}

PointF UI_TextEditor::MapToGlobal(PointF local) const
{
    return m_engine ? m_engine->MapToGlobal(local) : local;
}

// ----- Buffers.

void* UI_TextEditor::CreateDocument()
{
    // The caller holds the new document's one reference and gives it back through ReleaseDocument.
    // The result is null without an engine.
    return reinterpret_cast<void*>(Send(SCI_CREATEDOCUMENT));
}

void UI_TextEditor::SetDocument(void* document)
{
    if (!m_engine)
        return;
    Send(SCI_SETDOCPOINTER, 0, reinterpret_cast<std::intptr_t>(document));
    // The document just shown knows nothing of the editor's tabs or lexer. The line count may
    // differ too, hence the margin update.
    ApplyDocumentSettings();
    if (m_lineNumbers)
        UpdateLineNumberMargin();
}

void* UI_TextEditor::GetDocument() const
{
    return reinterpret_cast<void*>(Send(SCI_GETDOCPOINTER));
}

// Gives back a reference, such as the one CreateDocument returned to its caller. Null is ignored.
void UI_TextEditor::ReleaseDocument(void* document)
{
    if (document)
        Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<std::intptr_t>(document));
}

// ----- Search.

void UI_TextEditor::SetSearchFlag(int flag, bool on)
{
    if (on)
        m_searchFlags |= flag;
    else
        m_searchFlags &= ~flag;
}

bool UI_TextEditor::GetSearchFlag(int flag) const
{
    return (m_searchFlags & flag) != 0;
}

unsigned UI_TextEditor::SearchFlags() const
{
    unsigned flags = 0;
    if (m_searchFlags & kSearchMatchCase)
        flags |= SCFIND_MATCHCASE;
    if (m_searchFlags & kSearchWholeWord)
        flags |= SCFIND_WHOLEWORD;
    return flags;
}

// Searches from start to end, and backwards when start is the greater. Gives the match's bounds,
// or -1 twice for no match, an empty text or no engine. The component's target is overwritten, so
// callers that go on to replace set it again.
std::pair<int, int> UI_TextEditor::SearchRange(const std::string& text, int start, int end) const
{
    if (text.empty() || !m_engine)
        return {-1, -1};
    Send(SCI_SETTARGETSTART, static_cast<std::uintptr_t>(start));
    Send(SCI_SETTARGETEND, static_cast<std::uintptr_t>(end));
    Send(SCI_SETSEARCHFLAGS, SearchFlags());
    const int found = static_cast<int>(Send(SCI_SEARCHINTARGET, text.size(), Text(text.data())));
    if (found < 0)
        return {-1, -1};
    return {found, static_cast<int>(Send(SCI_GETTARGETEND))};
}

bool UI_TextEditor::Find(const std::string& text, bool forward)
{
    const int length = GetLength();
    const auto [selStart, selEnd] = GetSelection();
    std::pair<int, int> match;
    if (forward) {
        match = SearchRange(text, selEnd, length);
        // Nothing after the selection, so the search wraps round over the whole text. That
        // includes the selection, so a single match is found again and not reported as missing.
        if (match.first < 0)
            match = SearchRange(text, 0, length);
    } else {
        match = SearchRange(text, selStart, 0);
        if (match.first < 0)
            match = SearchRange(text, length, 0);
    }
    if (match.first < 0)
        return false;
    Send(SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<std::uintptr_t>(GetLineFromPosition(match.first)));
    SetSelection(match.first, match.second);
    ScrollToCaret();
    return true;
}

bool UI_TextEditor::FindNext(const std::string& text)
{
    return Find(text, true);
}

bool UI_TextEditor::FindPrev(const std::string& text)
{
    return Find(text, false);
}

// Replaces the selection if it is exactly a match, then selects the next one; otherwise it only
// moves to the next match. True means that something was replaced or found.
bool UI_TextEditor::ReplaceOnce(const std::string& find, const std::string& replacement)
{
    if (find.empty() || !m_engine)
        return false;
    bool replaced = false;
    const auto [selStart, selEnd] = GetSelection();
    if (!GetReadOnly() && selEnd > selStart && SearchRange(find, selStart, selEnd) == std::make_pair(selStart, selEnd)) {
        Send(SCI_SETTARGETSTART, static_cast<std::uintptr_t>(selStart));
        Send(SCI_SETTARGETEND, static_cast<std::uintptr_t>(selEnd));
        Send(SCI_REPLACETARGET, replacement.size(), Text(replacement.data()));
        // The caret goes behind the replacement, so that the search that follows doesn't begin
        // inside it and find the text just put in.
        SetCurrentPosition(selStart + static_cast<int>(replacement.size()));
        replaced = true;
    }
    return FindNext(find) || replaced;
}

int UI_TextEditor::ReplaceAll(const std::string& find, const std::string& replacement)
{
    if (find.empty() || !m_engine || GetReadOnly())
        return 0;
    // The matches of the text as it stands, left to right; then the stretch
    // from the first to the last is replaced at once, so that the component
    // reports (and its screen reader support measures) one change, not one
    // a match.
    const int length = GetLength();
    std::vector<std::pair<int, int>> matches;
    for (int from = 0; from < length;) {
        const auto match = SearchRange(find, from, length);
        if (match.first < 0)
            break;
        matches.push_back(match);
        // Always moves forward by at least one position, so the loop ends even for an empty match.
        from = std::max(match.second, match.first + 1);
    }
    if (matches.empty())
        return 0;
    const int first = matches.front().first;
    const int last = matches.back().second;
    const std::string original = GetTextRange(first, last);
    std::string replaced;
    replaced.reserve(original.size() + matches.size() * replacement.size());
    // The caret keeps its place in the text around the matches; inside one
    // it goes to that replacement's start.
    const int oldCaret = GetCurrentPosition();
    int caret = oldCaret;
    int at = first;
    for (const auto& [start, end] : matches) {
        replaced.append(original, static_cast<size_t>(at - first), static_cast<size_t>(start - at));
        // In "a foo b foo" with "foo" made "xy", a caret at 6 lies after the first match and
        // becomes 5, still in front of "b". A caret at 9, inside the second match, goes to 7,
        // where the second "xy" begins.
        if (oldCaret >= end)
            caret += static_cast<int>(replacement.size()) - (end - start);
        else if (oldCaret > start)
            caret = first + static_cast<int>(replaced.size());
        replaced += replacement;
        at = end;
    }
    BeginUndoAction();
    Send(SCI_SETTARGETSTART, static_cast<std::uintptr_t>(first));
    Send(SCI_SETTARGETEND, static_cast<std::uintptr_t>(last));
    Send(SCI_REPLACETARGET, replaced.size(), Text(replaced.data()));
    EndUndoAction();
    SetCurrentPosition(caret);
    return static_cast<int>(matches.size());
}

// ----- Styling.

void UI_TextEditor::SetLexer(int lexer)
{
    // Any value but the script lexer's counts as none.
    m_lexer = lexer == kLexerScript ? kLexerScript : kLexerNone;
    ApplyDocumentSettings();
}

// Finds the number of style bits that holds the count, from 1 to 8: 19 styles need 5 bits, since
// 16 are too few and 32 enough.
void UI_TextEditor::SetStyleCount(int count)
{
    int bits = 1;
    while (bits < 8 && (1 << bits) < count)
        ++bits;
    Send(SCI_SETSTYLEBITS, static_cast<std::uintptr_t>(bits));
}

int UI_TextEditor::GetMaxStyleCount() const
{
    return static_cast<int>(STYLE_MAX) + 1;
}

void UI_TextEditor::SetKeywords(int set, const std::string& words)
{
    if (set < 0 || set > 1)
        return;
    // Kept even while the script lexer is off; ApplyDocumentSettings sends the words once it is
    // chosen.
    m_keywords[set] = words;
    if (m_lexer == kLexerScript)
        Send(SCI_SETKEYWORDS, static_cast<std::uintptr_t>(set), Text(m_keywords[set].c_str()));
}

const std::string& UI_TextEditor::GetKeywords(int set) const
{
    static const std::string none;
    return set >= 0 && set <= 1 ? m_keywords[set] : none;
}

void UI_TextEditor::SetForeColor(int unit, const ColorRGBA& color)
{
    if (const int style = StyleOfUnit(unit); style >= 0)
        Send(SCI_STYLESETFORE, static_cast<std::uintptr_t>(style), ToComponentColor(color));
}

void UI_TextEditor::SetBackColor(int unit, const ColorRGBA& color)
{
    if (const int style = StyleOfUnit(unit); style >= 0)
        Send(SCI_STYLESETBACK, static_cast<std::uintptr_t>(style), ToComponentColor(color));
}

ColorRGBA UI_TextEditor::GetForeColor(int unit) const
{
    const int style = StyleOfUnit(unit);
    return style >= 0 ? FromComponentColor(Send(SCI_STYLEGETFORE, static_cast<std::uintptr_t>(style))) : ColorRGBA{};
}

ColorRGBA UI_TextEditor::GetBackColor(int unit) const
{
    const int style = StyleOfUnit(unit);
    return style >= 0 ? FromComponentColor(Send(SCI_STYLEGETBACK, static_cast<std::uintptr_t>(style))) : ColorRGBA{};
}

void UI_TextEditor::SetBold(int unit, bool bold)
{
    if (const int style = StyleOfUnit(unit); style >= 0)
        Send(SCI_STYLESETBOLD, static_cast<std::uintptr_t>(style), bold);
}

void UI_TextEditor::SetItalic(int unit, bool italic)
{
    if (const int style = StyleOfUnit(unit); style >= 0)
        Send(SCI_STYLESETITALIC, static_cast<std::uintptr_t>(style), italic);
}

bool UI_TextEditor::GetBold(int unit) const
{
    const int style = StyleOfUnit(unit);
    return style >= 0 && Send(SCI_STYLEGETBOLD, static_cast<std::uintptr_t>(style)) != 0;
}

bool UI_TextEditor::GetItalic(int unit) const
{
    const int style = StyleOfUnit(unit);
    return style >= 0 && Send(SCI_STYLEGETITALIC, static_cast<std::uintptr_t>(style)) != 0;
}

void UI_TextEditor::SetFontName(int unit, const std::string& name)
{
    if (const int style = StyleOfUnit(unit); style >= 0)
        Send(SCI_STYLESETFONT, static_cast<std::uintptr_t>(style), Text(name.c_str()));
}

std::string UI_TextEditor::GetFontName(int unit) const
{
    const int style = StyleOfUnit(unit);
    if (style < 0 || !m_engine)
        return {};
    char name[256] = {};
    Send(SCI_STYLEGETFONT, static_cast<std::uintptr_t>(style), Text(name));
    name[sizeof name - 1] = 0;
    return name;
}

void UI_TextEditor::SetFontSize(int unit, int size)
{
    if (const int style = StyleOfUnit(unit); style >= 0)
        Send(SCI_STYLESETSIZE, static_cast<std::uintptr_t>(style), std::max(1, size));
}

int UI_TextEditor::GetFontSize(int unit) const
{
    const int style = StyleOfUnit(unit);
    return style >= 0 ? static_cast<int>(Send(SCI_STYLEGETSIZE, static_cast<std::uintptr_t>(style))) : 0;
}

void UI_TextEditor::SetCaretColor(const ColorRGBA& color)
{
    Send(SCI_SETCARETFORE, static_cast<std::uintptr_t>(ToComponentColor(color)));
}

void UI_TextEditor::StyleClearAll()
{
    Send(SCI_STYLECLEARALL);
    if (m_lineNumbers)
        UpdateLineNumberMargin();
}

void UI_TextEditor::RefreshStyle(int start, int end)
{
    if (m_lexer != kLexerScript || !m_engine)
        return;
    // An end of -1 is the end of the text.
    end = end < 0 ? GetLength() : std::clamp(end, 0, GetLength());
    // Clamped after the end, which is its upper bound.
    start = std::clamp(start, 0, end);
    Send(SCI_COLOURISE, static_cast<std::uintptr_t>(start), end);
}

// The lexer styles text lazily, so a position not yet reached would give a stale style. Styling is
// therefore brought up to date first, from where it stopped to the end of the position's line.
int UI_TextEditor::GetStyleAt(int position) const
{
    if (!m_engine || position < 0 || position >= GetLength())
        return 0;
    if (m_lexer == kLexerScript) {
        // Styled up to the end of the position's line, so that its word is
        // seen whole.
        const int styled = static_cast<int>(Send(SCI_GETENDSTYLED));
        if (styled <= position) {
            const int line = GetLineFromPosition(position);
            const int next = line + 1 < GetLineCount() ? GetPositionFromLine(line + 1) : GetLength();
            Send(SCI_COLOURISE, static_cast<std::uintptr_t>(styled), next);
        }
    }
    return static_cast<int>(Send(SCI_GETSTYLEAT, static_cast<std::uintptr_t>(position)) & 0xFF);
}

// Style numbers have this meaning under the script lexer alone, so without it the answer is false;
// the two comment tests below follow the same rule.
bool UI_TextEditor::IsStringStyle(int style) const
{
    return m_lexer == kLexerScript &&
           (style == static_cast<int>(SCE_C_STRING) || style == static_cast<int>(SCE_C_CHARACTER) ||
            style == static_cast<int>(SCE_C_STRINGEOL) || style == static_cast<int>(SCE_C_VERBATIM) ||
            style == static_cast<int>(SCE_C_REGEX));
}

bool UI_TextEditor::IsLineCommentStyle(int style) const
{
    return m_lexer == kLexerScript &&
           (style == static_cast<int>(SCE_C_COMMENTLINE) || style == static_cast<int>(SCE_C_COMMENTLINEDOC));
}

bool UI_TextEditor::IsBlockCommentStyle(int style) const
{
    return m_lexer == kLexerScript &&
           (style == static_cast<int>(SCE_C_COMMENT) || style == static_cast<int>(SCE_C_COMMENTDOC) ||
            style == static_cast<int>(SCE_C_COMMENTDOCKEYWORD) ||
            style == static_cast<int>(SCE_C_COMMENTDOCKEYWORDERROR));
}

// ----- View and editing settings.

void UI_TextEditor::SetWrapMode(WrapMode mode)
{
    Send(SCI_SETWRAPMODE, mode == kWrapWord ? SC_WRAP_WORD : SC_WRAP_NONE);
}

WrapMode UI_TextEditor::GetWrapMode() const
{
    return Send(SCI_GETWRAPMODE) == SC_WRAP_NONE ? kWrapNone : kWrapWord;
}

void UI_TextEditor::ShowLineNumbers(bool show)
{
    m_lineNumbers = show;
    // Zero forces UpdateLineNumberMargin to measure again, as the margin may have been closed
    // since the last time.
    m_lineNumberDigits = 0;
    if (show)
        UpdateLineNumberMargin();
    else
        Send(SCI_SETMARGINWIDTHN, 0, 0);
}

// Sets the margin for the digits of the last line number. 1000 lines are divided down through 100
// and 10 to 1, giving 4 digits, so "_9999" is measured. It returns early while the digit count is
// unchanged, as it runs on each change that adds or removes lines.
void UI_TextEditor::UpdateLineNumberMargin()
{
    int digits = 1;
    for (int count = std::max(1, GetLineCount()); count >= 10; count /= 10)
        ++digits;
    // Room for three digits at least, so that short scripts keep one width.
    digits = std::max(digits, 3);
    if (digits == m_lineNumberDigits && m_lineNumberDigits != 0)
        return;
    m_lineNumberDigits = digits;
    const std::string sample = "_" + std::string(static_cast<size_t>(digits), '9');
    const std::intptr_t width = Send(SCI_TEXTWIDTH, STYLE_LINENUMBER, Text(sample.c_str()));
    Send(SCI_SETMARGINWIDTHN, 0, width + 4);
}

void UI_TextEditor::SetReadOnlyMode(bool readOnly)
{
    m_readOnly = readOnly;
    Send(SCI_SETREADONLY, readOnly);
}

bool UI_TextEditor::GetReadOnly() const
{
    return m_readOnly;
}

void UI_TextEditor::SetTabWidth(int width)
{
    m_tabWidth = std::max(1, width);
    Send(SCI_SETTABWIDTH, static_cast<std::uintptr_t>(m_tabWidth));
}

int UI_TextEditor::GetTabWidth() const
{
    return HasEngine() ? static_cast<int>(Send(SCI_GETTABWIDTH)) : m_tabWidth;
}

void UI_TextEditor::SetIndentWidth(int width)
{
    m_indentWidth = std::max(0, width);
    Send(SCI_SETINDENT, static_cast<std::uintptr_t>(m_indentWidth));
}

void UI_TextEditor::SetUseTabs(bool useTabs)
{
    m_useTabs = useTabs;
    Send(SCI_SETUSETABS, useTabs);
}

void UI_TextEditor::SetTabIndents(bool tabIndents)
{
    m_tabIndents = tabIndents;
    Send(SCI_SETTABINDENTS, tabIndents);
}

void UI_TextEditor::SetBackspaceUnindents(bool unindents)
{
    m_backspaceUnindents = unindents;
    Send(SCI_SETBACKSPACEUNINDENTS, unindents);
}

void UI_TextEditor::SetScrollWidthTracking(bool tracking)
{
    Send(SCI_SETSCROLLWIDTHTRACKING, tracking);
    // Tracked, the width grows with the longest line shown, from nothing.
    if (tracking)
        Send(SCI_SETSCROLLWIDTH, 1);
}

void UI_TextEditor::SetAutoCompleteCancelAtStart(bool cancel)
{
    Send(SCI_AUTOCSETCANCELATSTART, cancel);
}

// Takes the listed keys away from the component's own commands, so that it no longer acts on them
// itself.
void UI_TextEditor::ClearExtendedShortcuts()
{
    const unsigned ctrl = SCMOD_CTRL;
    const unsigned shift = SCMOD_SHIFT;
    const unsigned alt = SCMOD_ALT;
    const std::pair<int, unsigned> keys[] = {
        {'Z', ctrl}, {'Y', ctrl}, {'Z', ctrl | shift}, {'X', ctrl}, {'C', ctrl}, {'V', ctrl}, {'A', ctrl},
        {'D', ctrl}, {'L', ctrl}, {'L', ctrl | shift}, {'T', ctrl}, {'T', ctrl | shift}, {'U', ctrl},
        {'U', ctrl | shift}, {static_cast<int>(SCK_INSERT), ctrl}, {static_cast<int>(SCK_INSERT), shift},
        {static_cast<int>(SCK_DELETE), shift}, {8, alt}, {8, alt | shift},
    };
    for (const auto& [key, modifiers] : keys)
        Send(SCI_CLEARCMDKEY, Key(key, modifiers));
}

void UI_TextEditor::EnableFolding(bool enable)
{
    m_folding = enable;
    if (m_lexer == kLexerScript)
        Send(SCI_SETPROPERTY, reinterpret_cast<std::uintptr_t>("fold"), Text(enable ? "1" : "0"));
    ShowFoldingMargin(enable);
}

void UI_TextEditor::ShowFoldingMargin(bool show)
{
    m_foldingMargin = show;
    Send(SCI_SETMARGINWIDTHN, kFoldMargin, show ? kFoldMarginWidth : 0);
}

bool UI_TextEditor::IsFoldingMarginShown() const
{
    return m_foldingMargin;
}

// On a line that begins a region, toggles that one; on a line inside, the region around it.
// Outside any region the parent is -1 and nothing happens.
void UI_TextEditor::ToggleFold()
{
    if (!m_engine)
        return;
    int line = GetCurrentLineNumber();
    if ((Send(SCI_GETFOLDLEVEL, static_cast<std::uintptr_t>(line)) & SC_FOLDLEVELHEADERFLAG) == 0)
        line = static_cast<int>(Send(SCI_GETFOLDPARENT, static_cast<std::uintptr_t>(line)));
    if (line >= 0)
        Send(SCI_TOGGLEFOLD, static_cast<std::uintptr_t>(line));
}

void UI_TextEditor::ToggleAllFolds()
{
    // Fold levels come from the lexer, and text not shown yet may have none, so the whole text is
    // styled before folding.
    RefreshStyle(0, GetLength());
    Send(SCI_FOLDALL, SC_FOLDACTION_TOGGLE);
}

void UI_TextEditor::SetFoldFlags(int flags)
{
    Send(SCI_SETFOLDFLAGS, static_cast<std::uintptr_t>(flags));
}

void UI_TextEditor::EnableMarkerHighlight(bool enable)
{
    Send(SCI_MARKERENABLEHIGHLIGHT, enable);
}

void UI_TextEditor::SetCallTipColors(const ColorRGBA& back, const ColorRGBA& fore, const ColorRGBA& highlight)
{
    Send(SCI_CALLTIPSETBACK, static_cast<std::uintptr_t>(ToComponentColor(back)));
    Send(SCI_CALLTIPSETFORE, static_cast<std::uintptr_t>(ToComponentColor(fore)));
    Send(SCI_CALLTIPSETFOREHLT, static_cast<std::uintptr_t>(ToComponentColor(highlight)));
}

void UI_TextEditor::SetAutoCompleteFillUps(const std::string& characters)
{
    m_fillUps = characters;
    Send(SCI_AUTOCSETFILLUPS, 0, Text(characters.c_str()));
}

void UI_TextEditor::SetBraceMatching(bool on)
{
    m_braceMatching = on;
    if (!on)
        Send(SCI_BRACEHIGHLIGHT, static_cast<std::uintptr_t>(-1), -1);
}

void UI_TextEditor::SetXCaretPolicy(int policy, int slop)
{
    Send(SCI_SETXCARETPOLICY, static_cast<std::uintptr_t>(policy), slop);
}

void UI_TextEditor::SetYCaretPolicy(int policy, int slop)
{
    Send(SCI_SETYCARETPOLICY, static_cast<std::uintptr_t>(policy), slop);
}

// Changes the drawing only: the text keeps its backslash byte. The replacement is the yen sign in
// UTF-8.
void UI_TextEditor::SetUseYenForBackslash(bool yen)
{
    m_yen = yen;
    if (yen)
        Send(SCI_SETREPRESENTATION, reinterpret_cast<std::uintptr_t>("\\"), Text("\xC2\xA5"));
    else
        Send(SCI_CLEARREPRESENTATION, reinterpret_cast<std::uintptr_t>("\\"));
}

void UI_TextEditor::ShowLineEnds(bool show)
{
    Send(SCI_SETVIEWEOL, show);
}

bool UI_TextEditor::AreLineEndsShown() const
{
    return Send(SCI_GETVIEWEOL) != 0;
}

void UI_TextEditor::ShowWhiteSpace(bool show)
{
    Send(SCI_SETVIEWWS, show ? SCWS_VISIBLEALWAYS : SCWS_INVISIBLE);
}

bool UI_TextEditor::IsWhiteSpaceShown() const
{
    return Send(SCI_GETVIEWWS) != SCWS_INVISIBLE;
}

// ----- Markers.

namespace {

// Marks the markers that the modification events of one change name.
class MarkerChangeScope {
public:
    MarkerChangeScope(unsigned& mask, int marker) : m_mask(mask), m_saved(mask)
    {
        if (marker >= 0 && marker < 32)
            m_mask |= 1u << marker;
    }
    // The saved mask is put back whole, so scopes may nest when a listener changes another marker
    // during the event.
    ~MarkerChangeScope() { m_mask = m_saved; }
    MarkerChangeScope(const MarkerChangeScope&) = delete;
    MarkerChangeScope& operator=(const MarkerChangeScope&) = delete;

private:
    unsigned& m_mask;
    unsigned m_saved;
};

} // namespace

void UI_TextEditor::SetMarkerImage(int marker, const std::vector<std::uint8_t>& png, double scale)
{
    if (m_engine && marker >= 0 && marker < 25 && !png.empty())
        m_engine->DefineMarkerImage(marker, png, scale);
}

int UI_TextEditor::MarkerAdd(int line, int marker)
{
    // Markers from 25 up are the component's folding symbols, so 0 to 24 are left for callers. On
    // success the result is a handle, which GetMarkedLineFromHandle can turn back into a line
    // after edits have moved it.
    if (!m_engine || marker < 0 || marker > 24 || line < 0 || line >= GetLineCount())
        return -1;
    const MarkerChangeScope scope(m_markerMask, marker);
    return static_cast<int>(Send(SCI_MARKERADD, static_cast<std::uintptr_t>(line), marker));
}

void UI_TextEditor::MarkerDelete(int line, int marker)
{
    if (!m_engine || line < 0)
        return;
    const MarkerChangeScope scope(m_markerMask, marker);
    Send(SCI_MARKERDELETE, static_cast<std::uintptr_t>(line), marker);
}

// Returns whether the line carries the marker afterwards; a refused MarkerAdd also gives false.
bool UI_TextEditor::MarkerToggle(int line, int marker)
{
    if (MarkerPresent(line, marker)) {
        MarkerDelete(line, marker);
        return false;
    }
    return MarkerAdd(line, marker) >= 0;
}

bool UI_TextEditor::MarkerPresent(int line, int marker) const
{
    if (line < 0 || marker < 0 || marker > 31)
        return false;
    return (static_cast<unsigned>(Send(SCI_MARKERGET, static_cast<std::uintptr_t>(line))) & (1u << marker)) != 0;
}

int UI_TextEditor::MarkerNextPresent(int line, int marker) const
{
    if (!m_engine || marker < 0 || marker > 31)
        return -1;
    // The component expects a mask with one bit per marker here, unlike in MarkerAdd, which sends
    // the number. The search includes the line given.
    return static_cast<int>(
        Send(SCI_MARKERNEXT, static_cast<std::uintptr_t>(std::max(0, line)), static_cast<std::intptr_t>(1u << marker)));
}

void UI_TextEditor::MarkerClearAll(int marker)
{
    const MarkerChangeScope scope(m_markerMask, marker);
    Send(SCI_MARKERDELETEALL, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(marker)));
}

int UI_TextEditor::GetMarkedLineFromHandle(int handle) const
{
    if (!m_engine || handle < 0)
        return -1;
    return static_cast<int>(Send(SCI_MARKERLINEFROMHANDLE, static_cast<std::uintptr_t>(handle)));
}

void UI_TextEditor::EnableMarkersOnClick(bool enable)
{
    m_markersOnClick = enable;
    Send(SCI_SETMARGINWIDTHN, kMarkerMargin, enable ? kMarkerMarginWidth : 0);
}

// ----- Completion and call tips.

void UI_TextEditor::ShowAutoCompleteList(int entered, const std::string& words)
{
    if (words.empty()) {
        Send(SCI_AUTOCCANCEL);
        m_reportingCaret = GetCurrentPosition();
        // The start of the word typed so far: with the caret at 12 and 3 characters entered it is
        // 9. A value of 0 or more means that the mode is on.
        m_reportingStart = std::max(0, m_reportingCaret - std::max(0, entered));
        ++m_reportingSession;
        return;
    }
    m_reportingStart = -1;
    m_reportingCaret = -1;
    Send(SCI_AUTOCSHOW, static_cast<std::uintptr_t>(std::max(0, entered)), Text(words.c_str()));
}

void UI_TextEditor::CancelAutoComplete()
{
    m_reportingStart = -1;
    Send(SCI_AUTOCCANCEL);
}

bool UI_TextEditor::IsAutoCompleteActive() const
{
    return m_reportingStart >= 0 || Send(SCI_AUTOCACTIVE) != 0;
}

int UI_TextEditor::GetAutoCompletePosition() const
{
    // The caret when the completion started, as the component's own list
    // gives it (the word typed before it not counted). The reporting mode's
    // start outlives the mode, as the component's does: a list that took
    // the keyboard, which ended the mode, still inserts at it.
    if (m_reportingCaret >= 0)
        return m_reportingCaret;
    return static_cast<int>(Send(SCI_AUTOCPOSSTART));
}

// Tells the listeners of a step in the list, a changed word or the end. Unless it is the end, the
// text between the word's start and the caret goes along.
void UI_TextEditor::ReportCompletion(int code, int step, int character, bool accept)
{
    UI_TextNotification n;
    n.code = code;
    n.position = step;
    n.character = character;
    n.accept = accept;
    if (code != UI_TextNotification::kCompletionEnded) {
        const int caret = GetCurrentPosition();
        if (m_reportingStart >= 0 && caret > m_reportingStart)
            n.text = GetTextRange(m_reportingStart, caret);
        n.length = static_cast<int>(n.text.size());
    }
    Notify(n);
    // The listeners hear of the end while the mode is still on.
    if (code == UI_TextNotification::kCompletionEnded)
        m_reportingStart = -1;
}

// Runs before the editor handles a key; true means that the key is used up. Moving the caret ends
// the completion yet returns false, so the caret still moves. Backspace falls through and is dealt
// with in CompletionKeyAfter, when the text has changed.
bool UI_TextEditor::CompletionKeyBefore(CompletionKey key, int character)
{
    // The key belongs to the completion under way as it began, or to none:
    // a completion that the key itself opens (a "." typed) hears nothing
    // of it afterwards.
    m_keySession = m_reportingSession;
    if (m_reportingStart < 0)
        return false;
    switch (key) {
    case CompletionKey::kUp: ReportCompletion(UI_TextNotification::kCompletionChanged, -1, 0, false); return true;
    case CompletionKey::kDown: ReportCompletion(UI_TextNotification::kCompletionChanged, 1, 0, false); return true;
    case CompletionKey::kPageUp: ReportCompletion(UI_TextNotification::kCompletionChanged, -5, 0, false); return true;
    case CompletionKey::kPageDown: ReportCompletion(UI_TextNotification::kCompletionChanged, 5, 0, false); return true;
    case CompletionKey::kEscape: ReportCompletion(UI_TextNotification::kCompletionEnded, 0, 0, false); return true;
    case CompletionKey::kReturn:
    case CompletionKey::kEnter:
    case CompletionKey::kTab: {
        const int c = key == CompletionKey::kReturn ? '\r' : key == CompletionKey::kEnter ? '\n' : '\t';
        // The length and caret are noted before the report, since comparing them afterwards is how
        // an insertion by a listener is noticed.
        const int length = GetLength();
        const int caret = GetCurrentPosition();
        ReportCompletion(UI_TextNotification::kCompletionChanged, 0, c, true);
        // Consumed when the report inserted something; a list that closed
        // without inserting leaves the key to the editor.
        if (m_reportingStart >= 0)
            m_reportingStart = -1;
        return GetLength() != length || GetCurrentPosition() != caret;
    }
    case CompletionKey::kCaretMove: ReportCompletion(UI_TextNotification::kCompletionEnded, 0, 0, false); return false;
    case CompletionKey::kCharacter:
        if (character > 0 && character < 128 && m_fillUps.find(static_cast<char>(character)) != std::string::npos) {
            ReportCompletion(UI_TextNotification::kCompletionChanged, 0, character, true);
            // The completion is over: the typed character reports nothing.
            ++m_keySession;
        }
        return false;
    default: return false;
    }
}

void UI_TextEditor::CompletionKeyAfter(CompletionKey key, int character)
{
    // A different session means that the completion began during this key, so the key isn't
    // reported to it.
    if (m_reportingStart < 0 || m_keySession != m_reportingSession)
        return;
    if (key == CompletionKey::kBackspace) {
        // Deleting back to the word's start keeps the completion open with an empty word; going
        // past it ends it.
        if (GetCurrentPosition() < m_reportingStart)
            ReportCompletion(UI_TextNotification::kCompletionEnded, 0, 0, false);
        else
            ReportCompletion(UI_TextNotification::kCompletionChanged, 0, 0, false);
    } else if (key == CompletionKey::kCharacter && character > 0) {
        // Letters, digits, "_" and "$" extend the word; any other character
        // is reported with it.
        const bool word = character >= 128 || std::isalnum(character) || character == '_' || character == '$';
        if (GetCurrentPosition() < m_reportingStart)
            ReportCompletion(UI_TextNotification::kCompletionEnded, 0, character, false);
        else
            ReportCompletion(UI_TextNotification::kCompletionChanged, 0, word ? 0 : character, false);
    }
}

void UI_TextEditor::EndReportingCompletion()
{
    if (m_reportingStart >= 0)
        ReportCompletion(UI_TextNotification::kCompletionEnded, 0, 0, false);
}

void UI_TextEditor::ShowToolTip(int position, const std::string& text)
{
    if (position < 0)
        position = GetCurrentPosition();
    Send(SCI_CALLTIPSHOW, static_cast<std::uintptr_t>(position), Text(text.c_str()));
}

void UI_TextEditor::SetToolTipHighlight(int start, int end)
{
    Send(SCI_CALLTIPSETHLT, static_cast<std::uintptr_t>(start), end);
}

void UI_TextEditor::CancelToolTip()
{
    Send(SCI_CALLTIPCANCEL);
}

bool UI_TextEditor::IsToolTipActive() const
{
    return Send(SCI_CALLTIPACTIVE) != 0;
}

// ----- Context menu.

void UI_TextEditor::SetContextMenuHandler(std::shared_ptr<ContextMenuHandler> handler)
{
    m_menuHandler = std::move(handler);
    // A handler that already has an editor keeps it, so its standard commands go on acting on that
    // one.
    if (m_menuHandler && !m_menuHandler->GetEditor())
        m_menuHandler->SetEditor(this);
}

void UI_TextEditor::BuildContextMenu(orrin::uisupport::Menu& menu)
{
    ContextMenuHandler own(this);
    // Items are added behind those the menu already has; the custom items come last, after a
    // separator of their own.
    int position = menu.GetItemCount();
    own.AddItemToMenu(menu, "$$$/TextEditor/Undo=Undo", position, kMenuUndo, CanUndo());
    own.AddItemToMenu(menu, "$$$/TextEditor/Redo=Redo", position, kMenuRedo, CanRedo());
    own.AddSeparatorToMenu(menu, position);
    own.AddItemToMenu(menu, "$$$/TextEditor/Cut=Cut", position, kMenuCut, CanCut());
    own.AddItemToMenu(menu, "$$$/TextEditor/Copy=Copy", position, kMenuCopy, CanCopy());
    own.AddItemToMenu(menu, "$$$/TextEditor/Paste=Paste", position, kMenuPaste, CanPaste());
    own.AddItemToMenu(menu, "$$$/TextEditor/Delete=Delete", position, kMenuDelete, CanClear());
    own.AddSeparatorToMenu(menu, position);
    own.AddItemToMenu(menu, "$$$/TextEditor/SelectAll=Select All", position, kMenuSelectAll, CanSelectAll());
    if (m_menuHandler) {
        own.AddSeparatorToMenu(menu, position);
        m_menuHandler->DoCustomMenu(menu, position);
    }
}

void UI_TextEditor::DoContextMenu(PointF point)
{
    orrin::uisupport::Menu menu(u"TextEditorContext", u"");
    BuildContextMenu(menu);
    const long id = nubraui::ui::UI_DoContextMenu(menu, this, point);
    // Nothing was chosen.
    if (id <= 0)
        return;
    // The handler gets the standard ids as well as its own; its base version passes them back to
    // HandleMenuResult here.
    if (m_menuHandler)
        m_menuHandler->HandleMenuResult(id);
    else
        HandleMenuResult(id);
}

void UI_TextEditor::HandleMenuResult(long id)
{
    switch (id) {
    case kMenuUndo: if (CanUndo()) Undo(); break;
    case kMenuRedo: if (CanRedo()) Redo(); break;
    case kMenuCut: Cut(); break;
    case kMenuCopy: Copy(); break;
    case kMenuPaste: Paste(); break;
    case kMenuDelete: Clear(); break;
    case kMenuSelectAll: SelectAll(); break;
    default: break;
    }
}

// ----- Events.

void UI_TextEditor::Notify(UI_TextNotification& notification)
{
    if (m_closed)
        return;
    switch (notification.code) {
    case UI_TextNotification::kModified: {
        const unsigned flags = notification.modificationFlags;
        notification.changedMarkers = (flags & UI_TextNotification::kChangeMarker) ? m_markerMask : 0;
        if (notification.linesAdded != 0 && m_lineNumbers)
            UpdateLineNumberMargin();
        HandleModified(&notification);
        const unsigned replayed = UI_TextNotification::kPerformedUndo | UI_TextNotification::kPerformedRedo;
        // Deleted text is reported a second time as kCharDeleted, but not when undo or redo
        // removed it, nor when CharAdded did while indenting.
        if ((flags & UI_TextNotification::kDeleteText) && (flags & UI_TextNotification::kPerformedUser) &&
            !(flags & replayed) && !m_inCharAdded) {
            UI_TextNotification deleted;
            deleted.code = UI_TextNotification::kCharDeleted;
            deleted.position = notification.position;
            deleted.length = notification.length;
            deleted.modificationFlags = flags;
            HandleNotification(&deleted);
        }
        break;
    }
    case UI_TextNotification::kMarginClick:
        notification.line = GetLineFromPosition(notification.position);
        if (notification.margin == kFoldMargin) {
            // The fold margin's clicks end here and don't reach HandleMarginClick.
            Send(SCI_TOGGLEFOLD, static_cast<std::uintptr_t>(notification.line));
            break;
        }
        HandleMarginClick(&notification);
        break;
    default:
        HandleNotification(&notification);
        break;
    }
}

bool UI_TextEditor::HandleNotification(UI_TextNotification* notification)
{
    if (!notification)
        return false;
    if (notification->code == UI_TextNotification::kCharAdded)
        CharAdded(notification->character);
    else if (notification->code == UI_TextNotification::kUpdateUI && m_braceMatching)
        UpdateBraceHighlight();
    return false;
}

bool UI_TextEditor::HandleModified(UI_TextNotification*)
{
    return false;
}

bool UI_TextEditor::HandleMarginClick(UI_TextNotification* notification)
{
    if (!notification)
        return false;
    notification->line = GetLineFromPosition(notification->position);
    if (m_markersOnClick && notification->margin == kMarkerMargin)
        MarkerToggle(notification->line, 1);
    return false;
}

// Runs after a character has entered the text: a line end copies the indentation of the line
// above, an opening brace gets its closing one. The flag stops the edits made here from starting
// it again.
void UI_TextEditor::CharAdded(int character)
{
    if (m_inCharAdded || GetReadOnly())
        return;
    m_inCharAdded = true;
    const int caret = GetCurrentPosition();
    if (m_autoIndent && (character == '\n' || character == '\r')) {
        const int line = GetLineFromPosition(caret);
        // A carriage return of a CR LF line end: the line feed follows.
        if (line > 0 && !(character == '\r' && GetCharAt(caret) == '\n')) {
            int indent = GetLineIndentation(line - 1);
            // The previous line opens a block: one level more.
            int last = GetLineEndPosition(line - 1) - 1;
            while (last >= GetPositionFromLine(line - 1) && (GetCharAt(last) == ' ' || GetCharAt(last) == '\t'))
                --last;
            // A line above of "    if (x) {" with trailing blanks has an indentation of 4; its
            // last visible character is "{", so with an indent width of 4 the new line gets 8.
            if (last >= 0 && GetCharAt(last) == '{')
                indent += GetIndentWidth();
            if (indent > 0) {
                SetLineIndentation(line, indent);
                SetCurrentPosition(static_cast<int>(Send(SCI_GETLINEINDENTPOSITION, static_cast<std::uintptr_t>(line))));
            }
        }
    } else if (m_autoCloseBraces && ClosingBrace(character)) {
        const int next = GetCharAt(caret);
        // Closed only before the end of the text, a blank or closing punctuation. In front of a
        // word the brace is more likely meant to enclose it.
        if (next == 0 || next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == ')' || next == ']' ||
            next == '}' || next == ';' || next == ',') {
            const char closing[2] = {ClosingBrace(character), 0};
            InsertText(closing, caret);
            // Braces pending at or after the caret move on by the one inserted. Typing "([" leaves
            // "([])" with 3 and 2 stored: the innermost is last, which is the one
            // OverTypeCharacter looks at.
            for (int& at : m_autoClosed)
                at += at >= caret ? 1 : 0;
            m_autoClosed.push_back(caret);
        }
    }
    m_inCharAdded = false;
}

// Arranges for one typed character to be swallowed if it is already in front of the caret at this
// position. The next call of OverTypeCharacter uses the arrangement up, whether it fits or not.
void UI_TextEditor::TakeNextTypedCharacter(int position, int character)
{
    m_takenCharacter = character;
    m_takenAt = position;
}

// Asked before a character is inserted; true means that it is in the text already and must not be
// inserted again.
bool UI_TextEditor::OverTypeCharacter(int character)
{
    const int taken = std::exchange(m_takenCharacter, 0);
    if (taken != 0 && character == taken && !HasSelection() && GetCurrentPosition() == m_takenAt &&
        GetCharBefore(m_takenAt) == taken)
        return true;
    if (!m_autoCloseBraces || m_autoClosed.empty() || GetReadOnly() || HasSelection()) {
        m_autoClosed.clear();
        return false;
    }
    const int caret = GetCurrentPosition();
    const int innermost = m_autoClosed.back();
    const bool closing = character == ')' || character == ']' || character == '}';
    if (!closing) {
        // Typed between the braces on their line: the closing ones move on
        // by the character and can still be typed over. Elsewhere they stay.
        const bool inside = caret <= innermost && character != '\r' && character != '\n' &&
                            GetLineFromPosition(caret) == GetLineFromPosition(innermost);
        if (!inside)
            m_autoClosed.clear();
        for (int& at : m_autoClosed)
            ++at;
        return false;
    }
    // Only the innermost brace, directly at the caret, can be typed over. Anything else drops the
    // whole list, so later closing braces are inserted as usual.
    if (caret != innermost || GetCharAt(caret) != character) {
        m_autoClosed.clear();
        return false;
    }
    m_autoClosed.pop_back();
    SetCurrentPosition(caret + 1);
    // Typed over, the brace still counts as typed for the listeners (a
    // call's tip closes with it).
    UI_TextNotification typed;
    typed.code = UI_TextNotification::kCharAdded;
    typed.character = character;
    typed.position = caret + 1;
    Notify(typed);
    return true;
}

void UI_TextEditor::UpdateBraceHighlight()
{
    int caret = GetCurrentPosition();
    int at = -1;
    // The brace before the caret has precedence over the one after it, so between ")" and "(" the
    // ")" is matched.
    if (IsBrace(GetCharBefore(caret)))
        at = caret - 1;
    else if (IsBrace(GetCharAt(caret)))
        at = caret;
    if (at < 0) {
        Send(SCI_BRACEHIGHLIGHT, static_cast<std::uintptr_t>(-1), -1);
        return;
    }
    const int match = static_cast<int>(Send(SCI_BRACEMATCH, static_cast<std::uintptr_t>(at)));
    if (match < 0)
        Send(SCI_BRACEBADLIGHT, static_cast<std::uintptr_t>(at));
    else
        Send(SCI_BRACEHIGHLIGHT, static_cast<std::uintptr_t>(at), match);
}

void UI_TextEditor::Close()
{
    if (m_closed)
        return;
    // Set before the hooks run, so that a second Close from inside them returns and events raised
    // during the teardown are dropped.
    m_closed = true;
    // The engine is still there for this hook, so the text can still be read; HandlePostClose runs
    // without it.
    HandleDuringClose();
    // The editor's hold on its first document; the shown one goes with
    // the component.
    if (m_engine && m_ownDocument)
        Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<std::intptr_t>(m_ownDocument));
    m_ownDocument = nullptr;
    m_engine.reset();
    HandlePostClose();
}

// ----- Focus.

void UI_TextEditor::TakeKeyboardFocus(int reason)
{
    // The node takes the focus in the interface first, then the engine passes it to the component.
    UI_GainKeyboardFocus(reason);
    if (m_engine)
        m_engine->TakeFocus();
}

bool UI_TextEditor::EngineHasFocus() const
{
    return m_engine && m_engine->HasFocus();
}

} // namespace nubratexteditor
