#include "FindReplace/panel/FindReplacePanel.h"

#include "ActionscriptEditor/TextEditorContainer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/TextDocumentView.h"
#include "ObjectStore/PicFrame.h"
#include "ui/pellow/PanelManager.h"
#include "FontManagement/FontManager.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "revozodod/Errors.h"
#include "nubraui/ui/Input.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "shell/SketchViewPanelHost.h"
#include "shell/TextDocument.h"
#include "shell/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "nubraui/controls/ColorSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

namespace {

using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::ui::RectF;

std::vector<FindReplacePanel*>& LivePanels()
{
    static std::vector<FindReplacePanel*> panels;
    return panels;
}

// The list's columns: location, matched items, type and the empty last one
// that takes the width left.
constexpr uint32_t kLocationColumn = 0;
constexpr uint32_t kMatchedColumn = 1;
constexpr uint32_t kTypeColumn = 2;
constexpr uint32_t kFillerColumn = 3;
constexpr float kDefaultColumnWidth = 80;
constexpr int kDefaultMinimumWidth = 286;
// The head of OPTIONS and RESULT: the title line and its border.
constexpr float kSectionHead = 20;
constexpr float kSectionHeadBorder = 2;
constexpr float kResultInfoFontSize = 10;
// The names of the sections, by their places in the column: their
// sub-views in the layout and the keys of their open states.
constexpr const char16_t* kSectionNames[FindReplaceSectionContainer::kSectionCount] = {
    u"frSearchType",   u"frCodeHeader",  u"frTextHeader",  u"frFontHeader",   u"frColorHeader",  u"frSymbolHeader",
    u"frSearchContext", u"frCodeOptions", u"frTextOptions", u"frColorOptions", u"frSearchResult", u"frButtonBar"};

bool HasHead(int section)
{
    return section == FindReplaceSectionContainer::kSearchContext || section == FindReplaceSectionContainer::kResults;
}

// The stored open state of a section (only the low byte counts); OPTIONS
// and RESULT start closed, the others open.
bool StoredOpen(int section)
{
    const int value = kestoprocore::KSPreferences::GetProfileInt(kFindReplacePrefSection, kSectionNames[section],
                                                                 HasHead(section) ? 0 : 1);
    return (value & 0xFF) != 0;
}

// The application as the engine sees it, with the script editors: a
// replacement in a script document is an edit of the document's editor, so
// that it shows at once and Undo takes it back.
class PanelEnvironment : public FindReplaceEnvironment {
public:
    void GetOpenDocuments(std::vector<kestopro::BaseDocument*>& out) override { m_app->GetOpenDocuments(out); }
    kestopro::BaseDocument* GetActiveDocument() override { return m_app->GetActiveDocument(); }
    CSketchDoc* GetDrawing(kestopro::BaseDocument* document) override { return m_app->GetDrawing(document); }
    CSketchView* GetActiveStageView() override { return m_app->GetActiveStageView(); }
    bool GetScriptText(kestopro::BaseDocument* document, CString& text) override
    {
        return m_app->GetScriptText(document, text);
    }
    bool ReplaceScriptText(kestopro::BaseDocument* document, int start, int end, const CString& text) override
    {
        TextDocumentView* view = ScriptView(document);
        std::pair<int, int> range;
        if (!view || !EditorRange(view->GetTextString(), start, end, range))
            return false;
        nubratexteditor::UI_TextEditor& editor = *view->GetEditor();
        editor.BeginUndoAction();
        view->SetSelection(range);
        view->ReplaceSelectedText(text.GetString());
        editor.EndUndoAction();
        return true;
    }
    bool SelectScriptText(kestopro::BaseDocument* document, int start, int end) override
    {
        TextDocumentView* view = ScriptView(document);
        std::pair<int, int> range;
        if (!view || !EditorRange(view->GetTextString(), start, end, range))
            return false;
        view->SetSelection(range);
        return true;
    }
    bool SelectFrameScriptText(CPicFrame* frame, int start, int end) override
    {
        if (!frame)
            return false;
        pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
        if (!panels.IsPanelShown(pellowhost::kActionsPanel))
            panels.ShowPanel(pellowhost::kActionsPanel, pellowhost::PanelManager::kShow);
        auto* tab = dynamic_cast<ActionscriptFrameTab*>(panels.FindFirstTabOfType(pellowhost::kActionsPanel).get());
        if (!tab)
            return false;
        // The panel shows the script of the view's current frame, which
        // the navigation made the frame's.
        const std::u16string script = frame->Actions().GetActionText().GetString();
        if (tab->GetTextString() != script)
            if (ActionscriptFrameTabController* controller = tab->GetController())
                controller->DocumentViewActivationChanged(GetActiveStageView());
        std::pair<int, int> range;
        if (tab->GetTextString() != script || !EditorRange(script, start, end, range))
            return false;
        if (const auto& editor = tab->GetEditor())
            editor->UI_GainKeyboardFocus(3);
        tab->SetSelection(range);
        return true;
    }
    void BringToFront(kestopro::BaseDocument* document) override { m_app->BringToFront(document); }
    void ShowTimeline() override
    {
        pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
        if (!panels.IsPanelShown(pellowhost::kTimelinePanel))
            panels.ShowPanel(pellowhost::kTimelinePanel, pellowhost::PanelManager::kShow);
    }
    void ShowMessage(const CString& text) override { m_app->ShowMessage(text); }

private:
    // The editor view of a script or text document shown whole: its tab's,
    // else its own.
    static TextDocumentView* ScriptView(kestopro::BaseDocument* document)
    {
        auto* script = dynamic_cast<kestopro::TextDocument*>(document);
        kestopro::App* app = kestopro::App::GetApp();
        kestopro::SketchViewPanelHost* host = app ? app->GetSketchViewPanelHost() : nullptr;
        kestopro::DocumentView* shown = script && host ? host->ViewOf(script) : nullptr;
        auto* view = dynamic_cast<TextDocumentView*>(shown ? shown : script ? &script->GetView() : nullptr);
        return view && view->GetEditor() && script->IsShownWhole() ? view : nullptr;
    }
    // The engine counts UTF-16 units of the editor's text; the editor
    // counts UTF-8 bytes.
    static bool EditorRange(const std::u16string& text, int start, int end, std::pair<int, int>& range)
    {
        if (start < 0 || end < start || static_cast<size_t>(end) > text.size())
            return false;
        const std::u16string_view all(text);
        const auto bytes = [&all](int units) {
            return static_cast<int>(revozodod::utility::UTF16to8(all.substr(0, static_cast<size_t>(units))).size());
        };
        range = {bytes(start), bytes(end)};
        return true;
    }

    std::unique_ptr<FindReplaceEnvironment> m_app = FindReplaceManager::MakeApplicationEnvironment();
};

// The engine of a panel: a Find Next from elsewhere (Edit > Find Next on
// the stage) shows on the panel too.
class PanelEngine : public FindReplaceManager {
public:
    explicit PanelEngine(FindReplacePanel* panel)
        : FindReplaceManager(panel, std::make_unique<PanelEnvironment>()), m_panel(panel)
    {
    }
    void DoFindNext() override
    {
        FindReplaceManager::DoFindNext();
        m_panel->ShowModels();
    }

private:
    FindReplacePanel* m_panel;
};

} // namespace

// ----- The list of matches

FindReplaceResultTree::FindReplaceResultTree() : UI_MultiColumnTree_Kesto(0, 18.0f) {}

void FindReplaceResultTree::InitTree()
{
    while (GetNumberOfColumns() < 4)
        AddColumn(kDefaultColumnWidth);
    nubraui::controls::UI_MultiColumnTreeHeaderRow* header = GetHeaderRow() ? GetHeaderRow() : CreateHeaderRow();
    if (header) {
        header->SetColumnTitle(header->GetColumnAt(kLocationColumn),
                               LoadLocalizedText("$$$/KESTO/FindReplaceResult/Location=Location"));
        header->SetColumnTitle(header->GetColumnAt(kMatchedColumn),
                               LoadLocalizedText("$$$/KESTO/FindReplaceResult/MatchedItems=Matched Items"));
        header->SetColumnTitle(header->GetColumnAt(kTypeColumn),
                               LoadLocalizedText("$$$/KESTO/FindReplaceResult/Type=Type"));
        // The titles show above the rows; the rows keep the engine's order,
        // so no column shows a sort direction.
        header->SetSortColumn(0);
        header->SetShown(true);
    }
    // Half the width for the location, the rest but 22 for the matched text.
    const float width = UI_GetLocalRectF().width;
    const float location = std::ceil(width * 0.5f);
    SetColumnWidth(kLocationColumn, location);
    SetColumnWidth(kMatchedColumn, std::max(0.0f, width - location - 22));
    SetAutoResizableColumns({kFillerColumn});
    // One match at a time: Shift and Command presses select the row alone.
    SetSupportMultipleSelections(false);
    SetWantsKeyboardFocus(true);
}

void FindReplaceResultTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row,
                                     uint32_t column, const RectF& rect)
{
    if (column == kFillerColumn)
        return;
    RectF cell = rect;
    if (column == kLocationColumn) {
        // The location starts at x 5 whatever the cell's indentation.
        cell.width = rect.x + rect.width - 5;
        cell.x = 5;
    }
    DrawCellString(drawbot, cell, row.GetCellText(column));
}

void FindReplaceResultTree::NotifyOfRowDoubleClicked(UI_MultiColumnTreeRow* row, nubraui::ui::PointF, uint8_t, int)
{
    if (row && m_panel)
        m_panel->DoubleClickRow(RowToIndex(row));
}

int FindReplaceResultTree::RowIndexAt(float y) const
{
    const std::vector<UI_MultiColumnTreeRow*>& rows = GetOpenedRows();
    for (size_t index = 0; index < rows.size(); ++index) {
        const RectF cell = rows[index]->GetCellRect(0);
        if (y >= cell.y && y < cell.y + GetRowHeight() + 1)
            return static_cast<int>(index);
    }
    return -1;
}

bool FindReplaceResultTree::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    using nubraui::ui::MouseEvent;
    const int at = RowIndexAt(mouse.GetPosition().y);
    if (mouse.GetAction() == MouseEvent::kPress) {
        const bool single = mouse.IsButton(1) && mouse.GetClickCount() < 2 && !mouse.IsContextMenuClick();
        m_pressedRow = single ? at : -1;
        if (at < 0 && !mouse.IsContextMenuClick()) {
            UI_GainKeyboardFocus(2);
            return true;
        }
    } else if (mouse.GetAction() == MouseEvent::kRelease) {
        const int pressed = std::exchange(m_pressedRow, -1);
        const bool handled = UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, mouse);
        if (pressed >= 0 && pressed == at && m_panel)
            m_panel->ClickRow(at);
        return handled;
    }
    return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, mouse);
}

float FindReplaceMinimumHeight(int searchType, bool optionsOpen, bool resultOpen)
{
    // The sections stacked at their layout heights: the type row and the
    // bar, the header of the search type, OPTIONS with the context and the
    // options of the type, RESULT with the list. Open and closed OPTIONS
    // by search type; symbols, sounds, videos and bitmaps share a header.
    static constexpr float kHeights[8][2] = {{249, 153}, {378, 238}, {233, 201}, {245, 151},
                                             {185, 153}, {185, 153}, {185, 153}, {185, 153}};
    const float height = searchType >= 0 && searchType < 8 ? kHeights[searchType][optionsOpen ? 0 : 1] : 103;
    return height + (resultOpen ? 140 : 0);
}

float FindReplacePaletteGrowth(bool floating, bool sectionOpened, float overflow)
{
    if (floating && sectionOpened && overflow <= 0)
        return 0;
    return overflow;
}

int FindReplaceMinimumWidth(const std::u16string& localised)
{
    const std::string text = revozodod::utility::UTF16to8(localised);
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || value <= 0 || value > 100000)
        return kDefaultMinimumWidth;
    return static_cast<int>(value);
}

// ----- The panel

FindReplacePanel::FindReplacePanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
    LivePanels().push_back(this);
    if (nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get(false))
        m_timerId = nodes->GetUniqueTimerID();
}

FindReplacePanel::~FindReplacePanel()
{
    if (m_locked)
        UI_RemoveTimer(m_timerId);
    orrin::messaging::Listener<const orrin::app::DocStatusMessage&>::StopListening();
    orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&>::StopListening();
    std::erase(LivePanels(), this);
    m_sections.SetExtraInfoChangedCallback({});
    m_sections.results.SetLaidOutCallback({});
    if (m_engine) {
        m_engine->UnInitialize();
        m_engine->ConstructSectionContainer(nullptr);
        m_engine.reset();
    }
    if (m_tree)
        m_tree->SetPanel(nullptr);
    SetHostedControls({});
}

pellowhost::PanelRef FindReplacePanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<FindReplacePanel>(tabType, std::move(title));
}

FindReplacePanel* FindReplacePanel::FindFirst()
{
    return LivePanels().empty() ? nullptr : LivePanels().front();
}

nubraui::controls::UI_ViewP FindReplacePanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"FindReplaceResultTree")
        return std::make_shared<FindReplaceResultTree>();
    if (className == u"UI_Popup_Kesto")
        return std::make_shared<tarvel::UI_Popup_Kesto>();
    if (className == u"UI_TextEdit_Kesto")
        return std::make_shared<tarvel::UI_TextEdit_Kesto>();
    // The find and replace texts of the text search take several lines.
    if (className == u"KestoMultiTextEdit")
        return std::make_shared<nubraui::controls::UI_TextEdit>(nubraui::controls::UI_TextEdit::kMultiLine);
    if (className == u"UI_TextButton_Kesto")
        return std::make_shared<tarvel::UI_TextButton_Kesto>();
    if (className == u"KestoColorSwatchButton")
        return std::make_shared<tarvel::KestoColorSwatchButton>(tarvel::KestoColorSwatchButton::kSwatchSolidsOnly);
    if (className == u"UI_Checkbox_Kesto")
        return std::make_shared<tarvel::UI_Checkbox_Kesto>();
    if (className == u"UI_NumberEdit_Kesto")
        return std::make_shared<tarvel::UI_NumberEdit_Kesto>();
    if (className == u"KestoFontNamePreviewPopup")
        return std::make_shared<tarvel::KestoFontNamePreviewPopup>(260, 1000);
    if (className == u"KestoFontStylePreviewPopup")
        return std::make_shared<tarvel::KestoFontStylePreviewPopup>(260, 1000);
    if (className == u"UI_StaticImage_Kesto")
        return std::make_shared<tarvel::UI_StaticImage_Kesto>();
    return nullptr;
}

void FindReplacePanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    if (m_root)
        return;
    // Without its layout the panel stays empty; the engine still runs
    // (Edit > Find Next).
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    const std::optional<std::string> layout = resources ? resources->GetText("findreplacepanel", "xml") : std::nullopt;
    BuildControls(layout.value_or(std::string()));
}

bool FindReplacePanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    bool built = true;
    try {
        nubraui::ui::UI_ControlIdMap controls;
        nubraui::ui::UI_NodeBuilder builder(layout, "findreplacepanel");
        m_root = builder.Build(nullptr, controls, &FindReplacePanel::InstantiateCustomControl);
        SetHostedControls({m_root});
        InitControls(builder, controls);
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("findreplacepanel: ") + error.what()));
        built = false;
    }
    const bool sections = std::all_of(std::begin(m_sectionViews), std::end(m_sectionViews),
                                      [](const auto& view) { return view != nullptr; });
    if (built && (!sections || !m_type || !m_context || !m_find || !m_replace || !m_tree || !m_findNext ||
                  !m_findAll || !m_replaceOne || !m_replaceAll)) {
        kestoprocore::trace::TraceHost::Get().AppendLine(u"findreplacepanel: a control is missing from the layout");
        built = false;
    }
    if (!built) {
        m_root.reset();
        m_tree.reset();
        m_resultInfo.reset();
        for (auto& view : m_sectionViews)
            view.reset();
        SetHostedControls({});
    } else {
        const RectF bounds = UI_GetLocalRectF();
        m_root->SetFrame({0, 0, bounds.width, bounds.height});
        m_tree->InitTree();
    }
    if (!m_engine) {
        // The engine reads the preferences and the open documents.
        m_engine = std::make_unique<PanelEngine>(this);
        m_engine->ConstructSectionContainer(&m_sections);
        // The open states as stored; restoring them stores nothing.
        for (int section = 0; section < FindReplaceSectionContainer::kSectionCount; ++section)
            m_sections.OpenSection(section, StoredOpen(section));
        // Both colours start red.
        m_sections.colorHeader.SetFindColor(0xFFFF0000);
        m_sections.colorHeader.SetReplaceColor(0xFFFF0000);
        // The code texts of an earlier panel come back.
        m_sections.codeHeader.TakeHistories();
        m_engine->Initialize();
        orrin::messaging::Listener<const orrin::app::DocStatusMessage&>::ListenTo(
            orrin::app::DocumentApplication::GetDocStatusNotifier());
    }
    if (!built)
        return false;
    // The engine's status shows at once, also in the middle of a search.
    m_sections.SetExtraInfoChangedCallback([this](int index) {
        if (index != FindReplaceSectionContainer::kResults || !m_resultInfo)
            return;
        ShowResultInfo();
        m_resultInfo->UI_UpdateNow();
    });
    // Rows added in a batch show when the engine lays the list out.
    m_sections.results.SetLaidOutCallback([this] {
        if (!m_tree)
            return;
        const bool showing = std::exchange(m_showing, true);
        ShowRows();
        m_showing = showing;
    });
    ConnectControls();
    ShowModels();
    return true;
}

void FindReplacePanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls)
{
    m_type = builder.GetTypedControlForID<nubraui::controls::UI_Popup>("UI_SEARCHTYPE");
    m_context = builder.GetTypedControlForID<nubraui::controls::UI_Popup>("UI_SEARCHCONTEXT");
    m_find = builder.GetTypedControlForID<nubraui::controls::UI_TextEdit>("UI_TEXT_FINDTEXT");
    m_replace = builder.GetTypedControlForID<nubraui::controls::UI_TextEdit>("UI_TEXT_REPLACETEXT");
    m_tree = builder.GetTypedControlForID<FindReplaceResultTree>("UI_MultiColumnTree");
    m_resultInfo = builder.GetTypedControlForID<nubraui::controls::UI_StaticText>("UI_RESULT_INFO");
    m_findNext = builder.GetTypedControlForID<nubraui::controls::UI_TextButton>("UI_FIND");
    m_findAll = builder.GetTypedControlForID<nubraui::controls::UI_TextButton>("UI_FINDALL");
    m_replaceOne = builder.GetTypedControlForID<nubraui::controls::UI_TextButton>("UI_REPLACE");
    m_replaceAll = builder.GetTypedControlForID<nubraui::controls::UI_TextButton>("UI_REPLACEALL");
    if (m_tree)
        m_tree->SetPanel(this);
    using nubraui::controls::UI_Checkbox;
    using nubraui::controls::UI_View;
    m_codeFind = builder.GetTypedControlForID<nubraui::controls::UI_Popup>("UI_CODE_FIND");
    m_codeReplace = builder.GetTypedControlForID<nubraui::controls::UI_Popup>("UI_CODE_REPLACE");
    // The code popups take typed text.
    for (const auto& popup : {m_codeFind, m_codeReplace})
        if (popup)
            popup->SetPopupType(1);
    m_colorFind = builder.GetTypedControlForID<nubraui::controls::UI_ColorSwatchButton>("UI_ColorSwatch_FIND");
    m_colorReplace = builder.GetTypedControlForID<nubraui::controls::UI_ColorSwatchButton>("UI_ColorSwatch_REPLACE");
    m_fontFind = builder.GetTypedControlForID<tarvel::KestoFontNamePreviewPopup>("UI_FontNamePopup_FIND");
    m_fontFindStyle = builder.GetTypedControlForID<tarvel::KestoFontStylePreviewPopup>("UI_FontStylePopup_FIND");
    m_fontReplace = builder.GetTypedControlForID<tarvel::KestoFontNamePreviewPopup>("UI_FontNamePopup_REPLACE");
    m_fontReplaceStyle = builder.GetTypedControlForID<tarvel::KestoFontStylePreviewPopup>("UI_FontStylePopup_REPLACE");
    m_findSize = builder.GetTypedControlForID<UI_Checkbox>("UI_FIND_SIZE");
    m_replaceSize = builder.GetTypedControlForID<UI_Checkbox>("UI_REPLACE_SIZE");
    const char* const sizes[] = {"UI_FIND_MINSIZE", "UI_FIND_MAXSIZE", "UI_REPLACE_SIZE_TO"};
    for (int i = 0; i < 3; ++i)
        m_sizeFields[i] = builder.GetTypedControlForID<nubraui::controls::UI_NumberEdit>(sizes[i]);
    // The small and the large letter beside the sizes searched.
    m_sizeLabels[0] = tarvel::utils::InitStaticImageKesto(builder, controls, "UI_IMAGE_MINSIZE", "TextMinSize",
                                                          kestopro::kIconMd);
    m_sizeLabels[1] = tarvel::utils::InitStaticImageKesto(builder, controls, "UI_IMAGE_MAXSIZE", "TextMaxSize",
                                                          kestopro::kIconMd);
    // The family and style popups take typed text; the find side edits
    // stage text fonts the way the text inspector's menus do.
    for (tarvel::KestoPreviewPopup* popup : std::initializer_list<tarvel::KestoPreviewPopup*>{
             m_fontFind.get(), m_fontFindStyle.get(), m_fontReplace.get(), m_fontReplaceStyle.get()})
        if (popup)
            popup->SetPopupType(1);
    if (m_fontFind)
        m_fontFind->SetStageTextMenu(true);
    if (m_fontFindStyle)
        m_fontFindStyle->SetStageTextMenu(true);
    for (const auto& field : m_sizeFields)
        if (field)
            field->SetDecimalPlaces(0);
    for (int section = 0; section < FindReplaceSectionContainer::kSectionCount; ++section) {
        m_sectionViews[section] =
            builder.GetTypedControlForID<UI_View>(revozodod::utility::UTF16to8(kSectionNames[section]));
        const float height = m_sectionViews[section] ? m_sectionViews[section]->GetFrame().height : 0;
        m_contentHeights[section] =
            HasHead(section) ? std::max(0.0f, height - kSectionHead - kSectionHeadBorder) : height;
    }
    m_resultContent = m_contentHeights[FindReplaceSectionContainer::kResults];
    m_optionsHead = builder.GetTypedControlForID<nubraui::controls::UI_DisclosureTriangleButton>("UI_OPTIONS_HEAD");
    m_resultHead = builder.GetTypedControlForID<nubraui::controls::UI_DisclosureTriangleButton>("UI_RESULT_HEAD");
    m_libraryFind = builder.GetTypedControlForID<nubraui::controls::UI_Popup>("UI_POPUP_FIND");
    m_libraryReplace = builder.GetTypedControlForID<nubraui::controls::UI_Popup>("UI_POPUP_REPLACE");
    // Lists of names to choose from, nothing typed.
    for (const auto& popup : {m_libraryFind, m_libraryReplace})
        if (popup)
            popup->SetPopupType(2);
    const char* const code[] = {"UI_CODE_OPTION_WHOLEWORD", "UI_CODE_OPTION_MATCHCASE", "UI_CODE_OPTION_REGEX"};
    const char* const text[] = {"UI_TEXT_OPTION_WHOLEWORD", "UI_TEXT_OPTION_MATCHCASE", "UI_TEXT_OPTION_REGEX",
                                "UI_TEXT_OPTION_TEXT_FIELD_CONTENTS", "UI_TEXT_OPTION_FRAMES_LAYERS_PARAMETERS"};
    const char* const color[] = {"UI_COLOR_OPTION_TEXT", "UI_COLOR_OPTION_STROKE", "UI_COLOR_OPTION_FILL"};
    for (int i = 0; i < 3; ++i)
        m_codeOptions[i] = builder.GetTypedControlForID<UI_Checkbox>(code[i]);
    for (int i = 0; i < 5; ++i)
        m_textOptions[i] = builder.GetTypedControlForID<UI_Checkbox>(text[i]);
    for (int i = 0; i < 3; ++i)
        m_colorOptions[i] = builder.GetTypedControlForID<UI_Checkbox>(color[i]);
}

