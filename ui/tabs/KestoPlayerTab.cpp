/*
 * Plays one movie in a document tab and keeps its path in the workspace state. Loading builds a
 * new player view, sizes it to the tab and then reads the file; a restored state takes the same
 * route. Until a load succeeds the tab paints itself grey and stays open to another try.
 */
#include "ui/tabs/KestoPlayerTab.h"

#include <cmath>

#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"

namespace kestopro::swfviewer {

const std::string TabType_SWFPlayerTab = "ks_SWFPlayerTab";

namespace {

// The file's name without its folder.
std::u16string FileNameOf(const std::u16string& path)
{
    // Both separators count, so "a/b\c.swf" gives "c.swf". A path that ends in a separator gives
    // an empty name, for which LoadSWF puts the localized title.
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

} // namespace

KestoPlayerTab::KestoPlayerTab(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView, bool flag)
    : DocumentTarvelPanel(tabType, std::move(name), hostView, flag)
{
    UI_Show(true);
}

KestoPlayerTab::~KestoPlayerTab()
{
    // The tab's document view is the view's: forget it before the view goes.
    AttachView(nullptr);
    m_view.reset();
}

void KestoPlayerTab::AttachPanelContents(nubraui::ui::UI_SubView* node)
{
    if (node)
        node->UI_SetParent(this);
}

void KestoPlayerTab::LoadSWF(const std::u16string& file)
{
    if (m_loaded)
        return;
    // A retry after a missing file replaces the view it made.
    AttachView(nullptr);
    m_view = std::make_unique<SWFDocumentView>(false);
    // Whole factors only, and never below 1: 1.25 becomes 1, 1.5 becomes 2 and 0.75 becomes 1.
    m_view->SetScaleFactor(std::max(1.0, std::round(UI_GetScaleFactor())));
    AttachView(m_view->GetDocumentView());
    AttachPanelContents(m_view.get());
    // A panel's movie may run scripts of the application: only one that the
    // application's configuration holds.
    if (KestoPlayerInstance* instance = m_view->GetPlayerInstance()) {
        instance->QXP_SetDoNotDisplayWaterMark(true);
        instance->SetAllowHVExecute(KestoPlayerInstance::IsConfigurationMovie(file));
    }
    m_view->UI_SetShown(true);
    SetViewFrame(UI_GetLocalRectF());
    // Kept before the file is looked for, so a missing movie's path is still saved with the state
    // and tried again when that state is loaded.
    m_file = file;
    const std::u16string name = FileNameOf(file);
    SetName(name.empty() ? LoadLocalizedText("$$$/panels/swfpanel=SWF Panel") : name);
    if (!file.empty() && SketchUtilities::FileExists(CString(file)) && m_view->LoadFromDisk(file, true))
        m_loaded = true;
}

void KestoPlayerTab::DoSaveStateData(revozodod::proplist::PropList& list)
{
    list.SetValue(kDocumentPathKey, m_file);
}

void KestoPlayerTab::DoLoadStateData(const revozodod::proplist::PropList& list)
{
    std::u16string path;
    if (list.GetValue(kDocumentPathKey, path))
        LoadSWF(path);
}

void KestoPlayerTab::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    DocumentTarvelPanel::UI_Draw(drawbot);
    if (m_loaded)
        return;
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    drawbot.FillRect({rect.x, rect.y, rect.width, rect.height}, {0.5f, 0.5f, 0.5f, 1.0f});
}

void KestoPlayerTab::UI_SizeChanged()
{
    DocumentTarvelPanel::UI_SizeChanged();
    // Before a movie has loaded the view needs no resizing here, since the next LoadSWF makes a
    // new one and sizes it from the tab's rectangle at that time.
    if (m_loaded && m_view)
        SetViewFrame(UI_GetLocalRectF());
}

void KestoPlayerTab::SetViewFrame(const nubraui::ui::RectF& frame)
{
    m_viewFrame = frame;
    if (m_view)
        m_view->UI_SetSize(frame.width, frame.height);
}

} // namespace kestopro::swfviewer
