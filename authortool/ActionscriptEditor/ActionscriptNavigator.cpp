/*
 * Makes the rows of the script tree, draws them, carries out a row's move on the stage, and walks
 * a document for its keyframes. The walk and the rows do not know each other: the parser hands
 * each keyframe it meets to a callback, and the callback's owner decides which ones become rows.
 * The tree decides little itself: selection changes, keys, size changes and row openings go out to
 * the controller or to callbacks, which may be unset. Rows and tree hold plain pointers to
 * document objects, while the parser holds a counted reference on each page it has walked until
 * its next walk or its end.
 */
#include "ActionscriptEditor/ActionscriptNavigator.h"

#include <algorithm>

#include "ActionscriptEditor/ActionscriptNavigatorController.h"
#include "ActionscriptEditor/ScriptSelector.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "Library/LibraryItem.h"
#include "AppResources/LibraryItemIcons.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "Application/Application.h"
#include "AppResources/Icons.h"
#include "ui/UI_TarvelControls_Kesto/PathBar.h"

namespace kestoauth {

using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::controls::UI_MultiColumnTreeRowP;
using nubraui::ui::RectF;

namespace {

// The flags of the page step of a row's navigation.
constexpr int kPageStepFlags = 256;

} // namespace

std::shared_ptr<const kestopro::Icon> GetNavigatorIcon(const char* name, unsigned scale)
{
    kestopro::IconOptions options(kestopro::kIconNone, kestopro::kIconNormal);
    options.SetScaleFactor(scale).SetSize(kestopro::kIconSm);
    return kestopro::IconProvider::Get().GetIcon(name, options, nullptr);
}

// ----- Rows.

DocPageNode::DocPageNode(CDocumentPage* page) : m_page(page)
{
    // Called from a constructor, this reaches DocPageNode's own GetLabel whatever the derived
    // class is. The cell keeps a copy of the name as it is now, whereas DrawCell asks GetLabel
    // again at each draw.
    SetCellText(0, GetLabel());
}

std::u16string DocPageNode::GetLabel() const
{
    return m_page ? m_page->GetName().Str() : std::u16string();
}

void DocPageNode::NavigateTo()
{
    // Only the first child that is a navigator row is used, and a page row without such a child
    // leaves the stage where it is.
    for (const UI_MultiColumnTreeRowP& child : GetChildRows())
        if (auto* row = dynamic_cast<ActionscriptNavigatorNode*>(child.get())) {
            row->NavigateTo();
            return;
        }
}

CKestoObject* DocPageNode::GetKestoObject() const
{
    return m_page;
}

void DocPageNode::AppendFrameNode(std::shared_ptr<FrameNavNode> frame)
{
    AppendChildRow(std::move(frame));
}

std::shared_ptr<const kestopro::Icon> SceneNavNode::GetNavIcon(unsigned scale) const
{
    return GetNavigatorIcon("Scene", scale);
}

std::shared_ptr<const kestopro::Icon> SymbolNavNode::GetNavIcon(unsigned scale) const
{
    CDocumentPage* page = GetDocumentPage();
    // Without a page there is no icon, and DrawCell then starts the label at the cell's left edge.
    if (!page)
        return nullptr;
    return kestopro::LibraryItemIcons::GetPngForLibraryBitmapIndex(page->GetBitmapIndexForLibrary(), nullptr,
                                                               static_cast<int>(scale));
}

TopLevelSymbolsNavNode::TopLevelSymbolsNavNode()
{
    SetCellText(0, GetLabel());
}

std::u16string TopLevelSymbolsNavNode::GetLabel() const
{
    return LoadLocalizedText("$$$/IDS_MOVIEBROWSER_SYMBOLCAT=Symbol Definition(s)");
}

std::shared_ptr<const kestopro::Icon> TopLevelSymbolsNavNode::GetNavIcon(unsigned scale) const
{
    return GetNavigatorIcon("SymbolDefinition", scale);
}

void TopLevelSymbolsNavNode::AppendSymbolNode(std::shared_ptr<SymbolNavNode> symbol)
{
    AppendChildRow(std::move(symbol));
}

// The label is made once, so a renamed layer or a changed frame label shows only after the row is
// built again.
FrameNavNode::FrameNavNode(CPicFrame* frame) : m_frame(frame), m_label(MakeLabel(frame))
{
    SetCellText(0, m_label);
}

std::u16string FrameNavNode::MakeLabel(CPicFrame* frame)
{
    if (!frame)
        return {};
    CStringZ base;
    // Frame numbers count from 0 in the document and from 1 in the label. FrameNum 4 on a layer
    // named "Actions" with the label "start" reads "Actions : Frame 5, (start)" in English;
    // without layer name and label it is just "Frame 5".
    base.ReplaceInString("$$$/IDS_MOVIEBROWSER_ACTION1=Frame @0", frame->FrameNum() + 1);
    std::u16string label = base.Str();
    if (CPicLayer* layer = frame->Layer(); layer && !layer->GetName().IsEmpty())
        label = layer->GetName().Str() + u" : " + label;
    if (frame->HasLabel()) {
        CStringZ suffix;
        suffix.ReplaceInString("$$$/private/IDS_MOVIEBROWSER_SYMBOL13=, (@0)", frame->GetLabel());
        label += suffix.Str();
    }
    return label;
}

std::shared_ptr<const kestopro::Icon> FrameNavNode::GetNavIcon(unsigned scale) const
{
    return GetNavigatorIcon("Keyframe", scale);
}

CKestoObject* FrameNavNode::GetKestoObject() const
{
    return m_frame;
}

void FrameNavNode::NavigateTo()
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    if (!view || !m_frame)
        return;
    view->ActivateText(nullptr);
    CDocumentPage* owner = m_frame->OwnerPage();
    // The selection calls come before SetPage, so they act on the page being left. A frame without
    // an owner page still goes through the step but stays on the present page.
    CScriptSelector::RunSelectionStep(view->GetPage(), kPageStepFlags, [&] {
        view->SetTimelineHasFocus(false, false);
        view->SelectAll(false, false, true, nullptr, false);
        if (owner)
            view->SetPage(owner, 0, 0, -1);
    });
    // A second step of its own, taken only once the view has a page; the keyframe needs its layer
    // to be selected in the timeline.
    if (view->GetPage() && m_frame->Layer())
        CScriptSelector::SelectKeyframe(view, m_frame);
}

