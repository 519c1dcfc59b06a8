/*
 * Ties the Find and Replace engine to the panel that shows it. The engine works on m_sections, a
 * record of the choices and results, and ShowModels copies that record to the section controls
 * through m_container. User actions go the other way: they change the record or call the engine,
 * and then the controls are shown again. FinishCreate builds the controls, hands the record to the
 * engine and only then initialises it, while the destructor takes these links apart before the
 * objects go. PanelEnvironment sends script edits and selections through the open editors and
 * leaves the rest to the application's own environment.
 */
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
#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/SketchViewPanelHost.h"
#include "AppDocuments/TextDocument.h"
#include "nubraui/controls/ColorSwatch.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

namespace {

using nubraui::ui::RectF;
using Slots = FindReplaceSectionContainer;

// The panels now alive, oldest first, as plain pointers that own nothing. The constructor adds a
// panel as its last step and the destructor takes it out, so an entry here is a fully made panel.
std::vector<FindReplacePanel*>& LivePanels()
{
    static std::vector<FindReplacePanel*> panels;
    return panels;
}

// Used when the localised width can't be read as a number. It is the same 286 that the string key
// in GetMinSize carries, so change the two together.
constexpr int kDefaultMinimumWidth = 286;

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
    // Replaces the units from start up to, but not including, end. Without a usable editor view,
    // or with a range outside the editor's text, it returns false before anything is changed.
    bool ReplaceScriptText(kestopro::BaseDocument* document, int start, int end, const CString& text) override
    {
        // The range is worked out from the editor's text as it stands before the edit; a
        // replacement of another length would move the byte positions after it.
        TextDocumentView* view = ScriptView(document);
        std::pair<int, int> range;
        if (!view || !EditorRange(view->GetTextString(), start, end, range))
            return false;
        nubratexteditor::UI_TextEditor& editor = *view->GetEditor();
        // Selecting and replacing form one undo action, so a single Undo takes both back. The
        // selection has to come first, because ReplaceSelectedText works on whatever is selected.
        editor.BeginUndoAction();
        view->SetSelection(range);
        view->ReplaceSelectedText(text.GetString());
        editor.EndUndoAction();
        return true;
    }
    // Opens or closes an undo group around several replacements; ReplaceScriptText opens its own
    // group inside it. Each begin needs its matching end on the same document, and the view is
    // looked up afresh for both calls.
    void GroupScriptEdits(kestopro::BaseDocument* document, bool begin) override
    {
        if (TextDocumentView* view = ScriptView(document)) {
            if (begin)
                view->GetEditor()->BeginUndoAction();
            else
                view->GetEditor()->EndUndoAction();
        }
    }
    // Selects without changing the text or asking for the focus. It fails under the same
    // conditions as ReplaceScriptText.
    bool SelectScriptText(kestopro::BaseDocument* document, int start, int end) override
    {
        TextDocumentView* view = ScriptView(document);
        std::pair<int, int> range;
        if (!view || !EditorRange(view->GetTextString(), start, end, range))
            return false;
        view->SetSelection(range);
        return true;
    }
    // Selects a range in the Actions panel. The offsets count units of the frame's own script, so
    // the selection is made only once the tab shows exactly that text; otherwise the result is
    // false.
    bool SelectFrameScriptText(CPicFrame* frame, int start, int end, bool focus) override
    {
        if (!frame)
            return false;
        pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
        // The panel is shown before its tab is looked for, since the search below needs a tab to
        // find.
        if (!panels.IsPanelShown(pellowhost::kActionsPanel))
            panels.ShowPanel(pellowhost::kActionsPanel, pellowhost::PanelManager::kShow);
        auto* tab = dynamic_cast<ActionscriptFrameTab*>(panels.FindFirstTabOfType(pellowhost::kActionsPanel).get());
        if (!tab)
            return false;
        // The panel shows the script of the view's current frame, which
        // the navigation made the frame's.
        const std::u16string script = frame->Actions().GetActionText().GetString();
        // A tab that already holds the script is left alone. Otherwise its controller is told of
        // the active stage view, so that it can load the current frame's script.
        if (tab->GetTextString() != script)
            if (ActionscriptFrameTabController* controller = tab->GetController())
                controller->DocumentViewActivationChanged(GetActiveStageView());
        std::pair<int, int> range;
        // The tab's text is read again, as the controller may have changed it or may be absent. A
        // tab still showing something else must not get offsets meant for this script.
        if (tab->GetTextString() != script || !EditorRange(script, start, end, range))
            return false;
        if (const auto& editor = tab->GetEditor(); editor && focus)
            editor->UI_GainKeyboardFocus(3);
        tab->SetSelection(range);
        return true;
    }
    void BringToFront(kestopro::BaseDocument* document) override { m_app->BringToFront(document); }
    void FocusTab(kestopro::BaseDocument* document) override { m_app->FocusTab(document); }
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
        // The cast gives null for a document of another kind, and the steps below carry that null
        // through to the result, so callers need only test the returned view.
        auto* script = dynamic_cast<kestopro::TextDocument*>(document);
        kestopro::Application* app = kestopro::Application::Get();
        kestopro::SketchViewPanelHost* host = app ? app->GetSketchViewPanelHost() : nullptr;
        kestopro::DocumentView* shown = script && host ? host->ViewOf(script) : nullptr;
        // The view that the panel host shows for the document wins; the document's own view is the
        // fallback when there is no application, no host or no shown view.
        auto* view = dynamic_cast<TextDocumentView*>(shown ? shown : script ? &script->GetView() : nullptr);
        // A view can only have come from a non-null script, so script is read here without another
        // test. A document not shown whole is refused, because offsets into the full text would
        // not fit its editor.
        return view && view->GetEditor() && script->IsShownWhole() ? view : nullptr;
    }
    // The engine counts UTF-16 units of the editor's text; the editor
    // counts UTF-8 bytes.
    static bool EditorRange(const std::u16string& text, int start, int end, std::pair<int, int>& range)
    {
        // Equal ends are allowed and give an empty range, and end may equal the length. The sign
        // checks come first, so the cast to size_t can't turn a negative end into a huge number.
        if (start < 0 || end < start || static_cast<size_t>(end) > text.size())
            return false;
        const std::u16string_view all(text);
        const auto bytes = [&all](int units) {
            // Encodes the text before the position and counts the bytes. In "é=x" the range 1 to
            // 2, the equals sign, becomes 2 to 3, because the accented letter is one UTF-16 unit
            // but two bytes. Each call converts the whole prefix, so the cost grows with the
            // position.
            return static_cast<int>(revozodod::utility::UTF16to8(all.substr(0, static_cast<size_t>(units))).size());
        };
        range = {bytes(start), bytes(end)};
        return true;
    }

    // The application's plain environment, owned here. It answers whatever the script editors have
    // no part in.
    std::unique_ptr<FindReplaceEnvironment> m_app = FindReplaceManager::MakeApplicationEnvironment();
};

