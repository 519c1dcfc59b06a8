// The edit bar above the stage of a document tab: the edit path as a row
// of clickable levels (scene or symbol page, then each group or symbol
// edited in place), a back button, the scenes' popup, a menu of the
// library's symbols, a button that centres the stage and the zoom popup.
// It mirrors the view's levels from the page messages the view sends and
// turns clicks into calls on the view.
#pragma once

#include <QWidget>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "SketchView/SketchView.h"
#include "orrin/Messaging.h"

class QComboBox;
class QMenu;
class QToolButton;
class CDocumentPage;
class CPicObj;
class CSketchView;
namespace nubraui_kesto::controls {
class UI_PathBar;
}
namespace ksadocmodel::messaging {
struct PageChangedMessage;
}

namespace tarvel {

// One level of the edit path: a page (the scene or a symbol's page) or a
// group. The object link empties when the object is destroyed; a page
// level keeps its library page so that it stays labelled and reachable.
class CViewStatusObj
{
public:
    CViewStatusObj(CSketchView* view, CPicObj* object, int kind);
    CViewStatusObj(const CViewStatusObj&) = delete;
    CViewStatusObj& operator=(const CViewStatusObj&) = delete;

    CPicObj* GetObject() const { return m_link.Get(); }
    // The library page of a page level (null for a group).
    CDocumentPage* GetPage() const { return m_page; }
    // 0 the page's own kind, 2, 3, 4 a symbol edited in place through a
    // graphic, button or movie clip instance, 5 a group.
    int GetKind() const { return m_kind; }
    // The library page of the level: the stored one, else the live page's.
    CDocumentPage* GetLibraryPage() const;
    std::u16string GetLabel() const;
    // 1 button, 2 movie clip, 3 graphic, 4 scene, 5 group, 6 alert.
    int GetIconID() const;

private:
    CSketchView* m_view;
    CViewObserverLink m_link;
    CDocumentPage* m_page = nullptr;
    int m_kind = 0;
};

// The page is one of the document's scenes or symbol pages and not in the
// trash.
bool DoesPageExist(CSketchView* view, CDocumentPage* page);
// Every "&" doubled (a menu shows it as one).
std::u16string ParseAmpersands(const std::u16string& text);
// The zoom popup's text for a scale: "100%" for the 100 % scale.
std::u16string ZoomIndicatorText(int32_t scale, int32_t scale100);

// Where the edit bar shows its levels: an atom per level, from the root;
// a click on one is reported with its index.
class EditBarPath
{
public:
    struct Atom {
        std::u16string label;
        std::string picture;
    };
    virtual ~EditBarPath() = default;
    virtual QWidget* GetWidget() = 0;
    virtual void SetAtoms(const std::vector<Atom>& atoms) = 0;
    // The toolkit's path bar showing the atoms (null for another view).
    virtual nubraui_kesto::controls::UI_PathBar* GetPathBar() const { return nullptr; }
    std::function<void(int index)> atomClicked;
};

class StageEditBar : public QWidget,
                     public orrin::messaging::Listener<const PushPageMessage&>,
                     public orrin::messaging::Listener<const PopPageMessage&>,
                     public orrin::messaging::Listener<const PopPageToGroupMessage&>,
                     public orrin::messaging::Listener<const ResetPageMessage&>,
                     public orrin::messaging::Listener<const ksadocmodel::messaging::PageChangedMessage&>,
                     public orrin::messaging::Listener<const UpdateDocStatusBarMessage&>,
                     public orrin::messaging::Listener<const EditNewWindowMessage&>,
                     public orrin::messaging::Listener<const StageviewSizeOrPosChangedMessage&>
{
public:
    // Listens to the view's page messages and the document model's page
    // changes; the controls come with CreateControlsContainer. The path
    // view is the row of atoms (null: the toolkit's path bar).
    explicit StageEditBar(CSketchView* view, QWidget* parent = nullptr, std::unique_ptr<EditBarPath> path = nullptr);
    ~StageEditBar() override;

    // Builds the controls from the layout resource "stageeditbar" (none
    // without the application's resources).
    void CreateControlsContainer();

    void ListenToMessage(const PushPageMessage& message) override;
    void ListenToMessage(const PopPageMessage& message) override;
    void ListenToMessage(const PopPageToGroupMessage& message) override;
    void ListenToMessage(const ResetPageMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::PageChangedMessage& message) override;
    void ListenToMessage(const UpdateDocStatusBarMessage& message) override;
    void ListenToMessage(const EditNewWindowMessage& message) override;
    void ListenToMessage(const StageviewSizeOrPosChangedMessage& message) override;

    // The path stack, innermost level first.
    void PushPage(CPicObj* object, int kind);
    CPicObj* PopPage();
    void PopToGroup(CPicObj* group);
    void PopToPage(CPicObj* object);
    void PopToDocPage(CDocumentPage* page);
    void UpdatePathbar();
    int GetDepth() const { return static_cast<int>(m_stack.size()); }
    // The levels' labels from the root.
    std::vector<std::u16string> GetPathLabels() const;

    // A click on the atom `index` steps from the root (the innermost one
    // does nothing).
    bool HandlePathBarAction(int index);
    void OnBackButtonChanged();
    void OnStageCenterButtonChanged();
    // The scene popup's item `index`: that scene outside the trash.
    void OnScenePopupChanged(int index);
    void RebuildSceneMenu();
    // The symbol menu of the library, as it would pop up: symbols carry
    // their numbers from 1 in depth-first order; "No Symbols" when none.
    void BuildSymbolMenu(QMenu& menu);
    // The library page of the symbol numbered `number` from 0 in the same
    // order (null when there is none).
    CDocumentPage* FindLibItem(int number);
    void OnSymbolButtonChanged();
    // The zoom popup's choice: 0 fit, 1 show frame, 2 show all, 3 to 8 the
    // percentages, anything else the typed text.
    void SelectionChanged(int index);
    void UpdateCenterButton();
    void UpdateZoomIndicator();

    QToolButton* GetBackButton() const { return m_back; }
    QToolButton* GetScenePopup() const { return m_scenes; }
    QMenu* GetSceneMenu() const { return m_sceneMenu; }
    QToolButton* GetSymbolButton() const { return m_symbols; }
    QToolButton* GetCenterButton() const { return m_center; }
    QComboBox* GetZoomControl() const { return m_zoom; }
    EditBarPath* GetPath() const { return m_path.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The control of a layout entry: picture buttons and popups by class,
    // the path view by id; null for what the bar does not know.
    QWidget* InstantiateCustomControl(const QString& className, const QString& id, const QString& picture);
    void ConnectControls();
    void ChangePage(CViewStatusObj* entry);
    // The drawing-object check: false when the user keeps the group.
    bool CheckDrawingObject(bool& flagged);
    void EndStackChange();
    CSketchDoc* Document() const;

    CSketchView* m_view;
    std::unique_ptr<EditBarPath> m_path;
    std::list<std::unique_ptr<CViewStatusObj>> m_stack;
    QToolButton* m_back = nullptr;
    QToolButton* m_scenes = nullptr;
    QMenu* m_sceneMenu = nullptr;
    QToolButton* m_symbols = nullptr;
    QToolButton* m_center = nullptr;
    QComboBox* m_zoom = nullptr;
};

} // namespace tarvel
