/*
 * Shows compiler messages as rows in a panel and takes the user from a row to the script line
 * behind it. The controller listens to the compiler: a start message may clear the panel, an error
 * message opens it and adds a row, totals set the counts, and the stop message puts markers into
 * the frame script on view. The panel builds its controls from a layout and attaches itself to the
 * controller, which has no tree or model until then and drops errors it is given. The tree owns
 * the entries that the model's lists point to, so the model is cleared first.
 */
#include "TarvelPanels/ErrorsPanel.h"

#include "ActionscriptEditor/ScriptSelector.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "ObjectStore/PicObj.h"
#include "TarvelPanels/ErrorInfo.h"
#include "TarvelPanels/ErrorsPanelTree.h"
#include "TarvelPanels/ErrorsToolbar.h"
#include "TarvelPanels/TextFileWriter.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "Utility/TraceHost.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace kestoauth {

using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::controls::UI_StaticText;
namespace compiler = ksacompiler::messaging;

namespace {

// The controller constructed last, or null. A panel looks it up here when it builds its controls;
// neither side owns the other.
ErrorsPanelController* g_controller = nullptr;

constexpr int kErrorsThemeBackground = 277;
// Layout and title drawing both use these two heights, so the painted strip fills exactly the gap
// left above the tree.
constexpr float kToolbarHeight = 26;
// The strip of column titles between the toolbar and the list.
constexpr float kHeaderHeight = 20;
// The order matters: the index of an ID here is the index of its label in the context menu, from
// Copy at 0 to Go To Next at 4.
const char* const kLabelIDs[5] = {"CopyString", "ClearString", "GoToSourceString", "GoToPreviousString",
                                  "GoToNextString"};

} // namespace

// ----- The controller

ErrorsPanelController::ErrorsPanelController()
{
    // Panels built from now on attach to this controller, even if another one was registered
    // before.
    g_controller = this;
    ErrorMarkerKeeper::SetAppController(this);
    using compiler::CompilerErrorMessage;
    using compiler::CompilerErrorTotalsMessage;
    using compiler::StartCompileMessage;
    using compiler::StopCompileMessage;
    // The class has one Listener base per message type, so each call must name its base to say
    // which one is meant.
    orrin::messaging::Listener<const StartCompileMessage&>::ListenTo(compiler::GetStartCompileMessageBroadcaster());
    orrin::messaging::Listener<const StopCompileMessage&>::ListenTo(compiler::GetStopCompileMessageBroadcaster());
    orrin::messaging::Listener<const CompilerErrorMessage&>::ListenTo(compiler::GetCompilerErrorMessageBroadcaster());
    orrin::messaging::Listener<const CompilerErrorTotalsMessage&>::ListenTo(
        compiler::GetCompilerErrorTotalsBroadcaster());
    orrin::messaging::Listener<const ksadocmodel::messaging::DocPageDestructedMessage&>::ListenTo(
        ksadocmodel::messaging::GetDocPageDestructedMessageBroadcaster());
    orrin::messaging::Listener<const kestopro::messaging::ClearErrorPanelMessage&>::ListenTo(
        kestopro::messaging::GetClearErrorPanelMessageBroadcaster());
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
}

ErrorsPanelController::~ErrorsPanelController()
{
    using compiler::CompilerErrorMessage;
    using compiler::CompilerErrorTotalsMessage;
    using compiler::StartCompileMessage;
    using compiler::StopCompileMessage;
    orrin::messaging::Listener<const StartCompileMessage&>::StopListening();
    orrin::messaging::Listener<const StopCompileMessage&>::StopListening();
    orrin::messaging::Listener<const CompilerErrorMessage&>::StopListening();
    orrin::messaging::Listener<const CompilerErrorTotalsMessage&>::StopListening();
    orrin::messaging::Listener<const ksadocmodel::messaging::DocPageDestructedMessage&>::StopListening();
    orrin::messaging::Listener<const kestopro::messaging::ClearErrorPanelMessage&>::StopListening();
    orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>::StopListening();
    // Detaching also clears the panel's pointer back to this controller, so the panel's destructor
    // will not call into a destroyed object.
    if (m_panel)
        DetachFromPanel(m_panel);
    // Both registrations are withdrawn only if they still name this controller; a later one that
    // replaced it stays in place.
    if (ErrorMarkerKeeper::GetAppController() == this)
        ErrorMarkerKeeper::SetAppController(nullptr);
    if (g_controller == this)
        g_controller = nullptr;
}

