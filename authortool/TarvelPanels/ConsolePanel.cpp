/*
 * Shows trace output in a panel and feeds that panel from the trace host. OutputPanelTraceHandler
 * puts itself in as the master handler, opens or raises the panel when text arrives and passes the
 * text to the instance in s_instance; without an instance it gathers the text itself. The panel
 * hosts a ConsoleView, made in FinishCreate, and does little before that call. A preference
 * decides whether the console view is offered beside the output view; it is read at construction
 * and again whenever the flyout menu is filled. Flyout and context menu share their command ids,
 * and both end in DoFlyoutMenuCommand.
 */
#include "TarvelPanels/ConsolePanel.h"

#include "Preferences/KSPreferences.h"
#include "Preferences/PrefsUtils.h"
#include "TarvelPanels/TextFileWriter.h"
#include "Utility/Localizer.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/sharedui/ConsoleView.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/UTF.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace kestoauth {

using kestoprocore::KSPreferences;
using nubraui::sharedui::ConsoleView;
using revozodod::utility::UTF16to8;

const std::string kConsoleOut = "ConsoleOut";

namespace {

constexpr int kThemeBackground = 277;

// Zero, also the default, means that only the output view is offered; any other value offers the
// console view too.
int ShowConsolePanelPreference()
{
    return KSPreferences::GetProfileInt(u"OutputPanel", u"Show Console Panel", 0);
}

} // namespace

// The item is added at the end of the menu, so a caller that wants a check mark sets it on
// menu.items.back() before adding anything else.
void AddFlyoutMenuItem(pellowhost::FlyoutMenu& menu, const char* key, unsigned id, bool enabled)
{
    menu.Add(LoadLocalizedText(key), id, enabled);
}

ConsolePanel::ConsolePanel(pellowhost::ITabType tabType, std::u16string title, std::uint32_t offeredViews, int)
    : PellowPanel(tabType, std::move(title), true), m_offeredViews(offeredViews)
{
    // The newest panel becomes the one that receives trace text.
    s_instance = this;
    m_consoleOption = ShowConsolePanelPreference();
    // The preference overrules the views the caller offered.
    if (m_consoleOption == 0)
        m_offeredViews = kOfferOutputView;
}

ConsolePanel::~ConsolePanel()
{
    SetHostedControls({});
    // An older panel that goes away must not clear the pointer of a newer one.
    if (s_instance == this)
        s_instance = nullptr;
}

pellowhost::PanelRef ConsolePanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<ConsolePanel>(tabType, std::move(title), kOfferConsoleView | kOfferOutputView,
                                          ConsoleView::kOutputView);
}

// Builds the view once; a repeated call keeps the existing view with its text. The line limit is a
// static member of ConsoleView and so holds for every such view, not just this one.
void ConsolePanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    if (m_console)
        return;
    m_console = std::make_shared<ConsoleView>(nullptr);
    const nubraui::ui::RectF bounds = UI_GetLocalRectF();
    m_console->SetFrame({0, 0, bounds.width, bounds.height});
    // The view keeps the last lines only (a looping trace would take all
    // the memory there is).
    ConsoleView::kMaxLineCount = kKeptLines;
    SetHostedControls({m_console});
    m_console->SetVisible(true);
    // The text control of the view's first child.
    if (!m_console->GetChildren().empty())
        for (const nubraui::controls::UI_ViewP& child : m_console->GetChildren().front()->GetChildren())
            if (child->GetNodeID() == kConsoleOut)
                m_output = std::dynamic_pointer_cast<nubraui::controls::UI_TextEdit>(child);
    // When no child has the id, m_output stays null: font and context menu are skipped here, and
    // CopyOutput does nothing.
    if (m_output) {
        bool bold = false;
        bool italic = false;
        const CString font = tarvel::utils::PrefsUtils::GetFontName(false, &bold, &italic, true);
        // With the default of 10 this gives 13 points, which become 13 * 4 / 3, about 17.3 pixels.
        // The cast to float below keeps the fraction.
        const int size = KSPreferences::GetProfileInt(u"ActionsInspector", u"Editor Font Size", 10) + 3;
        m_output->SetFontFamily(font.Str());
        // Points to the toolkit's pixels.
        m_output->SetFontSize(static_cast<float>(size) * 4 / 3);
        m_output->SetContextMenuHandler([this](nubraui::ui::PointF at) {
            // The click is relative to the text control, so the control's origin is added: a click
            // at 5, 6 in a control at 10, 40 opens the menu at 15, 46.
            const nubraui::ui::RectF frame = m_output->GetRootFrame();
            RunContextMenu({frame.x + at.x, frame.y + at.y});
            return true;
        });
    }
    const bool consoleMode = KSPreferences::GetProfileBool(u"OutputPanel", u"Console View Mode", true);
    // The output view is forced when the console view is not offered or the saved mode turns it
    // off. Otherwise the view that ConsoleView starts with stays.
    if (m_consoleOption == 0 || !consoleMode)
        ShowView(ConsoleView::kOutputView);
    UI_SizeChanged();
}

