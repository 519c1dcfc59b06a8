// The document tab of a drawing: its stage node in a scroll view, laid out
// on a grid with the edit bar's row on top, the ruler corner, a 16-pixel
// top and left ruler slot, and the scroll view.
#pragma once

#include <QWidget>

#include <memory>

#include "Stage/ViewCommandHandler.h"

class QGridLayout;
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

class SketchViewPanel : public QWidget, public StageTabRulers
{
public:
    static constexpr int kRulerSize = 16;

    // Makes the stage node of the document and attaches the document; the
    // view is set up for its page at the first layout.
    explicit SketchViewPanel(kestopro::KsDocument& document, QWidget* parent = nullptr);
    ~SketchViewPanel() override;

    TarvelSketchView* GetSketchView() const { return m_view.get(); }
    nubraui::ui::QtScrollView* GetScrollView() const { return m_scroll; }
    kestopro::KsDocument& GetDocument() const { return m_document; }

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

    // The tab's name and tool tip follow the document's title.
    void SetName(const QString& name);
    QString GetName() const { return m_name; }
    void UpdateTabToolTip();
    // Sets the view up for its page once the tab has its size (done at the
    // first layout; callers that need it sooner may call it).
    void EnsureInitialUpdate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    kestopro::KsDocument& m_document;
    std::unique_ptr<TarvelSketchView> m_view;
    std::unique_ptr<StageRulers> m_rulers;
    nubraui::ui::QtScrollView* m_rulerWidgets[3] = {nullptr, nullptr, nullptr};
    nubraui::ui::QtScrollView* m_scroll = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_editBar = nullptr;
    tarvel::StageEditBar* m_stageEditBar = nullptr;
    QWidget* m_corner = nullptr;
    QWidget* m_topRuler = nullptr;
    QWidget* m_leftRuler = nullptr;
    bool m_rulersShown = false;
    bool m_initialised = false;
    QString m_name;
};