ErrorsPanelController* ErrorsPanelController::Get()
{
    return g_controller;
}

void ErrorsPanelController::AttachToPanel(ErrorsPanel* panel)
{
    if (!panel)
        return;
    m_panel = panel;
    m_tree = panel->GetTree();
    if (m_tree) {
        m_tree->InitTree();
        m_tree->SetController(this);
    }
    m_scriptSelector = std::make_unique<CScriptSelector>();
    m_model = std::make_unique<ErrorsPanelModel>();
    // A plain pointer to a toolbar the panel holds; DetachFromPanel drops it while the panel still
    // exists.
    m_toolbar = panel->GetToolbar().get();
    for (int i = 0; i < 5; ++i)
        m_menuLabels[i] = panel->GetMenuLabel(i);
}

void ErrorsPanelController::DetachFromPanel(ErrorsPanel* panel)
{
    // A panel that is not the attached one is ignored, so destroying it cannot take the tree and
    // model away from the current panel.
    if (!panel || panel != m_panel)
        return;
    if (panel->m_controller == this)
        panel->m_controller = nullptr;
    if (m_tree)
        m_tree->SetController(nullptr);
    m_tree.reset();
    m_panel = nullptr;
    m_toolbar = nullptr;
    // With m_tree already released, this clears the model's lists but not the rows. The lists
    // write into their entries as they go, which works because the panel being detached still
    // holds the tree that owns those entries.
    ClearErrors();
    m_scriptSelector.reset();
    m_model.reset();
    for (std::u16string& label : m_menuLabels)
        label.clear();
}

void ErrorsPanelController::ShowPanel()
{
    pellowhost::PanelManager* panels = pellowhost::PanelManager::PeekInstance();
    if (!panels || !pellowhost::PanelFactory::HasPanelClass(ErrorsPanel::kPanelID))
        return;
    // A panel that is already shown is only raised; otherwise the manager is asked to show it.
    if (panels->IsPanelShown(ErrorsPanel::kPanelID)) {
        if (m_panel)
            pellowhost::PellowWorkspaceUtil::BringToFront(m_panel);
    } else {
        panels->ShowPanel(ErrorsPanel::kPanelID, pellowhost::PanelManager::kShow);
    }
}

void ErrorsPanelController::AppendError(const CompilerErrorData& data)
{
    if (!m_tree || !m_model)
        return;
    auto* entry = new ErrorInfo;
    entry->CopyProperties(&data);
    // From here the tree owns the entry. It is added before a list is looked up, so a message that
    // names neither object nor file still gets a row.
    m_tree->AppendError(entry, false);
    // `list` is set only now because CopyProperties resets it. Both directions of the link are
    // needed: the list loads markers through `entries`, and navigation starts from `entry->list`.
    if (ErrorInfoList* list = m_model->CreateErrorList(data.GetErrorInfo())) {
        list->entries.push_back(entry);
        entry->list = list;
    }
}

void ErrorsPanelController::ClearErrors()
{
    // The lists must go before the rows: a list being destroyed nulls the back pointer in each of
    // its entries, and the tree's ClearAll frees those entries.
    if (m_model)
        m_model->ClearAll();
    if (m_tree)
        m_tree->ClearAll();
    GetClearErrorInfoBroadcaster().BroadcastMessage(ClearErrorInfoMessage{});
    SetTotalErrors(0, 0);
}

