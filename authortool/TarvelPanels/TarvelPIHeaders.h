// The header lines of the Properties panel for stage objects: one per kind
// of selection (shapes, groups, mixed selections, rectangle and oval
// primitives, drawing objects), each the kind's icon and the text its
// layout holds; and the models of the kinds that have no section of their
// own. Also files the stage-object section and model classes in the
// inspector's catalogue.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "TarvelPanels/TarvelPI.h"

namespace nubraui::controls {
class UI_PictureButton;
}

namespace tarvel {

// The models that read nothing: group, mixed selection, drawing object.
class PIPlainModel : public PIModel {
public:
    PIPlainModel(int modelID, const char16_t* helpName) : m_id(modelID), m_help(helpName) {}
    int GetModelID() override { return m_id; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return m_help; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIPlainModel>(m_id, m_help); }
    void UpdateModel() override {}

private:
    int m_id;
    const char16_t* m_help;
};

class PIGroupModel : public PIPlainModel {
public:
    PIGroupModel() : PIPlainModel(6, u"HELPID_PI_GROUP") {}
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIGroupModel>(); }
};
class PIMixedModel : public PIPlainModel {
public:
    PIMixedModel() : PIPlainModel(14, u"HELPID_PI_MIXED") {}
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIMixedModel>(); }
};
class PIDrawingObjModel : public PIPlainModel {
public:
    PIDrawingObjModel() : PIPlainModel(17, u"HELPID_PI_DRAWINGOBJECT") {}
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIDrawingObjModel>(); }
};

// The controller of an icon header: it keeps the model and does nothing.
class PIIconHeaderController : public PISectionController {
public:
    explicit PIIconHeaderController(PISection* section) : PISectionController(section, 0) {}
    void ConnectControls() override {}
    void UpdateInspector() override {}
    void SetModel(PIModel* model) override { m_model = model; }
    PIModel* GetModel() override { return m_model; }

private:
    PIModel* m_model = nullptr;
};
using PIShapeHeaderController = PIIconHeaderController;
using PIGroupHeaderController = PIIconHeaderController;
using PIMixedHeaderController = PIIconHeaderController;
using PIRectangleHeaderController = PIIconHeaderController;
using PIOvalHeaderController = PIIconHeaderController;
using PIDrawingObjHeaderController = PIIconHeaderController;

// One kind's header: its layout, icon, section type, model id and the one
// selection type it accepts.
class PIIconHeaderSection : public PISectionHeader {
public:
    struct Kind {
        const char16_t* layout;
        const char* icon;
        int sectionType;
        int modelID;
        int selectionType;
    };
    explicit PIIconHeaderSection(const Kind& kind) : PISectionHeader(kind.layout), m_kind(kind) {}
    ~PIIconHeaderSection() override { m_controller.reset(); }

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIIconHeaderController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    int GetSectionType() override { return m_kind.sectionType; }
    int GetModelID() override { return m_kind.modelID; }
    bool SectionSupportsSelectionType(int type) override { return type == m_kind.selectionType; }
    const char* GetIconName() const { return m_kind.icon; }
    nubraui::controls::UI_PictureButton* GetIcon() const { return m_icon.get(); }

private:
    Kind m_kind;
    std::unique_ptr<PIIconHeaderController> m_controller;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_icon;
};

#define KESTO_PI_ICON_HEADER(Name, layout, icon, sectionType, modelID, selectionType)                     \
    class Name : public PIIconHeaderSection {                                                            \
    public:                                                                                              \
        static constexpr int kSectionType = sectionType;                                                 \
        Name() : PIIconHeaderSection({layout, icon, sectionType, modelID, selectionType}) {}             \
        PISectionP NewSection() override { return Make<Name>(); }                                        \
    };
KESTO_PI_ICON_HEADER(PIShapeHeaderSection, u"piShapeHdr", "Shape", 23, 5, kSelectionTypeShape)
KESTO_PI_ICON_HEADER(PIGroupHeaderSection, u"piGroupHdr", "Group", 22, 6, kSelectionTypeGroup)
KESTO_PI_ICON_HEADER(PIMixedHeaderSection, u"piMixedHdr", "MixedSelection", 44, 14, kSelectionTypeMixed)
KESTO_PI_ICON_HEADER(PIRectangleHeaderSection, u"piRectangleHdr", "RectanglePrimitve", 36, 15,
                     kSelectionTypeRectanglePrimitive)
KESTO_PI_ICON_HEADER(PIOvalHeaderSection, u"piOvalHdr", "EllipsePrimitve", 39, 16, kSelectionTypeOvalPrimitive)
KESTO_PI_ICON_HEADER(PIDrawingObjHeaderSection, u"piDrawingObjHdr", "Shape", 35, 17,
                     kSelectionTypeDrawingObject)
#undef KESTO_PI_ICON_HEADER

// Files the stage-object sections and models in the catalogue's slots not
// yet filed (a class filed earlier for a slot keeps it).
void FileStageObjectSections(std::array<PISectionP, PropertyInspector::kSectionSlots>& sections,
                             std::array<bool, PropertyInspector::kSectionSlots>& filed);
void FileStageObjectModels(std::array<std::unique_ptr<PIModel>, PropertyInspector::kModelSlots>& models,
                           std::array<bool, PropertyInspector::kModelSlots>& filed);

} // namespace tarvel
