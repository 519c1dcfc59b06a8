// The Scene panel (panel 272, layout "scenepanel"): the scenes of the
// document in the active stage view, one row per scene in play order.
// Selecting a row shows that scene, a double click renames it in place, a
// drag moves it, and the buttons under the list add a scene, duplicate the
// selected one and delete it. The controller follows the active stage view
// and rebuilds the list whenever the document's pages change, but only
// while the panel is shown.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "SketchView/SceneModel.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"
#include "ui/pellow/PellowPanel.h"

class CDocumentPage;
class CSketchView;
struct UnlinkSketchViewMessage;

namespace kestopro {
class DocumentViewActivationChangedMessage;
namespace messaging {
struct NewActivePageMessage;
}
}
namespace ksadocmodel::messaging {
struct PageChangedMessage;
}
namespace tarvel {
class ButtonPlacard;
class UI_PictureButton_Kesto;
}

namespace kestoauth {

class ScenePanel;

// How the list reports to whoever drives it.
class SceneListController {
public:
    virtual ~SceneListController() = default;
    virtual void SelectionChangedHandler() = 0;
    // Moves the scene to just before `before` (to the end for null).
    virtual void MoveScene(CDocumentPage* page, CDocumentPage* before) = 0;
};

// The one-column list of scenes, sorted by scene number, with the scene
// icon before each name, in-place renaming and drag reordering (a drag
// carries the row's serial, resolved among this list's own rows: nothing
// from another list or program moves a scene).
class SceneList : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;
    static constexpr const char16_t* kDragType = u"KSA/DragSceneType";
    static constexpr float kColumnWidth = 180;

    SceneList();
    ~SceneList() override;

    void InitTree();
    void SetController(SceneListController* controller) { m_controller = controller; }
    void SetModel(SceneModel* model) { m_model = model; }
    SceneModel* GetModel() const { return m_model; }

    // A row for the scene after the others.
    Row* AddRow(CDocumentPage* page);
    // Every row goes, with both maps.
    void RemoveAllScenes();
    void SetRebuilding(bool rebuilding) { m_rebuilding = rebuilding; }
    bool IsRebuilding() const { return m_rebuilding; }
    void SortTree();

    CDocumentPage* GetPageOfRow(const Row* row) const;
    Row* GetRowOfPage(CDocumentPage* page) const;
    // The row of the one selected scene; null unless exactly one is.
    Row* GetSingleSelectedRow() const;
    CDocumentPage* GetSingleSelectedPage() const { return GetPageOfRow(GetSingleSelectedRow()); }
    // Selects the scene's row and scrolls it into view; nothing for a null
    // page or a page without a row.
    void SelectAndRevealRow(CDocumentPage* page);

    bool OnSortIsRowLess_SingleColumn(Row* a, Row* b) const;
    bool OnSelectedRowsBeingDragged(const nubraui::ui::MouseEvent& mouse);
    bool OnDropSupport(int action, nubraui::controls::DropSupportData* data);

    void NotifyOfSelectionChanged();
    void NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF point, uint8_t modifiers, int count) override;
    void DropReorderItem(Row* dragged, Row* target) override;
    nubraui::drawbot::BufferImageP DragReorderGetImageForRow(Row* row) override;
    int32_t GetNameCellIndex() override { return 0; }
    bool IsCellEditable(Row*, uint32_t) override { return true; }
    std::u16string GetCellString(Row* row, uint32_t column) override;
    // Renames the row's scene; a taken name (after the message) opens the
    // editor on the row again and answers false.
    bool SetCellString(Row* row, uint32_t column, const std::u16string& text) override;
    nubraui::ui::RectF GetCellTextRect(Row* row, uint32_t column) override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                  const nubraui::ui::RectF& rect) override;

private:
    // The scene icon's width and height at the list's scale (0 without it).
    nubraui::controls::SizeF SceneIconSize() const;

    SceneListController* m_controller = nullptr;
    SceneModel* m_model = nullptr;
    std::map<const Row*, CDocumentPage*> m_rowToPage;
    std::map<CDocumentPage*, Row*> m_pageToRow;
    bool m_rebuilding = false;
    bool m_initialized = false;
};

// Ties the buttons and the list to the scene model; listens to view
// activation, page changes, the shown page and stage views going while
// the panel is shown.
class SceneController : public orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>,
                        public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
                        public orrin::messaging::Listener<const ksadocmodel::messaging::PageChangedMessage&>,
                        public orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
                        public SceneListController {
public:
    // The edit type of "Duplicate Scene".
    static constexpr int kDuplicateSceneEditType = 263;

    explicit SceneController(ScenePanel* panel);
    ~SceneController() override;
    SceneController(const SceneController&) = delete;
    SceneController& operator=(const SceneController&) = delete;

    // Takes the panel's buttons and list, follows the active stage view.
    void ConnectControls(SceneListController* listController);
    // Listens (shown) or stops listening (hidden); shown catches up with
    // the active stage view at once.
    void Listen(bool shown);
    bool IsListening() const;

    // Rebuilds the list from the view's document, keeping its scroll
    // position, and selects the scene the view shows.
    void UpdateInspector();
    // Shows the scene of the selected row in the view.
    void SyncSceneToSel();
    void DuplicateButtonChanged();
    void AddButtonChanged();
    void DeleteButtonChanged();

    void SelectionChangedHandler() override;
    void MoveScene(CDocumentPage* page, CDocumentPage* before) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::NewActivePageMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::PageChangedMessage& message) override;
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;

    // Where the controller finds the active stage view (the application's
    // unless a test says otherwise).
    static void SetActiveViewSource(std::function<CSketchView*()> source);
    static CSketchView* ActiveView();

    SceneModel& GetModel() { return m_model; }
    CSketchView* GetSketchView() const { return m_model.GetSketchView(); }
    void SetSketchView(CSketchView* view);

private:
    void UpdateEnabledStates();
    bool ViewShowsSymbol() const;

    ScenePanel* m_panel;
    SceneModel m_model;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_duplicate;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_add;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_delete;
    SceneList* m_list = nullptr;
};

class ScenePanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 272;
    static constexpr float kButtonsHeight = 24;

    ScenePanel(pellowhost::ITabType tabType, std::u16string title);
    ~ScenePanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);
    // The first Scene panel that exists, or null.
    static ScenePanel* FindFirst();

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    // Builds the controls and the controller from the layout text; false
    // when it cannot be built.
    bool BuildControls(const std::string& layout);

    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    void NotifyVisibility(bool visible) override;
    std::u16string GetHelpID() override { return u"HELPID_PANEL_SCENE"; }
    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    SceneController* GetController() const { return m_controller.get(); }
    SceneList* GetSceneList() const { return m_list.get(); }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetDuplicateButton() const { return m_duplicate; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetAddButton() const { return m_add; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetDeleteButton() const { return m_delete; }

private:
    void RelocateToPlacard(const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& button);
    void AttachPlacard();
    void LayoutControls();

    std::unique_ptr<SceneController> m_controller;
    nubraui::controls::UI_ViewP m_root;
    std::shared_ptr<SceneList> m_list;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_duplicate;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_add;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_delete;
    std::shared_ptr<tarvel::ButtonPlacard> m_placard;
};

// Window > Scene builds the panel (an empty registration takes it away).
void RegisterScenePanel();
void UnregisterScenePanel();

}  // namespace kestoauth
