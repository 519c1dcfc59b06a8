// The Properties panel's fill and stroke section of shapes, drawing objects
// and primitives: fill and stroke colour, stroke size (slider and field),
// the seven preset stroke styles and the stroke style dialog, scale type,
// miter limit, hinting, cap and join. Every edit goes to the colour
// manager, whose messages the stage view applies to its selection; the
// section follows the manager's messages while it is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ColorManagement/manager/ColorManager.h"
#include "Geometry/ShapeStyle.h"
#include "TarvelPanels/TarvelPI.h"
#include "orrin/Messaging.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

class CColorDef;

namespace nubraui::controls {
class UI_Slider;
class UI_PictureButton;
}

namespace tarvel {

class KestoPicturePopup;
class UI_Checkbox_Kesto;
class UI_HotTextNumber_Kesto;
class UI_LineStylePopup_Kesto;
class UI_Popup_Kesto;
class UI_PictureButton_Kesto;

// The stroke style dialog (kind, thickness, cap, join): 1 when confirmed
// with the edited record in `line`. Replaced in tests (none: the dialog).
using LineStyleDialogFunction = std::function<int(SHAPE_LINE& line)>;
void SetLineStyleDialogFunction(LineStyleDialogFunction run);
int RunLineStyleDialog(SHAPE_LINE& line);

class PIShapeModel : public PIModel {
public:
    static constexpr int kModelID = 5;
    // Sizes are held within the stroke tools' range.
    static constexpr double kMinStrokeSize = 0.1;
    static constexpr double kMaxStrokeSize = 200;

    PIShapeModel();
    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_SHAPE"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIShapeModel>(); }
    void UpdateModel() override;

    void OnSelChangeStrokeStyle(SHAPE_LINE line);
    // Each sets the field and the current stroke's together; a size or
    // miter limit that is no finite number is refused (false).
    bool SetStrokeSize(double pixels);
    void SetScaleType(int scale);
    bool SetMiterLimit(double units);
    void SetPixelHint(int hint);
    void SetCapType(int cap);
    void SetJoinType(int join);
    // The current stroke with the model's stroke colour.
    SHAPE_LINE GetModelStroke() const;
    // The twips of a size in pixels: held to the range, truncated.
    static int16_t SizeToTwips(double pixels);

