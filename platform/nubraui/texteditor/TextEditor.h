// The code editors' text view, free of Qt: a toolkit node over the
// Scintilla editing component. The component itself is its engine
// (TextEditorEngine), which the toolkit front installs (QtTextEditor.h);
// every operation here is a message to it. Without an engine (no front
// installed) the node keeps nothing: texts read empty and every test
// answers no.
//
// Text crosses as UTF-8 and positions are byte offsets into it; lines count
// from 0, and -1 stands for the caret's line where an operation takes a line.
//
// Events of the component reach the hooks (HandleNotification,
// HandleModified, HandleMarginClick, HandleDuringClose, HandlePostClose),
// which a subclass overrides; the node's own handling (auto indent,
// closing braces, brace matching, folding, breakpoint markers toggled by a
// click in the marker margin) runs in the base hooks, which answer whether
// they consumed the event.
//
// Margins: 0 line numbers, 1 markers (clicks toggle marker 1 while
// markers-on-click is on), 2 folding. Markers 0 to 24 are free for users;
// 25 to 31 draw the folding margin.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/ColorRGBA.h"
#include "nubraui/texteditor/TextNotification.h"

namespace orrin::uisupport {
class Menu;
}

namespace nubratexteditor {

// Units of styling: the component's fixed styles and the styles of its
// C-like lexer, by one table (TextEditor.cpp).
enum LexerUnit : int {
    kUnitDefault = 0,
    kUnitLineNumber = 1,
    kUnitBraceLight = 2,
    kUnitBraceBad = 3,
    kUnitControlChar = 4,
    kUnitIndentGuide = 5,
    kUnitCallTip = 6,
    kUnitText = 7,
    kUnitComment = 8,
    kUnitCommentDoc = 9,
    kUnitCommentLine = 10,
    kUnitCommentLineDoc = 11,
    kUnitKeyword = 12,
    kUnitIdentifier = 13,
    kUnitNumber = 14,
    kUnitString = 15,
    kUnitUnclosedString = 16,
    kUnitCharacter = 17,
    kUnitOperator = 18,
    kUnitCount = 19,
};
// The component's style number of a unit (-1 for none).
int StyleOfUnit(int unit);

enum WrapMode : int { kWrapNone = 0, kWrapWord = 1 };

// Search flags (SetSearchFlag).
enum SearchFlag : int { kSearchMatchCase = 1, kSearchWholeWord = 2 };

// Lexers (SetLexer): 0 none, 1 the C-like lexer of the script languages.
enum Lexer : int { kLexerNone = 0, kLexerScript = 1 };

// The component's own context menu items.
enum MenuItem : long {
    kMenuUndo = 1,
    kMenuRedo = 2,
    kMenuCut = 3,
    kMenuCopy = 4,
    kMenuPaste = 5,
    kMenuDelete = 6,
    kMenuSelectAll = 7,
};

class UI_TextEditor;

// Adds items to the component's context menu and carries out the chosen
// ones; ids the handler does not know go back to the component.
class ContextMenuHandler {
public:
    explicit ContextMenuHandler(UI_TextEditor* editor = nullptr) : m_editor(editor) {}
    virtual ~ContextMenuHandler() = default;
    // Appends the handler's items at `position`, advancing it.
    virtual void DoCustomMenu(orrin::uisupport::Menu& menu, int& position) {}
    // The chosen item: ids the handler does not know run the component's.
    virtual void HandleMenuResult(long id);
    // Inserts the localised text of `key` as item `id` at `position` (then
    // one further), enabled as given.
    void AddItemToMenu(orrin::uisupport::Menu& menu, const char* key, int& position, long id, bool enabled = true);
    // Inserts a separator at `position` (then one further).
    void AddSeparatorToMenu(orrin::uisupport::Menu& menu, int& position);
    UI_TextEditor* GetEditor() const { return m_editor; }
    void SetEditor(UI_TextEditor* editor) { m_editor = editor; }

private:
    UI_TextEditor* m_editor;
};

// The editing component: messages, the marker images it draws from
// encoded pictures, focus and the screen position of its points.
class TextEditorEngine {
public:
    virtual ~TextEditorEngine() = default;
    virtual std::intptr_t Send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) = 0;
    // Draws marker `marker` with a PNG picture shown at `scale` pixels per point.
    virtual void DefineMarkerImage(int marker, const std::vector<std::uint8_t>& png, double scale) = 0;
    virtual void TakeFocus() = 0;
    virtual bool HasFocus() const = 0;
    // A point of the editor's own coordinates on the screen.
    virtual nubraui::ui::PointF MapToGlobal(nubraui::ui::PointF local) const = 0;
};
using EngineFactory = std::function<std::unique_ptr<TextEditorEngine>(UI_TextEditor& editor)>;
// Installs the factory that makes each editor's engine (empty: none) and
// answers the one it replaces.
EngineFactory SetEngineFactory(EngineFactory factory);
bool HasEngineFactory();

