/*
 * Runs a dialog modally in one of two ways: one call that blocks until the dialog ends, or a
 * session that separate calls open, pump and end. Both go to the installed presenter, or to the
 * scripted driver when there is none, and both add to one counter that the headless modal query
 * reads. OK and Cancel meet in Close, which records the result before the window goes down. The
 * presenter, the driver and the unattended flag are shared by all dialogs.
 */
#include "nubraui/controls/Dialog.h"

#include <utility>

namespace nubraui::controls {

namespace {

UI_Dialog::Presenter*& ThePresenter()
{
    static UI_Dialog::Presenter* presenter = nullptr;
    return presenter;
}

UI_Dialog::ScriptedDriver& TheDriver()
{
    static UI_Dialog::ScriptedDriver driver;
    return driver;
}

// The dialogs running modally or in a modal session now.
int gModalDialogs = 0;

bool gUnattended = false;

std::function<bool()>& TheModalWindowQuery()
{
    static std::function<bool()> query;
    return query;
}

} // namespace

bool IsModalWindowOpen()
{
    if (const std::function<bool()>& query = TheModalWindowQuery())
        return query();
    return gModalDialogs > 0;
}

void SetModalWindowQuery(std::function<bool()> query)
{
    TheModalWindowQuery() = std::move(query);
}

UI_Dialog::UI_Dialog()
{
    SetVisible(false);
}

UI_Dialog::~UI_Dialog()
{
    // Gives back the count that BeginModal took; without this the headless IsModalWindowOpen would
    // go on answering true after the dialog is gone.
    if (m_session)
        --gModalDialogs;
}

UI_Dialog::Presenter* UI_Dialog::SetPresenter(Presenter* presenter)
{
    Presenter* previous = ThePresenter();
    ThePresenter() = presenter;
    return previous;
}

UI_Dialog::ScriptedDriver UI_Dialog::SetScriptedModalDriver(ScriptedDriver driver)
{
    ScriptedDriver previous = std::move(TheDriver());
    TheDriver() = std::move(driver);
    return previous;
}

namespace {

std::u16string& ApplicationName()
{
    static std::u16string name;
    return name;
}

} // namespace

const std::u16string& UI_Dialog::UI_GetShownTitle() const
{
    return m_title.empty() ? ApplicationName() : m_title;
}

std::u16string UI_Dialog::SetApplicationName(std::u16string name)
{
    return std::exchange(ApplicationName(), std::move(name));
}

bool UI_Dialog::HasPresenter()
{
    return ThePresenter() != nullptr;
}

bool UI_Dialog::HasScriptedModalDriver()
{
    return static_cast<bool>(TheDriver());
}

void UI_Dialog::SetUnattended(bool unattended)
{
    gUnattended = unattended;
}

bool UI_Dialog::IsUnattended()
{
    return gUnattended;
}

void UI_Dialog::UI_SetTitle(std::u16string title)
{
    m_title = std::move(title);
    Changed();
}

void UI_Dialog::SetContent(UI_ViewP content)
{
    if (m_content)
        RemoveChild(m_content.get());
    m_content = std::move(content);
    if (m_content)
        AppendChild(m_content);
}

drawbot::RectT<int> UI_Dialog::GetStructureRect() const
{
    const RectF frame = GetFrame();
    return {m_left, m_top, m_left + static_cast<int>(frame.width), m_top + static_cast<int>(frame.height)};
}

void UI_Dialog::SetStructureRect(const drawbot::RectT<int>& rect)
{
    // The position is kept apart from the frame, which stays at 0, 0: {100, 50, 500, 350} gives
    // left 100, top 50 and a frame of 400 by 300.
    m_left = rect.left;
    m_top = rect.top;
    SetFrame({0, 0, static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top)});
}

void UI_Dialog::Center()
{
    ++m_centerCount;
    const RectF frame = GetFrame();
    // Half the spare width goes to the left, but a third of the spare height goes above: a 400 by
    // 300 dialog lands at (1400 - 400) / 2 = 500 and (900 - 300) / 3 = 200.
    m_left = (kHeadlessScreenWidth - static_cast<int>(frame.width)) / 2;
    m_top = (kHeadlessScreenHeight - static_cast<int>(frame.height)) / 3;
    Changed();
}

