// The base of every tab of the document area: a panel tied to one open
// document through that document's view. It keeps track of the current
// document tab, turns the framework's tab events (close, activate) into
// document operations, labels the tab with its name and tool tip, and closes
// itself when its document goes away. The main window's title names the
// current tab of the main window: "<label> - Kesto Pro", "Kesto Pro" while
// none is current (a tab in a window of its own leaves it).
#pragma once

#include <string>

#include "orrin/AppBase.h"
#include "orrin/Messaging.h"
#include "AppMessages/Messages.h"
#include "ui/pellow/PellowPanel.h"

namespace kestopro {
class BaseDocument;
class DocumentView;
} // namespace kestopro

namespace tarvel {

// The names of the document tab kinds.
extern const std::string TabType_UIAutomationTestTab;

// The view commands as the document tabs tell them of their views: the view
// of the tab that comes to the front becomes their target, and a tab that
// goes lets its view go. The view commands, which stand above the tabs,
// install it as the program starts (StageCommands/ViewCommandsInstall.cpp,
// linked into every program that links the tabs' base); without it the
// tabs tell no one.
class DocumentViewTarget {
public:
    virtual ~DocumentViewTarget() = default;
    // The view becomes the commands' target; null: when the commands are
    // current, none is any more.
    virtual void ActivateView(kestopro::DocumentView* view) = 0;
    // The commands forget their targets when the view is the active one.
    virtual void DeactivateView(kestopro::DocumentView* view) = 0;
};

// Installs the target (not owned; null: none); returns the previous one.
DocumentViewTarget* SetDocumentViewTarget(DocumentViewTarget* target);

class DocumentTarvelPanel : public pellowhost::PellowPanel,
                            public orrin::messaging::Listener<const orrin::app::DocStatusMessage&>,
                            public orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&> {
public:
    DocumentTarvelPanel(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView, bool flag);
    // Without DoClose the document goes too, unless it is modified.
    ~DocumentTarvelPanel() override;

    // The current document tab (the one whose view the view commands serve).
    static DocumentTarvelPanel* GetCurrentDocumentViewPanel() { return s_currentDocViewPanel; }

    // Null without a view and once the tab is closed.
    virtual kestopro::BaseDocument* GetDocument();
    virtual kestopro::DocumentView* GetDocumentView() { return m_view; }
    virtual void SetCurrentPanel();
    // Makes the tab the current one and its view the application's active
    // one, as the keyboard focus given to the tab does (nothing once it is
    // closed).
    void BecomeCurrent();
    // Closes the tab for good: it no longer answers a document.
    virtual void DoClose();
    virtual void UpdateTabToolTip();
    virtual void AttachView(kestopro::DocumentView* view) { m_view = view; }
    void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override;
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    // Closes the document unasked, unless the tab is closed already; false
    // without a document.
    virtual bool TerminatePanel();
    virtual void DeactivateView();
    virtual void ReleaseAttachedDocument() {}
    virtual void SetToolTip(const std::u16string& text);
    virtual std::u16string GetToolTip() const { return m_toolTip; }

    bool IsClosed() const { return m_closed; }
    // The main window's title for the current document tab (none: the
    // application's name alone); the automation-test mode keeps the title
    // the tabs give.
    static void ShowCurrentTabInWindowTitle();

    // pellowhost::PellowPanel
    PELLOWSize GetMinSize() override;
    PELLOWSize GetMaxSize() override;
    bool ShouldGrayForView() override { return false; }
    void SetName(const std::u16string& name) override;
    std::int32_t HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary) override;
    bool ObliterateWhenClosed() override { return true; }
    void CreateIcon(pellowhost::ITabType, PELLOWWidgetRef) override {}
    // Closing the tab closes its document, with the save prompt: false when
    // the user kept it.
    bool CloseAsTab() override;
    void UI_SizeChanged() override;
    void UI_FocusChanged(bool focused) override;

protected:
    // The tab stopped being the current one: another became current, or it
    // let its view go.
    virtual void CurrentPanelLeft() {}
    // Tells the application that the tab's view became active and makes
    // its document the active one.
    void AnnounceView();
    // Sets labels 0 and 1 of the tab's framework document.
    void SetTabLabels(const std::u16string& text);
    void SetTabToolTipLabel(const std::u16string& text);
    // The text the tool tip shows: the document's path, else its modified
    // title; empty without a document.
    std::u16string DocumentToolTipText();
    // In the automation-test mode ("-SilkTest") a renamed document tab
    // resets the main window's title to "Corvane Kesto Professional".
    static void ResetAutomationWindowTitle();

private:
    kestopro::DocumentView* m_view = nullptr;
    std::u16string m_toolTip;
    bool m_closed = false;
    // A close asked for by the framework is running.
    bool m_closing = false;

    static inline DocumentTarvelPanel* s_currentDocViewPanel = nullptr;
};

} // namespace tarvel