// ----- Tree.

ActionscriptNavigator::ActionscriptNavigator() : UI_MultiColumnTree_Kesto(kAllowChildren, kRowHeight)
{
    AddColumn(200);
}

ActionscriptNavigator::~ActionscriptNavigator() = default;

void ActionscriptNavigator::Init(std::uint32_t)
{
    SetSelectionChangedCallback([this] { OnRowSelectionChanged(); });
}

void ActionscriptNavigator::AppendRow(UI_MultiColumnTreeRowP row, bool deferLayout)
{
    UI_MultiColumnTree::AppendRow(std::move(row));
    // With many rows to add, pass true and call LayoutAfterAppendRow once at the end, as the
    // controller's rebuild does; otherwise each row costs a full layout.
    if (!deferLayout)
        LayoutRows();
}

void ActionscriptNavigator::LayoutAfterAppendRow()
{
    LayoutRows();
}

RectF ActionscriptNavigator::GetViewedRect() const
{
    return GetViewedContentRectF();
}

// Scrolls by the least amount that shows the rectangle and leaves the position alone when it is in
// view already. With 100 to 300 in view, a row at 306 that is 18 high ends at 324, so the view
// moves to 324 - 200 = 124; a row at 60 moves it to 60.
void ActionscriptNavigator::ScrollRectIntoView(const RectF& rect)
{
    nubraui::ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor();
    if (!scroll)
        return;
    const RectF viewed = GetViewedContentRectF();
    nubraui::ui::PointF to{viewed.x, viewed.y};
    if (rect.y < viewed.y)
        to.y = rect.y;
    else if (rect.y + rect.height > viewed.y + viewed.height)
        to.y = rect.y + rect.height - viewed.height;
    if (rect.x < viewed.x)
        to.x = rect.x;
    else if (rect.x + rect.width > viewed.x + viewed.width)
        to.x = std::max(rect.x, rect.x + rect.width - viewed.width);
    if (to.x != viewed.x || to.y != viewed.y)
        scroll->ScrollTo({std::max(0.0f, to.x), std::max(0.0f, to.y)});
}

void ActionscriptNavigator::ScrollRowIntoView(UI_MultiColumnTreeRow* row)
{
    if (!row || row->GetTree() != this)
        return;
    bool opened = false;
    // Each closed ancestor has to open, since one closed level is enough to hide the row.
    for (UI_MultiColumnTreeRow* parent = row->GetParentRow(); parent; parent = parent->GetParentRow())
        if (!parent->IsOpen()) {
            OpenRow(parent);
            opened = true;
        }
    // Opening rows moves the ones below, so the layout has to run before the cell's position is
    // read.
    if (opened)
        LayoutRows();
    const RectF cell = row->GetCellRect(0);
    // The strip is one unit wide at x 0, so a view scrolled sideways returns to the left edge and
    // a long label never pulls it to the right.
    ScrollRectIntoView({0, cell.y, 1, GetRowHeight()});
}

void ActionscriptNavigator::ScrollToTop()
{
    if (nubraui::ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor())
        scroll->ScrollTo({0, 0});
}

void ActionscriptNavigator::UI_SizeChanged()
{
    UI_MultiColumnTree_Kesto::UI_SizeChanged();
    if (m_sizeChanged)
        m_sizeChanged();
}

// The controller's answer decides: a key it takes never reaches the tree, and any other key gets
// the toolkit's usual handling.
bool ActionscriptNavigator::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event)
{
    if (m_controller && m_controller->OnKeyEvent(event))
        return true;
    return UI_MultiColumnTree_Kesto::UI_DoKeyboardEvent(node, event);
}

