/*
 * Renders one frame of a document into an off-screen page preview and copies that onto the
 * control. The ways of choosing a document meet in Preview, which stores document and frame and
 * calls ItemChanged; that drops the old page preview and asks for a redraw, and the next UI_Draw
 * builds a new one through DrawPreview. The document pointer is only borrowed: it points either
 * into the document the control opened itself and must close, or into one that is open elsewhere.
 */
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"

#include <climits>
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePreview.h"
#include "Utility/CStringZ.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"

namespace tarvel {

// Shared by all preview controls. While it is set, ItemChanged still drops the old page preview
// and a document no longer needed, but asks for no redraw.
bool TemplatePreview::sSuppressItemChanged = false;

namespace {

// The control's area, as the page preview asks for it.
class PreviewArea : public PreviewHost {
public:
    // Keeps a reference to the control, not a copy, so the control must outlive the page preview
    // that holds this object.
    explicit PreviewArea(const TemplatePreview& control) : m_control(control) {}
    nubraui::drawbot::RectT<float> GetLocalRect() const override
    {
        const nubraui::ui::RectF r = m_control.UI_GetLocalRectF();
        return {r.x, r.y, r.x + r.width, r.y + r.height};
    }

private:
    const TemplatePreview& m_control;
};

std::u16string Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

// The preview's frame colour.
constexpr nubraui::drawbot::ColorRGBA kBorderColor{0.62f, 0.62f, 0.62f, 1.0f};

} // namespace

void TemplatePreview::PagePreviewIgnoreMask::DrawPageObj(CDraw* draw)
{
    CPicPage* page = PageObj();
    if (!page)
        return;
    // A mask layer is skipped as a row of its own and drawn right after each layer it masks, so a
    // mask over two layers is drawn twice.
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->GetLayerType() == CPicLayer::guideType || layer->IsClipper() || layer->IsHidden())
            continue;
        layer->Draw(draw);
        // Masked art shows whole, its mask's shapes above it.
        if (CPicLayer* mask = layer->ClippedBy())
            mask->Draw(draw);
    }
}

TemplatePreview::TemplatePreview() = default;

TemplatePreview::~TemplatePreview()
{
    Destroy();
}

// Leaves the borrowed document pointer alone, which may point into the document closed here. A
// caller must therefore clear that pointer, as Destroy and PreviewFromDisk do, or have moved it to
// another document first, as ItemChanged checks.
void TemplatePreview::CloseOwned()
{
    if (m_owned) {
        m_owned->OnCloseDocument();
        m_owned.reset();
    }
}

void TemplatePreview::Destroy()
{
    // The page preview goes first because it was given a page of the document that is closed next.
    // Calling this twice does no harm, as everything is left empty.
    m_pagePreview.reset();
    CloseOwned();
    m_document = nullptr;
}

bool TemplatePreview::PreviewFromActiveDoc()
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    // Without an active view the present preview stays as it is.
    if (!view)
        return false;
    return Preview(view->GetDocument(), view->ActiveFrame());
}

bool TemplatePreview::Preview(CSketchDoc* document, int frame)
{
    // Asking again for the same document and frame does nothing, not even a redraw; a caller that
    // knows the content has changed calls ItemChanged itself. A null document is accepted and
    // clears the preview.
    if (document != m_document || frame != m_activeFrame) {
        m_document = document;
        m_activeFrame = frame;
        ItemChanged();
    }
    return m_document != nullptr;
}

bool TemplatePreview::PreviewFromDisk(const CString& path)
{
    if (path.IsEmpty())
        return false;
    const revozodod::filesupport::File file(std::u16string(path.Str()));
    kestopro::Application* app = kestopro::Application::Get();
    kestopro::KsDocument* source = nullptr;
    // A file that is already open is previewed from its open document and not loaded again. The
    // type check comes before the cast, which does no check of its own.
    if (app)
        if (kestopro::BaseDocument* open = app->GetBaseDocumentIfOpen(file); open && open->IsKsDocument())
            source = static_cast<kestopro::KsDocument*>(open);
    if (!source) {
        m_pagePreview.reset();
        CloseOwned();
        // Cleared before the new file is opened, so that Preview sees a change even if the new
        // document lands at the old one's address with the same frame number.
        m_document = nullptr;
        if (app)
            m_owned = app->OpenPreviewDocumentFile(file);
        source = m_owned.get();
    }
    CSketchDoc* document = source ? source->GetSketchDoc() : nullptr;
    if (!document) {
        ItemChanged();
        return false;
    }
    // The frame kept with the template when it was saved.
    const uint32_t frame = document->GetTemplatePreviewFrame();
    // The stored frame is unsigned; a value above INT_MAX would not fit the int, so it falls back
    // to frame 0.
    return Preview(document, frame > static_cast<uint32_t>(INT_MAX) ? 0 : static_cast<int>(frame));
}