void ErrorsPanelController::SetTotalErrors(int errors, int warnings)
{
    // The toolbar is updated first because the test below reads the counts back from it; the
    // arguments decide only when there is no toolbar.
    if (m_toolbar)
        m_toolbar->SetTotalErrors(errors, warnings);
    if (m_tree) {
        const bool none = m_toolbar ? m_toolbar->GetErrorCount() == 0 && m_toolbar->GetWarningCount() == 0
                                    : errors == 0 && warnings == 0;
        m_tree->SetColumnWidths({}, none);
        m_tree->UpdateTree(nullptr);
    }
}

void ErrorsPanelController::ShowErrors(bool showErrors, bool showWarnings)
{
    if (!m_tree)
        return;
    m_tree->ShowErrors(showErrors, showWarnings);
    // The filter changes which rows are shown, so the buttons are worked out afterwards:
    // navigation needs at least one shown row, and Previous and Next go off at the first and last
    // row.
    if (m_toolbar) {
        m_toolbar->EnableNavigationControls(m_tree->CountShownRows() > 0);
        m_toolbar->EnableGoToPrevButton(!m_tree->IsFirstRowSelected());
        m_toolbar->EnableGoToNextButton(!m_tree->IsLastRowSelected());
    }
}

void ErrorsPanelController::ShowWarnings(bool showErrors, bool showWarnings)
{
    // Both toggles pass the complete pair of flags, so one routine serves them and neither can
    // undo the other's filter.
    ShowErrors(showErrors, showWarnings);
}

void ErrorsPanelController::NavigateToError(UI_MultiColumnTreeRow* row, bool selectRow)
{
    if (!m_tree)
        return;
    // Remembers whether the caller named the row. Without one the first row is selected here, and
    // selecting and revealing it again below is skipped.
    const bool given = row != nullptr;
    if (!row)
        row = m_tree->SelectFirstRow();
    if (!row)
        return;
    ErrorInfo* entry = m_tree->GetInfoOfRow(row);
    if (!entry)
        return;
    // An entry without a list has no script to open, but its row can still be selected below.
    if (entry->list)
        NavigateToError(entry->list, entry);
    if (given && selectRow && m_tree) {
        m_tree->SelectRow(row, true, true);
        m_tree->RevealRow(row);
    }
}

void ErrorsPanelController::NavigateToError(ErrorInfoList* list, ErrorInfo* entry)
{
    if (!list || !entry)
        return;
    // ForgetPagesOf nulls both page and object, so a document script's list without a file path
    // matches neither branch and the call ends quietly.
    bool opened = false;
    if (list->object && list->page)
        opened = CScriptSelector::ActivateFrame(list->object->OwnerDoc(), list->page, list->object);
    else if (!list->object && !list->filePath.empty())
        opened = CScriptSelector::OpenExternalScript(list->filePath);
    if (!opened)
        return;
    TextEditorContainer* editor = CScriptSelector::GetActiveTextContainer();
    if (!editor || !m_scriptSelector)
        return;
    const int line = list->CurrentLine(*entry, editor);
    // Markers are loaded only after the jump succeeded and only once per list, so a second visit
    // does not add them again.
    if (m_scriptSelector->Navigate(editor, line, true, entry->column) && !list->markersLoaded)
        list->LoadErrorListToTextContainer(editor);
}

void ErrorsPanelController::GoToError()
{
    // With nothing selected this passes null, which selects and opens the first row. The false
    // leaves an existing selection as it is.
    if (m_tree)
        NavigateToError(m_tree->GetFirstSelectedRow(), false);
}

void ErrorsPanelController::GoToPreviousError()
{
    if (!m_tree)
        return;
    UI_MultiColumnTreeRow* first = m_tree->GetFirstSelectedRow();
    if (!first)
        return;
    // Previous starts from the first selected row and Next from the last, so a selection of
    // several rows is left at the matching end. At the end of the list the same row is opened
    // again instead of doing nothing.
    UI_MultiColumnTreeRow* previous = m_tree->GetPreviousOpenedRow(first);
    NavigateToError(previous ? previous : first, true);
}

void ErrorsPanelController::GoToNextError()
{
    if (!m_tree)
        return;
    UI_MultiColumnTreeRow* last = m_tree->GetLastSelectedRow();
    if (!last)
        return;
    UI_MultiColumnTreeRow* next = m_tree->GetNextOpenedRow(last);
    NavigateToError(next ? next : last, true);
}