class UI_TextEditor : public nubraui::controls::UI_View {
public:
    // Makes the engine through the installed factory and sets it up: UTF-8,
    // the margins, the default marker symbols and the folding markers.
    UI_TextEditor();
    ~UI_TextEditor() override;
    UI_TextEditor(const UI_TextEditor&) = delete;
    UI_TextEditor& operator=(const UI_TextEditor&) = delete;

    TextEditorEngine* GetEngine() const { return m_engine.get(); }
    bool HasEngine() const { return m_engine != nullptr; }
    std::intptr_t Send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;

    // ----- Text and undo.
    void SetText(const std::string& text);
    std::string GetText() const;
    std::string GetSelectedText() const;
    std::string GetTextRange(int start, int end) const;
    // Replaces the selection, else inserts at the caret; the caret ends after it.
    void AddText(const std::string& text);
    // Inserts at `position` (-1 the caret); the selection moves with the text.
    void InsertText(const std::string& text, int position = -1);
    int GetLength() const;
    // The byte at a position (0 outside the text), and the one before it.
    int GetCharAt(int position) const;
    int GetCharBefore(int position) const;
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // One undo step from Begin to End (nesting counts).
    void BeginUndoAction();
    void EndUndoAction();
    void CollectUndo(bool collect);
    void EmptyUndoCollection();
    void SetSavePoint();
    bool IsModified() const;

    // ----- Selection and clipboard (the toolkit's clipboard, as text).
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    void SelectAll();
    bool CanCut() const;
    bool CanCopy() const;
    bool CanPaste() const;
    bool CanClear() const;
    bool CanSelectAll() const;
    // Start and end, start not after end.
    std::pair<int, int> GetSelection() const;
    // The caret goes to `end` (the anchor stays at `start`).
    void SetSelection(int start, int end);
    int GetSelectionStart() const;
    int GetSelectionEnd() const;
    bool HasSelection() const;
    int GetCurrentPosition() const;
    void SetCurrentPosition(int position);
    // Duplicates the selection after itself, or the caret's line.
    void DuplicateSelection();
    // "//" before every line of the selection (the caret's line without
    // one), and their removal; each one undo step. With the whole text
    // selected, "/*" and "*/" around it instead, and their removal.
    void CommentSelection();
    void UncommentSelection();
    // One end of the selection, the other kept.
    void SetSelectionStart(int position);
    void SetSelectionEnd(int position);

    // ----- Lines.
    int GetLineCount() const;
    int GetCurrentLineNumber() const;
    // The column of a position, tabs expanded (-1: the caret).
    int GetColumn(int position = -1) const;
    int GetLineFromPosition(int position) const;
    int GetPositionFromLine(int line) const;
    int GetLineEndPosition(int line) const;
    int GetLineIndentation(int line) const;
    void SetLineIndentation(int line, int indentation);
    int GetIndentWidth() const;
    // The caret to the start of the line, scrolled into view (folds opened).
    void GotoLineEnsureVisible(int line);
    void ScrollToCaret();
    int GetFirstVisibleLine() const;
    void SetFirstVisibleLine(int line);
    // A position's point in the editor's coordinates, and the height of a line.
    nubraui::ui::PointF GetPointFromPosition(int position) const;
    int GetLineHeight(int line) const;
    nubraui::ui::PointF MapToGlobal(nubraui::ui::PointF local) const;