int UI_Dialog::RunModal()
{
    // A nested call while the dialog runs opens no second loop; it answers the result so far, 0
    // until Close.
    if (m_running)
        return m_result;
    m_running = true;
    m_closed = false;
    m_result = 0;
    SetVisible(true);
    ++gModalDialogs;
    if (Presenter* presenter = gUnattended ? nullptr : ThePresenter()) {
        presenter->RunModal(*this);
    } else if (TheDriver()) {
        // A copy: the driver may install another one while it runs.
        ScriptedDriver driver = TheDriver();
        driver(*this);
    }
    --gModalDialogs;
    // Still open here means no result was chosen, so the run counts as cancelled. This must come
    // before m_running is cleared, because Close ignores a dialog that is neither running nor in a
    // session.
    if (!m_closed)
        Close(0);
    m_running = false;
    SetVisible(false);
    return m_result;
}

void UI_Dialog::Close(int result)
{
    // The first close wins: Close(1) followed by Close(0) leaves the result at 1.
    if (m_closed || !(m_running || m_session))
        return;
    m_closed = true;
    m_result = result;
    // EndModal hides the window and tells the presenter, so a session does not reach the Closed
    // call below, which ends a blocking run.
    if (m_session) {
        EndModal();
        return;
    }
    if (Presenter* presenter = ThePresenter())
        presenter->Closed(*this);
}

void UI_Dialog::BeginModal()
{
    if (m_running || m_session)
        return;
    m_session = true;
    ++gModalDialogs;
    m_closed = false;
    m_result = 0;
    SetVisible(true);
    if (Presenter* presenter = ThePresenter())
        presenter->BeginSession(*this);
}

void UI_Dialog::ModalDuring()
{
    if (!m_session)
        return;
    if (Presenter* presenter = ThePresenter()) {
        presenter->PumpSession(*this);
    } else if (TheDriver()) {
        ScriptedDriver driver = TheDriver();
        driver(*this);
    }
}

void UI_Dialog::EndModal()
{
    if (!m_session)
        return;
    // Cleared before the presenter hears of it, so a call back into EndModal returns at once.
    // m_closed is set here too, since EndModal may be called without Close; the result then stays
    // 0.
    m_session = false;
    --gModalDialogs;
    m_closed = true;
    SetVisible(false);
    if (Presenter* presenter = ThePresenter())
        presenter->EndSession(*this);
}

void UI_Dialog::RequestCancel()
{
    if (m_cancelRequest) {
        // The copy keeps the function alive while it runs, even if it installs another handler.
        std::function<void()> handler = m_cancelRequest;
        handler();
    } else if (UI_TextButton* button = FindMarkedButton(*this, false); button && button->IsVisibleInTree()) {
        button->Click();
    } else {
        DefaultCloseCancel();
    }
}

void UI_Dialog::RequestDefault()
{
    if (UI_TextButton* button = FindMarkedButton(*this, true); button && button->IsVisibleInTree())
        button->Click();
}

// Searches depth first, a view before its children, so of several views with the same ID the first
// in child order is found.
UI_View* FindViewByID(UI_View& root, const std::string& id)
{
    if (root.GetNodeID() == id)
        return &root;
    for (const UI_ViewP& child : root.GetChildren()) {
        if (UI_View* found = FindViewByID(*child, id))
            return found;
    }
    return nullptr;
}

UI_TextButton* FindMarkedButton(UI_View& root, bool defaultButton)
{
    if (auto* button = dynamic_cast<UI_TextButton*>(&root)) {
        if (defaultButton ? button->IsDefaultButton() : button->IsCancelButton())
            return button;
    }
    for (const UI_ViewP& child : root.GetChildren()) {
        if (UI_TextButton* found = FindMarkedButton(*child, defaultButton))
            return found;
    }
    return nullptr;
}

UI_Dialog* EnclosingDialog(UI_View* view)
{
    for (; view; view = view->GetParentView()) {
        if (auto* dialog = dynamic_cast<UI_Dialog*>(view))
            return dialog;
    }
    return nullptr;
}

} // namespace nubraui::controls
