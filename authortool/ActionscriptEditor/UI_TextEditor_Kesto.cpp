/*
 * Sets up a script editor from the stored preferences and passes the text component's events on to
 * listeners. The constructor applies fonts, colours and typing aids through InitializeSettings;
 * SetEditorType then adds the keyword lists and marker images that depend on the kind of script.
 * The Handle methods let the base class act first and broadcast afterwards, with HandleModified
 * dropping changes that are no edits. Programmatic changes such as loading text or marking the
 * debugger's line hold the m_modified broadcaster meanwhile. UI_TextEditorView hosts one editor
 * and keeps it at its own size.
 */
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ActionscriptEditor/TextEditorColoringManager.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PrefsUtils.h"
#include "revozodod/UTF.h"
#include "AppResources/Icons.h"

namespace kestoauth {

using kestoprocore::KSPreferences;
using nubraui::drawbot::ColorRGBA;
using nubratexteditor::LexerUnit;
using Notification = nubratexteditor::UI_TextNotification;

namespace {

constexpr const char16_t* kApplication = u"Application";

int AppInt(const char16_t* key, int def)
{
    return KSPreferences::GetProfileInt(kApplication, key, def);
}

// Reads up to three numbers; false when fewer were there.
bool ParseColor(const std::u16string& text, ColorRGBA& color)
{
    // strtod skips leading white space, so the numbers are separated by blanks: "0 153 00" gives
    // 0, 0.6 and 0. The results are gathered in values first, so a text that fails leaves color as
    // it was. Alpha is not written at all.
    const std::string bytes = revozodod::utility::UTF16to8(text);
    const char* at = bytes.c_str();
    float values[3];
    for (float& value : values) {
        char* end = nullptr;
        const double read = std::strtod(at, &end);
        if (end == at || !std::isfinite(read))
            return false;
        value = static_cast<float>(read / 255.0);
        at = end;
    }
    color.red = values[0];
    color.green = values[1];
    color.blue = values[2];
    return true;
}

} // namespace

// A stored text that does not parse gives way to the fallback; with no usable fallback either, the
// result is opaque black.
ColorRGBA UI_TextEditor_Kesto::ParseColorText(const std::u16string& text, const char16_t* fallback)
{
    ColorRGBA color{0, 0, 0, 1};
    if (!ParseColor(text, color) && fallback)
        ParseColor(fallback, color);
    return color;
}

UI_TextEditor_Kesto::UI_TextEditor_Kesto()
{
    InitializeSettings();
}

// Close has to run in this destructor: once the base's destructor is reached, virtual calls no
// longer arrive at this class's overrides and its members are gone.
UI_TextEditor_Kesto::~UI_TextEditor_Kesto()
{
    // The close messages go out while the broadcasters are whole.
    Close();
}

void UI_TextEditor_Kesto::SetUnitColor(int unit, const char16_t* key, const char16_t* fallback)
{
    // The fallback serves twice, as the value of a missing key and again as the colour when the
    // stored text cannot be read.
    const CString text = KSPreferences::GetProfileString(kApplication, key, fallback);
    SetForeColor(unit, ParseColorText(text.Str(), fallback));
}

void UI_TextEditor_Kesto::InitializeSettings()
{
    using namespace nubratexteditor;
    // 1. Wrapping, read without being stored again.
    UI_TextEditor::SetWrapMode(AppInt(u"Word Wrap", 0) != 0 ? kWrapWord : kWrapNone);
    // 2. Tabs.
    const int tab = AppInt(u"Editor Tab Size", 4);
    // Tab and indent width are the same number, so one level of indentation is one tab.
    SetTabWidth(tab);
    SetIndentWidth(tab);
    SetUseTabs(true);
    SetTabIndents(true);
    SetBackspaceUnindents(true);
    SetScrollWidthTracking(true);
    // 3. Colouring.
    const bool colour = AppInt(u"Editor Color Syntax", 1) != 0;
    // With colouring off no lexer is set and steps 7 and 9 are skipped, so the units keep the
    // default look.
    if (colour) {
        SetLexer(kLexerScript);
        SetStyleCount(GetMaxStyleCount());
    }
    // 4. Font: three more than the stored size.
    bool bold = false;
    bool italic = false;
    const CString font = tarvel::utils::PrefsUtils::GetFontName(false, &bold, &italic, true);
    const int size = KSPreferences::GetProfileInt(tarvel::utils::szActionsInspector, tarvel::utils::szEditorFontSize, 10);
    SetFontName(kUnitDefault, revozodod::utility::UTF16to8(font.Str()));
    // The default of 10 gives 13.
    SetFontSize(kUnitDefault, size + 3);
    ReadStylesFromProfile(kUnitDefault, "default");
    // 5. The default unit's colours, then every unit takes its look.
    const CString fore = KSPreferences::GetProfileString(kApplication, u"Editor Foreground", u"0 0 0");
    const ColorRGBA text = ParseColorText(fore.Str(), u"0 0 0");
    SetForeColor(kUnitDefault, text);
    SetCaretColor(text);
    const CString back = KSPreferences::GetProfileString(kApplication, u"Editor Background", u"255 255 255");
    SetBackColor(kUnitDefault, ParseColorText(back.Str(), u"255 255 255"));
    SetBold(kUnitDefault, bold);
    SetItalic(kUnitDefault, italic);
    // Has to stay between the default unit's setup and step 7: earlier it would spread an
    // unfinished look, later it would wipe the language colours and bold set there.
    StyleClearAll();
    // 6. Line numbers, read without being stored again.
    UI_TextEditor::ShowLineNumbers(AppInt(u"View Line Numbers", 1) != 0);
    // 7. The language's colours.
    if (colour) {
        // The four comment units share one preference, as the three string units do below.
        for (int unit : {kUnitCommentLine, kUnitCommentLineDoc, kUnitComment, kUnitCommentDoc})
            SetUnitColor(unit, u"Editor Comment", u"128 128 128");
        SetUnitColor(kUnitKeyword, u"Editor Keyword", u"128 0 128");
        SetUnitColor(kUnitIdentifier, u"Editor Identifier", u"0 0 255");
        for (int unit : {kUnitString, kUnitUnclosedString, kUnitCharacter})
            SetUnitColor(unit, u"Editor String", u"0 153 00");
        SetBold(kUnitOperator, true);
        // These four colours are constants and not read from the preferences.
        SetForeColor(kUnitIndentGuide, kIndentGuideForeground);
        SetForeColor(kUnitBraceLight, kBraceLightForeground);
        SetForeColor(kUnitBraceBad, kBraceBadForeground);
        SetForeColor(kUnitLineNumber, kLineNumberForeground);
        SetBold(kUnitBraceLight, true);
        SetBold(kUnitBraceBad, true);
        SetReadOnlyMode(m_readOnly);
    }
    // 8. Completion, keys, folding and marker highlighting.
    SetAutoCompleteCancelAtStart(false);
    ClearExtendedShortcuts();
    EnableFolding(true);
    EnableMarkerHighlight(true);
    // 9. The presets' hook, unit by unit.
    if (colour) {
        const std::pair<int, const char*> units[] = {
            {kUnitLineNumber, "linenumber"}, {kUnitText, "default"},        {kUnitCommentLine, "commentline"},
            {kUnitCommentLineDoc, "commentline"}, {kUnitComment, "comment"}, {kUnitCommentDoc, "comment"},
            {kUnitKeyword, "word"},          {kUnitIdentifier, "identifier"}, {kUnitNumber, "number"},
            {kUnitString, "string"},         {kUnitUnclosedString, "string"}, {kUnitCharacter, "character"},
            {kUnitOperator, "operator"},     {kUnitBraceLight, "bracelight"}, {kUnitBraceBad, "bracebad"},
            {kUnitIndentGuide, "indentguide"},
        };
        for (const auto& [unit, name] : units)
            ReadStylesFromProfile(unit, name);
    }
    // 10. Call tips.
    SetCallTipColors(kToolTipBackground, kToolTipForeground, kToolTipHighlight);
    // 11. Completion fill-ups.
    SetAutoCompleteFillUps(kFillUps);
    // 12. Typing aids, hints, caret policies.
    SetAutoIndent(AppInt(u"Editor Auto Indent", 1) > 0);
    SetAutoCloseBraces(AppInt(u"Editor Auto Close Braces", 1) > 0);
    // The hint manager is reached through its Instance and not owned by this editor, so
    // constructing an editor sets the switch there as well.
    CodeHintManager::Instance()->EnableCodeHints(AppInt(u"Editor Code Hints", 1) > 0);
    SetBraceMatching(true);
    SetFoldFlags(16);
    SetXCaretPolicy(1, 20);
    SetYCaretPolicy(11, 1);
    SetUseYenForBackslash(AppInt(u"Editor Use Yen for Backslash", 0) > 0);
}

// Keyword lists go in with colouring on, list 0 for keywords and list 1 for identifiers. Types
// other than the three tested here leave the lists as they are. Breakpoint and current-line
// markers are set up for the ActionScript and frame script types alone, whether or not colouring
// is on.
void UI_TextEditor_Kesto::SetEditorType(TextEditorType type)
{
    m_type = type;
    const bool colour = AppInt(u"Editor Color Syntax", 1) != 0;
    TextEditorColoringManager& lists = TextEditorColoringManager::Instance();
    if (colour && (type == kTextEditorTypeActionScript || type == kTextEditorTypeFrameScript)) {
        SetKeywords(0, lists.GetASKeywords());
        SetKeywords(1, lists.GetASIdentifiers());
    } else if (colour && type == kTextEditorTypeScript) {
        SetKeywords(0, lists.GetJSKSKeywords());
        SetKeywords(1, lists.GetJSKSIdentifiers());
    }
    if (type != kTextEditorTypeActionScript && type != kTextEditorTypeFrameScript)
        return;
    EnableMarkersOnClick(true);
    // Whole factors of at least 1: a view scale of 1.5 asks for 2, one of 1.25 or 0.8 for 1.
    const unsigned scale = static_cast<unsigned>(std::max(1.0, std::round(GetViewScaleFactor())));
    for (const auto& [marker, name] : {std::pair<int, const char*>{kBreakpointMarker, "Breackpoint"},
                                       std::pair<int, const char*>{kCurrentLineMarker, "CurrentLine"}}) {
        kestopro::IconOptions options(kestopro::kIconXs, kestopro::kIconNormal);
        options.SetBrightness(0).SetScaleFactor(scale);
        // The marker's scale comes from the file name of the icon received, not from the factor
        // asked for, so the image is sized by what it really is. Without an icon the marker's
        // image is left alone.
        if (std::shared_ptr<const kestopro::Icon> icon = kestopro::IconProvider::Get().GetIcon(name, options))
            SetMarkerImage(marker, icon->bytes, icon->fileName.find("@2x") != std::string::npos ? 2.0 : 1.0);
    }
}

void UI_TextEditor_Kesto::ReadStylesFromProfile(int, const char*)
{
}

void UI_TextEditor_Kesto::RefreshLineNumbers()
{
    // Goes to the base's method, so a refresh writes no preference, and hidden line numbers stay
    // hidden.
    if (AreLineNumbersShown())
        UI_TextEditor::ShowLineNumbers(true);
}

void UI_TextEditor_Kesto::SetReadOnlyMode(bool readOnly)
{
    // Remembered here because InitializeSettings applies the mode again from this member.
    m_readOnly = readOnly;
    UI_TextEditor::SetReadOnlyMode(readOnly);
}

void UI_TextEditor_Kesto::SetWrapMode(nubratexteditor::WrapMode mode)
{
    UI_TextEditor::SetWrapMode(mode);
    // Stores the mode's number, but InitializeSettings reads back any value other than 0 as
    // kWrapWord.
    KSPreferences::WriteProfileInt(kApplication, u"Word Wrap", static_cast<int>(mode));
}

void UI_TextEditor_Kesto::ShowLineNumbers(bool show)
{
    UI_TextEditor::ShowLineNumbers(show);
    KSPreferences::WriteProfileInt(kApplication, u"View Line Numbers", show ? 1 : 0);
}

// Loads text as a fresh document. Undo collection is off around SetText and emptied before it
// resumes, so that undo cannot step back past the load. The save point comes last, so the loaded
// text counts as unmodified.
void UI_TextEditor_Kesto::InitializeText(const std::string& utf8)
{
    BroadcastHold hold(m_modified);
    CollectUndo(false);
    SetText(utf8);
    EmptyUndoCollection();
    CollectUndo(true);
    SetSavePoint();
}

void UI_TextEditor_Kesto::SetDebugExecutionLine(int line)
{
    BroadcastHold hold(m_modified);
    // Cleared first, so that the marker moves to the new line instead of staying on the old one
    // too.
    MarkerClearAll(kCurrentLineMarker);
    MarkerAdd(line, kCurrentLineMarker);
    GotoLineEnsureVisible(line);
    const int start = GetPositionFromLine(line);
    const int next = line + 1 < GetLineCount() ? GetPositionFromLine(line + 1) : GetLength() + 1;
    SetSelection(start, std::max(start, next - 1));
    ScrollToCaret();
}

void UI_TextEditor_Kesto::ClearDebugExecutionLine()
{
    BroadcastHold hold(m_modified);
    MarkerClearAll(kCurrentLineMarker);
    // Collapses the selection to its start, which removes the highlight that SetDebugExecutionLine
    // left.
    const int start = GetSelectionStart();
    SetSelection(start, start);
}

nubraui::ui::PointF UI_TextEditor_Kesto::GetCaretXYPosition() const
{
    const int caret = GetCurrentPosition();
    nubraui::ui::PointF point = GetPointFromPosition(caret);
    // Moves the point down by the height of the caret's line, so something placed there does not
    // cover it: y 40 with a line height of 15 becomes 55, before the mapping to global
    // coordinates.
    point.y += static_cast<float>(GetLineHeight(GetLineFromPosition(caret)));
    return MapToGlobal(point);
}

bool UI_TextEditor_Kesto::HandleNotification(Notification* notification)
{
    if (!UI_TextEditor::HandleNotification(notification))
        m_notifications.BroadcastMessage(UI_TextNotification{this, notification});
    return true;
}

// The base sees each change first, even those filtered out below. A filtered change returns false
// without a broadcast; otherwise the result is true, and listeners hear of it unless the base
// consumed it. A null notification skips the filters.
bool UI_TextEditor_Kesto::HandleModified(Notification* notification)
{
    const bool consumed = UI_TextEditor::HandleModified(notification);
    if (notification) {
        const unsigned flags = notification->modificationFlags;
        if (flags & Notification::kChangeStyle)
            return false;
        // The error marker's bit in the mask: setting or clearing it is no edit in an editor of
        // any type.
        if ((flags & Notification::kChangeMarker) && (notification->changedMarkers & (1u << kErrorMarker)))
            return false;
        // The ActionScript type drops the remaining marker changes too, while other types still
        // report the named ones, such as a breakpoint.
        if ((flags & Notification::kChangeMarker) && m_type == kTextEditorTypeActionScript)
            return false;
        // Markers the component sets itself (the fold margin's, as the text
        // is styled on drawing) are no edit either: only the node's own
        // marker changes name their markers.
        if ((flags & Notification::kChangeMarker) && notification->changedMarkers == 0 &&
            !(flags & (Notification::kInsertText | Notification::kDeleteText)))
            return false;
    }
    if (!consumed)
        m_modified.BroadcastMessage(UI_TextModifiedMessage{this, notification});
    return true;
}

bool UI_TextEditor_Kesto::HandleMarginClick(Notification* notification)
{
    // The base's result is not looked at, so margin clicks are broadcast in any case, unlike the
    // other notifications.
    UI_TextEditor::HandleMarginClick(notification);
    if (notification) {
        // Filled in before the broadcast, so listeners learn the clicked line and whether it has a
        // breakpoint from the notification itself.
        notification->line = GetLineFromPosition(notification->position);
        notification->markerPresent = MarkerPresent(notification->line, kBreakpointMarker);
    }
    m_margins.BroadcastMessage(UI_TextNotification{this, notification});
    return true;
}

bool UI_TextEditor_Kesto::HandleDuringClose()
{
    // Broadcast only when the base has not consumed the event, and reported as handled either way;
    // HandlePostClose follows the same pattern.
    if (!UI_TextEditor::HandleDuringClose())
        m_duringClose.BroadcastMessage(UI_DuringCloseMessage{this});
    return true;
}

bool UI_TextEditor_Kesto::HandlePostClose()
{
    if (!UI_TextEditor::HandlePostClose())
        m_postClose.BroadcastMessage(UI_PostCloseMessage{this});
    return true;
}

// ----- The editor's view.

void UI_TextEditorView::Attach(UI_TextEditor_KestoP editor)
{
    // The old editor has to leave the child list while m_editor still points to it. Passing null
    // just detaches it.
    if (m_editor)
        RemoveChild(m_editor.get());
    m_editor = std::move(editor);
    if (!m_editor)
        return;
    AppendChild(m_editor);
    // Sized at once, since UI_SizeChanged comes only with a later change of the view's size.
    m_editor->SetFrame(UI_GetLocalRectF());
}

void UI_TextEditorView::UI_SizeChanged()
{
    if (m_editor)
        m_editor->SetFrame(UI_GetLocalRectF());
    UI_View::UI_SizeChanged();
}

} // namespace kestoauth