pellowhost::FlyoutMenu ErrorsPanelController::BuildContextMenu() const
{
    pellowhost::FlyoutMenu menu;
    if (!m_toolbar)
        return menu;
    // Item states come from the toolbar, so menu and buttons agree. Copy shares the state of
    // Clear.
    menu.Add(m_menuLabels[0], kCopy, m_toolbar->IsClearEnabled());
    menu.AddSeparator();
    menu.Add(m_menuLabels[1], kClear, m_toolbar->IsClearEnabled());
    menu.AddSeparator();
    menu.Add(m_menuLabels[2], kGoToSource, m_toolbar->IsGoToSourceEnabled());
    menu.Add(m_menuLabels[3], kGoToPrevious, m_toolbar->IsGoToPreviousEnabled());
    menu.Add(m_menuLabels[4], kGoToNext, m_toolbar->IsGoToNextEnabled());
    return menu;
}

void ErrorsPanelController::DispatchContextMenu(UI_MultiColumnTreeRow*, nubraui::ui::PointF point)
{
    if (!m_toolbar || !m_panel || !m_tree)
        return;
    // The point is in the rows' coordinates; the menu opens at it over the
    // panel.
    const nubraui::ui::RectF tree = m_tree->GetRootFrame();
    // Subtracting the scroll offset turns a content position into a visible one. With the tree at
    // y 46, a point at y 130 and the view scrolled to 100, the menu opens at 46 + 130 - 100 = 76.
    const nubraui::ui::RectF scroll = m_tree->GetViewedContentRectF();
    const float x = tree.x + point.x - scroll.x;
    const float y = tree.y + point.y - scroll.y;
    HandleMenuResult(m_panel->RunPanelMenu(BuildContextMenu(), {x, y, 0, 0}));
}

void ErrorsPanelController::HandleMenuResult(unsigned command)
{
    // Commands not listed, including whatever the menu returns when nothing was picked, change
    // nothing unless they equal one of these values.
    switch (command) {
    case kCopy:
        if (m_tree)
            CopyToClipboard(m_tree->GetSelectedRowText(false));
        break;
    case kClear: ClearErrors(); break;
    case kGoToSource: GoToError(); break;
    case kGoToPrevious: GoToPreviousError(); break;
    case kGoToNext: GoToNextError(); break;
    default: break;
    }
}

ErrorInfoList* ErrorsPanelController::FindErrorList(CPicObj* object, const std::u16string& path) const
{
    if (!m_model)
        return nullptr;
    // An object decides alone: if it has no list the result is null, and the path is not tried.
    if (object)
        return m_model->FindByObject(object);
    return path.empty() ? nullptr : m_model->FindByPath(path);
}

void ErrorsPanelController::LoadErrorInfo(TextEditorContainer* container, CPicObj* object, const std::u16string& path)
{
    if (!container)
        return;
    // The test of markersLoaded keeps a second activation of the same script from adding its
    // markers twice.
    if (ErrorInfoList* list = FindErrorList(object, path); list && !list->markersLoaded)
        list->LoadErrorListToTextContainer(container);
}

void ErrorsPanelController::UnloadErrorInfo(TextEditorContainer* container, CPicObj* object,
                                            const std::u16string& path)
{
    if (!container)
        return;
    // Lines are read back only for an object's script. A file's entries keep the lines of the
    // compile or of the last SaveErrorInfo, so edits that were never saved do not shift them: an
    // error at 12 whose marker moved to 15 returns to 12.
    if (ErrorInfoList* list = FindErrorList(object, path); list && list->markersLoaded)
        list->UnloadErrorListFromTextContainer(container, object != nullptr || path.empty());
}

void ErrorsPanelController::SaveErrorInfo(TextEditorContainer* container, const std::u16string& path)
{
    if (!container)
        return;
    // Once the file is saved, the marker lines become the stored ones, and a later unload can drop
    // the markers without losing them.
    if (ErrorInfoList* list = FindErrorList(nullptr, path); list && list->markersLoaded)
        list->UpdateLinesFromMarkers(container);
}