    // ----- Buffers: each document has its own text and undo history.
    // Created with one reference, which ReleaseDocument gives back.
    void* CreateDocument();
    // Shows the document (the shown one keeps a reference while shown);
    // the lexer and its word lists go with the editor.
    void SetDocument(void* document);
    void* GetDocument() const;
    void ReleaseDocument(void* document);

    // ----- Search: plain text with the search flags; a found match is
    // selected and scrolled into view. Next searches from the selection's
    // end, previous from its start, each around the end of the text once.
    void SetSearchFlag(int flag, bool on);
    bool GetSearchFlag(int flag) const;
    bool FindNext(const std::string& text);
    bool FindPrev(const std::string& text);
    // Replaces the selection when it is a match, then finds the next match;
    // true when a match was replaced or found.
    bool ReplaceOnce(const std::string& find, const std::string& replacement);
    // Replaces every match as one undo step; answers how many.
    int ReplaceAll(const std::string& find, const std::string& replacement);

    // ----- Styling.
    void SetLexer(int lexer);
    int GetLexer() const { return m_lexer; }
    void SetStyleCount(int count);
    int GetMaxStyleCount() const;
    // 0 the keywords, 1 the identifiers (words separated by white space).
    void SetKeywords(int set, const std::string& words);
    const std::string& GetKeywords(int set) const;
    void SetForeColor(int unit, const nubraui::drawbot::ColorRGBA& color);
    void SetBackColor(int unit, const nubraui::drawbot::ColorRGBA& color);
    nubraui::drawbot::ColorRGBA GetForeColor(int unit) const;
    nubraui::drawbot::ColorRGBA GetBackColor(int unit) const;
    void SetBold(int unit, bool bold);
    void SetItalic(int unit, bool italic);
    bool GetBold(int unit) const;
    bool GetItalic(int unit) const;
    void SetFontName(int unit, const std::string& name);
    std::string GetFontName(int unit) const;
    void SetFontSize(int unit, int size);
    int GetFontSize(int unit) const;
    void SetCaretColor(const nubraui::drawbot::ColorRGBA& color);
    // Every style takes the default unit's look.
    void StyleClearAll();
    // The style of the text at a position (styled up to there first).
    int GetStyleAt(int position) const;
    bool IsStringStyle(int style) const;
    bool IsLineCommentStyle(int style) const;
    bool IsBlockCommentStyle(int style) const;
    // Styles the text from start to end now.
    void RefreshStyle(int start, int end);

