// The main window's document tabs stand on the workspace: the stage tab of
// a drawing (SketchViewPanel, type 1025) and the tab of a script or text
// file (kestoauth::TextDocumentTab, type 1027) are document tabs of the
// application container's document dock, made by the panel factory, shown
// in the window's centre by the panel framework's presenter and made
// current by the tab base (DocumentTarvelPanel) as the user chooses them.
//
// DocumentTabServices is how the application and the stage nodes reach
// them: a drawing or script document that becomes active without a tab
// gets one, in the document dock's group, and one with a tab brings it to
// the front and makes it current; the application's questions about the
// stage tabs are answered from the workspace. Without a workspace documents
// get no tabs.
#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "AppDocuments/SketchViewPanelHost.h"
#include "AppDocuments/Documents.h"
#include "AppMessages/Messages.h"
#include "kestopro/workspace/SketchViewHost.h"
#include "orrin/Messaging.h"

class CPicObj;
class SketchViewPanel;

namespace kestopro {
class App;
class KsDocument;
class TextDocument;
} // namespace kestopro
namespace kestoauth {
class TextDocumentTab;
}
namespace pellowhost {
class PellowPanel;
}
namespace tarvel {
class DocumentTarvelPanel;
}

class DocumentTabServices : public QObject,
                            public kestopro::SketchViewPanelHost,
                            public tarvel::SketchViewHost,
                            private orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>
{
public:
    // Installs itself with the application and the stage nodes, and the
    // two tab kinds with the panel factory.
    explicit DocumentTabServices(kestopro::App& app);
    ~DocumentTabServices() override;
    DocumentTabServices(const DocumentTabServices&) = delete;
    DocumentTabServices& operator=(const DocumentTabServices&) = delete;

    // The open stage tabs and tabs of script and text files, in the order
    // they show.
    static std::vector<SketchViewPanel*> StageTabs();
    static std::vector<kestoauth::TextDocumentTab*> TextTabs();

    // kestopro::SketchViewPanelHost
    CSketchView* ActiveSketchView() override;
    SketchViewPanel* ActivePanel() override;
    SketchViewPanel* PanelFor(CSketchView* view) override;
    SketchViewPanel* OpenPanel(kestopro::BaseDocument* document) override;
    kestopro::DocumentView* ViewOf(kestopro::BaseDocument* document) override;
    kestopro::BaseDocument* ShownDocument() override;
    void TakeFocus() override;
    // Numbers the stage tabs of each document in the order they show (1
    // for the first).
    void UpdateWindowCounts() override;
    SketchViewPanel* PanelForDrawing(CSketchDoc* drawing) override;
    TarvelSketchView* TarvelViewForDrawing(CSketchDoc* drawing) override;

    // tarvel::SketchViewHost
    void ShowRulersOf(TarvelSketchView* view, bool show) override;
    void TitleChanged(TarvelSketchView* view) override;

private:
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    // A new tab of the document, current and in front; null without a
    // workspace.
    SketchViewPanel* OpenStageTab(kestopro::KsDocument& document);
    kestoauth::TextDocumentTab* OpenTextTab(kestopro::TextDocument& document);
    // The tab comes to the front of its group, takes the keyboard focus
    // and is the current one.
    static void ShowTab(tarvel::DocumentTarvelPanel& tab);

    kestopro::App& m_app;
    // The drawing whose tab the factory is making.
    kestopro::KsDocument* m_opening = nullptr;
    // The stage text edited when a font menu for it opened, and its tab.
    CPicObj* m_fontMenuText = nullptr;
    std::weak_ptr<pellowhost::PellowPanel> m_fontMenuPanel;
};
