/*
 * Draws the title band and moves a wizard along its pages. InitControls finds the shared controls,
 * has the subclass register its pages and then sets up each page's own controls. Next and Back
 * change m_current and then follow one order: the truth cells, the page's OnShow, the title and
 * buttons. Each step forward records where it came from, so Back retraces the path taken, not the
 * order of registration. The dialog owns the pages and their models.
 */
#include "Dialogs/TarvelWizardDialog.h"

#include "Dialogs/CustomControlAdapters.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Utility/CStringZ.h"
#include "nubraui/drawbot/Drawbot.h"

#include <algorithm>

namespace tarvel {

void TarvelWizardPageTitle::SetTitle(CString title)
{
    m_title = std::move(title);
    UI_Invalidate();
}

// Keeps the frame's width and asks for a height of at least 40: a frame of 300 by 24 gives 300 by
// 40.
nubraui::controls::SizeF TarvelWizardPageTitle::GetPreferredSize() const
{
    const auto frame = GetFrame();
    return {frame.width, std::max(frame.height, 40.0f)};
}

void TarvelWizardPageTitle::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const auto local = UI_GetLocalRectF();
    drawbot.FillRect({local.x, local.y, local.x + local.width, local.y + local.height},
                     {188 / 255.0f, 206 / 255.0f, 236 / 255.0f, 1});
    // The text's box: the view moved right by the inset, its right edge kept.
    const float left = local.x + kTextInset;
    const float right = local.x + local.width;
    std::u16string text = m_title.Str();
    const float available = right - left;
    // Cut at the end with an ellipsis when the title is wider than the box.
    if (drawbot.TextWidth(text.c_str(), kTitleFontSize) > available) {
        // Measured with the ellipsis included, so the result fits. The loop ends at an empty text,
        // and then the ellipsis stands alone, cut by the clip if need be.
        while (!text.empty() && drawbot.TextWidth((text + u"\u2026").c_str(), kTitleFontSize) > available)
            text.pop_back();
        text += u"\u2026";
    }
    // Centres a text height of 0.7 of the font size, 14 here: in a band 40 high the baseline is at
    // 27, with 13 above the text and 13 below.
    const float baseline = local.y + (local.height + kTitleFontSize * 0.7f) / 2;
    drawbot.SaveState();
    drawbot.ClipToRect({left, local.y, right, local.y + local.height});
    drawbot.DrawText(text.c_str(), left, baseline, kTitleFontSize, {28 / 255.0f, 74 / 255.0f, 140 / 255.0f, 1});
    drawbot.RestoreState();
}

} // namespace tarvel

namespace tarvel::dialogs {

using namespace nubraui::controls;

TarvelWizardPage::TarvelWizardPage(TarvelWizardDialog* wizard, const char* titleKey, const char* name,
                                   model::TarvelWizardPageModel* model)
    : m_name(name ? name : ""), m_wizard(wizard), m_model(model)
{
    CStringZ title;
    title.LoadString(titleKey ? titleKey : "");
    m_title = title;
}

// A page without a model has nothing to check and answers true. An override that does not call
// this one must apply the model itself.
bool TarvelWizardPage::OnHide()
{
    return m_model ? m_model->ValidateAndApply() : true;
}

TarvelWizardDialog::~TarvelWizardDialog()
{
    for (auto& [name, page] : m_pages) {
        // The model goes first, as it is reached through the page. Each page must be added once
        // and have a model of its own, since both are deleted here.
        delete page->GetModel();
        delete page;
    }
    for (TarvelWizardPage* page : m_replaced) {
        delete page->GetModel();
        delete page;
    }
    m_pages.clear();
    m_sheet.reset();
    m_back.reset();
    m_next.reset();
    m_title.reset();
}

void TarvelWizardDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::KestoPlaceholderAdapterFactory;
}

void TarvelWizardDialog::InitControls()
{
    m_title = GetNode<TarvelWizardPageTitle>("UI_WIZARD_PAGE_TITLE");
    m_back = GetNode<UI_ControlView>("UI_WIZARD_PAGE_BACK");
    m_next = GetNode<UI_TextButton>("UI_OK");
    // The title and buttons are looked up before this call because AddPage refreshes them for the
    // first page.
    RegisterWizardPages();
    // Runs once all pages are registered, in the order of their names. Replaced pages are no
    // longer in the map and are passed over.
    for (auto& [name, page] : m_pages) {
        page->InitControls();
        page->ConnectControls();
    }
}

