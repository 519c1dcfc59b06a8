// The script navigator of the Actions panel: a tree of every keyframe of
// the document that holds a script, a row per scene that has one (in the
// scene list's order), then "Symbol Definition(s)" with a row per symbol
// that has one (in the order the walk first meets it), and under each
// scene or symbol a row per scripted keyframe (layer by layer from the top
// row, keyframe by keyframe along each layer).
//
// The walk (ActionscriptNavigatorParser) goes through the scenes and,
// depth first, through the symbols placed on their keyframes; a symbol the
// walk does not meet is not listed, and every page is walked at most once.
// Pages in the library's trash (deleted scenes and symbols kept for undo)
// are passed over.
//
// The tree has one column, rows 18 pixels high, an icon before each label,
// single selection, and keeps its selection when the empty part is
// clicked. Its controller (ActionscriptNavigatorController) hears the
// selection and the keys first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

class CDocumentPage;
class CKestoObject;
class CPicFrame;
class CSketchDoc;

namespace kestopro {
struct Icon;
}

namespace kestoauth {

class ActionscriptNavigatorController;

class ActionscriptNavigatorNode : public nubraui::controls::UI_MultiColumnTreeRow {
public:
    virtual std::u16string GetLabel() const = 0;
    // The icon for a view scale factor (1 or 2), or none.
    virtual std::shared_ptr<const kestopro::Icon> GetNavIcon(unsigned scale) const = 0;
    // Moves the stage to what the row stands for.
    virtual void NavigateTo() = 0;
    // The document object the row stands for (the key of its remembered
    // open state), or none.
    virtual CKestoObject* GetKestoObject() const = 0;
};
using ActionscriptNavigatorNodeP = std::shared_ptr<ActionscriptNavigatorNode>;

class FrameNavNode;

// A scene's or a symbol's row; it navigates to its first keyframe row.
class DocPageNode : public ActionscriptNavigatorNode {
public:
    explicit DocPageNode(CDocumentPage* page);
    std::u16string GetLabel() const override;
    void NavigateTo() override;
    CKestoObject* GetKestoObject() const override;
    CDocumentPage* GetDocumentPage() const { return m_page; }
    void AppendFrameNode(std::shared_ptr<FrameNavNode> frame);

private:
    CDocumentPage* m_page;
};

class SceneNavNode : public DocPageNode {
public:
    using DocPageNode::DocPageNode;
    std::shared_ptr<const kestopro::Icon> GetNavIcon(unsigned scale) const override;
};

// A symbol's row, with the library's icon of its kind.
class SymbolNavNode : public DocPageNode {
public:
    using DocPageNode::DocPageNode;
    std::shared_ptr<const kestopro::Icon> GetNavIcon(unsigned scale) const override;
};

// "Symbol Definition(s)": it holds the symbol rows and goes nowhere.
class TopLevelSymbolsNavNode : public ActionscriptNavigatorNode {
public:
    TopLevelSymbolsNavNode();
    std::u16string GetLabel() const override;
    std::shared_ptr<const kestopro::Icon> GetNavIcon(unsigned scale) const override;
    void NavigateTo() override {}
    CKestoObject* GetKestoObject() const override { return nullptr; }
    void AppendSymbolNode(std::shared_ptr<SymbolNavNode> symbol);
};

// A scripted keyframe: "Frame n" (n from 1), after "layer : " when its
// layer has a name, and ", (label)" when it has a label.
class FrameNavNode : public ActionscriptNavigatorNode {
public:
    explicit FrameNavNode(CPicFrame* frame);
    std::u16string GetLabel() const override { return m_label; }
    std::shared_ptr<const kestopro::Icon> GetNavIcon(unsigned scale) const override;
    // On the application's active stage view: the frame's page, then the
    // keyframe selected in the timeline with the playhead on it, each one
    // "Change Selection" step.
    void NavigateTo() override;
    CKestoObject* GetKestoObject() const override;
    CPicFrame* GetFrame() const { return m_frame; }
    static std::u16string MakeLabel(CPicFrame* frame);

private:
    CPicFrame* m_frame;
    std::u16string m_label;
};

// The navigator's icons: a named one of the application's resources at a
// scale, small.
std::shared_ptr<const kestopro::Icon> GetNavigatorIcon(const char* name, unsigned scale);

class ActionscriptNavigator : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    static constexpr float kRowHeight = 18.0f;

    ActionscriptNavigator();
    ~ActionscriptNavigator() override;

    // The toolkit's set-up, then the selection callback, single selection
    // and no deselection by a click on the empty part.
    void Init(std::uint32_t flags);
    void SetController(ActionscriptNavigatorController* controller) { m_controller = controller; }
    ActionscriptNavigatorController* GetController() const { return m_controller; }

    // Rows appended while building wait for one layout at the end.
    void AppendRow(nubraui::controls::UI_MultiColumnTreeRowP row, bool deferLayout);
    void LayoutAfterAppendRow();
    // Every ancestor of the row opens, and the row is scrolled into view
    // when it is not wholly in view.
    void ScrollRowIntoView(nubraui::controls::UI_MultiColumnTreeRow* row);
    void ScrollToTop();
    // The part of the content in view, and a part brought into view.
    nubraui::ui::RectF GetViewedRect() const;
    void ScrollRectIntoView(const nubraui::ui::RectF& rect);

    // A row the author opened or closed (by its triangle or the keys).
    using RowOpenStateCallback = std::function<void(nubraui::controls::UI_MultiColumnTreeRow* row, bool open)>;
    void SetRowOpenStateCallback(RowOpenStateCallback callback) { m_openState = std::move(callback); }
    // The tree's size changed (its shown state may have).
    void SetSizeChangedCallback(std::function<void()> callback) { m_sizeChanged = std::move(callback); }

    void UI_SizeChanged() override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, nubraui::controls::UI_MultiColumnTreeRow& row,
                  std::uint32_t column, const nubraui::ui::RectF& rect) override;
    void NotifyOfRowOpenChanged(nubraui::controls::UI_MultiColumnTreeRow* row, bool open) override;

private:
    void OnRowSelectionChanged();

    ActionscriptNavigatorController* m_controller = nullptr;
    RowOpenStateCallback m_openState;
    std::function<void()> m_sizeChanged;
};

// The walk over a document: its frame callback hears every keyframe of
// every walked page.
class ActionscriptNavigatorParser {
public:
    ActionscriptNavigatorParser() = default;
    ~ActionscriptNavigatorParser();
    ActionscriptNavigatorParser(const ActionscriptNavigatorParser&) = delete;
    ActionscriptNavigatorParser& operator=(const ActionscriptNavigatorParser&) = delete;

    using FrameCallback = std::shared_ptr<std::function<void(CPicFrame*)>>;
    void SetParseFrameCallback(FrameCallback callback) { m_callback = std::move(callback); }
    // The document's scenes in order (the pages held from a walk before
    // are released first).
    void Parse(CSketchDoc* document);
    void Parse(CDocumentPage* page);
    void Parse(CPicFrame* frame);
    std::size_t GetWalkedPageCount() const { return m_pages.size(); }

private:
    void ReleasePages();

    CSketchDoc* m_document = nullptr;
    std::vector<CDocumentPage*> m_pages;
    std::unordered_set<CDocumentPage*> m_walked;
    FrameCallback m_callback;
};

} // namespace kestoauth
