// The document tabs of the main window: a tab widget in the window's
// centre with one stage tab per open drawing document and one tab per open
// script or text file (its code editor, TextDocumentTabWidget). With a workspace each
// stage tab is added to the workspace's document dock through the panel
// factory, so the framework knows it as a document tab of the drawing. The current tab's
// stage view (a file's tab: its editor's view) is the active one: the tools,
// the view commands, the timeline commands and the application's active
// document follow it. A tab's text
// and the window's title end in "*" while its document has unsaved changes.
#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "kestopro/workspace/SketchViewHost.h"
#include "orrin/Messaging.h"
#include "AppDocuments/Documents.h"
#include "AppMessages/Messages.h"
#include "AppDocuments/SketchViewPanelHost.h"

class CPicObj;
class QMainWindow;
class QTabWidget;
class SketchViewPanel;
class TextDocumentTabWidget;

namespace kestopro {
class App;
class TextDocument;
}

class DocumentTabHost : public QObject,
                        public kestopro::SketchViewPanelHost,
                        public tarvel::SketchViewHost,
                        private orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
                        private orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>
{
public:
    // Puts the tab widget into the window and installs itself with the
    // application and the stage nodes.
    DocumentTabHost(kestopro::App& app, QMainWindow* window);
    ~DocumentTabHost() override;

    QTabWidget* GetTabs() const { return m_tabs; }
    // The stage tabs in tab order.
    std::vector<SketchViewPanel*> GetPanels() const;
    // The tabs of script and text files in tab order, and the current one.
    std::vector<TextDocumentTabWidget*> GetTextTabs() const;
    TextDocumentTabWidget* GetCurrentTextTab() const { return m_currentText; }

    // kestopro::SketchViewPanelHost
    CSketchView* ActiveSketchView() override;
    SketchViewPanel* ActivePanel() override;
    SketchViewPanel* PanelFor(CSketchView* view) override;
    SketchViewPanel* OpenPanel(kestopro::BaseDocument* document) override;
    kestopro::DocumentView* ViewOf(kestopro::BaseDocument* document) override;
    void TakeFocus() override;
    // Numbers the tabs of each document in tab order (1 for the first).
    void UpdateWindowCounts() override;
    SketchViewPanel* PanelForDrawing(CSketchDoc* drawing) override;
    TarvelSketchView* TarvelViewForDrawing(CSketchDoc* drawing) override;

    // tarvel::SketchViewHost
    void ShowRulersOf(TarvelSketchView* view, bool show) override;
    void TitleChanged(TarvelSketchView* view) override;

private:
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override;
    void CurrentChanged(int index);
    // Shows the next (or previous) tab of the tab bar, wrapping round.
    void StepTab(bool forward);
    SketchViewPanel* PanelOfDocument(kestopro::BaseDocument* document) const;
    // "<tab name> - Kesto Pro", or "Kesto Pro" without a current tab.
    void UpdateWindowTitle();
    // The tab's display name and tool tip on its tab (and the window title).
    void ShowLabels(SketchViewPanel& panel);
    // The workspace's group of stage tabs follows the tab widget: its
    // selection is the current tab and its order the tabs' order; a tab the
    // workspace selects becomes the current one.
    void SelectInWorkspace(SketchViewPanel& panel);
    void FollowTabOrderInWorkspace();
    void WorkspaceShowsTab(SketchViewPanel* panel);

    kestopro::App& m_app;
    QMainWindow* m_window;
    QTabWidget* m_tabs;
    // A new tab for the document: through the workspace when there is one.
    std::shared_ptr<SketchViewPanel> MakePanel(kestopro::KsDocument& document);
    // Takes the tab off the tab widget and out of the panel manager; the
    // tab goes with its last reference.
    void DropPanel(SketchViewPanel* panel);
    // A script or text file's tab: shown, or made and shown.
    void ShowTextTab(kestopro::TextDocument& document);
    TextDocumentTabWidget* TextTabOf(kestopro::BaseDocument* document) const;
    void ShowTextLabels(TextDocumentTabWidget& tab);
    void DropTextTab(TextDocumentTabWidget& tab);

    // The panels made here, also while the tab widget is still adding one.
    std::vector<std::shared_ptr<SketchViewPanel>> m_panels;
    kestopro::KsDocument* m_opening = nullptr;
    SketchViewPanel* m_current = nullptr;
    TextDocumentTabWidget* m_currentText = nullptr;
    bool m_switching = false;
    // The stage text edited when a font menu for it opened, and its tab
    // (not owned).
    CPicObj* m_fontMenuText = nullptr;
    SketchViewPanel* m_fontMenuPanel = nullptr;
};