void TarvelWizardDialog::ConnectControls()
{
    // m_back is held as a plain control view; if it is not an interactive one, Back gets no
    // handler.
    if (auto back = std::dynamic_pointer_cast<UI_InteractiveControlView>(m_back))
        back->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnWizardDialogBack(message); });
    if (m_next)
        m_next->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnWizardDialogNext(message); });
}

void TarvelWizardDialog::AddPage(TarvelWizardPage* page)
{
    if (!page)
        return;
    auto [it, added] = m_pages.emplace(page->GetName(), page);
    // emplace leaves an existing entry as it is, so a name already taken is handled here.
    if (!added) {
        m_replaced.push_back(it->second);
        it->second = page;
    }
    // The first page added is where the wizard starts, whatever its name, so the order of
    // registration matters.
    if (!m_current) {
        m_current = page;
        RefreshDialog();
    }
}

void TarvelWizardDialog::InitExpandState(corvane::sheet_ptr sheet)
{
    // The first sheet is kept; later calls just write the cells again.
    if (!m_sheet)
        m_sheet = std::move(sheet);
    UpdatePages();
}

void TarvelWizardDialog::UpdatePages()
{
    if (!m_sheet)
        return;
    // All cells are set before the one update, so the layout goes straight from one page to the
    // next. With "options" current, its cell becomes true and those of "intro" and "done" false.
    for (auto& [name, page] : m_pages)
        m_sheet->set(corvane::name_t(name), page == m_current);
    m_sheet->update();
    RunRootBehavior();
}

void TarvelWizardDialog::OnWizardDialogNext(UI_ControlChangedMessage*)
{
    if (!m_current)
        return;
    // Called before the page is asked for its successor and before OnFinish, so both can use what
    // the page's model has applied.
    m_current->OnHide();
    if (m_current->IsLastPage()) {
        if (m_model)
            m_model->OnFinish();
        SetResponse(1);
        Close();
        return;
    }
    TarvelWizardPage* next = m_current->GetNextPage();
    if (!next)
        return;
    // Linked at the step, not at registration: a page reached by different routes goes back to the
    // one it was last entered from.
    next->SetPreviousPage(m_current);
    m_current = next;
    UpdatePages();
    m_current->OnShow();
    // After OnShow, so that changes the page makes there show in the title and buttons.
    RefreshDialog();
    if (m_next)
        m_next->UI_GainKeyboardFocus(2);
}

// Goes back without calling OnHide, so the page being left is neither validated nor applied.
void TarvelWizardDialog::OnWizardDialogBack(UI_ControlChangedMessage*)
{
    if (!m_current || !m_current->GetPreviousPage())
        return;
    m_current = m_current->GetPreviousPage();
    UpdatePages();
    m_current->OnShow();
    RefreshDialog();
    // With no page before this one Back has nowhere to go, so the focus moves to Next.
    if (!m_current->GetPreviousPage() && m_next)
        m_next->UI_GainKeyboardFocus(2);
}

void TarvelWizardDialog::RefreshDialog()
{
    // Trims a copy; the page keeps its title as loaded.
    if (m_title && m_current)
        m_title->SetTitle(CString(m_current->GetTitle()).Trim());
    RefreshButtons();
}

void TarvelWizardDialog::RefreshButtons()
{
    if (!m_current)
        return;
    if (m_back) {
        utils::ShowCtrl(*m_back, m_current->IsBackButtonVisible());
        // Follows the page's own IsFirstPage, not the link to the previous page, which
        // OnWizardDialogBack tests for itself.
        utils::EnableCtrl(*m_back, !m_current->IsFirstPage());
    }
    if (m_next) {
        CStringZ text;
        text.LoadString(m_current->IsLastPage() ? "$$$/Wizard/Button/Finish=Finish" : "$$$/Wizard/Button/Next=Next >");
        m_next->SetText(text.Str());
    }
    if (m_next)
        utils::EnableCtrl(*m_next, m_current->IsNextButtonEnabled());
}

} // namespace tarvel::dialogs