// Before the view exists the output view is reported, and DoSaveStateData would then store that.
int ConsolePanel::GetVisibleView() const
{
    return m_console ? m_console->GetVisibleView() : ConsoleView::kOutputView;
}

void ConsolePanel::ShowView(int state)
{
    if (!m_console)
        return;
    m_console->ShowView(state);
    HostedControlsMoved();
}

void ConsolePanel::PostBuffer(const std::u16string& text)
{
    // Text that comes while posting is off, or before FinishCreate, is dropped and not kept for
    // later. Switching posting on again does not bring it back.
    if (!m_posting || !m_console)
        return;
    m_console->PostBuffer(UTF16to8(text));
}

std::u16string ConsolePanel::GetOutput() const
{
    return m_console ? m_console->GetOutput() : std::u16string();
}

void ConsolePanel::ClearOutput()
{
    if (m_console)
        m_console->ClearOutput();
}

void ConsolePanel::CopyOutput()
{
    if (!m_output)
        return;
    // With nothing selected the whole text is selected, and it stays selected afterwards. The
    // bounds are then read back from the control, because -1 is no usable position for the
    // substring. With empty output they remain equal and the clipboard is left alone.
    if (m_output->GetSelectionEnd() <= m_output->GetSelectionStart())
        m_output->SetSelection(0, -1);
    const int start = m_output->GetSelectionStart();
    const int end = m_output->GetSelectionEnd();
    if (end > start)
        nubraui::clipboard::PutText(m_output->GetText().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

void ConsolePanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    const int option = ShowConsolePanelPreference();
    const bool hasOutput = !GetOutput().empty();
    // Refreshed here because DoLoadStateData checks it before it shows the console view.
    m_offeredViews = option == 0 ? kOfferOutputView : kOfferOutputView | kOfferConsoleView;
    AddFlyoutMenuItem(menu, "$$$/nubraworkspace/sharedui/ConsolePanel/Copy=Copy", kCopyCommand, hasOutput);
    AddFlyoutMenuItem(menu, "$$$/nubraworkspace/sharedui/ConsolePanel/Clear=Clear", kClearCommand, hasOutput);
    AddFlyoutMenuItem(menu, "$$$/nubraworkspace/sharedui/ConsolePanel/ShowOutput=Show Output", kShowOutputCommand,
                      true);
    menu.items.back().checked = m_posting;
    if (option != 0) {
        menu.AddSeparator();
        AddFlyoutMenuItem(menu, "$$$/nubraworkspace/sharedui/ConsolePanel/Output=Output View", kOutputViewCommand,
                          true);
        menu.items.back().checked = GetVisibleView() == ConsoleView::kOutputView;
        AddFlyoutMenuItem(menu, "$$$/nubraworkspace/sharedui/ConsolePanel/ConsoleView=Console View",
                          kConsoleViewCommand, true);
        menu.items.back().checked = GetVisibleView() == ConsoleView::kConsoleView;
    }
    // Acts only when the preference has dropped to 0 since it was last read: from 1 to 0 the
    // output view replaces whatever is shown, while from 0 to 1 the menu gains the two view items
    // and the visible view stays.
    if (option == 0 && option != m_consoleOption)
        ShowView(ConsoleView::kOutputView);
    m_consoleOption = option;
    menu.AddSeparator();
}

bool ConsolePanel::DoFlyoutMenuCommand(unsigned command)
{
    switch (command) {
    case kConsoleViewCommand: ShowView(ConsoleView::kConsoleView); break;
    case kOutputViewCommand: ShowView(ConsoleView::kOutputView); break;
    case kCopyCommand: CopyOutput(); break;
    case kClearCommand: ClearOutput(); break;
    // Only stops or resumes taking new text; what is already shown remains.
    case kShowOutputCommand: m_posting = !m_posting; break;
    default: break;
    }
    return true;
}

pellowhost::FlyoutMenu ConsolePanel::BuildContextMenu()
{
    const bool hasOutput = !GetOutput().empty();
    pellowhost::FlyoutMenu menu;
    AddFlyoutMenuItem(menu, "$$$/nubraworkspace/sharedui/ConsolePanel/Copy=Copy", kCopyCommand, hasOutput);
    AddFlyoutMenuItem(menu, "$$$/nubraworkspace/sharedui/ConsolePanel/Clear=Clear", kClearCommand, hasOutput);
    return menu;
}

void ConsolePanel::RunContextMenu(nubraui::ui::PointF at)
{
    const unsigned chosen = RunPanelMenu(BuildContextMenu(), {at.x, at.y, 0, 0});
    // Zero means that the menu was closed without a choice.
    if (chosen != 0)
        DoFlyoutMenuCommand(chosen);
}

bool ConsolePanel::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    if (event.IsContextMenuClick()) {
        RunContextMenu(event.GetPosition());
        return true;
    }
    return PellowPanel::UI_DoMouseEvent(node, event);
}