void FindReplacePanel::ConnectControls()
{
    using nubraui::controls::UI_ControlChangedMessage;
    m_type->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
        if (!m_showing)
            ChooseSearchType(static_cast<int>(m_type->GetValue()));
    });
    m_context->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
        if (!m_showing)
            ChooseSearchContext(static_cast<int>(m_context->GetValue()));
    });
    m_find->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
        if (!m_showing)
            TypeFindText(m_find->GetText());
    });
    m_replace->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
        if (!m_showing)
            TypeReplaceText(m_replace->GetText());
    });
    for (const bool replace : {false, true})
        if (const auto& swatch = replace ? m_colorReplace : m_colorFind)
            swatch->NotifyWhenChanged([this, replace](UI_ControlChangedMessage*) {
                if (!m_showing)
                    ChooseColor(replace);
            });
    // Typing in a code popup, or choosing a recent string, is a change of
    // the code header's string when the text differs.
    if (m_codeFind)
        m_codeFind->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (!m_showing && m_sections.codeHeader.FindString() != CString(m_codeFind->GetValueString()))
                m_sections.codeHeader.SetFindString(CString(m_codeFind->GetValueString()));
        });
    if (m_codeReplace)
        m_codeReplace->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (!m_showing && m_sections.codeHeader.m_replaceString != CString(m_codeReplace->GetValueString()))
                m_sections.codeHeader.SetReplaceString(CString(m_codeReplace->GetValueString()));
        });
    for (const bool replace : {false, true})
        if (const std::shared_ptr<nubraui::controls::UI_Popup>& popup = replace ? m_libraryReplace : m_libraryFind)
            popup->NotifyWhenChanged([this, replace, popup = popup.get()](UI_ControlChangedMessage*) {
                if (!m_showing)
                    ChooseLibraryName(replace, static_cast<int>(popup->GetValue()));
            });
    for (const bool replace : {false, true}) {
        if (tarvel::KestoPreviewPopup* family = replace ? static_cast<tarvel::KestoPreviewPopup*>(m_fontReplace.get())
                                                        : m_fontFind.get())
            family->NotifyWhenChanged([this, replace](UI_ControlChangedMessage* message) {
                if (!m_showing)
                    FontPopupChangedInteractively(replace, false, message ? message->kind : 0);
            });
        if (tarvel::KestoPreviewPopup* style = replace ? m_fontReplaceStyle.get() : m_fontFindStyle.get())
            style->NotifyWhenChanged([this, replace](UI_ControlChangedMessage* message) {
                if (!m_showing)
                    FontPopupChangedInteractively(replace, true, message ? message->kind : 0);
            });
    }
    for (const auto& box : {m_findSize, m_replaceSize})
        if (box)
            box->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
                if (!m_showing)
                    ClickFontSize();
            });
    for (int field = 0; field < 3; ++field)
        if (m_sizeFields[field])
            m_sizeFields[field]->NotifyWhenChanged([this, field](UI_ControlChangedMessage*) {
                if (!m_showing)
                    TypeFontSize(field);
            });
    for (const auto& box : m_codeOptions)
        if (box)
            box->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
                if (!m_showing)
                    ClickCodeOption();
            });
    for (const auto& box : m_textOptions)
        if (box)
            box->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
                if (!m_showing)
                    ClickTextOption();
            });
    for (const auto& box : m_colorOptions)
        if (box)
            box->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
                if (!m_showing)
                    ClickColorOption();
            });
    const std::pair<nubraui::controls::UI_DisclosureTriangleButton*, int> heads[] = {
        {m_optionsHead.get(), FindReplaceSectionContainer::kSearchContext},
        {m_resultHead.get(), FindReplaceSectionContainer::kResults}};
    for (const auto& [head, section] : heads)
        if (head)
            head->NotifyWhenChanged([this, head = head, section = section](UI_ControlChangedMessage*) {
                if (!m_showing)
                    OpenSection(section, head->GetValue() != 0);
            });
    m_findNext->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ClickFindNext(); });
    m_findAll->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ClickFindAll(); });
    m_replaceOne->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ClickReplace(); });
    m_replaceAll->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ClickReplaceAll(); });
    m_tree->SetSelectionChangedCallback([this] {
        if (m_showing)
            return;
        const std::vector<UI_MultiColumnTreeRow*> selected = m_tree->GetSelectedRows();
        ClickRow(selected.empty() ? -1 : m_tree->RowToIndex(selected.front()));
    });
}

bool FindReplacePanel::ShowsCodeTexts() const
{
    return m_sections.searchType.GetValue() == FindReplaceManager::kSearchCode;
}

void FindReplacePanel::ChooseSearchType(int type)
{
    if (m_engine)
        m_engine->SetSearchType(type);
    ShowModels();
    ChangeInitialFocus();
}

void FindReplacePanel::ChooseSearchContext(int context)
{
    if (m_engine)
        m_engine->SetSearchContext(context);
    ShowModels();
}

void FindReplacePanel::TypeFindText(const std::u16string& text)
{
    const CString typed(text);
    if (ShowsCodeTexts()) {
        if (m_sections.codeHeader.FindString() != typed)
            m_sections.codeHeader.SetFindString(typed);
    } else if (m_sections.textHeader.FindString() != typed) {
        m_sections.textHeader.SetFindString(typed);
    }
}

void FindReplacePanel::TypeReplaceText(const std::u16string& text)
{
    const CString typed(text);
    if (ShowsCodeTexts()) {
        if (m_sections.codeHeader.m_replaceString != typed)
            m_sections.codeHeader.SetReplaceString(typed);
    } else if (m_sections.textHeader.m_replaceText != typed) {
        m_sections.textHeader.SetReplaceText(typed);
    }
}

namespace {

// A check box counts as on for any value but 0; a missing one as off.
bool Checked(const std::shared_ptr<nubraui::controls::UI_Checkbox>& box)
{
    return box && box->GetValue() != 0;
}

void ShowCheck(const std::shared_ptr<nubraui::controls::UI_Checkbox>& box, bool on)
{
    if (box)
        box->SetValue(on ? 1 : 0);
}

} // namespace

void FindReplacePanel::ClickCodeOption()
{
    // Every click is a change of the options, even back to where they were.
    m_sections.codeOptions.SetOptions(Checked(m_codeOptions[0]), Checked(m_codeOptions[1]), Checked(m_codeOptions[2]));
}

void FindReplacePanel::ClickTextOption()
{
    m_sections.textOptions.SetOptions(Checked(m_textOptions[0]), Checked(m_textOptions[1]), Checked(m_textOptions[2]));
    m_sections.textOptions.SetScope(Checked(m_textOptions[3]), Checked(m_textOptions[4]));
}

void FindReplacePanel::ClickColorOption()
{
    m_sections.colorOptions.SetScope(Checked(m_colorOptions[0]), Checked(m_colorOptions[1]), Checked(m_colorOptions[2]));
}

void FindReplacePanel::ChooseLibraryName(bool replace, int index)
{
    FindReplaceSymbolHeaderModel& model = m_sections.libraryHeader;
    if (index < 0 || static_cast<size_t>(index) >= model.GetNames().size())
        return;
    const CString& name = model.GetNames()[static_cast<size_t>(index)];
    if (replace)
        model.SelectReplaceName(name);
    else
        model.SelectSearchName(name);
}

namespace {

// 0xAARRGGBB of a swatch's colour, and back.
uint32_t ColorWord(const nubraui::drawbot::ColorRGBA& color)
{
    const auto byte = [](float component) {
        return static_cast<uint32_t>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
    };
    return byte(color.alpha) << 24 | byte(color.red) << 16 | byte(color.green) << 8 | byte(color.blue);
}

nubraui::drawbot::ColorRGBA SwatchColor(const SRGB& color)
{
    return {color.rgb.red / 255.0f, color.rgb.green / 255.0f, color.rgb.blue / 255.0f, color.rgb.alpha / 255.0f};
}

} // namespace

void FindReplacePanel::ChooseColor(bool replace)
{
    const auto& swatch = replace ? m_colorReplace : m_colorFind;
    if (!swatch)
        return;
    const uint32_t word = ColorWord(swatch->GetColor());
    FindReplaceColorHeaderModel& model = m_sections.colorHeader;
    if (replace)
        model.SetReplaceColor(word);
    else
        model.SetFindColor(word);
}

void FindReplacePanel::ShowColorHeader(bool shown)
{
    if (!shown)
        return;
    const FindReplaceColorHeaderModel& model = m_sections.colorHeader;
    if (m_colorFind && ColorWord(m_colorFind->GetColor()) != model.m_findColor.all)
        m_colorFind->SetColor(SwatchColor(model.m_findColor));
    if (m_colorReplace && ColorWord(m_colorReplace->GetColor()) != model.m_replaceColor.all)
        m_colorReplace->SetColor(SwatchColor(model.m_replaceColor));
}

namespace {

// A size in whole points, halves rounded up (2.5 gives 3, -2.5 gives -2).
double WholePoints(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::floor(value + 0.5);
}

// The shown text of a popup, or the empty text when it has none.
CString ShownText(const tarvel::KestoPreviewPopup* popup)
{
    return popup ? CString(popup->GetValueString()) : CString();
}

// The item whose text is exactly `text` selected, else the first item.
void ShowItem(tarvel::KestoPreviewPopup& popup, const std::u16string& text)
{
    const int at = popup.FindStringExact(text);
    if (popup.GetCount() > 0)
        popup.SetValue(at >= 0 ? at : 0);
}

} // namespace