// The engine of a panel: a Find Next from elsewhere (Edit > Find Next on
// the stage) shows on the panel too.
class PanelEngine : public FindReplaceManager {
public:
    // The base class takes ownership of the environment and is also given the panel. The base is
    // built before m_panel is set, so m_panel may be used only after construction.
    explicit PanelEngine(FindReplacePanel* panel)
        : FindReplaceManager(panel, std::make_unique<PanelEnvironment>()), m_panel(panel)
    {
    }
    // Being virtual, this also runs when RunOn calls through a pointer to
    // FindReplaceManager::DoFindNext. The search has to finish first, as ShowModels copies the
    // record it leaves.
    void DoFindNext() override
    {
        FindReplaceManager::DoFindNext();
        m_panel->ShowModels();
    }

private:
    // Not owned. The panel owns this engine and destroys it in its own destructor, so the pointer
    // outlives its use.
    FindReplacePanel* m_panel;
};

} // namespace

// Gives the least height that fits the sections for a search type and the open state of OPTIONS
// and RESULT.
float FindReplaceMinimumHeight(int searchType, bool optionsOpen, bool resultOpen)
{
    // The sections stacked at their layout heights: the type row and the
    // bar, the header of the search type, OPTIONS with the context and the
    // options of the type, RESULT with the list. Open and closed OPTIONS
    // by search type; symbols, sounds, videos and bitmaps share a header.
    static constexpr float kHeights[8][2] = {{249, 153}, {378, 238}, {233, 201}, {245, 151},
                                             {185, 153}, {185, 153}, {185, 153}, {185, 153}};
    // Type 1 with OPTIONS closed and RESULT open gives 238 + 140 = 378. A type outside 0 to 7 has
    // no row in the table and takes 103, whether OPTIONS is open or not. A new search type needs a
    // new row and a wider bound.
    const float height = searchType >= 0 && searchType < 8 ? kHeights[searchType][optionsOpen ? 0 : 1] : 103;
    return height + (resultOpen ? 140 : 0);
}

