// The Properties panel's position and size section: X, Y, W and H of the
// selection in the document's units and the proportion lock. An edit asks
// the stage view to map the selection from the rectangle the fields last
// described onto the typed one; a finished edit is one undoable step, the
// steps of a scrub are applied live without undo.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "SketchView/SelectionManager.h"
#include "TarvelPanels/TarvelPI.h"
#include "playerengine/Geometry.h"
#include "AppMessages/Messages.h"

class IStagePlayer;

namespace nubraui::controls {
class UI_HotTextNumber;
class UI_StaticText;
}

namespace tarvel {

class UI_HotTextNumber_Kesto;
class UI_LockButton_Kesto;
struct UI_InteractiveControlChangedMessage;

// The lock preference shared by every proportional-scale control.
bool UniformScaleLocked();
void SetUniformScaleLocked(bool locked);

// value × factor truncated toward zero; NaN and values past 32 bits give
// INT32_MIN or INT32_MAX, which every range test refuses.
int32_t TruncTwips(double value, int factor);

class PIPositionModel : public PIModel {
public:
    static constexpr int kModelID = 1;
    static constexpr int kMaxTwips = 0x7FFFFF;
    static constexpr int kEditScaleWidth = 186;
    static constexpr int kEditScaleHeight = 185;
    static constexpr int kEditMoveX = 176;
    static constexpr int kEditMoveY = 177;

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_POSITION"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIPositionModel>(); }
    void UpdateModel() override {}

    void OnWidthEditChanged(double v);
    void OnHeightEditChanged(double v);
    void OnXPosEditChanged(double v);
    void OnYPosEditChanged(double v);
    void OnWidth(double value, bool fromInitial);
    void OnHeight(double value, bool fromInitial);
    void OnXPos(double value);
    void OnYPos(double value);
    void ApplySizeChanges(SRECT target, bool sizeChange, bool fromInitial);
    void SaveInitialForSymbol();

    int Factor() const;
    void RefreshUnitType();

    // Shows a refusal; replaced in tests.
    using MessageFunction = std::function<void(const char* key)>;
    static void SetMessageFunction(MessageFunction show);

    bool commit = false;
    SRECT current{0, 0, 0, 0};
    double height = 0;
    double width = 0;
    double x = 0;
    double y = 0;
    int unitType = 0;
    double startValue = 0;
    SRECT initialSymbolFrame{0, 0, 0, 0};
    MATRIX initialSymbolMatrix{};
    double lockRatio = 0;
    bool changeStarted = false;
    bool ratioCaptured = false;
    IStagePlayer* stagePlayer = nullptr;

private:
    void OnSizeEditChanged(double v, bool isWidth);
    void OnSize(double value, bool fromInitial, bool isWidth);
    void OnPosEditChanged(double v, bool isX);
    void OnPos(double value, bool isX);
    void RunStep(int editType, const TransactionDescriptor& descriptor, const std::function<void()>& apply);
    bool SingleFlatSymbol() const;
    static void ShowInvalid();
};

class PIPositionSection;

class PIPositionController : public PISectionController,
                             public orrin::messaging::Listener<const kestopro::messaging::UniformScaleChangedMessage&>,
                             public orrin::messaging::Listener<const kestopro::messaging::ToolCreatingObjectMessage&>,
                             public orrin::messaging::Listener<const SelectionBoundsChangedMessage&> {
public:
    explicit PIPositionController(PIPositionSection* section);
    ~PIPositionController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetActivated(bool on) override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIPositionModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    PIPositionModel* GetPositionModel() const { return m_model; }

    void ListenToMessage(const kestopro::messaging::UniformScaleChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::ToolCreatingObjectMessage& message) override;
    void ListenToMessage(const SelectionBoundsChangedMessage& message) override;

    void WidthTextEditChanged(const UI_InteractiveControlChangedMessage& message);
    void HeightTextEditChanged(const UI_InteractiveControlChangedMessage& message);
    void XPosTextEditChanged(const UI_InteractiveControlChangedMessage& message);
    void YPosTextEditChanged(const UI_InteractiveControlChangedMessage& message);
    void LockProportionsControlChanged();

    void SyncXYWH(bool useToolRectangle, bool applyLiveMatrix);
    void SyncInfo();
    void SetXYWHFields();
    void AdjustXYWHValue();
    bool SingleLineSelected();

private:
    void SizeEditChanged(const UI_InteractiveControlChangedMessage& message, bool isWidth);
    void PosEditChanged(const UI_InteractiveControlChangedMessage& message, bool isX);

    PIPositionModel* m_model = nullptr;
    std::shared_ptr<UI_HotTextNumber_Kesto> m_width, m_height, m_x, m_y;
    std::shared_ptr<UI_LockButton_Kesto> m_lock;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_widthLabel, m_heightLabel, m_xLabel, m_yLabel;
    bool m_busy = false;
    MATRIX m_liveMatrix{};
    SRECT m_toolRect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    // The extent of the one selected line SingleLineSelected found (shape
    // units), without its stroke.
    SRECT m_lineExtent{0, 0, 0, 0};
};

class PIPositionSection : public PISection {
public:
    static constexpr int kSectionType = 2;
    PIPositionSection() : PISection(u"piSymbolPosition", false) {}

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIPositionController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PIPositionController* GetPositionController() const { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIPositionSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIPositionModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

    std::shared_ptr<UI_HotTextNumber_Kesto> widthField, heightField, xField, yField;
    std::shared_ptr<UI_LockButton_Kesto> lockButton;
    std::shared_ptr<nubraui::controls::UI_StaticText> widthLabel, heightLabel, xLabel, yLabel;

private:
    std::unique_ptr<PIPositionController> m_controller;
};

} // namespace tarvel