    // ----- View and editing settings.
    virtual void SetWrapMode(WrapMode mode);
    WrapMode GetWrapMode() const;
    virtual void ShowLineNumbers(bool show);
    bool AreLineNumbersShown() const { return m_lineNumbers; }
    virtual void SetReadOnlyMode(bool readOnly);
    virtual bool GetReadOnly() const;
    void SetTabWidth(int width);
    int GetTabWidth() const;
    void SetIndentWidth(int width);
    void SetUseTabs(bool useTabs);
    void SetTabIndents(bool tabIndents);
    void SetBackspaceUnindents(bool unindents);
    void SetScrollWidthTracking(bool tracking);
    void SetAutoCompleteCancelAtStart(bool cancel);
    // Takes the component's key bindings away from the commands the
    // application's menus own (undo, redo, the clipboard, select all and
    // the line commands), so that their shortcuts reach the menus.
    void ClearExtendedShortcuts();
    void EnableFolding(bool enable);
    bool IsFoldingEnabled() const { return m_folding; }
    void ShowFoldingMargin(bool show);
    bool IsFoldingMarginShown() const;
    void ToggleFold();
    void ToggleAllFolds();
    // The line starts a fold region; the line is shown (not folded away).
    bool IsLineFoldable(int line) const;
    bool IsLineVisible(int line) const;
    void SetFoldFlags(int flags);
    void EnableMarkerHighlight(bool enable);
    void SetCallTipColors(const nubraui::drawbot::ColorRGBA& back, const nubraui::drawbot::ColorRGBA& fore,
                          const nubraui::drawbot::ColorRGBA& highlight);
    void SetAutoCompleteFillUps(const std::string& characters);
    void SetAutoIndent(bool on) { m_autoIndent = on; }
    bool GetAutoIndent() const { return m_autoIndent; }
    void SetAutoCloseBraces(bool on) { m_autoCloseBraces = on; }
    bool GetAutoCloseBraces() const { return m_autoCloseBraces; }
    void SetBraceMatching(bool on);
    bool GetBraceMatching() const { return m_braceMatching; }
    void SetXCaretPolicy(int policy, int slop);
    void SetYCaretPolicy(int policy, int slop);
    void SetUseYenForBackslash(bool yen);
    bool GetUseYenForBackslash() const { return m_yen; }
    void ShowLineEnds(bool show);
    bool AreLineEndsShown() const;
    void ShowWhiteSpace(bool show);
    bool IsWhiteSpaceShown() const;

    // ----- Markers.
    void SetMarkerImage(int marker, const std::vector<std::uint8_t>& png, double scale);
    // A handle, or -1 when the marker could not be added.
    int MarkerAdd(int line, int marker);
    void MarkerDelete(int line, int marker);
    // Answers whether the marker is on the line afterwards.
    bool MarkerToggle(int line, int marker);
    bool MarkerPresent(int line, int marker) const;
    // The first line from `line` on with the marker, or -1.
    int MarkerNextPresent(int line, int marker) const;
    void MarkerClearAll(int marker);
    // The line a marker handle is on, or -1.
    int GetMarkedLineFromHandle(int handle) const;
    // A click in the marker margin toggles marker 1 on its line.
    void EnableMarkersOnClick(bool enable);
    bool AreMarkersOnClick() const { return m_markersOnClick; }

    // ----- Completion list and call tips.
    // The words separated by blanks; `entered` bytes before the caret are
    // the word typed so far. An empty list starts the reporting mode: the
    // component shows nothing and reports the keys of a completion as
    // notifications (kCompletionChanged: the typed word since the start as
    // text and length, a row step as position -- 1 and -1 for the arrows, 5
    // and -5 for the page keys --, the character, and accept for Return,
    // Enter, Tab and the fill-up characters; kCompletionEnded with
    // character 0: Escape, a caret before the start, the other caret keys,
    // loss of focus). The mode lasts until CancelAutoComplete or an end.
    void ShowAutoCompleteList(int entered, const std::string& words);
    void CancelAutoComplete();
    bool IsAutoCompleteActive() const;
    // The caret when the completion started (the word entered before it lies
    // before this position); after the reporting mode ended, the caret when
    // it started, until another completion starts.
    int GetAutoCompletePosition() const;
    // Keys of the reporting mode, from the engine: before the component
    // handles the key (true: consumed) and after it did.
    enum class CompletionKey { kUp, kDown, kPageUp, kPageDown, kReturn, kEnter, kTab, kEscape, kBackspace,
                               kCaretMove, kCharacter, kOther };
    bool CompletionKeyBefore(CompletionKey key, int character);
    void CompletionKeyAfter(CompletionKey key, int character);
    // The engine lost the keyboard focus, or a mouse button went down in it
    // (the caret goes elsewhere): a reporting completion ends.
    void EndReportingCompletion();
    void ShowToolTip(int position, const std::string& text);
    void SetToolTipHighlight(int start, int end);
    void CancelToolTip();
    bool IsToolTipActive() const;

