// The view of an open movie: a player view that a document tab can hold as
// its document view. A movie cannot be saved, reverted or edited, and keys
// reach the application's menus unless the movie is typing into one of its
// own text fields.
#pragma once

#include <memory>

#include "AppDocuments/Documents.h"
#include "ui/swfviewer/PlayerView.h"

namespace kestopro::swfviewer {

class SWFDocumentView : public PlayerView {
public:
    explicit SWFDocumentView(bool useDocumentPlayer);
    ~SWFDocumentView() override;

    // The document side of the view: made when a document is attached (a
    // document view always has a document), null before.
    DocumentView* GetDocumentView() const { return m_documentView.get(); }
    // Shows the document through this view (another document replaces the
    // earlier view; the same one keeps it).
    void AttachDoc(BaseDocument& document);
    // The document goes: so does the document side, and whoever keeps it as
    // the active view lets go of it.
    void DetachDoc() { m_documentView.reset(); }

    // The player view's answer while the movie types into one of its text
    // fields; false otherwise, so that the key goes on to the menus.
    bool WasKeyEventHandled(const nubraui::ui::KeyboardEvent& event) const override;

private:
    std::unique_ptr<DocumentView> m_documentView;
};

} // namespace kestopro::swfviewer