void ConsolePanel::DoSaveStateData(revozodod::proplist::PropList& properties)
{
    properties.SetValue(kViewStatePropertyKey, static_cast<std::int32_t>(GetVisibleView()));
}

void ConsolePanel::DoLoadStateData(const revozodod::proplist::PropList& properties)
{
    if (!m_console)
        return;
    std::int32_t state = GetVisibleView();
    bool display = false;
    // The number is preferred; the boolean is looked up only when the number is missing. With
    // neither, the view now visible is the starting value.
    if (!properties.GetValue(kViewStatePropertyKey, state) &&
        properties.GetValue(kDisplayConsoleViewPropertyKey, display))
        state = display ? ConsoleView::kConsoleView : ConsoleView::kDebugDatabaseView;
    // The limits come before the test of the offered views, because they can themselves yield the
    // console view: a stored 0 becomes kConsoleView, and then kOutputView if only the output view
    // is offered.
    if (state <= 0)
        state = ConsoleView::kConsoleView;
    if (state > ConsoleView::kOutputView)
        state = ConsoleView::kOutputView;
    if (state == ConsoleView::kConsoleView && (m_offeredViews & kOfferConsoleView) == 0)
        state = ConsoleView::kOutputView;
    ShowView(state);
}

std::int32_t ConsolePanel::HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary)
{
    // Asked to take the focus: the tab comes to the front, the keys stay
    // where they are.
    if (code == PellowFourCC("plsf") || code == PellowFourCC("pwbs")) {
        // A panel being destroyed is not raised, and the dictionary then gets no result.
        if (!IsDestroying()) {
            pellowhost::PellowWorkspaceUtil::BringToFront(this);
            if (dictionary)
                PELLOWDictionarySetBool(dictionary, PellowFourCC("rslt"), true);
        }
        // The event is reported as not handled even after the tab was raised, and the base class
        // does not see it. The success goes back through the dictionary alone.
        return kPellowNotHandled;
    }
    return PellowPanel::HandleHostEvent(code, context, dictionary);
}

void ConsolePanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    // The background has to be painted first, since the console view is drawn over it.
    drawbot.FillRect({rect.x, rect.y, rect.width, rect.height}, nubraui::ui::GetColor(kThemeBackground));
    if (m_console)
        m_console->UI_Draw(drawbot);
}