// No value means the palette's size is left as it is: a floating palette that already has room for
// a section just opened. With an overflow of -20, opening gives no value but closing gives -20;
// opening with 35 gives 35. A docked panel gets the overflow unchanged in either case.
std::optional<float> FindReplacePaletteGrowth(bool floating, bool sectionOpened, float overflow)
{
    if (floating && sectionOpened && overflow <= 0)
        return std::nullopt;
    return overflow;
}

// Reads a width from translated text, which may hold anything. The whole string must be a number
// from 1 to 100000: "300" gives 300, while "300px", "0" and an empty string give the default.
int FindReplaceMinimumWidth(const std::u16string& localised)
{
    const std::string text = revozodod::utility::UTF16to8(localised);
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno when a number is out of range but doesn't clear it on success, so an older
    // error would otherwise be taken for this one.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // An end still at the beginning means no digits were read, and an end short of the terminator
    // means other text follows them. The upper bound also makes the cast to int below exact.
    if (end == begin || *end != '\0' || errno == ERANGE || value <= 0 || value > 100000)
        return kDefaultMinimumWidth;
    return static_cast<int>(value);
}

// ----- The panel

FindReplacePanel::FindReplacePanel(pellowhost::ITabType tabType, std::u16string title,
                                   FindReplaceSectionContainerView::LayoutReader reader)
    : PellowPanel(tabType, std::move(title), true)
{
    // The engine is made here but has no record to work on until BuildControls gives it
    // m_sections.
    m_engine = std::make_unique<PanelEngine>(this);
    m_container = std::make_shared<FindReplaceSectionContainerView>(this, std::move(reader));
    m_container->RegisterSections();
    m_container->LoadSections();
    // The engine's status shows at once, also in the middle of a search.
    m_sections.SetExtraInfoChangedCallback([this](int index) {
        // Only the results section shows this text. Both callbacks hold a plain pointer to the
        // panel, which is why the destructor clears them before anything else is taken down.
        if (index != Slots::kResults || !m_container)
            return;
        if (auto* result = Section<FindReplaceSearchResultSection>(Slots::kResults))
            result->SetExtraInfo(m_sections.GetExtraInfo(Slots::kResults));
    });
    // Rows added in a batch show when the engine lays the list out.
    m_sections.results.SetLaidOutCallback([this] {
        if (auto* result = Section<FindReplaceSearchResultSection>(Slots::kResults))
            result->ForceLayout();
    });
    // Listed once it is whole (a step above that throws leaves nothing).
    LivePanels().push_back(this);
}

// The order matters here. Whatever could call back into the panel is cut off first, then the
// engine lets go of the record, and the controls and the objects go last.
FindReplacePanel::~FindReplacePanel()
{
    orrin::messaging::Listener<const orrin::app::DocStatusMessage&>::StopListening();
    std::erase(LivePanels(), this);
    m_sections.SetExtraInfoChangedCallback({});
    m_sections.results.SetLaidOutCallback({});
    if (m_engine) {
        // The engine is shut down while it still has the record, and is then given null so that it
        // keeps no pointer into m_sections.
        m_engine->UnInitialize();
        m_engine->ConstructSectionContainer(nullptr);
    }
    if (m_container)
        m_container->DestroyControlsContainer();
    m_engine.reset();
    // The hosted controls were given the container in BuildControls, so they are emptied before
    // the panel drops its own reference.
    SetHostedControls({});
    m_container.reset();
}

