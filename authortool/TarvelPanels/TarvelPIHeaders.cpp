/*
 * Sets up the icon of the plain header lines and files the stage-object section and model classes
 * in the inspector's catalogue arrays. What is filed are prototypes, each placed in the slot that
 * its own section type or model ID names. The filed flags belong to the caller: a class filed
 * before these calls keeps its slot, and one filed here is kept against later filers that test the
 * flag.
 */
#include "TarvelPanels/TarvelPIHeaders.h"

#include "TarvelPanels/TarvelPIAccessibility.h"
#include "TarvelPanels/TarvelPIBitmap.h"
#include "TarvelPanels/TarvelPIPrimitives.h"
#include "TarvelPanels/TarvelPIShape.h"
#include "nubraui/controls/PictureControls.h"

namespace tarvel {

void PIIconHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls)
{
    m_icon = InitPictureButton(builder, controls, "UI_PROXY");
    if (!m_icon)
        m_icon = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_PictureButton>(controls, "UI_PROXY");
    m_icon->SetImageBaseName(m_kind.icon);
}

namespace {

// Of two items with the same index the first stays: once slot 5 is marked, a second item for 5 is
// dropped at the test. Negative indexes are refused before the cast, which would turn them into
// huge ones.
template <class Slots, class Filed, class Item> void File(Slots& slots, Filed& filed, Item item, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= slots.size() || filed[static_cast<size_t>(index)])
        return;
    slots[static_cast<size_t>(index)] = std::move(item);
    filed[static_cast<size_t>(index)] = true;
}

} // namespace

void FileStageObjectSections(std::array<PISectionP, PropertyInspector::kSectionSlots>& sections,
                             std::array<bool, PropertyInspector::kSectionSlots>& filed)
{
    auto file = [&](PISectionP section) {
        // The type is read in a statement of its own because the next call moves the section away,
        // and the order in which arguments are evaluated is not fixed.
        const int type = section->GetSectionType();
        File(sections, filed, std::move(section), type);
    };
    file(PISection::Make<PIShapeHeaderSection>());
    file(PISection::Make<PIGroupHeaderSection>());
    file(PISection::Make<PIMixedHeaderSection>());
    file(PISection::Make<PIRectangleHeaderSection>());
    file(PISection::Make<PIOvalHeaderSection>());
    file(PISection::Make<PIDrawingObjHeaderSection>());
    file(PISection::Make<PIShapeDrawingSection>());
    file(PISection::Make<PIRectanglePrimitivesSection>());
    file(PISection::Make<PIOvalPrimitivesSection>());
    file(PISection::Make<PIBitmapHeaderSection>());
    file(PISection::Make<PIAccessibilitySection>());
}

void FileStageObjectModels(std::array<std::unique_ptr<PIModel>, PropertyInspector::kModelSlots>& models,
                           std::array<bool, PropertyInspector::kModelSlots>& filed)
{
    auto file = [&](std::unique_ptr<PIModel> model) {
        const int id = model->GetModelID();
        File(models, filed, std::move(model), id);
    };
    file(std::make_unique<PIShapeModel>());
    file(std::make_unique<PIGroupModel>());
    file(std::make_unique<PIMixedModel>());
    file(std::make_unique<PIDrawingObjModel>());
    file(std::make_unique<PIRectangleModel>());
    file(std::make_unique<PIOvalModel>());
    file(std::make_unique<PIBitmapModel>());
    file(std::make_unique<PIAccessibilityModel>());
}

} // namespace tarvel