void FindReplacePanel::RefreshFontLists()
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!fonts || !m_fontFind || !m_fontReplace || !m_fontFindStyle || !m_fontReplaceStyle)
        return;
    const bool preview = kestoprocore::KSPreferences::GetProfileBool(u"Application", u"ShowTextMenuPreview", true);
    kestopro::App* app = kestopro::App::GetApp();
    CSketchDoc* document = app ? app->GetActiveSketchDoc() : nullptr;
    const uint32_t reserved = fonts->GetReservedIdBase();
    m_showing = true;
    for (const bool replace : {false, true}) {
        tarvel::KestoFontNamePreviewPopup& popup = replace ? *m_fontReplace : *m_fontFind;
        CString shown = ShownText(&popup);
        const int selected = popup.GetCurSel();
        const uint32_t selectedId = selected >= 0 ? popup.GetItemData(selected) : 0;
        popup.ResetContent();
        if (replace)
            popup.AddString(CString(LoadLocalizedText("$$$/GlobalFindReplaceFont/Label/KeepSame=Keep same")),
                            reserved + 1);
        else
            popup.AddString(CString(LoadLocalizedText("$$$/GlobalFindReplaceFont/Label/AnyFont=Any font")), reserved);
        popup.AddString(CString(tarvel::KestoPreviewPopup::kSeparator), 0);
        fontpopups::PopulateFamiliesTarvel(*fonts, document, popup, true, true);
        popup.SetShowPreview(preview);
        // A missing font the document renamed is listed under its new name.
        CString renamed;
        if (popup.FindStringExact(shown.GetString()) < 0 && selectedId && fonts->IsMissingFont(selectedId) &&
            fonts->GetMenuNameForMissingFont(shown, renamed))
            shown = renamed;
        ShowItem(popup, shown.GetString());
        if (popup.GetCurSel() >= 0)
            m_fontFamilyIndex[replace ? 1 : 0] = popup.GetCurSel();
        // The extra entries above the fonts are plain rows.
        popup.ResizeExtraListItem(0);
        popup.ResizeExtraListItem(1);
        FillFontStyles(replace);
        m_fontFindStyle->SetShowPreview(preview);
        m_fontReplaceStyle->SetShowPreview(preview);
    }
    // Each style popup shows the style last chosen on its side again.
    for (const bool replace : {false, true}) {
        tarvel::KestoFontStylePreviewPopup& style = replace ? *m_fontReplaceStyle : *m_fontFindStyle;
        const int last = m_fontStyleIndex[replace ? 1 : 0];
        if (last >= 0 && last < style.GetCount())
            style.SetValue(last);
    }
    m_showing = false;
    m_fontsDirty = false;
    TakeFontChoice();
}

void FindReplacePanel::FillFontStyles(bool replace)
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    tarvel::KestoPreviewPopup* family = replace ? static_cast<tarvel::KestoPreviewPopup*>(m_fontReplace.get())
                                                : m_fontFind.get();
    tarvel::KestoFontStylePreviewPopup* style = replace ? m_fontReplaceStyle.get() : m_fontFindStyle.get();
    if (!fonts || !family || !style)
        return;
    const bool showing = m_showing;
    m_showing = true;
    const CString previous = ShownText(style);
    style->ChangeToOwnerDraw(false);
    style->ResetContent();
    // The find side offers any style of a family with two or more.
    if (!replace) {
        style->AddString(CString(LoadLocalizedText("$$$/GlobalFindReplaceFont/Label/AnyStyle=Any style")),
                         fonts->GetReservedIdBase() + 2);
        style->AddString(CString(tarvel::KestoPreviewPopup::kSeparator), 0);
    }
    fontpopups::AddStyleNames(*fonts, *family, *style, false);
    if (!replace && style->GetCount() <= 3) {
        style->RemoveItem(1);
        style->RemoveItem(0);
    } else if (!replace) {
        style->ResizeExtraListItem(0);
        style->ResizeExtraListItem(1);
    }
    style->ChangeToOwnerDraw(true);
    ShowItem(*style, previous.GetString());
    style->SetEnabled(style->GetCount() > 1);
    m_showing = showing;
}

void FindReplacePanel::TakeFontChoice()
{
    if (!m_fontFind || !m_fontReplace || !m_fontFindStyle || !m_fontReplaceStyle)
        return;
    FindReplaceFontHeaderModel& model = m_sections.fontHeader;
    const auto selected = [](const tarvel::KestoPreviewPopup& popup) { return std::max(0, popup.GetCurSel()); };
    // "Any style" looks for the family's first style.
    uint32_t findKey = 0;
    if (m_fontFindStyle->GetCount() > 0 && m_fontFindStyle->IsEnabled()) {
        const int at = selected(*m_fontFindStyle);
        findKey = m_fontFindStyle->GetItemData(at == 0 && m_fontFindStyle->GetCount() > 3 ? 2 : at);
    } else {
        findKey = m_fontFind->GetItemData(selected(*m_fontFind));
    }
    const CString family = ShownText(m_fontFind.get()), styleName = ShownText(m_fontFindStyle.get());
    if (model.SearchFontKey() != findKey || model.SearchFontName() != family || model.SearchFontStyle() != styleName)
        model.SetSearchFont(findKey, family, styleName);
    const uint32_t replaceKey = m_fontReplaceStyle->GetCount() > 0
                                    ? m_fontReplaceStyle->GetItemData(selected(*m_fontReplaceStyle))
                                    : m_fontReplace->GetItemData(selected(*m_fontReplace));
    if (model.ReplaceFontKey() != replaceKey)
        model.SetReplaceFontKey(replaceKey);
    const bool findFont = selected(*m_fontFind) != 0;
    const bool findStyle = m_fontFindStyle->GetCount() > 3 && selected(*m_fontFindStyle) != 0;
    const bool findSize = Checked(m_findSize), replaceSize = Checked(m_replaceSize);
    const bool replaceFont = selected(*m_fontReplace) != 0;
    const bool replaceStyle = selected(*m_fontReplaceStyle) != 0;
    if (model.m_findFontOn != findFont || model.m_findStyleOn != findStyle || model.m_findSizeOn != findSize ||
        model.m_replaceFontOn != replaceFont || model.m_replaceSizeOn != replaceSize ||
        model.m_replaceStyleOn != replaceStyle) {
        model.m_replaceStyleOn = replaceStyle;
        model.SetFlags(findFont, findStyle, findSize, replaceFont, replaceSize);
    }
}

void FindReplacePanel::ChooseFontFamily(bool replace)
{
    tarvel::KestoPreviewPopup* family = replace ? static_cast<tarvel::KestoPreviewPopup*>(m_fontReplace.get())
                                                : m_fontFind.get();
    if (!family)
        return;
    // A family field left with no entry chosen shows the last family
    // chosen again; an entry chosen is remembered as that.
    int& last = m_fontFamilyIndex[replace ? 1 : 0];
    if (family->GetCurSel() < 0 || ShownText(family).IsEmpty()) {
        if (last >= 0 && last < family->GetCount())
            family->SetValue(last);
        else if (family->GetCount() > 0)
            family->SetValue(0);
    } else {
        last = family->GetCurSel();
    }
    FillFontStyles(replace);
    // The style shown for the family is the one a field left empty gives
    // back.
    if (const tarvel::KestoPreviewPopup* style = replace ? m_fontReplaceStyle.get() : m_fontFindStyle.get())
        m_fontStyleIndex[replace ? 1 : 0] = std::max(0, style->GetCurSel());
    TakeFontChoice();
}

void FindReplacePanel::ChooseFontStyle(bool replace)
{
    if (tarvel::KestoPreviewPopup* style = replace ? m_fontReplaceStyle.get() : m_fontFindStyle.get())
        m_fontStyleIndex[replace ? 1 : 0] = std::max(0, style->GetCurSel());
    TakeFontChoice();
}

namespace {

// An interaction with a popup's field (Return, focus leaving, Escape)
// ended with nothing typed in it; a choice from the menu never does.
bool FieldLeftEmpty(const tarvel::KestoPreviewPopup& popup, int changeKind)
{
    return (changeKind == nubraui::controls::kChangeCommitted || changeKind == nubraui::controls::kChangeCancelled) &&
           popup.nubraui::controls::UI_Popup::GetValueString().empty();
}

} // namespace

void FindReplacePanel::FontPopupChangedInteractively(bool replace, bool style, int changeKind)
{
    tarvel::KestoPreviewPopup* popup =
        style ? static_cast<tarvel::KestoPreviewPopup*>(replace ? m_fontReplaceStyle.get() : m_fontFindStyle.get())
              : static_cast<tarvel::KestoPreviewPopup*>(replace ? m_fontReplace.get() : m_fontFind.get());
    if (!popup)
        return;
    // Typing completes an entry in the field (type-ahead) and Escape gives
    // back the entry the interaction started from; only an interaction
    // ended on another family lists its styles and changes the search.
    const int phase = popup->InteractionPhase(changeKind);
    const bool emptied = FieldLeftEmpty(*popup, changeKind);
    if (!emptied && popup->PreviewChangedInteractively(phase)) {
        if (style)
            ChooseFontStyle(replace);
        else
            ChooseFontFamily(replace);
    } else {
        // A field left empty shows the last family or style chosen again.
        const int last = (style ? m_fontStyleIndex : m_fontFamilyIndex)[replace ? 1 : 0];
        if (emptied && last >= 0 && last < popup->GetCount())
            popup->SetValue(last);
        // The style searched for follows every step.
        if (style)
            TakeFontChoice();
    }
    if (phase >= 2)
        popup->PreviewChangedInteractively(0);
}

void FindReplacePanel::ClickFontSize()
{
    TakeFontChoice();
    ShowModels();
}

void FindReplacePanel::TypeFontSize(int field)
{
    FindReplaceFontHeaderModel& model = m_sections.fontHeader;
    double values[3] = {model.m_findMinSize, model.m_findMaxSize, model.m_replaceSize};
    for (int i = 0; i < 3; ++i)
        if (m_sizeFields[i])
            values[i] = WholePoints(m_sizeFields[i]->GetNumber());
    // A range is never inverted: the size typed gives way to the other end.
    if (values[0] > values[1]) {
        if (field == 0)
            values[0] = values[1];
        else if (field == 1)
            values[1] = values[0];
    }
    if (values[0] != model.m_findMinSize || values[1] != model.m_findMaxSize || values[2] != model.m_replaceSize)
        model.SetSizes(values[0], values[1], values[2]);
    ShowModels();
}

