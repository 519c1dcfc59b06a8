// The document tab of a drawing: its stage node in a scroll view, with the
// edit bar's row across the top, a 16-pixel top and left ruler slot and the
// ruler corner where they meet; the tab places them itself at every size
// change (LayoutChildren). It is the document-area tab of type 1025 on its
// framework document, where the presenter shows it as it is (a widget): the
// framework's labels are the tab's, and the tab keeps its drawing's path
// with the panel state. The current stage tab's view is the tools' active
// view and its rulers those of the view commands.
#pragma once

#include <QWidget>

#include <memory>

#include "StageCommands/ViewCommandHandler.h"
#include "ui/workspace/DocumentTarvelPanel.h"

class StageRulers;
class TarvelSketchView;
namespace tarvel {
class StageEditBar;
}

namespace kestopro {
class KsDocument;
}
namespace nubraui::ui {
class QtScrollView;
}

// The name of this tab kind.
extern const std::string TabType_SketchView;

class SketchViewPanel : public QWidget, public tarvel::DocumentTarvelPanel, public StageTabRulers
{
public:
    static constexpr int kRulerSize = 16;
    static constexpr const char* kDocumentPathKey = "DocumentPath";

    // Makes the stage node of the document and attaches the document; the
    // view is set up for its page at the first layout. `hostView` is the
    // tab's framework document (none: the tab is shown without one).
    explicit SketchViewPanel(kestopro::KsDocument& document, QWidget* parent = nullptr,
                             PELLOWWidgetRef hostView = nullptr);
    ~SketchViewPanel() override;

    TarvelSketchView* GetSketchView() const { return m_view.get(); }
    nubraui::ui::QtScrollView* GetScrollView() const { return m_scroll; }
    // The tab's own document, there for the tab's whole life; it hides on
    // purpose DocumentTarvelPanel::GetDocument, which answers any tab's
    // document through its view and null once the tab is closed (and is not
    // overridden here: calls through the base keep that answer).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    kestopro::KsDocument& GetDocument() const { return m_document; }
#pragma GCC diagnostic pop

    // Shows or hides the rulers (the corner and both slots) and lays the
    // tab out again.
    void ShowRulers(bool show) override;
    bool RulersShown() const override { return m_rulersShown; }
    // The places of the edit bar and the rulers: whatever is put into them
    // fills them.
    QWidget* GetEditBarRow() const { return m_editBar; }
    // The edit bar in its row (shown per the "Edit Bar Visiblity" setting).
    tarvel::StageEditBar* GetEditBar() const { return m_stageEditBar; }
    QWidget* GetCorner() const { return m_corner; }
    QWidget* GetTopRulerSlot() const { return m_topRuler; }
    QWidget* GetLeftRulerSlot() const { return m_leftRuler; }
    // The three rulers shown in the slots.
    StageRulers* GetRulers() const { return m_rulers.get(); }
    // The scroll view that shows a ruler (kRulerHorizontal, kRulerVertical,
    // kRulerCorner).
    nubraui::ui::QtScrollView* GetRulerWidget(int orientation) const;

    // Shows or hides the edit bar's row; the state is written to the
    // "Edit Bar Visiblity" setting every time, also when it did not change.
    void ShowStageEditbar(bool show);
    bool StageEditbarShown() const { return m_editBarShown; }

    // The tab's name (the document's title) and tool tip (its path, else its
    // modified title).
    void SetName(const QString& name);
    void SetName(const std::u16string& name) override { SetName(QString::fromStdU16String(name)); }
    QString GetName() const { return m_name; }
    void UpdateTabToolTip() override;
    // The tab's number among the tabs of its document (1 the first, 0 before
    // the first numbering); the labels change only when a number above 1
    // comes or goes.
    void SetWindowCount(int count);
    int GetWindowCount() const { return m_windowCount; }
    // The name, ":<count>" when the count is above 1, "*" while the
    // document is modified (the tool tip likewise).
    QString GetDisplayName() const;
    QString GetDisplayToolTip() const;
    // Puts the display texts on the tab (its framework document's labels).
    void UpdateDisplayName();
    void UpdateDisplayToolTip();
    // Where the children go in the tab's rectangle `rect`: the edit bar
    // (when shown) across the top at its own height; below it (when shown)
    // the top ruler strip and the left ruler strip, 16 pixels thick, the
    // corner where they meet; the scroll view in what is left. Hidden
    // children get empty rectangles.
    struct ChildRects {
        QRect editBar, topRuler, leftRuler, corner, scroll;
    };
    static ChildRects ComputeChildRects(const QRect& rect, bool editBarShown, int editBarHeight, bool rulersShown);
    // Places the children for `rect`; then, with a drawing shown, the view
    // (once set up for its page) resizes its buffer and extents, zooms to the page again when it fits
    // the page, and the edit bar updates its centre button.
    void LayoutChildren(const QRect& rect);
    // Detaches the stage node from its drawing (the tab is closing).
    void ReleaseAttachedDocument() override;

    // Sets the view up for its page once the tab has its size (done at the
    // first layout; callers that need it sooner may call it).
    void EnsureInitialUpdate();

    // The drawing's path under "DocumentPath"; nothing is restored from it
    // (the application reopens drawings with their tabs).
    void DoSaveStateData(revozodod::proplist::PropList& list) override;
    void DoLoadStateData(const revozodod::proplist::PropList&) override {}
    // The keyboard focus given to the tab goes on to the stage node, for the
    // same reason.
    void UI_FocusChanged(bool focused) override;
    // The current tab's view, set up for its page, is the tools' active view
    // and its rulers the view commands'; they let go when it stops being
    // current.
    void SetCurrentPanel() override;
    // A move of the tab among its group's renumbers the tabs of each
    // document ('dcmv').
    std::int32_t HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary) override;

protected:
    void CurrentPanelLeft() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    kestopro::KsDocument& m_document;
    std::unique_ptr<TarvelSketchView> m_view;
    std::unique_ptr<StageRulers> m_rulers;
    nubraui::ui::QtScrollView* m_rulerWidgets[3] = {nullptr, nullptr, nullptr};
    nubraui::ui::QtScrollView* m_scroll = nullptr;
    QWidget* m_editBar = nullptr;
    tarvel::StageEditBar* m_stageEditBar = nullptr;
    QWidget* m_corner = nullptr;
    QWidget* m_topRuler = nullptr;
    QWidget* m_leftRuler = nullptr;
    QString Decorated(const QString& text) const;

    bool m_rulersShown = false;
    bool m_editBarShown = true;
    bool m_initialised = false;
    int m_windowCount = 0;
    QString m_name;
};
