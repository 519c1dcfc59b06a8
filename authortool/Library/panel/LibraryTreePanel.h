// The Library panel's first form: the library item tree of the active
// drawing document under a header of its column titles (a click sorts by a
// column, a second one turns the direction), kept in step with the library
// and the active document. The panel draws the tree itself and passes it the
// mouse and the keys; an in-place edit of a cell is drawn and typed here.
#pragma once

#include <memory>
#include <string>

#include "Library/LibraryController.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

class CSketchDoc;
class CSketchView;
struct UnlinkSketchViewMessage;
namespace kestopro {
class DocumentViewActivationChangedMessage;
}

namespace tarvel {

class LibraryItemTree;
class LibraryItemTreeController;

class LibraryTreePanel : public pellowhost::PellowPanel,
                         public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
                         public orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
                         public orrin::messaging::Listener<const InvalidateItemListMessage&>,
                         public orrin::messaging::Listener<const LibraryItemChangedMessage&> {
public:
    static constexpr pellowhost::ITabType kID = 256;
    static constexpr float kHeaderHeight = 20;
    static constexpr int kSyncTimer = 1;

    LibraryTreePanel(pellowhost::ITabType tabType, std::u16string title);
    ~LibraryTreePanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    pellowhost::ITabType GetID() const override { return kID; }
    void FinishCreate() override;
    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_DoTimerNotify(int id) override;
    std::u16string UI_GetToolTipAt(nubraui::ui::PointF point) const override;

    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    void ListenToMessage(const InvalidateItemListMessage& message) override;
    void ListenToMessage(const LibraryItemChangedMessage& message) override;

    // Shows the library of a document (null: none) and rebuilds the rows.
    void ShowDocument(CSketchDoc* doc);
    // Rebuilds the rows from the document's library, keeping the selection.
    void Sync();
    LibraryItemTree* GetTree() const { return m_tree.get(); }
    CSketchDoc* GetDocument() const { return m_doc; }

private:
    class TreePeer;
    void LayoutTree();
    void DrawHeader(nubraui::drawbot::Drawbot& drawbot);
    void DrawEditor(nubraui::drawbot::Drawbot& drawbot);
    bool EditorKey(const nubraui::ui::KeyboardEvent& key);
    void HeaderClicked(float x);
    void ScheduleSync();

    std::shared_ptr<LibraryItemTree> m_tree;
    std::unique_ptr<LibraryItemTreeController> m_controller;
    std::unique_ptr<TreePeer> m_peer;
    CSketchDoc* m_doc = nullptr;
    CSketchView* m_view = nullptr;
    float m_scroll = 0;
    bool m_followsActivations = false;
};

// Lets the panel factory build the Library panel for its id.
void RegisterLibraryTreePanel();

} // namespace tarvel