void FindReplacePanel::ShowFontHeader(bool shown)
{
    if (!shown)
        return;
    // The lists are filled again when the engine asks for it (the search
    // type became font, or the panel showed with it) and they are stale.
    const FindReplaceFontHeaderModel& asked = m_sections.fontHeader;
    if (asked.GetFontMenuUpdates() != m_fontMenuRequests) {
        m_fontMenuRequests = asked.GetFontMenuUpdates();
        if (m_fontsDirty) {
            RefreshFontLists();
            m_showing = true;
        }
    }
    const FindReplaceFontHeaderModel& model = m_sections.fontHeader;
    ShowCheck(m_findSize, model.m_findSizeOn);
    ShowCheck(m_replaceSize, model.m_replaceSizeOn);
    const double values[3] = {model.m_findMinSize, model.m_findMaxSize, model.m_replaceSize};
    for (int i = 0; i < 3; ++i)
        if (m_sizeFields[i]) {
            if (m_sizeFields[i]->GetNumber() != values[i])
                m_sizeFields[i]->SetNumber(values[i]);
            const bool visible = i < 2 ? model.m_findSizeOn : model.m_replaceSizeOn;
            if (m_sizeFields[i]->IsVisible() != visible)
                m_sizeFields[i]->SetVisible(visible);
        }
    for (const auto& label : m_sizeLabels)
        if (label && label->IsVisible() != model.m_findSizeOn)
            label->SetVisible(model.m_findSizeOn);
    // Fonts are replaced only in the documents searched one at a time.
    if (m_fontReplace && m_fontReplace->IsEnabled() != model.m_replaceEnabled)
        m_fontReplace->SetEnabled(model.m_replaceEnabled);
}

void FindReplacePanel::ShowCodeHeader(bool shown)
{
    if (!shown || !m_codeFind || !m_codeReplace)
        return;
    const FindReplaceCodeHeaderModel& model = m_sections.codeHeader;
    const auto show = [](nubraui::controls::UI_Popup& popup, const std::vector<CString>& history, const CString& text) {
        std::vector<std::u16string> items;
        for (const CString& entry : history)
            items.push_back(entry.GetString());
        if (popup.GetItems() != items) {
            popup.RemoveAllItems();
            for (const std::u16string& item : items)
                popup.AddItem(item);
        }
        if (CString(popup.GetValueString()) != text)
            popup.SetValueString(text.GetString());
    };
    show(*m_codeFind, model.m_findHistory, model.FindString());
    show(*m_codeReplace, model.m_replaceHistory, model.m_replaceString);
}

void FindReplacePanel::ShowLibraryHeader(bool shown)
{
    if (!shown || !m_libraryFind || !m_libraryReplace)
        return;
    FindReplaceSymbolHeaderModel& model = m_sections.libraryHeader;
    std::vector<std::u16string> names;
    for (const CString& name : model.GetNames())
        names.push_back(name.GetString());
    for (const bool replace : {false, true}) {
        nubraui::controls::UI_Popup& popup = replace ? *m_libraryReplace : *m_libraryFind;
        if (popup.GetItems() != names) {
            popup.RemoveAllItems();
            for (const std::u16string& name : names)
                popup.AddItem(name);
        }
        const CString& shownName = replace ? model.SelectedReplaceName() : model.SelectedSearchName();
        const auto at = std::find(names.begin(), names.end(), std::u16string(shownName.GetString()));
        if (at == names.end()) {
            popup.SetValueUnknown();
        } else {
            popup.SetValueKnown();
            popup.SetValue(static_cast<double>(at - names.begin()));
        }
        // The replace side also follows the engine (no replacing across
        // every open document).
        popup.SetEnabled(!names.empty() && (!replace || model.m_replaceEnabled));
    }
}

int FindReplacePanel::GetShownOptions() const
{
    return m_sections.GetShownOptions();
}

void FindReplacePanel::ClickFindNext()
{
    RunLocked(&FindReplaceManager::DoFindNext);
}

void FindReplacePanel::ClickFindAll()
{
    RunLocked(&FindReplaceManager::DoFindAll);
}

void FindReplacePanel::ClickReplace()
{
    RunLocked(&FindReplaceManager::DoReplace);
}

void FindReplacePanel::ClickReplaceAll()
{
    RunLocked(&FindReplaceManager::DoReplaceAll);
}

void FindReplacePanel::RunLocked(void (FindReplaceManager::*operation)())
{
    // A click while locked finds every button disabled: nothing runs.
    if (!m_engine || m_locked)
        return;
    // Without its controls there are no buttons to lock.
    if (!m_root) {
        (m_engine.get()->*operation)();
        return;
    }
    const nubraui::controls::UI_TextButton* buttons[] = {m_findNext.get(), m_findAll.get(), m_replaceOne.get(),
                                                         m_replaceAll.get()};
    for (int i = 0; i < 4; ++i)
        m_savedEnabled[i] = buttons[i]->IsEnabled();
    m_locked = true;
    ShowButtons();
    // An exception leaves the lock on; the engine's next enabling decision
    // (ShowModels) takes it off.
    try {
        ((*m_engine).*operation)();
    } catch (...) {
        m_locked = false;
        throw;
    }
    ShowModels();
    UI_InstallTimer(0.1, m_timerId);
}

bool FindReplacePanel::UI_DoTimerNotify(int id)
{
    if (id != m_timerId)
        return PellowPanel::UI_DoTimerNotify(id);
    UI_RemoveTimer(m_timerId);
    m_locked = false;
    m_findNext->SetEnabled(m_savedEnabled[0]);
    m_findAll->SetEnabled(m_savedEnabled[1]);
    m_replaceOne->SetEnabled(m_savedEnabled[2]);
    m_replaceAll->SetEnabled(m_savedEnabled[3]);
    return true;
}

void FindReplacePanel::ShowButtons()
{
    const FindReplaceButtonBar& buttons = m_sections.buttons;
    m_findNext->SetEnabled(!m_locked && buttons.find);
    m_findAll->SetEnabled(!m_locked && buttons.findAll);
    m_replaceOne->SetEnabled(!m_locked && buttons.replace);
    m_replaceAll->SetEnabled(!m_locked && buttons.replaceAll);
}

void FindReplacePanel::ClickRow(int row)
{
    GoToRow(row, false);
}

void FindReplacePanel::DoubleClickRow(int row)
{
    GoToRow(row, true);
}

void FindReplacePanel::GoToRow(int row, bool edit)
{
    if (row < 0 || row >= m_sections.results.GetRowCount())
        return;
    m_sections.results.SetSelectedRowIndex(row);
    if (m_engine) {
        if (edit)
            m_engine->OnLocationDoubleClick();
        else
            m_engine->OnLocationClick();
    }
    ShowModels();
}

void FindReplacePanel::ShowModels()
{
    if (!m_root)
        return;
    m_showing = true;
    const auto showPopup = [](nubraui::controls::UI_Popup& popup, const FindReplacePopupModel& model, int count) {
        for (int item = 0; item < count; ++item)
            popup.DisableItem(static_cast<size_t>(item), model.IsItemDisabled(item));
        popup.SetValue(model.GetValue());
    };
    showPopup(*m_type, m_sections.searchType, 8);
    showPopup(*m_context, m_sections.searchContext, 4);
    // Only the code and text searches have their texts here.
    const int type = m_sections.searchType.GetValue();
    const bool texts = type == FindReplaceManager::kSearchCode || type == FindReplaceManager::kSearchText;
    const CString& find = ShowsCodeTexts() ? m_sections.codeHeader.FindString() : m_sections.textHeader.FindString();
    const CString& replace =
        ShowsCodeTexts() ? m_sections.codeHeader.m_replaceString : m_sections.textHeader.m_replaceText;
    if (CString(m_find->GetText()) != find)
        m_find->SetText(find.GetString());
    if (CString(m_replace->GetText()) != replace)
        m_replace->SetText(replace.GetString());
    const bool library = type >= FindReplaceManager::kSearchSymbol && type <= FindReplaceManager::kSearchBitmap;
    m_find->SetEnabled(texts);
    m_replace->SetEnabled(texts);
    const bool codeSearch = type == FindReplaceManager::kSearchCode;
    // The header and options of the search type, OPTIONS and RESULT as
    // the engine left them.
    SyncSections();
    ShowCodeHeader(codeSearch);
    ShowColorHeader(type == FindReplaceManager::kSearchColor);
    ShowFontHeader(type == FindReplaceManager::kSearchFont);
    ShowLibraryHeader(library);
    const FindReplaceCodeOptionsModel& code = m_sections.codeOptions;
    ShowCheck(m_codeOptions[0], code.m_wholeWord);
    ShowCheck(m_codeOptions[1], code.m_matchCase);
    ShowCheck(m_codeOptions[2], code.m_useWildcard);
    const FindReplaceTextOptionsModel& text = m_sections.textOptions;
    ShowCheck(m_textOptions[0], text.m_wholeWord);
    ShowCheck(m_textOptions[1], text.m_matchCase);
    ShowCheck(m_textOptions[2], text.m_useWildcard);
    ShowCheck(m_textOptions[3], text.m_textFieldContents);
    ShowCheck(m_textOptions[4], text.m_framesLayersParameters);
    const FindReplaceColorOptionsModel& color = m_sections.colorOptions;
    ShowCheck(m_colorOptions[0], color.m_searchText);
    ShowCheck(m_colorOptions[1], color.m_searchStrokes);
    ShowCheck(m_colorOptions[2], color.m_searchFills);
    ShowRows();
    ShowResultInfo();
    ShowButtons();
    m_showing = false;
}

