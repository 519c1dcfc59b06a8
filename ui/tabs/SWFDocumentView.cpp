#include "ui/tabs/SWFDocumentView.h"

namespace kestopro::swfviewer {

namespace {

// A movie's document view: nothing to save, revert or edit.
class MovieDocumentView : public DocumentView {
public:
    using DocumentView::DocumentView;
    bool IsSwfDocumentView() const override { return true; }
    bool CanFileSave() const override { return false; }
    bool CanFileSaveAs() const override { return false; }
    bool CanFileRevert() const override { return false; }
};

} // namespace

SWFDocumentView::SWFDocumentView(bool useDocumentPlayer) : PlayerView(useDocumentPlayer) {}

SWFDocumentView::~SWFDocumentView() = default;

void SWFDocumentView::AttachDoc(BaseDocument& document)
{
    // The same document keeps its view: the application and the view
    // commands may hold it as the active one.
    if (m_documentView && &m_documentView->GetDocument() == &document)
        return;
    m_documentView = std::make_unique<MovieDocumentView>(document);
}

bool SWFDocumentView::WasKeyEventHandled(const nubraui::ui::KeyboardEvent& event) const
{
    KestoPlayerInstance* instance = GetPlayerInstance();
    return instance && instance->QXP_HasEdittextFocus() && PlayerView::WasKeyEventHandled(event);
}

} // namespace kestopro::swfviewer
