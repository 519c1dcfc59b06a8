// The Info panel (panel 379, layout "infopanel"): the size and position of
// the selection on the active stage view, which the user types or drags to
// move or scale it, and the cursor's position in the document's units with
// the colour under it. The position gives the top left corner of the
// selection's bounds, or for one item its registration point (a symbol
// instance) or, with the centre button on, its transformation point. The
// controller follows the view, the selection, the tools, the mouse and the
// guides only while the panel is shown.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"
#include "ui/pellow/PellowPanel.h"

class CPicObj;
class CSketchView;
struct UnlinkSketchViewMessage;

namespace kestopro {
class DocumentViewActivationChangedMessage;
namespace messaging {
struct ToolCreatingObjectMessage;
struct ToolModifyingObjectMessage;
struct SketchViewMouseMoveMessage;
}
}
namespace ksadocmodel::messaging {
struct GuideMovedMessage;
}
namespace tarvel {
struct SelectionOrFocusChangedMessage;
class UI_HotTextNumber_Kesto;
class UI_PictureButton_Kesto;
}

namespace kestoauth {

class InfoPanel;

class InfoController : public orrin::messaging::Listener<const ksadocmodel::messaging::GuideMovedMessage&>,
                       public orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>,
                       public orrin::messaging::Listener<const kestopro::messaging::ToolCreatingObjectMessage&>,
                       public orrin::messaging::Listener<const kestopro::messaging::ToolModifyingObjectMessage&>,
                       public orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
                       public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
                       public orrin::messaging::Listener<const kestopro::messaging::SketchViewMouseMoveMessage&> {
public:
    // The limit of an applied rectangle's edges and sides, in twips.
    static constexpr int32_t kLimit = 0x7FFFFF;
    static constexpr int kEditMove = 175;
    static constexpr int kEditScale = 184;

    explicit InfoController(InfoPanel* panel);
    ~InfoController() override;
    InfoController(const InfoController&) = delete;
    InfoController& operator=(const InfoController&) = delete;

    void ConnectControls();
    // Starts (shown) or stops (hidden) following the view and the tools.
    void Listen(bool shown);
    bool IsListening() const { return m_listening; }

    void ListenToMessage(const ksadocmodel::messaging::GuideMovedMessage& message) override;
    void ListenToMessage(const tarvel::SelectionOrFocusChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::ToolCreatingObjectMessage& message) override;
    void ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage& message) override;
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::SketchViewMouseMoveMessage& message) override;
    void SetView(CSketchView* view);
    CSketchView* GetView() const { return m_view; }

    // ----- The cursor readout: a point in the view's device pixels.
    void CursorReadout(SPOINT device);
    // The same for a point in the document's twips.
    void CursorReadoutAtDoc(SPOINT doc);
    // The colour under the cursor (0xAARRGGBB) or none.
    void ShowColor(bool found, uint32_t argb);
    // Document units: twips per unit and the cursor's decimal places.
    static int DecimalPlaces(int unit);

    // ----- Size and position
    // The selection's bounds, its number of items (the raw drawing counts
    // once) and the last selected object.
    CPicObj* GetXFormObj(SRECT* bounds, int* count, bool* hasShape, bool* all3D, const MATRIX* matrix);
    static void GetMoviedObjFrame(CPicObj* object, const MATRIX* matrix, SRECT* out);
    void UpdateInspector(bool creating, bool applyToolMatrix);
    void Apply(bool move, bool resize, const SRECT* rectangle, bool final);
    void SetSizeAndPosition(double x, double y, double width, double height);
    void UpdateWindowStatus(bool disabled);
    bool GetRect(SRECT* out) const;
    // The selection's bounds without the strokes that keep their width when
    // it is scaled (those of loose art and of shapes without children), as
    // GetXFormObj measures them otherwise.
    SRECT ScaledPartBounds() const;
    // A scale's matrix rounds its translation, and an object's matrix
    // rounds again: what was scaled from `from` may stand a twip beside
    // `to`. Measured as `from` was, it is moved onto `to`'s top left corner.
    void PutScaledCornerOn(CSketchView* view, const SRECT& from, const SRECT& to, bool withoutStrokes);
    // One item's reference point where the position fields show it, and in
    // `bounds` (its measured bounds on the way in) the bounds it is shown in.
    void ReferencePoint(CPicObj* object, bool applyToolMatrix, SRECT* bounds, SPOINT* point) const;
    // A field changed: 0 start, 1 on the way, 2 the end.
    void FieldChanged(bool move, int kind, bool scrubFinished);
    void CenterButtonChanged();
    bool UsesCenter() const { return m_useCenter; }
    const SRECT& GetLastRect() const { return m_lastRect; }

    // Shows the refusal of a rectangle (a message box unless replaced).
    static void SetCautionFunction(std::function<void(const char* key)> show);

    // The twips per unit of the followed view's document (20 without one).
    int Factor() const;

private:
    InfoPanel* m_panel;
    CSketchView* m_view = nullptr;
    bool m_useCenter = false;
    SRECT m_lastRect;
    SRECT m_dragStartRect;
    CPicObj* m_lastObject = nullptr;
    uint32_t m_shownColor = 0;
    bool m_colorShown = true;
    bool m_alertShowing = false;
    MATRIX m_toolMatrix;
    SRECT m_creatingRect;
    bool m_listening = false;
    // The rectangle the fields were last filled from and the numbers they
    // then held and read as in their text (x, y, width, height): a field
    // still holding either gives that rectangle's edge as it stands.
    SRECT m_shownRect;
    double m_shownValues[4] = {0, 0, 0, 0};
    double m_shownTexts[4] = {0, 0, 0, 0};
    bool m_haveShown = false;
};

class InfoPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 379;

    InfoPanel(pellowhost::ITabType tabType, std::u16string title);
    ~InfoPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    bool BuildControls(const std::string& layout);

    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    void NotifyVisibility(bool visible) override;
    std::u16string GetHelpID() override { return u"HELPID_PANEL_INFO"; }
    void UI_SizeChanged() override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    InfoController* GetController() const { return m_controller.get(); }

    std::shared_ptr<tarvel::UI_PictureButton_Kesto> widthIcon, rgbaIcon, xyIcon, centerIcon;
    std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> widthEdit, heightEdit, positionXEdit, positionYEdit;
    std::shared_ptr<nubraui::controls::UI_StaticText> rEdit, gEdit, bEdit, aEdit, positionX, positionY;

private:
    std::unique_ptr<InfoController> m_controller;
    nubraui::controls::UI_ViewP m_root;
};

void RegisterInfoPanel();

}  // namespace kestoauth