    // ----- Context menu: the component's items, then the handler's.
    void SetContextMenuHandler(std::shared_ptr<ContextMenuHandler> handler);
    const std::shared_ptr<ContextMenuHandler>& GetContextMenuHandler() const { return m_menuHandler; }
    // Fills the menu: the component's items (each enabled by its test),
    // a separator and the handler's items.
    void BuildContextMenu(orrin::uisupport::Menu& menu);
    // Shows the menu at a point of the editor and carries out the choice.
    void DoContextMenu(nubraui::ui::PointF point);
    // Runs one of the component's own items.
    void HandleMenuResult(long id);

    // ----- Events: the engine hands every event of the component here.
    void Notify(UI_TextNotification& notification);
    // A character about to be typed: a closing brace typed just before the
    // one closing braces put there (after what was typed between them on
    // their line) moves the caret past it instead (true: the component
    // inserts nothing).
    // A character typed at `position` right after the text that already
    // ends in it there (a completion that put in a call's opening bracket)
    // is taken by it: typed next at that place, it inserts nothing. Any
    // other character typed first, or a character typed elsewhere, ends it.
    void TakeNextTypedCharacter(int position, int character);
    bool OverTypeCharacter(int character);
    // The component closes: the close hooks run and the engine goes. Once.
    void Close();
    bool IsClosed() const { return m_closed; }

    // ----- Keyboard focus: the engine takes it (and the node counts as
    // focused).
    void TakeKeyboardFocus(int reason);
    bool EngineHasFocus() const;
    bool UI_WantsKeyboardFocus() override { return true; }

protected:
    // True when the event was consumed.
    virtual bool HandleNotification(UI_TextNotification* notification);
    virtual bool HandleModified(UI_TextNotification* notification);
    virtual bool HandleMarginClick(UI_TextNotification* notification);
    virtual bool HandleDuringClose() { return false; }
    virtual bool HandlePostClose() { return false; }

private:
    void SetUpEngine();
    void ApplyDocumentSettings();
    void UpdateLineNumberMargin();
    void UpdateBraceHighlight();
    void CharAdded(int character);
    bool Find(const std::string& text, bool forward);
    // The first match of `text` in [start, end) (end before start searches
    // backwards): its start and end, or -1.
    std::pair<int, int> SearchRange(const std::string& text, int start, int end) const;
    unsigned SearchFlags() const;

    std::unique_ptr<TextEditorEngine> m_engine;
    std::shared_ptr<ContextMenuHandler> m_menuHandler;
    void* m_ownDocument = nullptr;
    int m_lexer = kLexerNone;
    std::string m_keywords[2];
    // The reporting completion mode: its start, or -1 when off.
    int m_reportingStart = -1;
    // The caret when the reporting mode last started (-1: never, or the
    // component's own list started since).
    int m_reportingCaret = -1;
    // Each start of the mode counts: a key reports after the component
    // only to the completion it began in.
    unsigned m_reportingSession = 0;
    unsigned m_keySession = 0;
    std::string m_fillUps;
    void ReportCompletion(int code, int step, int character, bool accept);
    int m_searchFlags = 0;
    unsigned m_markerMask = 0;
    int m_tabWidth = 4;
    int m_indentWidth = 4;
    bool m_useTabs = true;
    bool m_tabIndents = true;
    bool m_backspaceUnindents = false;
    bool m_lineNumbers = false;
    int m_lineNumberDigits = 0;
    bool m_folding = false;
    bool m_foldingMargin = false;
    bool m_markersOnClick = false;
    bool m_autoIndent = false;
    bool m_autoCloseBraces = false;
    bool m_braceMatching = false;
    bool m_yen = false;
    bool m_readOnly = false;
    bool m_closed = false;
    bool m_inCharAdded = false;
    // Where the closing braces put in stand, innermost last.
    std::vector<int> m_autoClosed;
    // The character the text before `m_takenAt` ends in, which the next
    // typing at that place does not repeat (0: none).
    int m_takenCharacter = 0;
    int m_takenAt = -1;
};

} // namespace nubratexteditor
