// The document tabs as the application sees them: the main window's
// document tab services install themselves (App::SetSketchViewPanelHost) and
// answer from the workspace; without them, as in headless runs, documents
// have no stage tabs.
#pragma once

class CSketchDoc;
class CSketchView;
class SketchViewPanel;
class TarvelSketchView;

namespace kestopro {

class BaseDocument;
class DocumentView;

class SketchViewPanelHost {
public:
    virtual ~SketchViewPanelHost() = default;
    // The stage view of the current document tab, or null.
    virtual CSketchView* ActiveSketchView() = 0;
    // The current document tab when it shows a drawing's stage, or null.
    virtual SketchViewPanel* ActivePanel() = 0;
    // The tab holding the view (the current tab first), or null.
    virtual SketchViewPanel* PanelFor(CSketchView* view) = 0;
    // Opens a new stage tab for the document, which becomes the current tab.
    virtual SketchViewPanel* OpenPanel(BaseDocument* document) = 0;
    // The document's view in its current tab (null: none).
    virtual DocumentView* ViewOf(BaseDocument* document) = 0;
    // The document of the tab the main window's document area shows in
    // front (null: none shows).
    virtual BaseDocument* ShownDocument() { return nullptr; }
    // The current document tab takes the keyboard focus (after a dialog).
    virtual void TakeFocus() {}
    // Numbers the stage tabs of each document in the order they show.
    virtual void UpdateWindowCounts() {}
    // The tab showing the drawing (the current tab first), or null.
    virtual SketchViewPanel* PanelForDrawing(CSketchDoc*) { return nullptr; }
    // The stage node of the tab showing the drawing (the current tab first),
    // or null.
    virtual TarvelSketchView* TarvelViewForDrawing(CSketchDoc*) { return nullptr; }
};

} // namespace kestopro