// The function that RegisterFindReplacePanel hands to the panel factory.
pellowhost::PanelRef FindReplacePanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<FindReplacePanel>(tabType, std::move(title));
}

// Returns the panel that has lived longest, or null when there is none. The caller doesn't own it
// and shouldn't keep it past the panel's life.
FindReplacePanel* FindReplacePanel::FindFirst()
{
    return LivePanels().empty() ? nullptr : LivePanels().front();
}

void FindReplacePanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    m_created = true;
    BuildControls();
    if (m_container) {
        // BuildControls sets the frame too, but returns early when the controls were built before;
        // setting it here covers that case.
        const RectF bounds = UI_GetLocalRectF();
        m_container->SetFrame({0, 0, bounds.width, bounds.height});
    }
}

// Gives null for an index out of range as well as for a missing container, so callers can pass any
// number and test the result. The container keeps ownership.
FindReplaceSection* FindReplacePanel::GetSectionView(int section) const
{
    return m_container && section >= 0 && section < Slots::kSectionCount ? m_container->GetSection(section).get()
                                                                          : nullptr;
}

// Builds once. Later calls build nothing and only report whether every section got its controls.
bool FindReplacePanel::BuildControls()
{
    if (m_built)
        return m_container && m_container->AllSectionsBuilt();
    // Set before the work, not after: ShowModels does nothing until it is true, and a call that
    // comes back in during the build must not start a second one.
    m_built = true;
    // The sections in their order, attached as the panel's content.
    m_container->CreateControlsContainer();
    m_container->SetVisible(true);
    SetHostedControls({m_container});
    const RectF bounds = UI_GetLocalRectF();
    m_container->SetFrame({0, 0, bounds.width, bounds.height});
    // The engine takes the record of the sections and reads the
    // preferences and the open documents.
    m_engine->ConstructSectionContainer(&m_sections);
    m_engine->Initialize();
    // Listening starts once the record is filled, because ListenToMessage shows that record.
    orrin::messaging::Listener<const orrin::app::DocStatusMessage&>::ListenTo(
        orrin::app::DocumentApplication::GetDocStatusNotifier());
    ShowModels();
    const bool built = m_container->AllSectionsBuilt();
    // A missing layout is traced but doesn't stop the panel. The getters below return null for a
    // section that isn't there, and their callers have to allow for it.
    if (!built)
        kestoprocore::trace::TraceHost::Get().AppendLine(u"Find and Replace: a section's layout is missing");
    return built;
}

// The engine changes the type in the record first. ChangeInitialFocus then reads the type from
// there, so the focus lands on the header of the new type.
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

// The code search keeps its strings in its own header; every other search type writes to the text
// header. Text equal to what is stored is not set again.
void FindReplacePanel::TypeFindText(const std::u16string& text)
{
    const CString typed(text);
    if (m_sections.searchType.GetValue() == FindReplaceManager::kSearchCode) {
        if (m_sections.codeHeader.FindString() != typed)
            m_sections.codeHeader.SetFindString(typed);
    } else if (m_sections.textHeader.FindString() != typed) {
        m_sections.textHeader.SetFindString(typed);
    }
    ShowModels();
}

// Goes by the same choice of header as TypeFindText, so switching between code and text search
// leaves each with its own replacement.
void FindReplacePanel::TypeReplaceText(const std::u16string& text)
{
    const CString typed(text);
    if (m_sections.searchType.GetValue() == FindReplaceManager::kSearchCode) {
        if (m_sections.codeHeader.m_replaceString != typed)
            m_sections.codeHeader.SetReplaceString(typed);
    } else if (m_sections.textHeader.m_replaceText != typed) {
        m_sections.textHeader.SetReplaceText(typed);
    }
    ShowModels();
}

namespace {

// Runs an engine operation through the button bar when there is one, so that it goes through
// RunLocked. Without a bar the engine is called directly and the controls are shown afterwards;
// without an engine nothing happens.
void RunOn(FindReplacePanel& panel, void (FindReplaceManager::*operation)())
{
    if (auto* bar = panel.Section<FindReplaceButtonBarSection>(Slots::kButtonBar)) {
        bar->RunLocked(operation);
    } else if (FindReplaceManager* engine = panel.GetEngine()) {
        (engine->*operation)();
        panel.ShowModels();
    }
}

} // namespace

