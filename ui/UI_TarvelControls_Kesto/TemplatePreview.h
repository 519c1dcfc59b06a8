// A picture of one frame of a document's page: the document a template
// file holds (opened invisibly, or the open window's document when the
// file is open already), or the active document. The page is rendered off
// screen by a page preview fitted into the control and copied onto the
// control's drawing surface; guide and hidden layers are left out, and
// masks do not clip (each mask's shapes show above what it masks).
#pragma once

#include <memory>

#include "SketchView/DocumentPagePreview.h"
#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"

class CSketchDoc;
class CDocumentPage;

namespace kestopro {
class KsDocument;
}

namespace tarvel {

class TemplatePreview : public nubraui::controls::UI_View {
public:
    // The page preview that leaves guide, hidden and mask layers out.
    class PagePreviewIgnoreMask : public CDocumentPagePreview {
    public:
        using CDocumentPagePreview::CDocumentPagePreview;
        ~PagePreviewIgnoreMask() override = default;
        void DrawPageObj(CDraw* draw) override;
    };

    TemplatePreview();
    ~TemplatePreview() override;

    // The active stage view's document at its frame; false without one.
    bool PreviewFromActiveDoc();
    // The document of a template file; false when it cannot be read.
    bool PreviewFromDisk(const CString& path);
    // Previews a document at a frame: when either differs from the current
    // ones both are taken and the item changed. Answers whether a document
    // is previewed.
    bool Preview(CSketchDoc* document, int frame);
    void GetTemplateDescription(CString& out) const;
    static void GetDefaultTemplateDescription(CString& out);
    void ShowBorder(bool show) { m_showBorder = show; }
    void ItemChanged();
    void Destroy();

    CSketchDoc* GetPreviewedDocument() const { return m_document; }
    kestopro::KsDocument* GetOwnedDocument() const { return m_owned.get(); }
    PagePreviewIgnoreMask* GetPagePreview() const { return m_pagePreview.get(); }
    int GetActiveFrame() const { return m_activeFrame; }
    // How often the control asked to be drawn again (tests watch redraws).
    int GetInvalidateCount() const { return m_invalidates; }

    void UI_Invalidate(const nubraui::ui::RectF* rect = nullptr, int options = 0);
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;

    static bool sSuppressItemChanged;

private:
    bool DrawPreview(CDocumentPage* page, nubraui::drawbot::Drawbot& drawbot, const nubraui::ui::RectF& rect);
    void CloseOwned();

    CSketchDoc* m_document = nullptr;
    std::unique_ptr<PagePreviewIgnoreMask> m_pagePreview;
    std::unique_ptr<kestopro::KsDocument> m_owned;
    bool m_showBorder = true;
    int m_activeFrame = 0;
    int m_invalidates = 0;
};

} // namespace tarvel