void ErrorsPanelController::CopyToClipboard(const std::u16string& text)
{
    if (!text.empty())
        nubraui::clipboard::PutText(text);
}

std::u16string ErrorsPanelController::BuildErrorsText(bool detailed, bool externalFilesOnly, int* externalCount) const
{
    if (!m_tree)
        return {};
    if (!detailed) {
        // The short form is the rows' own text followed by a line with the two totals. It leaves
        // `externalCount` untouched; only the detailed form sets it.
        std::u16string text = m_tree->GetAllRowText(true);
        if (!text.empty())
            text += u"\n";
        if (m_toolbar)
            text += m_toolbar->GetErrorsText() + u", " + m_toolbar->GetWarningsText();
        else
            text += u", ";
        return text;
    }
    if (externalCount)
        *externalCount = 0;
    std::u16string text;
    for (size_t i = 0; i < m_tree->CountRows(false); ++i) {
        const ErrorInfo* entry = m_tree->GetInfoOfRow(m_tree->GetRow(i));
        // An entry without a list is left out, because whether it belongs to a document or a file
        // cannot be told.
        if (!entry || !entry->list)
            continue;
        const ErrorInfoList& list = *entry->list;
        const bool inDocument = list.IsDocumentScript();
        if (externalFilesOnly && inDocument)
            continue;
        // Files are counted whether or not the filter is on, so the number is the same for both
        // kinds of output.
        if (!inDocument && externalCount)
            ++*externalCount;
        const bool named = inDocument && !list.documentPath.empty();
        // Three cases: a script file gives its own path; a script in a saved document gives the
        // document's path, with the location moved into parentheses after the description; in a
        // document never saved the location itself stands first.
        const std::u16string& where = !inDocument ? list.filePath : named ? list.documentPath : entry->location;
        std::u16string description = entry->description;
        if (named)
            description += u" (" + entry->location + u")";
        text += where + u"\t" + revozodod::utility::UTF8to16(std::to_string(entry->line + 1)) + u"\t" +
                description + u"\t" + (entry->isWarning ? u"warning" : u"error") + u"\n";
    }
    return text;
}

bool ErrorsPanelController::SaveErrorsToFile(const std::u16string& path, bool append, bool noByteOrderMark,
                                             bool detailed, bool externalFilesOnly, int* externalCount)
{
    if (!m_tree)
        return false;
    // Mind the order of the two flags: WriteTextFile takes noByteOrderMark before append, the
    // reverse of this method and of WriteUtf8TextFile. Both are bool, so the compiler will not
    // notice a swap.
    return WriteTextFile(path, BuildErrorsText(detailed, externalFilesOnly, externalCount), noByteOrderMark, append);
}

bool ErrorsPanelController::WriteTextFile(const std::u16string& path, const std::u16string& text,
                                          bool noByteOrderMark, bool append)
{
    return WriteUtf8TextFile(path, text, append, noByteOrderMark);
}

void ErrorsPanelController::ListenToMessage(const compiler::CompilerErrorMessage& message)
{
    // The panel is shown first, since building it is what attaches a tree and a model; AppendError
    // drops the message while either is absent.
    ShowPanel();
    AppendError(message.data);
}

void ErrorsPanelController::ListenToMessage(const compiler::CompilerErrorTotalsMessage& message)
{
    SetTotalErrors(message.errors, message.warnings);
}

void ErrorsPanelController::ListenToMessage(const compiler::StartCompileMessage& message)
{
    // A compile that does not ask for clearing adds its messages to those already listed.
    if (message.clear)
        ClearErrors();
}

void ErrorsPanelController::ListenToMessage(const compiler::StopCompileMessage&)
{
    if (!m_panel || !m_model)
        return;
    // Markers wait until the compile ends, when the list has all its entries. GetErrorList accepts
    // only a frame script, so for other editors it returns null and nothing is loaded.
    TextEditorContainer* editor = CScriptSelector::GetActiveTextContainer();
    if (ErrorInfoList* list = m_model->GetErrorList(editor))
        list->LoadErrorListToTextContainer(editor);
}