void ConsolePanel::UI_SizeChanged()
{
    // Hosts may resize the panel before FinishCreate has made the view; then only the base class
    // has work to do.
    if (m_console) {
        const nubraui::ui::RectF bounds = UI_GetLocalRectF();
        m_console->SetFrame({0, 0, bounds.width, bounds.height});
        HostedControlsMoved();
    }
    PellowPanel::UI_SizeChanged();
}

// ----- The trace host's handler

OutputPanelTraceHandler::OutputPanelTraceHandler()
    : m_previous(kestoprocore::trace::InstallMasterTraceHandler(this))
{
}

// Puts back the handler found at construction, so that one must still be alive, and handlers have
// to go in the reverse order of their making. Otherwise a newer handler would be displaced.
OutputPanelTraceHandler::~OutputPanelTraceHandler()
{
    kestoprocore::trace::InstallMasterTraceHandler(m_previous);
}

void OutputPanelTraceHandler::HandleAppendString(const std::u16string& text)
{
    pellowhost::PanelManager* panels = pellowhost::PanelManager::PeekInstance();
    // The panel is opened only if its class is registered. A hidden panel is shown for any text,
    // but one already shown is raised only on request and only if another tab has the focus. The
    // request is used up by the first text, so later lines leave the tabs as the user arranged
    // them.
    if (panels && pellowhost::PanelFactory::HasPanelClass(ConsolePanel::kPanelID)) {
        if (!panels->IsPanelShown(ConsolePanel::kPanelID)) {
            panels->ShowPanel(ConsolePanel::kPanelID, pellowhost::PanelManager::kShow);
        } else if (m_bringToTop) {
            ConsolePanel* panel = ConsolePanel::GetInstance();
            if (panel && pellowhost::PellowWorkspaceUtil::GetFocusedTabPanel() != panel)
                pellowhost::PellowWorkspaceUtil::BringToFront(panel);
        }
        m_bringToTop = false;
    }
    // Asked for again here, because showing the panel above may just have created it. Text handed
    // to a panel is not added to m_unshown, even when the panel drops it because posting is off.
    if (ConsolePanel* panel = ConsolePanel::GetInstance())
        panel->PostBuffer(text);
    else
        m_unshown += text;
    // A handler installed before this one (not the standard output's)
    // hears the lines too.
    if (m_previous)
        m_previous->HandleAppendString(text);
}

void OutputPanelTraceHandler::HandleClear()
{
    // Both places are emptied, since text may have been gathered before a panel existed.
    m_unshown.clear();
    if (ConsolePanel* panel = ConsolePanel::GetInstance())
        panel->ClearOutput();
}

void OutputPanelTraceHandler::HandleBringOutputWinToTopOnNextFlush(bool bringToTop)
{
    // Nothing moves yet; the next HandleAppendString acts on the request.
    m_bringToTop = bringToTop;
}

bool OutputPanelTraceHandler::HandleSaveTextFile(const std::u16string& path, bool append, bool noByteOrderMark)
{
    // Without a panel (no window shows one) the text it would show is saved.
    ConsolePanel* panel = ConsolePanel::GetInstance();
    // A panel's text reaches back only as far as the lines its view keeps, so a long trace is
    // saved without its beginning.
    return WriteOutputFile(path, panel ? panel->GetOutput() : m_unshown, append, noByteOrderMark);
}

bool OutputPanelTraceHandler::WriteOutputFile(const std::u16string& path, const std::u16string& text, bool append,
                                              bool noByteOrderMark)
{
    return WriteUtf8TextFile(path, text, append, noByteOrderMark);
}

// ----- Registration

void RegisterOutputPanel()
{
    // Registration is also what lets HandleAppendString open the panel when text arrives.
    pellowhost::PanelFactory::RegisterPanelClass(ConsolePanel::kPanelID, &ConsolePanel::Make);
}

void UnregisterOutputPanel()
{
    // From here on trace text opens no panel, though an instance that still exists goes on
    // receiving it.
    pellowhost::PanelFactory::RegisterPanelClass(ConsolePanel::kPanelID, nullptr);
}

} // namespace kestoauth