void FindReplacePanel::ClickFindNext()
{
    RunOn(*this, &FindReplaceManager::DoFindNext);
}

void FindReplacePanel::ClickFindAll()
{
    RunOn(*this, &FindReplaceManager::DoFindAll);
}

void FindReplacePanel::ClickReplace()
{
    RunOn(*this, &FindReplaceManager::DoReplace);
}

void FindReplacePanel::ClickReplaceAll()
{
    RunOn(*this, &FindReplaceManager::DoReplaceAll);
}

FindReplaceButtonBarSection* FindReplacePanel::GetButtonBar() const
{
    return Section<FindReplaceButtonBarSection>(Slots::kButtonBar);
}

// Returns 0 when there is no button bar.
int FindReplacePanel::GetButtonTimerID() const
{
    auto* bar = Section<FindReplaceButtonBarSection>(Slots::kButtonBar);
    return bar ? bar->GetTimerID() : 0;
}

// Takes the same path as DoubleClickRow, with the flag to GoToRow as the one difference. Without a
// results section both do nothing.
void FindReplacePanel::ClickRow(int row)
{
    if (auto* result = Section<FindReplaceSearchResultSection>(Slots::kResults))
        result->GoToRow(row, false);
}

void FindReplacePanel::DoubleClickRow(int row)
{
    if (auto* result = Section<FindReplaceSearchResultSection>(Slots::kResults))
        result->GoToRow(row, true);
}

// An index outside the sections is a caller's error and throws. A valid section other than OPTIONS
// and RESULT is passed over quietly.
void FindReplacePanel::OpenSection(int section, bool open)
{
    if (section < 0 || section >= Slots::kSectionCount)
        throw std::out_of_range("FindReplacePanel::OpenSection");
    if (section != Slots::kSearchContext && section != Slots::kResults)
        return;
    // Before the controls exist the state goes straight into the record, and the first ShowModels
    // of the build takes it from there.
    if (m_built && m_container)
        m_container->OpenSection(section, open);
    else
        m_sections.OpenSection(section, open);
    ShowModels();
}

void FindReplacePanel::ShowModels()
{
    if (!m_built || !m_container)
        return;
    // The old value is kept and put back, so a nested call doesn't clear the mark too early: the
    // outer call saves false, the inner one saves and restores true, and only the outer one
    // returns it to false.
    const bool showing = std::exchange(m_showing, true);
    m_container->ShowRecord();
    m_showing = showing;
}

int FindReplacePanel::GetShownOptions() const
{
    return m_sections.GetShownOptions();
}

void FindReplacePanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    // A resize may come before the controls are built. Nothing is lost by returning, since
    // BuildControls reads the bounds itself.
    if (!m_built || !m_container)
        return;
    const RectF bounds = UI_GetLocalRectF();
    m_container->SetFrame({0, 0, bounds.width, bounds.height});
    m_container->RebuildLayout(true);
}

// The width comes from the translation and the height from the preferences. A stored type 1 with
// both sections closed gives 238; opening RESULT raises it to 378.
PELLOWSize FindReplacePanel::GetMinSize()
{
    const int width = FindReplaceMinimumWidth(LoadLocalizedText("$$$/FNR_MIN_WIDTH=286"));
    // The stored states, whatever the engine has now.
    const int type = kestoprocore::KSPreferences::GetProfileInt(kFindReplacePrefSection, u"FindReplaceSearchType",
                                                                FindReplaceManager::kSearchText);
    return {static_cast<float>(width),
            FindReplaceMinimumHeight(type, FindReplaceStoredOpen(u"frSearchContext", false),
                                     FindReplaceStoredOpen(u"frSearchResult", false))};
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
    // Each side is judged by itself: a saved width of 400 with a height of -1 gives 400 and the
    // least height.
    return {saved->width > 0 ? saved->width : least.width, saved->height > 0 ? saved->height : least.height};
}

bool FindReplacePanel::ShouldGrayForView()
{
    kestopro::Application* app = kestopro::Application::Get();
    return !app || !app->GetActiveDocument();
}