void ErrorsPanelController::ListenToMessage(const ksadocmodel::messaging::DocPageDestructedMessage& message)
{
    if (m_model)
        m_model->ForgetPagesOf(message.doc);
}

void ErrorsPanelController::ListenToMessage(const kestopro::messaging::ClearErrorPanelMessage&)
{
    ClearErrors();
}

void ErrorsPanelController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    // A script file's view is its own editor's container.
    kestopro::DocumentView* view = message.GetView();
    auto* editor = dynamic_cast<TextEditorContainer*>(view);
    // The cast gives null for a null view as well as for a view of another kind, so `view` may be
    // used after this test. The lookup goes by path, hence the need for a document backed by a
    // file.
    if (!editor || !view->GetDocument().IsASDocument() || !view->GetDocument().DoIsFileBacked())
        return;
    LoadErrorInfo(editor, nullptr, view->GetDocument().GetPathName());
}

// ----- The panel

ErrorsPanel::ErrorsPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
}

ErrorsPanel::~ErrorsPanel()
{
    // The detaching must happen here in the body, while m_tree is still a live member: the
    // controller clears its lists, and these write into entries the tree owns.
    SetHostedControls({});
    if (m_controller)
        m_controller->DetachFromPanel(this);
    m_controller = nullptr;
}

pellowhost::PanelRef ErrorsPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<ErrorsPanel>(tabType, std::move(title));
}

nubraui::controls::UI_ViewP ErrorsPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"ErrorsPanelTree")
        return std::make_shared<ErrorsPanelTree>();
    if (className == u"ErrorsToolbar")
        return std::make_shared<ErrorsToolbar>();
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    return nullptr;
}

void ErrorsPanel::InitControls(nubraui::ui::UI_NodeBuilder&, const nubraui::ui::UI_ControlIdMap& controls)
{
    using nubraui::ui::GetTypedControlForID;
    m_toolbar = GetTypedControlForID<ErrorsToolbar>(controls, "ErrorsToolbar");
    m_tree = GetTypedControlForID<ErrorsPanelTree>(controls, "ErrorsPanelTree");
    m_errorsText = GetTypedControlForID<UI_StaticText>(controls, "NumberOfErrorsText");
    // The text found in the layout serves as the format of the count, so it is taken before any
    // number replaces it. The menu labels below likewise come from the layout.
    m_errorsFormat = m_errorsText->GetText();
    m_warningsText = GetTypedControlForID<UI_StaticText>(controls, "NumberOfWarningsText");
    m_warningsFormat = m_warningsText->GetText();
    for (int i = 0; i < 5; ++i)
        m_labels[i] = GetTypedControlForID<UI_StaticText>(controls, kLabelIDs[i])->GetText();
}

void ErrorsPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    // BuildControls may have run already; the controls are then kept.
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    // Without a resource manager or the layout resource, the panel stays without controls and
    // never attaches to the controller.
    if (const std::optional<std::string> layout = resources ? resources->GetText("errorspanel", "xml") : std::nullopt)
        BuildControls(*layout);
}

bool ErrorsPanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "errorspanel");
        nubraui::controls::UI_ViewP root = builder.Build(nullptr, controls, &ErrorsPanel::InstantiateCustomControl);
        // This must come before AttachToPanel, which asks the panel for the tree, toolbar and
        // labels set here. m_root follows it, so a failure up to this point leaves m_root null and
        // a later call can try again.
        InitControls(builder, controls);
        m_root = root;
        SetHostedControls({m_root});
        m_controller = ErrorsPanelController::Get();
        if (m_controller)
            m_controller->AttachToPanel(this);
        if (m_toolbar) {
            m_toolbar->InitControls(this, builder, controls);
            m_toolbar->EnableControls(false);
        }
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("errorspanel: ") + error.what()));
        m_root.reset();
        m_toolbar.reset();
        m_tree.reset();
    }
    LayoutControls();
    return m_root != nullptr;
}

