// The Properties panel's header line of bitmap instances: the kind's icon,
// the library name of the selected bitmaps ("---" when they differ or the
// item is gone), Swap (another bitmap item for the selected instances) and
// Edit (the item in its external editor).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TarvelPanels/TarvelPI.h"

class CMediaBits;

namespace nubraui::controls {
class UI_PictureButton;
class UI_StaticText;
}

namespace tarvel {

class UI_TextButton_Kesto;

class PIBitmapModel : public PIModel {
public:
    static constexpr int kModelID = 18;
    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_BITMAP"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIBitmapModel>(); }
    void UpdateModel() override {}
};

// The Swap Bitmap dialog and the external editor, replaced in tests (none:
// the application's own).
using SwapBitmapDialogFunction = std::function<int(CSketchView* view, const std::vector<CPicObj*>& objects)>;
void SetSwapBitmapDialogFunction(SwapBitmapDialogFunction run);
using EditBitmapFunction = std::function<void(CSketchView* view)>;
void SetEditBitmapFunction(EditBitmapFunction run);

class PIBitmapHeaderSection;

class PIBitmapHeaderController : public PISectionController {
public:
    explicit PIBitmapHeaderController(PIBitmapHeaderSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = model; }
    PIModel* GetModel() override { return m_model; }

    void SwapControlChanged();
    void EditControlChanged();
    void SetTargetInfo();
    void PutSettingsToUI();

private:
    PIModel* m_model = nullptr;
    std::shared_ptr<UI_TextButton_Kesto> m_swap, m_edit;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_name;
};

class PIBitmapHeaderSection : public PISectionHeader {
public:
    static constexpr int kSectionType = 28;
    PIBitmapHeaderSection() : PISectionHeader(u"piBitmapHdr") {}
    ~PIBitmapHeaderSection() override { m_controller.reset(); }

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIBitmapHeaderController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIBitmapHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIBitmapModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeBitmap; }

    std::shared_ptr<nubraui::controls::UI_PictureButton> icon;
    std::shared_ptr<UI_TextButton_Kesto> swap, edit;
    std::shared_ptr<nubraui::controls::UI_StaticText> name;

private:
    std::unique_ptr<PIBitmapHeaderController> m_controller;
};

} // namespace tarvel