// Stores the column widths of the result list, which DoLoadStateData reads back. Without a results
// section, neither touches the state.
void FindReplacePanel::DoSaveStateData(revozodod::proplist::PropList& state)
{
    if (auto* result = Section<FindReplaceSearchResultSection>(Slots::kResults))
        result->SaveColumnWidths(&state);
}

void FindReplacePanel::DoLoadStateData(const revozodod::proplist::PropList& state)
{
    if (auto* result = Section<FindReplaceSearchResultSection>(Slots::kResults))
        result->LoadColumnWidths(&state);
}

// The engine is initialised when the panel is shown and shut down when it is hidden. The
// destructor calls UnInitialize as well, so a panel hidden before it is destroyed makes that call
// twice in a row.
void FindReplacePanel::NotifyVisibility(bool visible)
{
    if (!m_engine)
        return;
    if (visible) {
        m_engine->Initialize();
    } else {
        m_engine->UnInitialize();
    }
    if (m_container)
        m_container->NotifyVisibility(visible);
    // Shown last, after the engine has been initialised again, so that the controls pick up the
    // record as it is now.
    if (visible)
        ShowModels();
}

bool FindReplacePanel::IsPanelVisible() const
{
    return PellowPanel::IsPanelVisible();
}

void FindReplacePanel::SetPanelEnabled(bool enabled)
{
    SetDisabled(!enabled);
}

// Also called from outside by the code editor's advanced find. A type without a find control, or a
// section that is missing, leaves the focus where it is.
void FindReplacePanel::ChangeInitialFocus()
{
    // The find control of the current search type's header.
    const int type = m_sections.searchType.GetValue();
    nubraui::controls::UI_View* control = nullptr;
    if (type == FindReplaceManager::kSearchCode)
        control = GetCodeFindPopup();
    else if (type == FindReplaceManager::kSearchFont)
        control = GetFontFindPopup();
    else if (type == FindReplaceManager::kSearchText)
        control = GetFindField();
    else if (type == FindReplaceManager::kSearchColor)
        control = GetColorFindSwatch();
    else if (type >= FindReplaceManager::kSearchSymbol && type <= FindReplaceManager::kSearchBitmap)
        control = GetLibraryFindPopup();
    if (control)
        control->UI_GainKeyboardFocus(3);
}

void FindReplacePanel::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    // The engine hears of the document first and sets the record.
    ShowModels();
    // The last document closing greys the panel (it is still the active
    // one while it closes).
    kestopro::Application* app = kestopro::Application::Get();
    // A panel already disabled is skipped, which saves collecting the documents. Nothing in this
    // method enables it again.
    if (message.IsClosing() && app && !IsDisabled()) {
        std::vector<kestopro::BaseDocument*> open;
        app->GetAllOpenDocuments(open);
        // With two documents open, closing the first leaves the panel enabled, because the other
        // one doesn't match; closing the second then disables it. An empty list also counts as all
        // closing. The cast brings both sides to the same base class, so that the pointers compare
        // as the same object.
        if (std::all_of(open.begin(), open.end(), [&message](kestopro::BaseDocument* document) {
                return static_cast<orrin::document::DocumentInterface*>(document) == message.GetDocument();
            }))
            SetDisabled(true);
    }
}

// ----- The controls of the sections

nubraui::controls::UI_Popup* FindReplacePanel::GetSearchTypePopup() const
{
    auto* section = Section<FindReplaceSearchType>(Slots::kSearchType);
    return section ? section->GetPopup() : nullptr;
}

nubraui::controls::UI_Popup* FindReplacePanel::GetSearchContextPopup() const
{
    auto* section = Section<FindReplaceSearchContext>(Slots::kSearchContext);
    return section ? section->GetPopup() : nullptr;
}

nubraui::controls::UI_TextEdit* FindReplacePanel::GetFindField() const
{
    auto* section = Section<FindReplaceTextHeader>(Slots::kTextHeader);
    return section ? section->GetFindField() : nullptr;
}

nubraui::controls::UI_TextEdit* FindReplacePanel::GetReplaceField() const
{
    auto* section = Section<FindReplaceTextHeader>(Slots::kTextHeader);
    return section ? section->GetReplaceField() : nullptr;
}