void ErrorsPanel::LayoutControls()
{
    const nubraui::ui::RectF bounds = UI_GetLocalRectF();
    if (m_root)
        m_root->SetFrame({0, 0, bounds.width, bounds.height});
    if (m_toolbar)
        m_toolbar->SetFrame({0, 0, bounds.width, kToolbarHeight});
    if (m_tree) {
        // The tree starts at 26 + 20 = 46. A panel 300 high leaves it 254; one only 30 high would
        // give -16, which is raised to 0.
        const float top = kToolbarHeight + kHeaderHeight;
        m_tree->SetFrame({0, top, bounds.width, std::max(0.0f, bounds.height - top)});
        // The widths are set after the frame, since they are worked out from the tree's new
        // rectangle.
        m_tree->SetColumnWidths(m_tree->UI_GetLocalRectF(), false);
    }
    HostedControlsMoved();
}

void ErrorsPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    LayoutControls();
}

void ErrorsPanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    // The controls show as widgets of their own over it.
    drawbot.FillRect({rect.x, rect.y, rect.width, rect.height}, nubraui::ui::GetColor(kErrorsThemeBackground));
    DrawColumnTitles(drawbot);
}

void ErrorsPanel::DrawColumnTitles(nubraui::drawbot::Drawbot& drawbot)
{
    nubraui::controls::UI_MultiColumnTreeHeaderRow* header = m_tree ? m_tree->GetHeaderRow() : nullptr;
    if (!header)
        return;
    const float width = UI_GetLocalRectF().width;
    const nubraui::drawbot::ColorRGBA text = nubraui::ui::GetColor(nubraui::ui::kListText);
    const nubraui::drawbot::ColorRGBA rule{0.55f, 0.55f, 0.55f, 1.0f};
    drawbot.FillRect({0, kToolbarHeight, width, kHeaderHeight}, nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
    float x = 0;
    for (uint32_t i = 0; i < m_tree->GetNumberOfColumns(); ++i) {
        const float column = m_tree->GetColumnWidth(i);
        const std::u16string title = header->GetColumnTitle(header->GetColumnAt(i));
        // The title gets 6 units of space on either side: in a column 200 wide it starts at x + 6
        // and has 188 to fill.
        if (!title.empty())
            drawbot.DrawTextInWidth(title.c_str(), x + 6, kToolbarHeight + kHeaderHeight * 0.5f + 4, 11, text, column - 12);
        x += column;
        // The half unit centres a line of width 1 inside the column's last unit: for a column
        // ending at 200 it runs at 199.5 and covers 199 to 200.
        drawbot.StrokeLine(x - 0.5f, kToolbarHeight + 3, x - 0.5f, kToolbarHeight + kHeaderHeight - 3, rule, 1);
    }
    drawbot.StrokeLine(0, kToolbarHeight + kHeaderHeight - 0.5f, width, kToolbarHeight + kHeaderHeight - 0.5f, rule, 1);
}

bool ErrorsPanel::ErrorsExist(bool errorsOnly) const
{
    // The counts are the toolbar's, so a panel whose controls were not built reports no errors.
    if (!m_toolbar)
        return false;
    if (errorsOnly)
        return m_toolbar->GetErrorCount() > 0;
    return m_toolbar->GetErrorCount() > 0 || m_toolbar->GetWarningCount() > 0;
}

bool ErrorsPanel::SaveErrorsToFile(const std::u16string& path, bool append, bool noByteOrderMark, bool detailed,
                                   bool externalFilesOnly, int* externalCount)
{
    return m_controller &&
           m_controller->SaveErrorsToFile(path, append, noByteOrderMark, detailed, externalFilesOnly, externalCount);
}

void RegisterErrorsPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(ErrorsPanel::kPanelID, &ErrorsPanel::Make);
}

void UnregisterErrorsPanel()
{
    // Registers a null maker under the same ID, which replaces the one set by RegisterErrorsPanel.
    pellowhost::PanelFactory::RegisterPanelClass(ErrorsPanel::kPanelID, nullptr);
}

} // namespace kestoauth