    std::unique_ptr<SHAPE_LINE> dragStart;
    int fillColorKind = -1;
    int strokeColorKind = -1;
    double strokeSize = 1.0;
    int hinting = 0;
    int scaleType = 0;
    int cap = 0;
    int join = 0;
    double miterLimit = 3.0;
    SHAPE_LINE currentStroke{};
    SHAPE_FILL strokeColor{};
    // The paint of the selection UpdateModel read, with the inspector
    // refresh it read it in (0: none), the view and the change count then.
    CColorManager::SelectionPaint paint{};
    std::uint64_t paintRefresh = 0;
    CSketchView* paintView = nullptr;
    std::uint64_t paintClock = 0;
    // The paint of the selection of `view` read in the refresh under way,
    // while nothing changed since (null: none).
    const CColorManager::SelectionPaint* KeptPaint(CSketchView* view) const;
    // That paint, else the one read now.
    CColorManager::SelectionPaint SelectedPaint(CSketchView* view) const;
};

class PIShapeDrawingSection;

class PIShapeDrawingController : public PISectionController,
                                 public orrin::messaging::Listener<const FillChangedMessage&>,
                                 public orrin::messaging::Listener<const StrokeColorChangedMessage&>,
                                 public orrin::messaging::Listener<const StrokeSizeChangedMessage&>,
                                 public orrin::messaging::Listener<const StrokeStyleChangedMessage&>,
                                 public orrin::messaging::Listener<const StrokePatternChangedMessage&> {
public:
    explicit PIShapeDrawingController(PIShapeDrawingSection* section);
    ~PIShapeDrawingController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetActivated(bool on) override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIShapeModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    PIShapeModel* GetShapeModel() const { return m_model; }
    virtual void SetColorsFromSelection();
    virtual bool ShouldEnableStrokeItems();
    virtual bool ShouldEnableFillItems();
    void ListenToMessage(const FillChangedMessage& message) override;
    void ListenToMessage(const StrokeColorChangedMessage& message) override;
    void ListenToMessage(const StrokeSizeChangedMessage& message) override;
    void ListenToMessage(const StrokeStyleChangedMessage& message) override;
    void ListenToMessage(const StrokePatternChangedMessage& message) override;

    void Init();
    void PutSettingsToUI();
    void ShowHideItems();
    void EnableStrokeItems(bool enable);
    void EnableFillItems(bool enable);
    void SetColor(bool none, const CColorDef& colour, bool stroke);
    void SetStrokeControls(const SHAPE_LINE& line);
    void SetSizeEditControl(bool hairline, double size);
    void SetLineThicknessTristate(bool hairline, double size, bool mixed);
    void SetStrokeFromControl(double pixels, bool final, bool ending);
    void CustomLineDialog();
    // The stroke settings the Stroke Style dialog handed back, to the
    // stroke tools and the selection.
    void ApplyLineStyle(const SHAPE_LINE& edited);

    void CustomStrokeControlChanged();
    void StrokeSliderControlChanged(int phase);
    void StrokeValueControlChanged();
    void StrokeStyleControlChanged();
    void ScaleControlChanged();
    void MiterEditChanged();
    void HintingControlChanged();
    void CapControlChanged();
    void JoinControlChanged();
    void FillColorControlChanged();
    void StrokeColorControlChanged();
    void LiveFillColorControlChanged();
    void LiveStrokeColorControlChanged();

    // The pattern the style popup selects for a record.
    SHAPE_LINE PopupPattern(const SHAPE_LINE& line) const;
    // The colour kind of a fill record: 1 solid, 2 linear, 3 radial
    // gradient, 4 bitmap; another gradient type keeps `previous`.
    static int ColourKind(const SHAPE_FILL& fill, int previous);

private:
    PIShapeModel* m_model = nullptr;
    std::shared_ptr<KestoPicturePopup> m_cap, m_join;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_customStroke, m_strokeIcon, m_fillIcon;
    std::shared_ptr<KestoColorSwatchButton> m_strokeColor, m_fillColor;
    std::shared_ptr<nubraui::controls::UI_Slider> m_slider;
    std::shared_ptr<UI_HotTextNumber_Kesto> m_strokeValue;
    std::shared_ptr<UI_LineStylePopup_Kesto> m_style;
    std::shared_ptr<UI_Popup_Kesto> m_scale;
    std::shared_ptr<UI_HotTextNumber_Kesto> m_miter;
    std::shared_ptr<UI_Checkbox_Kesto> m_hinting;
    Callback m_liveFill, m_liveStroke;
    bool m_activated = false;
    // The selected strokes' joins differ (the miter field stays disabled).
    bool m_joinMixed = false;
};

class PIShapeDrawingSection : public PISection {
public:
    static constexpr int kSectionType = 24;
    PIShapeDrawingSection() : PISection(u"piShapeDrawing", false) {}

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIShapeDrawingController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PIShapeDrawingController* GetShapeController() const { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIShapeDrawingSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIShapeModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;
    ~PIShapeDrawingSection() override { m_controller.reset(); }

    std::shared_ptr<KestoPicturePopup> cap, join;
    std::shared_ptr<nubraui::controls::UI_PictureButton> customStroke, strokeIcon, fillIcon;
    std::shared_ptr<KestoColorSwatchButton> strokeColor, fillColor;
    std::shared_ptr<nubraui::controls::UI_Slider> strokeSlider;
    std::shared_ptr<UI_HotTextNumber_Kesto> strokeValue;
    std::shared_ptr<UI_LineStylePopup_Kesto> strokeStyle;
    std::shared_ptr<UI_Popup_Kesto> scale;
    std::shared_ptr<UI_HotTextNumber_Kesto> miter;
    std::shared_ptr<UI_Checkbox_Kesto> hinting;

private:
    std::unique_ptr<PIShapeDrawingController> m_controller;
};

} // namespace tarvel