void FindReplacePanel::ShowResultInfo()
{
    if (!m_resultInfo)
        return;
    const std::u16string text = m_sections.GetExtraInfo(FindReplaceSectionContainer::kResults).GetString();
    if (m_resultInfo->GetText() != text)
        m_resultInfo->SetText(text);
    // Right-aligned in the head: 2 pixels from the section's right edge.
    m_resultInfo->SetFontSize(kResultInfoFontSize);
    m_resultInfo->SetTextAlignment(nubraui::controls::UI_StaticText::kAlignRight);
    const float width = std::ceil(nubraui::controls::MeasureText(text, kResultInfoFontSize).width);
    const nubraui::controls::UI_View* section = m_sectionViews[FindReplaceSectionContainer::kResults].get();
    const float sectionWidth = section ? section->GetFrame().width : UI_GetLocalRectF().width;
    RectF frame = m_resultInfo->GetFrame();
    const RectF placed{sectionWidth - width - 2, frame.y, width, frame.height};
    if (placed.x != frame.x || placed.width != frame.width)
        m_resultInfo->SetFrame(placed);
}

void FindReplacePanel::ShowRows()
{
    const FindReplaceSearchResult& results = m_sections.results;
    const int count = results.GetRowCount();
    bool same = static_cast<int>(m_tree->CountRows(false)) == count;
    for (int index = 0; same && index < count; ++index) {
        const FindReplaceSearchResult::Row& model = results.GetRow(index);
        const UI_MultiColumnTreeRow* row = m_tree->GetRow(static_cast<size_t>(index));
        same = row && CString(row->GetCellText(kLocationColumn)) == model.location &&
               CString(row->GetCellText(kMatchedColumn)) == model.context &&
               CString(row->GetCellText(kTypeColumn)) == model.type;
    }
    if (!same) {
        m_tree->RemoveAllRows();
        for (int index = 0; index < count; ++index) {
            const FindReplaceSearchResult::Row& model = results.GetRow(index);
            auto row = std::make_shared<UI_MultiColumnTreeRow>();
            row->SetCellText(kLocationColumn, model.location.GetString());
            row->SetCellText(kMatchedColumn, model.context.GetString());
            row->SetCellText(kTypeColumn, model.type.GetString());
            m_tree->AppendRow(std::move(row));
        }
        // Laid out once for the whole batch.
        m_tree->LayoutRows();
        // An empty list scrolls over a content as wide as the tree, 10 high.
        if (count == 0)
            if (nubraui::ui::UI_ScrollView* scroll = m_tree->UI_GetScrollViewAncestor())
                scroll->SetContentSize({m_tree->UI_GetLocalRectF().width, 10});
    }
    const int selected = results.GetSelectedRowIndex();
    UI_MultiColumnTreeRow* row = selected >= 0 ? m_tree->GetRow(static_cast<size_t>(selected)) : nullptr;
    if (row) {
        if (!row->IsSelected())
            m_tree->SelectRow(row, true, true);
        if (results.GetVisibleRow() == selected)
            m_tree->RevealRow(row);
    } else {
        m_tree->DeselectAllRows(false);
    }
    m_shownLayouts = results.GetLayoutCount();
}

void FindReplacePanel::SyncSections()
{
    const bool open[2] = {m_sections.IsSectionOpen(FindReplaceSectionContainer::kSearchContext),
                          m_sections.IsSectionOpen(FindReplaceSectionContainer::kResults)};
    if (m_laidHeader == m_sections.GetShownHeader() && m_laidOptions == m_sections.GetShownOptions() &&
        m_laidOpen[0] == open[0] && m_laidOpen[1] == open[1])
        return;
    // The engine opened RESULT for its matches: stored as a click would.
    const int sections[2] = {FindReplaceSectionContainer::kSearchContext, FindReplaceSectionContainer::kResults};
    for (int i = 0; i < 2; ++i)
        if (m_laidHeader >= 0 && m_laidOpen[i] != open[i]) {
            kestoprocore::KSPreferences::WriteProfileInt(kFindReplacePrefSection, kSectionNames[sections[i]],
                                                         open[i] ? 1 : 0);
            m_toggledSection = sections[i];
        }
    RebuildLayout(false);
}

void FindReplacePanel::OpenSection(int section, bool open)
{
    if (section < 0 || section >= FindReplaceSectionContainer::kSectionCount)
        throw std::out_of_range("FindReplacePanel::OpenSection");
    if (!HasHead(section) || m_sections.IsSectionOpen(section) == open)
        return;
    m_sections.OpenSection(section, open);
    kestoprocore::KSPreferences::WriteProfileInt(kFindReplacePrefSection, kSectionNames[section], open ? 1 : 0);
    m_toggledSection = section;
    RebuildLayout(false);
}

void FindReplacePanel::RebuildLayout(bool fitPanel)
{
    using Sections = FindReplaceSectionContainer;
    const RectF bounds = UI_GetLocalRectF();
    if (!m_root || bounds.width <= 0 || bounds.height <= 0)
        return;
    const bool floating = IsFloating();
    const bool optionsOpen = m_sections.IsSectionOpen(Sections::kSearchContext);
    const bool resultOpen = m_sections.IsSectionOpen(Sections::kResults);
    bool shown[Sections::kSectionCount] = {};
    for (int section = 0; section < Sections::kSectionCount; ++section)
        shown[section] = true;
    for (int section = Sections::kCodeHeader; section <= Sections::kLibraryHeader; ++section)
        shown[section] = section == m_sections.GetShownHeader();
    for (int section = Sections::kCodeOptions; section <= Sections::kColorOptions; ++section)
        shown[section] = optionsOpen && section == m_sections.GetShownOptions();
    // A docked list starts from its layout height at each stacking.
    if (!floating)
        m_resultContent = m_contentHeights[Sections::kResults];
    // Top to bottom: a section with a head is its head when closed, its
    // head and its content when open.
    float tops[Sections::kSectionCount] = {}, heights[Sections::kSectionCount] = {};
    float y = 0;
    for (int section = 0; section < Sections::kSectionCount; ++section) {
        if (!shown[section])
            continue;
        const bool open = m_sections.IsSectionOpen(section);
        const float content = section == Sections::kResults ? m_resultContent : m_contentHeights[section];
        heights[section] = HasHead(section) ? kSectionHead + kSectionHeadBorder + (open ? content : 0) : content;
        tops[section] = y;
        y += heights[section];
    }
    const float stack = y;
    // The least height counts the list at its layout height.
    const float minimum =
        stack - (resultOpen ? m_resultContent - m_contentHeights[Sections::kResults] : 0);
    PELLOWWidgetRef palette = GetHostWidget();
    if (!fitPanel) {
        const int toggled = m_toggledSection;
        m_toggledSection = -1;
        const float growth = FindReplacePaletteGrowth(floating, toggled >= 0 && m_sections.IsSectionOpen(toggled),
                                                      stack - bounds.height);
        PELLOWSize least, size, preferred, most;
        if (palette && PELLOWPaletteGetMinimumSize(palette, &least) == kPellowOK &&
            PELLOWPaletteGetSize(palette, &size) == kPellowOK &&
            PELLOWPaletteGetUnconstrainedPreferredSize(palette, &preferred) == kPellowOK &&
            PELLOWPaletteGetMaximumSize(palette, &most) == kPellowOK) {
            least.height = minimum;
            size.height += growth;
            preferred.height = size.height;
            PELLOWPaletteChangeSizes(palette, least, preferred, size, most);
        }
    } else if (!m_minSizeSet && palette) {
        PELLOWSize least;
        if (PELLOWPaletteGetMinimumSize(palette, &least) == kPellowOK && least.height != minimum) {
            least.height = minimum;
            PELLOWSize size, preferred, most;
            if (PELLOWPaletteGetSize(palette, &size) == kPellowOK &&
                PELLOWPaletteGetPreferredSize(palette, &preferred) == kPellowOK &&
                PELLOWPaletteGetMaximumSize(palette, &most) == kPellowOK)
                PELLOWPaletteChangeSizes(palette, least, preferred, size, most);
        }
        m_minSizeSet = true;
    }
    // The stack takes the panel's height (as it is now, after a resize
    // above): the bar keeps to the bottom edge and the open list takes the
    // height between, never less than its layout height.
    const RectF now = UI_GetLocalRectF();
    const float delta = now.height - stack;
    tops[Sections::kButtonBar] += delta;
    if (resultOpen && m_resultContent + delta > m_contentHeights[Sections::kResults]) {
        heights[Sections::kResults] += delta;
        if (floating)
            m_resultContent += delta;
    }
    for (int section = 0; section < Sections::kSectionCount; ++section) {
        nubraui::controls::UI_View& view = *m_sectionViews[section];
        if (view.IsVisible() != shown[section])
            view.SetVisible(shown[section]);
        if (shown[section])
            view.SetFrame({0, tops[section], now.width, heights[section]});
    }
    // The library name popups reach to 8 pixels from the right edge, so
    // their lists (never narrower than the popup) widen with the panel.
    for (const auto& popup : {m_libraryFind, m_libraryReplace})
        if (popup) {
            RectF frame = popup->GetFrame();
            const float width = std::max(0.0f, now.width - frame.x - 8);
            if (frame.width != width) {
                frame.width = width;
                popup->SetFrame(frame);
            }
        }
    // A closed section's content hides under its head.
    if (m_context->IsVisible() != optionsOpen)
        m_context->SetVisible(optionsOpen);
    if (m_tree->IsVisible() != resultOpen)
        m_tree->SetVisible(resultOpen);
    if (resultOpen)
        m_tree->SetFrame({0, kSectionHead + kSectionHeadBorder, now.width,
                          std::max(0.0f, heights[Sections::kResults] - kSectionHead - kSectionHeadBorder)});
    for (const auto& [head, open] : {std::pair{m_optionsHead.get(), optionsOpen}, std::pair{m_resultHead.get(), resultOpen}})
        if (head && (head->GetValue() != 0) != open) {
            const bool showing = m_showing;
            m_showing = true;
            head->SetValue(open ? 1 : 0);
            m_showing = showing;
        }
    // The palette was fitted to what the column shows now.
    if (!fitPanel) {
        m_laidHeader = m_sections.GetShownHeader();
        m_laidOptions = m_sections.GetShownOptions();
        m_laidOpen[0] = optionsOpen;
        m_laidOpen[1] = resultOpen;
    }
    ShowResultInfo();
    HostedControlsMoved();
}

void FindReplacePanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    if (!m_root)
        return;
    const RectF bounds = UI_GetLocalRectF();
    m_root->SetFrame({0, 0, bounds.width, bounds.height});
    RebuildLayout(true);
}

PELLOWSize FindReplacePanel::GetMinSize()
{
    const int width = FindReplaceMinimumWidth(LoadLocalizedText("$$$/FNR_MIN_WIDTH=286"));
    // The stored states, whatever the engine has now.
    const int type = kestoprocore::KSPreferences::GetProfileInt(kFindReplacePrefSection, u"FindReplaceSearchType",
                                                                FindReplaceManager::kSearchText);
    return {static_cast<float>(width),
            FindReplaceMinimumHeight(type, StoredOpen(FindReplaceSectionContainer::kSearchContext),
                                     StoredOpen(FindReplaceSectionContainer::kResults))};
}

PELLOWSize FindReplacePanel::GetInitialSize()
{
    // The size of the container the panel was saved in; a side never set
    // (-1) is the least one.
    const PELLOWSize least = GetMinSize();
    const pellowhost::ContainerState* state = pellowhost::PanelManager::Instance().GetSavedContainerState();
    const pellowhost::ContainerStateInfo* saved = state ? state->GetInfo(kPanelID) : nullptr;
    if (!saved)
        return least;
    return {saved->width > 0 ? saved->width : least.width, saved->height > 0 ? saved->height : least.height};
}

bool FindReplacePanel::ShouldGrayForView()
{
    kestopro::App* app = kestopro::App::GetApp();
    return !app || !app->GetActiveDocument();
}

void FindReplacePanel::DoSaveStateData(revozodod::proplist::PropList& state)
{
    if (!m_tree)
        return;
    state.SetValue(kLocationColumnWidth, static_cast<double>(m_tree->GetColumnWidth(kLocationColumn)));
    state.SetValue(kMatchColumnWidth, static_cast<double>(m_tree->GetColumnWidth(kMatchedColumn)));
    state.SetValue(kTypeColumnWidth, static_cast<double>(m_tree->GetColumnWidth(kTypeColumn)));
}

void FindReplacePanel::DoLoadStateData(const revozodod::proplist::PropList& state)
{
    if (!m_tree)
        return;
    const std::pair<const char*, uint32_t> columns[] = {
        {kLocationColumnWidth, kLocationColumn}, {kMatchColumnWidth, kMatchedColumn}, {kTypeColumnWidth, kTypeColumn}};
    for (const auto& [key, column] : columns) {
        double width = 0;
        if (state.GetValue(key, width) && std::isfinite(width) && width >= 0)
            m_tree->SetColumnWidth(column, static_cast<float>(width));
    }
    // The cells and the title row take the widths.
    m_tree->LayoutRows();
}

void FindReplacePanel::NotifyVisibility(bool visible)
{
    if (!m_engine)
        return;
    using FontsListener = orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&>;
    if (visible != m_listeningToFonts) {
        if (visible)
            FontsListener::ListenTo(ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
        else
            FontsListener::StopListeningTo(ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
        m_listeningToFonts = visible;
    }
    if (visible) {
        m_engine->Initialize();
        ShowModels();
    } else {
        m_engine->UnInitialize();
    }
}

bool FindReplacePanel::IsPanelVisible() const
{
    return PellowPanel::IsPanelVisible();
}

void FindReplacePanel::SetPanelEnabled(bool enabled)
{
    SetDisabled(!enabled);
}

void FindReplacePanel::ChangeInitialFocus()
{
    // The find control of the current search type's header.
    const int type = m_sections.searchType.GetValue();
    nubraui::controls::UI_View* control = nullptr;
    if (type == FindReplaceManager::kSearchCode)
        control = m_codeFind.get();
    else if (type == FindReplaceManager::kSearchFont)
        control = m_fontFind.get();
    else if (type == FindReplaceManager::kSearchText)
        control = m_find.get();
    else if (type == FindReplaceManager::kSearchColor)
        control = m_colorFind.get();
    else if (type >= FindReplaceManager::kSearchSymbol && type <= FindReplaceManager::kSearchBitmap)
        control = m_libraryFind.get();
    if (control)
        control->UI_GainKeyboardFocus(3);
}

void FindReplacePanel::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    // The engine hears of the document first and sets the models.
    ShowModels();
    // The last document closing greys the panel (it is still the active
    // one while it closes).
    kestopro::App* app = kestopro::App::GetApp();
    if (message.IsClosing() && app && !IsDisabled()) {
        std::vector<kestopro::BaseDocument*> open;
        app->GetAllOpenDocuments(open);
        if (std::all_of(open.begin(), open.end(), [&message](kestopro::BaseDocument* document) {
                return static_cast<orrin::document::DocumentInterface*>(document) == message.GetDocument();
            }))
            SetDisabled(true);
    }
}

void FindReplacePanel::ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage&)
{
    m_fontsDirty = true;
    const auto& header = m_sectionViews[FindReplaceSectionContainer::kFontHeader];
    if (header && header->IsVisible()) {
        RefreshFontLists();
        ShowModels();
    }
}

void RegisterFindReplacePanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(FindReplacePanel::kPanelID, &FindReplacePanel::Make);
    // The code editor's advanced find gives the open panel's find control
    // the focus.
    TextEditorContainer::SetAdvancedFindFocusProc([] {
        pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
        const pellowhost::PanelRef tab = manager ? manager->FindFirstTabOfType(FindReplacePanel::kPanelID) : nullptr;
        if (auto* panel = dynamic_cast<FindReplacePanel*>(tab.get()))
            panel->ChangeInitialFocus();
    });
    // The searches' usage events go to the usage log with the others.
    FindReplaceManager::SetUsageLogProc([](const char* category, const CString& name) {
        PemblyHelper::LogPemblyEvent(revozodod::utility::UTF8to16(category ? category : "").c_str(), nullptr,
                                     name.Str().c_str(), nullptr);
    });
}

void UnregisterFindReplacePanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(FindReplacePanel::kPanelID, nullptr);
    TextEditorContainer::SetAdvancedFindFocusProc(nullptr);
}

} // namespace kestoauth