nubraui::controls::UI_Popup* FindReplacePanel::GetCodeFindPopup() const
{
    auto* section = Section<FindReplaceCodeHeader>(Slots::kCodeHeader);
    return section ? section->GetFindPopup() : nullptr;
}

nubraui::controls::UI_Popup* FindReplacePanel::GetCodeReplacePopup() const
{
    auto* section = Section<FindReplaceCodeHeader>(Slots::kCodeHeader);
    return section ? section->GetReplacePopup() : nullptr;
}

// For the swatches, library popups and font controls that take a flag, false means the find side
// and true the replace side.
nubraui::controls::UI_ColorSwatchButton* FindReplacePanel::GetColorFindSwatch() const
{
    auto* section = Section<FindReplaceColorHeader>(Slots::kColorHeader);
    return section ? section->GetSwatch(false) : nullptr;
}

nubraui::controls::UI_ColorSwatchButton* FindReplacePanel::GetColorReplaceSwatch() const
{
    auto* section = Section<FindReplaceColorHeader>(Slots::kColorHeader);
    return section ? section->GetSwatch(true) : nullptr;
}

// Symbols, sounds, videos and bitmaps share this one header, so the same popup serves all four
// types.
nubraui::controls::UI_Popup* FindReplacePanel::GetLibraryFindPopup() const
{
    auto* section = Section<FindReplaceSymbolHeader>(Slots::kLibraryHeader);
    return section ? section->GetPopup(false) : nullptr;
}

nubraui::controls::UI_Popup* FindReplacePanel::GetLibraryReplacePopup() const
{
    auto* section = Section<FindReplaceSymbolHeader>(Slots::kLibraryHeader);
    return section ? section->GetPopup(true) : nullptr;
}

FindReplaceFontHeader* FindReplacePanel::GetFontHeader() const
{
    return Section<FindReplaceFontHeader>(Slots::kFontHeader);
}

// This and the other font getters look the header up on each call and pass its absence on as null.
tarvel::KestoFontNamePreviewPopup* FindReplacePanel::GetFontFindPopup() const
{
    return GetFontHeader() ? GetFontHeader()->GetFamilyPopup(false) : nullptr;
}

tarvel::KestoFontStylePreviewPopup* FindReplacePanel::GetFontFindStylePopup() const
{
    return GetFontHeader() ? GetFontHeader()->GetStylePopup(false) : nullptr;
}

tarvel::KestoFontNamePreviewPopup* FindReplacePanel::GetFontReplacePopup() const
{
    return GetFontHeader() ? GetFontHeader()->GetFamilyPopup(true) : nullptr;
}

tarvel::KestoFontStylePreviewPopup* FindReplacePanel::GetFontReplaceStylePopup() const
{
    return GetFontHeader() ? GetFontHeader()->GetStylePopup(true) : nullptr;
}

nubraui::controls::UI_Checkbox* FindReplacePanel::GetFindSizeBox() const
{
    return GetFontHeader() ? GetFontHeader()->GetSizeBox(false) : nullptr;
}

nubraui::controls::UI_Checkbox* FindReplacePanel::GetReplaceSizeBox() const
{
    return GetFontHeader() ? GetFontHeader()->GetSizeBox(true) : nullptr;
}

nubraui::controls::UI_NumberEdit* FindReplacePanel::GetFontSizeField(int field) const
{
    return GetFontHeader() ? GetFontHeader()->GetSizeField(field) : nullptr;
}

tarvel::UI_StaticImage_Kesto* FindReplacePanel::GetFontSizeImage(int side) const
{
    return GetFontHeader() ? GetFontHeader()->GetSizeImage(side) : nullptr;
}

FindReplaceResultTree* FindReplacePanel::GetResultTree() const
{
    auto* section = Section<FindReplaceSearchResultSection>(Slots::kResults);
    return section ? section->GetTree() : nullptr;
}

nubraui::controls::UI_StaticText* FindReplacePanel::GetResultInfo() const
{
    auto* section = Section<FindReplaceSearchResultSection>(Slots::kResults);
    return section ? section->GetExtraInfoLabel() : nullptr;
}