bool ActionscriptNavigator::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    using nubraui::ui::MouseEvent;
    if (event.GetAction() != MouseEvent::kPress)
        return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, event);
    // One row at a time: Shift and Command add nothing.
    const uint8_t modifiers = event.GetModifiers() & ~(nubraui::ui::kModShift | nubraui::ui::kModCommand);
    // The event is read-only, so a copy without the two modifiers goes to the toolkit; all its
    // other values are kept.
    const MouseEvent single(event.GetAction(), event.GetButton(), event.GetClickCount(), event.GetPosition(),
                            modifiers, event.GetPlatformEvent());
    // A press below the rows keeps the selection.
    UI_MultiColumnTreeRow* hit = FindRowAt(event.GetPosition());
    // The press still gives the tree the keyboard focus, but it is not passed on, so the toolkit
    // cannot clear the selection.
    if (!hit) {
        UI_GainKeyboardFocus(2);
        return true;
    }
    return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, single);
}

void ActionscriptNavigator::DrawCell(nubraui::drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row,
                                     std::uint32_t column, const RectF& rect)
{
    if (rect.width <= 0 || column != 0)
        return;
    auto* node = dynamic_cast<ActionscriptNavigatorNode*>(&row);
    if (!node)
        return;
    RectF text = rect;
    const unsigned scale = GetViewScaleFactor() > 1.5 ? 2u : 1u;
    if (const std::shared_ptr<const kestopro::Icon> icon = node->GetNavIcon(scale)) {
        // The provider may return a file of another scale than the one asked for, so the size is
        // worked out from the file's own name and not from the view's scale.
        const unsigned fileScale = icon->fileName.find("@2x") != std::string::npos ? 2u : 1u;
        const nubraui::controls::SizeF size = nubraui_kesto::controls::EncodedImageSize(icon->bytes, fileScale);
        if (size.width > 0) {
            // Centres the icon in the row: 16 high in a row of 18 leaves 1 above and below.
            const float y = rect.y + (rect.height - size.height) / 2;
            // The target is given by its left, top, right and bottom edges, unlike RectF with its
            // width and height. A disabled tree draws its icons at half strength.
            drawbot.DrawEncodedImage(icon->bytes.data(), icon->bytes.size(), fileScale,
                                     {rect.x, y, rect.x + size.width, y + size.height}, IsEnabled() ? 1.0f : 0.5f);
            text.x += size.width;
            text.width -= size.width;
        }
    }
    DrawCellString(drawbot, text, node->GetLabel());
}

void ActionscriptNavigator::NotifyOfRowOpenChanged(UI_MultiColumnTreeRow* row, bool open)
{
    if (m_openState)
        m_openState(row, open);
}

void ActionscriptNavigator::OnRowSelectionChanged()
{
    if (!m_controller)
        return;
    const std::vector<UI_MultiColumnTreeRow*> selected = GetSelectedRows();
    // An emptied selection is reported as well, with a null row.
    m_controller->OnSelectionChanged(selected.empty() ? nullptr : selected.front());
}

// ----- The walk.

ActionscriptNavigatorParser::~ActionscriptNavigatorParser()
{
    ReleasePages();
}

// Gives back the one reference that Parse took for each page. Forgetting the walked pages too lets
// the next walk visit them again.
void ActionscriptNavigatorParser::ReleasePages()
{
    for (CDocumentPage* page : m_pages)
        page->Release();
    m_pages.clear();
    m_walked.clear();
}

void ActionscriptNavigatorParser::Parse(CSketchDoc* document)
{
    m_document = document;
    ReleasePages();
    if (!document)
        return;
    for (CDocumentPage* page = PagesOf(*document).GetFirstPage(); page; page = page->GetNextPage())
        Parse(page);
}

void ActionscriptNavigatorParser::Parse(CDocumentPage* page)
{
    if (!page || page->GetParentID() == kTrashFolderID)
        return;
    // The page is marked before its content is walked. A symbol placed many times is therefore
    // visited once, and symbols that contain each other cannot send the walk round for ever.
    if (!m_walked.insert(page).second)
        return;
    // The reference keeps the page alive while its address stands in the set of walked pages. A
    // page without content is held and counted too.
    page->AddRef();
    m_pages.push_back(page);
    CPicPage* content = page->GetContent();
    if (!content)
        return;
    // The layers from the top down, as their indices count them, in one walk
    // of the rows.
    for (CPicObj* row = content->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsScreenLayer())
            continue;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
            if (child->IsPicFrame())
                Parse(static_cast<CPicFrame*>(child));
    }
}

void ActionscriptNavigatorParser::Parse(CPicFrame* frame)
{
    if (!frame)
        return;
    // The frame is reported before the symbols placed on it, whether it has a script or not. A
    // scene whose keyframe holds symbol A, with B inside A, is thus heard in the order scene, A,
    // B.
    if (m_callback)
        (*m_callback)(frame);
    // A placed symbol without a library page needs no test here, since Parse returns at once for a
    // null page.
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (child->IsPicSymbol())
            Parse(static_cast<CPicSymbol*>(child)->GetLibraryPage());
}

} // namespace kestoauth