void TemplatePreview::GetTemplateDescription(CString& out) const
{
    out = CString();
    if (m_document)
        out = m_document->GetTemplateDescription();
    // Covers both having no document and a document whose description is empty.
    if (out.IsEmpty())
        GetDefaultTemplateDescription(out);
}

void TemplatePreview::GetDefaultTemplateDescription(CString& out)
{
    out = CString(Localized("$$$/TEMPLATE_NO_DESCRIPTION=No description available"));
}

void TemplatePreview::ItemChanged()
{
    m_pagePreview.reset();
    // An owned document is kept while it is still the one shown, for example when only the frame
    // changed, and closed once another document has taken its place.
    if (m_owned && m_owned->GetSketchDoc() != m_document)
        CloseOwned();
    if (sSuppressItemChanged)
        return;
    UI_Invalidate(nullptr, 0);
}

void TemplatePreview::UI_Invalidate(const nubraui::ui::RectF* rect, int options)
{
    // The buffer is invalidated without a rectangle even if the caller names one; the caller's
    // rectangle goes to the base call only.
    if (m_pagePreview)
        m_pagePreview->InvalidateBufferRect(nullptr);
    ++m_invalidates;
    UI_SubView::UI_Invalidate(rect, options);
    Redraw();
}

// Answers false only when there is no page or document, which makes UI_Draw show its text. A
// buffer that could not be updated still answers true and leaves the area without a picture.
bool TemplatePreview::DrawPreview(CDocumentPage* page, nubraui::drawbot::Drawbot& drawbot,
                                  const nubraui::ui::RectF& rect)
{
    if (!page || !m_document)
        return false;
    // A component live preview needs a scratch page of the control's own,
    // which it does not keep: nothing is drawn for it.
    CPicPage* timeline = page->GetContent();
    const bool live = timeline && RequiresZuzorArodPreview(timeline, m_activeFrame, false);
    // The page is held until the matching Release at the end; an early return added in between
    // would leak the reference.
    page->AddRef();
    m_document->ShowGuides(false);
    // The buffer is made in the surface's pixels: a preview on a screen of
    // another density is built again.
    const double scale = drawbot.GetScaleFactor() > 0 ? drawbot.GetScaleFactor() : 1.0;
    if (m_pagePreview && m_pagePreview->GetScreenScalefactor() != scale)
        m_pagePreview.reset();
    if (!m_pagePreview) {
        m_pagePreview = std::make_unique<PagePreviewIgnoreMask>(std::make_shared<PreviewArea>(*this),
                                                                CStageView::kWithPasteboard, false);
        m_pagePreview->SetScreenScalefactor(scale);
        const nubraui::ui::RectF local = UI_GetLocalRectF();
        // This rectangle is filled as left, right, top, bottom, unlike the drawing surface's left,
        // top, right, bottom. Fractions are cut off: an edge at 100.7 becomes 100.
        const SRECT client{static_cast<int32_t>(local.x), static_cast<int32_t>(local.x + local.width),
                           static_cast<int32_t>(local.y), static_cast<int32_t>(local.y + local.height)};
        SRECT stage{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
        m_document->GetPaperBounds(&stage);
        m_pagePreview->SetPage(page, 0, 0, -1);
        m_pagePreview->SetActiveFrame(m_activeFrame);
        m_pagePreview->UpdateExtents(&client, &stage);
    }
    // Repeated for a page preview kept from an earlier draw, since the document's current page may
    // have changed since then.
    m_pagePreview->SetPage(page, 0, 0, -1);
    m_pagePreview->SetActiveFrame(m_activeFrame);
    m_pagePreview->SetUseZuzorArod(live && m_pagePreview->GetStagePlayer(false));
    if (m_pagePreview->UpdateBuffer())
        m_pagePreview->CopyToDrawbot(&drawbot, {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
    page->Release();
    return true;
}

void TemplatePreview::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    CDocumentPage* page = nullptr;
    if (m_document)
        page = m_document->GetCurrentPage() ? m_document->GetCurrentPage() : m_document->GetFirstPage();
    const nubraui::ui::RectF r = UI_GetLocalRectF();
    if (m_showBorder) {
        drawbot.SaveState();
        // The frame lies one unit outside the control's area, so the picture does not cover it: an
        // area of 100 by 80 at 0, 0 is framed from -1, -1 to 101, 81.
        drawbot.StrokeRect({r.x - 1, r.y - 1, r.x + r.width + 1, r.y + r.height + 1}, kBorderColor, 0.5f);
        drawbot.RestoreState();
    }
    if (!DrawPreview(page, drawbot, r)) {
        const std::u16string text = Localized("$$$/TEMPLATE_NO_PREVIEW=No preview available");
        drawbot.DrawText(text.c_str(), 20, (r.y + r.height) * 0.5f, 11, {0, 0, 0, 1});
    }
    DrawChildren(drawbot);
}

} // namespace tarvel