// The bar's buttons go by index: 0 Find Next, 1 Find All, 2 Replace, 3 Replace All. A change to
// the bar's order has to be made in these four getters too.
nubraui::controls::UI_TextButton* FindReplacePanel::GetFindNextButton() const
{
    auto* bar = Section<FindReplaceButtonBarSection>(Slots::kButtonBar);
    return bar ? bar->GetButton(0) : nullptr;
}

nubraui::controls::UI_TextButton* FindReplacePanel::GetFindAllButton() const
{
    auto* bar = Section<FindReplaceButtonBarSection>(Slots::kButtonBar);
    return bar ? bar->GetButton(1) : nullptr;
}

nubraui::controls::UI_TextButton* FindReplacePanel::GetReplaceButton() const
{
    auto* bar = Section<FindReplaceButtonBarSection>(Slots::kButtonBar);
    return bar ? bar->GetButton(2) : nullptr;
}

nubraui::controls::UI_TextButton* FindReplacePanel::GetReplaceAllButton() const
{
    auto* bar = Section<FindReplaceButtonBarSection>(Slots::kButtonBar);
    return bar ? bar->GetButton(3) : nullptr;
}

// Uses the plain section view, since the disclosure button belongs to the common section class and
// no cast to a particular section is needed.
nubraui::controls::UI_PictureButton* FindReplacePanel::GetOptionsHead() const
{
    FindReplaceSection* section = GetSectionView(Slots::kSearchContext);
    return section ? section->GetDisclosureButton() : nullptr;
}

nubraui::controls::UI_PictureButton* FindReplacePanel::GetResultHead() const
{
    FindReplaceSection* section = GetSectionView(Slots::kResults);
    return section ? section->GetDisclosureButton() : nullptr;
}

nubraui::controls::UI_Checkbox* FindReplacePanel::GetCodeOption(int index) const
{
    auto* section = Section<FindReplaceCodeOptions>(Slots::kCodeOptions);
    return section ? section->GetBox(index) : nullptr;
}

nubraui::controls::UI_Checkbox* FindReplacePanel::GetTextOption(int index) const
{
    // The layout's order: whole word, match case, wildcard, text field
    // contents, frames, layers and parameters.
    auto* section = Section<FindReplaceTextOptions>(Slots::kTextOptions);
    return section ? section->GetBox(index) : nullptr;
}

nubraui::controls::UI_Checkbox* FindReplacePanel::GetColorOption(int index) const
{
    auto* section = Section<FindReplaceColorOptions>(Slots::kColorOptions);
    return section ? section->GetBox(index) : nullptr;
}

// Sets up the panel's links with the rest of the application. The functions given away here
// capture no panel; the focus one finds it when called, so it can't be left holding one that has
// closed.
void RegisterFindReplacePanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(FindReplacePanel::kPanelID, &FindReplacePanel::Make);
    // The code editor's advanced find gives the open panel's find control
    // the focus.
    TextEditorContainer::SetAdvancedFindFocusProc([] {
        // With no panel manager or no open tab the pointers stay null and the cast gives null, so
        // the request is simply dropped.
        pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
        const pellowhost::PanelRef tab = manager ? manager->FindFirstTabOfType(FindReplacePanel::kPanelID) : nullptr;
        if (auto* panel = dynamic_cast<FindReplacePanel*>(tab.get()))
            panel->ChangeInitialFocus();
    });
    // The searches' usage events go to the usage log with the others.
    FindReplaceManager::SetUsageLogProc([](const char* category, const CString& name) {
        // The converted strings are temporaries that last until this call returns, so their
        // pointers are good only during it. A null category is passed on as an empty string.
        PemblyHelper::LogPemblyEvent(revozodod::utility::UTF8to16(category ? category : "").c_str(), nullptr,
                                     name.Str().c_str(), nullptr);
    });
}

// Puts null in place of the panel's factory function and the focus function.
void UnregisterFindReplacePanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(FindReplacePanel::kPanelID, nullptr);
    TextEditorContainer::SetAdvancedFindFocusProc(nullptr);
}

} // namespace kestoauth
