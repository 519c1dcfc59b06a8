// The inspector view: its catalogue, the section groups, building sections
// from their layouts, refreshing them, and the groups' layout with the open
// and close animation.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "SketchView/SketchView.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIComponentParameters.h"
#include "TarvelPanels/PIDocumentPlayerSection.h"
#include "TarvelPanels/PIDocumentSWFHistorySection.h"
#include "TarvelPanels/PIDocumentSections.h"
#include "TarvelPanels/PIFrameSections.h"
#include "TarvelPanels/FilterSection.h"
#include "TarvelPanels/PIMotionTweenSections.h"
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/TarvelPISymbolEffects.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIHeaders.h"
#include "TarvelPanels/TarvelPISWF.h"
#include "TarvelPanels/TarvelPISymbol.h"
#include "TarvelPanels/TarvelPIText.h"
#include "TarvelPanels/TarvelPITextVeldspar.h"
#include "TarvelPanels/TarvelPITextVeldsparChar.h"
#include "TarvelPanels/TarvelPITextVeldsparContainer.h"
#include "TarvelPanels/TarvelPITextVeldsparPara.h"
#include "TarvelPanels/TarvelPIVideoEmbed.h"
#include "Utility/TraceHost.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"
#include "ui/pellow/PellowPanel.h"

namespace tarvel {

using nubraui::controls::UI_View;
using nubraui::controls::UI_ViewP;
using nubraui::ui::PointF;
using nubraui::ui::RectF;

namespace {

// The open states are kept in the preferences under this section, with one key for each layout
// name (see OpenStateKey).
constexpr const char16_t* kPrefsSection = u"PropertyInspector";
// Binding of a section that keeps its own height; kBindingStretch goes to the last content section
// while it is open, so that it can take the room left over.
constexpr int kBindingKeepHeight = 4;
constexpr int kBindingStretch = 12;
// Height a section takes besides its content: a closed one counts for just this much. CalcHeight
// and ResizeLastSection have to use the same value, or the last section would be stretched by the
// wrong amount.
constexpr float kSectionChrome = ui::SectionView::kHeaderHeight + 2;
constexpr float kScrollBarWidth = 14;
constexpr int kSeparatorColour = 333;

// Files the built-in section of class T unless a section class filed
// earlier took its slot.
template <class T>
void FileMotionTweenSection(std::array<PISectionP, PropertyInspector::kSectionSlots>& sections,
                            std::array<bool, PropertyInspector::kSectionSlots>& filed)
{
    // Tests the flag but does not set it, like the direct assignments in RegisterSections. The
    // section type indexes both arrays without a range check, so it has to lie below
    // kSectionSlots.
    if (!filed[T::kSectionType])
        sections[T::kSectionType] = PISection::Make<T>();
}

// The default clock of the open and close animation. A steady clock does not jump when the system
// time is changed.
class SteadyAnimationClock : public PIAnimationClock {
public:
    unsigned GetTickCount() override
    {
        using namespace std::chrono;
        // The cast lets the count wrap around. Elapsed times stay right because the animation
        // subtracts in unsigned arithmetic: with 32 bits, a start of 4294967290 and a later count
        // of 10 give 16.
        return static_cast<unsigned>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

// One clock for the whole process, made at first use; SetAnimationClock writes through the
// returned reference.
std::shared_ptr<PIAnimationClock>& AnimationClock()
{
    static std::shared_ptr<PIAnimationClock> clock = std::make_shared<SteadyAnimationClock>();
    return clock;
}

// Makers of added section classes, shared by the whole process. RegisterSections reads the list
// when an inspector builds its catalogue, so a maker added later does not reach that inspector.
std::vector<PropertyInspector::SectionMaker>& AddedSections()
{
    static std::vector<PropertyInspector::SectionMaker> makers;
    return makers;
}

std::vector<PropertyInspector::ModelMaker>& AddedModels()
{
    static std::vector<PropertyInspector::ModelMaker> makers;
    return makers;
}

PISection* AsPISection(ui::SectionView* view)
{
    return dynamic_cast<PISection*>(view);
}

} // namespace

UI_ViewP GetNodeForID(const nubraui::ui::UI_ControlIdMap& controls, const std::string& id)
{
    return nubraui::ui::GetNodeForID(controls, id);
}

// Holds the functions through which the tools file their models and sections. An unset one is
// passed over, and both are used while the catalogue is registered, so they have to be set before
// CreateControlsContainer runs.
PIToolSide& ToolSide()
{
    static PIToolSide side;
    return side;
}

// ---------------------------------------------------------------------------
// PIGroupScrollView

bool PIGroupScrollView::IsVerticalScrollBarShown() const
{
    const UI_View* content = GetContent();
    // Equal heights show no bar. This matters because SyncHeights makes the content at least as
    // tall as the visible area, which alone must not bring up a scroll bar.
    return content && content->GetFrame().height > GetFrame().height;
}

void PIGroupScrollView::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    // The scroll view draws first so that the separator lies on top of it. The saved state
    // confines the clip to that one line.
    UI_ScrollView::UI_Draw(drawbot);
    if (m_header)
        return;
    const RectF r = UI_GetLocalRectF();
    drawbot.SaveState();
    drawbot.ClipToRect({r.x, r.y, r.x + r.width, r.y + r.height});
    drawbot.StrokeLine(r.x, r.y, r.x + r.width, r.y, nubraui::ui::GetColor(kSeparatorColour), 2);
    drawbot.RestoreState();
}

// ---------------------------------------------------------------------------
// SectionGroup

SectionGroup::SectionGroup(int id, PropertyInspector* inspector, bool isHeader)
    : m_scroll(std::make_shared<PIGroupScrollView>()), m_content(std::make_shared<nubraui::controls::UI_LayoutSubView>()),
      m_id(id), m_isHeader(isHeader), m_inspector(inspector)
{
    m_scroll->SetHeaderGroup(isHeader);
    m_scroll->SetVisible(true);
    m_content->SetVisible(true);
    m_scroll->SetContent(m_content);
    if (m_inspector)
        m_inspector->AppendChild(m_scroll);
}

SectionGroup::~SectionGroup()
{
    // The sections leave while the content view is still in place, then the scroll view is
    // detached. The inspector has to exist until then, which is why its destructor clears the
    // groups in its body.
    RemoveAllSections();
    if (m_inspector)
        m_inspector->RemoveChild(m_scroll.get());
}

bool SectionGroup::HeaderMatchesSelection(int type) const
{
    // Just the first live section is asked, so the header group is treated as holding one header.
    // An empty group matches nothing, which makes UpdateControlsContainer build the header anew.
    if (!m_isHeader || m_live.empty())
        return false;
    return m_live.front()->SectionSupportsSelectionType(type);
}

bool SectionGroup::SectionTypeListed(int sectionType) const
{
    return std::any_of(m_live.begin(), m_live.end(),
                       [sectionType](const PISectionP& s) { return s->GetSectionType() == sectionType; });
}

void SectionGroup::RemoveUnmatchedSections(int type)
{
    if (!HeaderMatchesSelection(type))
        RemoveAllSections();
}

// Takes the sections off the panel without destroying the loaded ones: the inspector's
// m_liveSections still holds them, and RebuildSections puts them back without reading their
// layouts again. The entries go too, so AddSection has to list the wanted sections before the next
// rebuild.
void SectionGroup::RemoveAllSections()
{
    for (const PISectionP& section : m_live) {
        // The controller is deactivated and the keyboard focus given up before the view leaves its
        // parent, so whatever these calls set off still finds the section in place.
        section->SetInserted(false);
        if (PISectionController* controller = section->GetController()) {
            controller->SetActivated(false);
            if (section->UI_HasKeyboardFocus())
                section->UI_LoseKeyboardFocus();
        }
        m_content->RemoveChild(section.get());
    }
    m_live.clear();
    m_entries.clear();
}

// Puts one section into the group in a fixed order: layout flags, controls, controller, model,
// insertion, activation. A controller may copy the section's control pointers when constructed, as
// the bitmap header's does, so the layout has to be loaded before CreateController. A section
// reused from an earlier selection comes with loaded set and keeps its controls and controller; it
// is only given its model again.
void SectionGroup::InsertInspectorSection(const PISectionP& section, int sectionType, bool loaded, bool last)
{
    if (!section || !m_inspector)
        return;
    section->SetVisible(true);
    section->SetLayoutBinding(kBindingKeepHeight);
    if (last) {
        section->SetLayoutBinding(section->GetOpened() ? kBindingStretch : kBindingKeepHeight);
        section->SetLastInGroup(true);
    } else {
        section->SetLastInGroup(false);
        // Undoes a stretch from an earlier selection in which this section was the last one.
        section->SetContentSize(section->GetOriginalContentSize());
    }
    if (!loaded) {
        // A layout that could not be used ends here. The section is then neither in this group nor
        // in m_liveSections, so the next rebuild that lists its type tries again with a new one.
        if (!m_inspector->LoadInspectorSection(section, sectionType))
            return;
        section->CreateController();
        section->ConnectControls();
    }
    const int modelID = section->GetModelID();
    // Sections that name the same model ID share one live model, cloned from the catalogue's
    // prototype when it is first needed. For ID 0 none is cloned. When no model is found the
    // controller is given null, so its methods have to allow for that.
    PIModel* model = m_inspector->GetLiveModel(modelID);
    if (!model && modelID != 0) {
        if (PIModel* prototype = m_inspector->GetRegisteredModel(modelID)) {
            m_inspector->AddModel(prototype->NewModel());
            model = m_inspector->GetLiveModel(modelID);
        }
    }
    // The manager is set before the controller receives the model, so the model can reach the
    // selection from then on.
    if (model)
        model->SetManager(m_inspector->GetManager());
    PISectionController* controller = section->GetController();
    if (controller)
        controller->SetModel(model);
    AddInspectorSection(section);
    section->SetInserted(true);
    if (controller)
        controller->SetActivated(true);
}

void SectionGroup::AddInspectorSection(const PISectionP& section)
{
    m_live.push_back(section);
    m_content->AppendChild(section);
}

PIModel* SectionGroup::UpdateModels(PIModel* skip)
{
    // Should reading a model lead back here, the inner call reads nothing and hands its argument
    // back.
    if (m_updatingModels)
        return skip;
    m_updatingModels = true;
    PIModel* answer = skip;
    // The loop runs over a copy, so it stays valid if a read changes the group; the copied
    // pointers also keep the sections alive until it ends.
    const std::vector<PISectionP> live = m_live;
    for (const PISectionP& section : live) {
        PISectionController* controller = section->GetController();
        if (!controller)
            continue;
        PIModel* model = controller->GetModel();
        // The skipped model is the one the header group has already read. Content sections sharing
        // another model each ask it to update; from RefreshUnderway a model can tell that these
        // requests belong to the same refresh.
        if (model && model != skip)
            model->UpdateModel();
        // The last controller's model is the answer, even when it is null or was skipped. For a
        // header group with one section, that is the model UpdateInspector hands on to the content
        // group.
        answer = model;
    }
    m_updatingModels = false;
    return answer;
}

void SectionGroup::UpdateInspectorSections()
{
    // This guard has its own flag, apart from the one in UpdateModels, so controls can still be
    // updated from within a model read.
    if (m_updatingSections)
        return;
    m_updatingSections = true;
    const std::vector<PISectionP> live = m_live;
    for (const PISectionP& section : live)
        if (PISectionController* controller = section->GetController())
            controller->UpdateInspector();
    m_updatingSections = false;
}

// With skipLast the sum is the room the other sections need, which ResizeLastSection subtracts
// from the height available. Each height is cut to a whole number before it is added: 30.7 counts
// as 30.
int SectionGroup::CalcHeight(bool skipLast) const
{
    int sum = 0;
    for (const PISectionP& section : m_live) {
        if (skipLast && section->IsLastInGroup())
            continue;
        const float height = section->GetOpened() ? section->CalcContentSize().y + kSectionChrome : kSectionChrome;
        sum += static_cast<int>(height);
    }
    return sum;
}

// Gives the last content section the height the others leave, but not less than its original
// content height. If 200 is left, the chrome is 22 and the original height 100, the content
// becomes 178. If just 110 is left it stays at 100, and an open section then makes the group
// scroll.
void SectionGroup::ResizeLastSection(const RectF& rect)
{
    const int sum = CalcHeight(true);
    for (const PISectionP& section : m_live) {
        if (!section->IsLastInGroup() || section->IsHeader())
            continue;
        const float remaining = rect.height - static_cast<float>(sum);
        const PointF original = section->GetOriginalContentSize();
        PointF size = original;
        if (remaining > kSectionChrome + original.y)
            size = {original.x, remaining - kSectionChrome};
        if (size.y < 0)
            size = original;
        section->SetContentSize(size);
        // The frame is corrected here once the section counts as fully open. Below 100 percent the
        // animation governs the height, and a closed section must keep to its header.
        if (section->GetOpenPercentage() >= 100 && section->GetFrame().height != size.y + kSectionChrome) {
            RectF frame = section->GetFrame();
            frame.height = size.y + kSectionChrome;
            section->SetFrame(frame);
        }
    }
}

void SectionGroup::SyncHeights()
{
    // The header group is sized to its own sections, so it takes no part in the stretching.
    if (m_isHeader || !m_inspector)
        return;
    const RectF local = m_inspector->UI_GetLocalRectF();
    // The content may use the inspector's height less the header's. It is made at least that tall,
    // and taller when the sections need more: with 500 available and sections adding up to 620 it
    // becomes 620, and the scroll bar shows.
    const float available = local.height - m_inspector->GetHeaderHeight();
    ResizeLastSection({0, 0, local.width, available});
    const RectF content = m_content->GetFrame();
    m_scroll->SetContentRect(
        {content.x, 0, content.width, std::max(available, static_cast<float>(CalcHeight(false)))});
}

// Stacks the sections from the top at the heights they report after their own layout, and returns
// the total. RebuildSections stores the header group's total as the header height, which the
// content group subtracts in SyncHeights, so the header has to be laid out first.
PointF SectionGroup::Layout(PointF point)
{
    float y = 0;
    for (const PISectionP& section : m_live) {
        section->Layout();
        const RectF frame = section->GetFrame();
        section->SetFrame({0, y, frame.width, section->GetLaidOutSize().y});
        y += section->GetLaidOutSize().y;
    }
    const float width = m_inspector ? m_inspector->GetFrame().width : point.x;
    m_scroll->SetContentRect({0, 0, width, y});
    // Comes after the content rectangle is set, since SyncHeights takes x and width from the
    // content's frame and settles the final height.
    if (!m_isHeader)
        SyncHeights();
    return {point.x, y};
}

void SectionGroup::UpdateSize(const RectF& rect)
{
    // Read once before the widths change, so the same answer applies to each section of this pass.
    // At a width of 300, a section that makes way for the bar gets 286.
    const bool scrollBar = m_scroll->IsVerticalScrollBarShown();
    float sum = 0;
    for (const PISectionP& section : m_live) {
        RectF frame = section->GetFrame();
        frame.width = rect.width - (section->IsNarrowForScrollBar() && scrollBar ? kScrollBarWidth : 0);
        section->SetFrame(frame);
        sum += frame.height;
    }
    // The header group gets just the height of its sections, at the top. The content group starts
    // below it and takes the rest, which is held at zero when the header already fills the panel.
    if (m_isHeader) {
        m_scroll->SetFrame({0, 0, rect.width, sum});
    } else {
        const float header = m_inspector ? m_inspector->GetHeaderHeight() : 0;
        m_scroll->SetFrame({0, header, rect.width, std::max(rect.height - header, 0.0f)});
    }
}

// The exception is the section whose own change led here; it is told apart by node ID, not by
// pointer. Sections that are already open are passed over.
void SectionGroup::OpenAllSections(ui::SectionView* except)
{
    // The copy keeps the loop valid whatever the callbacks of SetOpened do to the group, as they
    // run while it is underway.
    const std::vector<PISectionP> live = m_live;
    for (const PISectionP& section : live)
        if ((!except || section->GetNodeID() != except->GetNodeID()) && !section->GetOpened())
            section->SetOpened(true);
}

void SectionGroup::CloseAllSections(ui::SectionView* except)
{
    const std::vector<PISectionP> live = m_live;
    for (const PISectionP& section : live)
        if ((!except || section->GetNodeID() != except->GetNodeID()) && section->GetOpened())
            section->SetOpened(false);
}

// ---------------------------------------------------------------------------
// PropertyInspector: catalogue

PropertyInspector::PropertyInspector(PIManager* manager)
    : m_manager(manager), m_panel(manager ? manager->GetPanel() : nullptr)
{
    SetVisible(true);
    // The Text menu reads and sets rich text through the panel's conversions.
    InstallRichTextStyleServices();
    // A control knows it sits in an idle inspector by the first section
    // around it.
    CPlayerVersionUIEnable::SetInspectorIdleQuery([](nubraui::ui::UI_SubView* view) {
        // The search starts at the control's parent and climbs to the nearest section; a control
        // outside any section does not count as idle. The lambda captures nothing, so the
        // installed query does not depend on the lifetime of this inspector.
        auto* node = dynamic_cast<nubraui::controls::UI_View*>(view);
        for (node = node ? node->GetParentView() : nullptr; node; node = node->GetParentView())
            if (auto* section = dynamic_cast<PISection*>(node))
                return section->GetInspector() && section->GetInspector()->IsIdle();
        return false;
    });
    // Both callbacks capture this and are given to each new section in HookupInspectorSection, so
    // no section may report an open-state change once the inspector is gone.
    m_openChanged = std::make_shared<ui::SectionView::OpenStateCallback>(
        [this](ui::SectionView* view, bool opened, bool modifier) { OnSectionOpenStateChanged(view, opened, modifier); });
    m_openFinished = std::make_shared<ui::SectionView::OpenStateCallback>(
        [this](ui::SectionView* view, bool opened, bool modifier) {
            OnSectionOpenStateChangeFinished(view, opened, modifier);
        });
}

PropertyInspector::~PropertyInspector()
{
    // The manager is told first, while the inspector is still whole. The groups follow, because
    // their destructors deactivate sections and detach views from this inspector. Sections are
    // released before models, since controllers hold bare pointers to the models.
    if (m_manager)
        m_manager->PropertyInspectorDestroyed(this);
    m_headerGroup = nullptr;
    m_contentGroup = nullptr;
    m_groups.clear();
    m_liveSections.clear();
    m_liveModels.clear();
    for (auto& section : m_sections)
        section.reset();
    for (auto& model : m_models)
        model.reset();
}

void PropertyInspector::AddSectionClass(SectionMaker maker)
{
    // Empty makers are refused here, so the register functions can call each entry without testing
    // it.
    if (maker)
        AddedSections().push_back(std::move(maker));
}

void PropertyInspector::AddModelClass(ModelMaker maker)
{
    if (maker)
        AddedModels().push_back(std::move(maker));
}

void PropertyInspector::ClearAddedClasses()
{
    // Empties the lists only; a catalogue that is already registered keeps the classes it took
    // from them.
    AddedSections().clear();
    AddedModels().clear();
}

// Fills the model slots with prototypes. Added classes are placed first and mark their slots, and
// the later steps test the mark. The direct assignments do not set it, so each built-in model
// needs an ID of its own: a second one with the same ID would take the first one's place.
void PropertyInspector::RegisterModels()
{
    // The catalogue's model classes come with their sections; the slots of
    // those not built yet stay empty.
    // A class filed later takes the slot of a built-in one (the first filed
    // for a slot wins).
    std::array<bool, kModelSlots> filed{};
    for (const ModelMaker& make : AddedModels()) {
        std::unique_ptr<PIModel> model = make();
        if (!model)
            continue;
        const int id = model->GetModelID();
        // The range is tested before the ID is used as an index; a model whose ID lies outside it
        // is dropped.
        if (id >= 0 && id < kModelSlots && !filed[static_cast<size_t>(id)]) {
            m_models[static_cast<size_t>(id)] = std::move(model);
            filed[static_cast<size_t>(id)] = true;
        }
    }
    if (!filed[PIPositionModel::kModelID])
        m_models[PIPositionModel::kModelID] = std::make_unique<PIPositionModel>();
    // The document's model and the empty one.
    if (!filed[PINoneModel::kModelID])
        m_models[PINoneModel::kModelID] = std::make_unique<PINoneModel>();
    if (!filed[PIDocumentModel::kModelID])
        m_models[PIDocumentModel::kModelID] = std::make_unique<PIDocumentModel>();
    FileStageObjectModels(m_models, filed);
    // The tools' models.
    if (ToolSide().fileModels)
        ToolSide().fileModels(m_models, filed);
    // The frame sections' model.
    if (!filed[PIFrameModel::kModelID])
        m_models[PIFrameModel::kModelID] = std::make_unique<PIFrameModel>();
    // The symbol instance model of the instance header and options sections,
    // the compiled clip's and the video's.
    if (!filed[PISymbolModel::kModelID])
        m_models[PISymbolModel::kModelID] = std::make_unique<PISymbolModel>();
    if (!filed[PISWFModel::kModelID])
        m_models[PISWFModel::kModelID] = std::make_unique<PISWFModel>();
    if (!filed[PIVideoEmbedModel::kModelID])
        m_models[PIVideoEmbedModel::kModelID] = std::make_unique<PIVideoEmbedModel>();
    // The component parameters model.
    if (!filed[PIComponentModel::kModelID])
        m_models[PIComponentModel::kModelID] = std::make_unique<PIComponentModel>();
    // The classic text sections' model.
    if (!filed[PITextModel::kModelID])
        m_models[PITextModel::kModelID] = std::make_unique<PITextModel>();
    // The rich text sections' model (one working model, Instance()).
    if (!filed[PITextVeldsparModel::kModelID])
        m_models[PITextVeldsparModel::kModelID] = std::make_unique<PITextVeldsparModel>();
    // The motion tween sections' model.
    if (!filed[PIMotionTweenModel::kModelID])
        m_models[PIMotionTweenModel::kModelID] = std::make_unique<PIMotionTweenModel>();
    // The filter section's model.
    if (!filed[PIFilterMainModel::kModelID])
        m_models[PIFilterMainModel::kModelID] = std::make_unique<PIFilterMainModel>();
    // The colour effect, display and 3D sections' models.
    if (!filed[PIColorStyleModel::kModelID])
        m_models[PIColorStyleModel::kModelID] = std::make_unique<PIColorStyleModel>();
    if (!filed[PICompositionModel::kModelID])
        m_models[PICompositionModel::kModelID] = std::make_unique<PICompositionModel>();
    if (!filed[PI3DModel::kModelID])
        m_models[PI3DModel::kModelID] = std::make_unique<PI3DModel>();
}

// Works like RegisterModels, for section classes. The slot is the section type, and the containers
// are filled by walking the slots upwards, so the type number also decides a content section's
// place in the panel: type 18 comes above type 62.
void PropertyInspector::RegisterSections()
{
    // The catalogue's section classes; the slots of those not built yet stay
    // empty and their sections are not shown.
    std::array<bool, kSectionSlots> filed{};
    for (const SectionMaker& make : AddedSections()) {
        PISectionP section = make();
        if (!section)
            continue;
        const int type = section->GetSectionType();
        if (type >= 0 && type < kSectionSlots && !filed[static_cast<size_t>(type)]) {
            m_sections[static_cast<size_t>(type)] = std::move(section);
            filed[static_cast<size_t>(type)] = true;
        }
    }
    if (!filed[PIPositionSection::kSectionType])
        m_sections[PIPositionSection::kSectionType] = PISection::Make<PIPositionSection>();
    // The document's sections and the empty header.
    if (!filed[PINoneHeaderSection::kSectionType])
        m_sections[PINoneHeaderSection::kSectionType] = PISection::Make<PINoneHeaderSection>();
    if (!filed[PIDocumentPropertiesSection::kSectionType])
        m_sections[PIDocumentPropertiesSection::kSectionType] = PISection::Make<PIDocumentPropertiesSection>();
    if (!filed[PIDocumentHeaderSection::kSectionType])
        m_sections[PIDocumentHeaderSection::kSectionType] = PISection::Make<PIDocumentHeaderSection>();
    if (!filed[PIDocumentPlayerSection::kSectionType])
        m_sections[PIDocumentPlayerSection::kSectionType] = PISection::Make<PIDocumentPlayerSection>();
    if (!filed[PIDocumentSWFHistorySection::kSectionType])
        m_sections[PIDocumentSWFHistorySection::kSectionType] = PISection::Make<PIDocumentSWFHistorySection>();
    FileStageObjectSections(m_sections, filed);
    // The tools' sections.
    if (ToolSide().fileSections)
        ToolSide().fileSections(m_sections, filed);
    // The frame sections: header, label, tween and sound.
    if (!filed[PIFrameHeaderSection::kSectionType])
        m_sections[PIFrameHeaderSection::kSectionType] = PISection::Make<PIFrameHeaderSection>();
    if (!filed[PIFrameLabelSection::kSectionType])
        m_sections[PIFrameLabelSection::kSectionType] = PISection::Make<PIFrameLabelSection>();
    if (!filed[PIFrameTweenSection::kSectionType])
        m_sections[PIFrameTweenSection::kSectionType] = PISection::Make<PIFrameTweenSection>();
    if (!filed[PIFrameSoundSection::kSectionType])
        m_sections[PIFrameSoundSection::kSectionType] = PISection::Make<PIFrameSoundSection>();
    // The symbol instance header, the button and graphic options, the
    // compiled clip and video headers.
    if (!filed[PISymbolHeaderSection::kSectionType])
        m_sections[PISymbolHeaderSection::kSectionType] = PISection::Make<PISymbolHeaderSection>();
    if (!filed[PISymbolButtonInteractionSection::kSectionType])
        m_sections[PISymbolButtonInteractionSection::kSectionType] = PISection::Make<PISymbolButtonInteractionSection>();
    if (!filed[PISymbolGraphicInteractionSection::kSectionType])
        m_sections[PISymbolGraphicInteractionSection::kSectionType] =
            PISection::Make<PISymbolGraphicInteractionSection>();
    if (!filed[PISWFHeaderSection::kSectionType])
        m_sections[PISWFHeaderSection::kSectionType] = PISection::Make<PISWFHeaderSection>();
    if (!filed[PIVideoEmbedHeaderSection::kSectionType])
        m_sections[PIVideoEmbedHeaderSection::kSectionType] = PISection::Make<PIVideoEmbedHeaderSection>();
    // The component parameters.
    if (!filed[PIComponentParametersSection::kSectionType])
        m_sections[PIComponentParametersSection::kSectionType] = PISection::Make<PIComponentParametersSection>();
    // The classic text header, character, paragraph and options sections.
    FileMotionTweenSection<PITextHeaderSection>(m_sections, filed);
    FileMotionTweenSection<PITextFontSection>(m_sections, filed);
    FileMotionTweenSection<PITextFormatSection>(m_sections, filed);
    FileMotionTweenSection<PITextLinkageSection>(m_sections, filed);
    // The rich text header and body sections.
    FileMotionTweenSection<PIVeldsparHeaderSection>(m_sections, filed);
    FileMotionTweenSection<PIVeldsparCharacterSection>(m_sections, filed);
    FileMotionTweenSection<PIVeldsparAdvCharacterSection>(m_sections, filed);
    FileMotionTweenSection<PIVeldsparParagraphSection>(m_sections, filed);
    FileMotionTweenSection<PIVeldsparAdvParagraphSection>(m_sections, filed);
    FileMotionTweenSection<PIVeldsparContainerSection>(m_sections, filed);
    if (!filed[PISymbol3DPositionSection::kSectionType])
        m_sections[PISymbol3DPositionSection::kSectionType] = PISection::Make<PISymbol3DPositionSection>();
    if (!filed[PIColorStyleSection::kSectionType])
        m_sections[PIColorStyleSection::kSectionType] = PISection::Make<PIColorStyleSection>();
    if (!filed[PISymbolCompositionSection::kSectionType])
        m_sections[PISymbolCompositionSection::kSectionType] = PISection::Make<PISymbolCompositionSection>();
    if (!filed[FilterSection::kSectionType])
        m_sections[FilterSection::kSectionType] = PISection::Make<FilterSection>();
    // The motion tween sections: header, ease, rotation, path and options.
    FileMotionTweenSection<PIMotionTweenHeaderSection>(m_sections, filed);
    FileMotionTweenSection<PIMotionTweenEaseSection>(m_sections, filed);
    FileMotionTweenSection<PIMotionTweenRotationSection>(m_sections, filed);
    FileMotionTweenSection<PIMotionTweenPathSection>(m_sections, filed);
    FileMotionTweenSection<PIMotionTweenOptionsSection>(m_sections, filed);
}

PISection* PropertyInspector::GetRegisteredSection(int sectionType) const
{
    // The result is a prototype that the catalogue owns; the section shown is made with its
    // NewSection. A type outside the slots and an empty slot both give null.
    if (sectionType < 0 || sectionType >= kSectionSlots)
        return nullptr;
    return m_sections[static_cast<size_t>(sectionType)].get();
}

PIModel* PropertyInspector::GetRegisteredModel(int modelID) const
{
    if (modelID < 0 || modelID >= kModelSlots)
        return nullptr;
    return m_models[static_cast<size_t>(modelID)].get();
}

// ---------------------------------------------------------------------------
// Building and switching

SectionGroup* PropertyInspector::FindGroup(int id) const
{
    for (const auto& group : m_groups)
        if (group->GetID() == id)
            return group.get();
    return nullptr;
}

// Asks the prototypes in the catalogue, so the answer is false for each type until
// RegisterSections has run.
bool PropertyInspector::HasSectionsFor(int selectionType) const
{
    return std::any_of(m_sections.begin(), m_sections.end(), [&](const PISectionP& section) {
        return section && section->SectionSupportsSelectionType(selectionType);
    });
}

// Builds the catalogue and then the first set of sections from it. Each prototype is given the
// inspector before it is asked about the selection type, so that its answer can take the current
// selection into account.
void PropertyInspector::CreateControlsContainer()
{
    RegisterModels();
    RegisterSections();
    for (int type = 0; type < kSectionSlots; ++type) {
        PISection* prototype = m_sections[static_cast<size_t>(type)].get();
        if (!prototype)
            continue;
        prototype->SetInspector(this);
        if (prototype->SectionSupportsSelectionType(m_selectionType))
            AddSection(prototype->GetSectionType(), prototype->IsHeader() ? -1 : 0);
    }
    // The header is rebuilt before the content, because its height decides where the content group
    // starts.
    if (SectionGroup* header = FindGroup(0)) {
        m_headerGroup = header;
        RebuildSections(header);
    }
    RebuildSections(m_contentGroup);
}

// The group ID is the argument plus one: -1 gives group 0, the header, and 0 gives group 1, the
// content. A group is made at its first use and then kept for later selections.
void PropertyInspector::AddSection(int sectionType, int headerArgument)
{
    const int id = headerArgument + 1;
    SectionGroup* group = FindGroup(id);
    if (!group) {
        m_groups.push_back(std::make_unique<SectionGroup>(id, this, id == 0));
        group = m_groups.back().get();
    }
    // The content group is remembered here, whereas callers look the header group up afterwards
    // with FindGroup(0).
    if (!group->IsHeader()) {
        m_contentGroup = group;
        m_contentGroupID = id;
    }
    group->AddEntry({sectionType, group->IsHeader()});
}

void PropertyInspector::SetSelectionType(int type)
{
    if (type != m_selectionType) {
        m_selectionType = type;
        UpdateControlsContainer(type);
        return;
    }
    // With an unchanged type there is normally nothing to do. For these types the supported
    // sections can differ between two selections of the same type, so the prototypes are asked
    // again and compared with what is shown.
    if (type != kSelectionTypeMovieClip && type != kSelectionTypeCompiledClip && type != kSelectionTypeComponent &&
        type != kSelectionTypeMixed && type != kSelectionTypeMixedSymbols)
        return;
    for (int sectionType = 0; sectionType < kSectionSlots; ++sectionType) {
        PISection* prototype = m_sections[static_cast<size_t>(sectionType)].get();
        if (!prototype || prototype->IsHeader())
            continue;
        const bool listed = m_contentGroup && m_contentGroup->SectionTypeListed(sectionType);
        // One difference is enough: the whole content is rebuilt and the walk ends.
        if (prototype->SectionSupportsSelectionType(type) != listed) {
            UpdateControlsContainer(type);
            return;
        }
    }
}

// Replaces the content sections and keeps the header when it serves the new type as well. A kept
// header is still listed in its group, so header prototypes are then passed over; adding them
// again would list the header twice.
void PropertyInspector::UpdateControlsContainer(int type)
{
    if (m_headerGroup)
        m_headerGroup->RemoveUnmatchedSections(type);
    if (m_contentGroup)
        m_contentGroup->RemoveAllSections();
    // Asked after RemoveUnmatchedSections, which has emptied the group if the header did not
    // match; the answer is therefore true just when the old header is still shown.
    const bool headerKept = m_headerGroup && m_headerGroup->HeaderMatchesSelection(type);
    for (int sectionType = 0; sectionType < kSectionSlots; ++sectionType) {
        PISection* prototype = m_sections[static_cast<size_t>(sectionType)].get();
        if (!prototype || !prototype->SectionSupportsSelectionType(type))
            continue;
        if (prototype->IsHeader() && headerKept)
            continue;
        prototype->SetInspector(this);
        AddSection(prototype->GetSectionType(), prototype->IsHeader() ? -1 : 0);
    }
    if (headerKept) {
        RebuildSections(m_contentGroup);
        return;
    }
    // AddSection may have created the header group in the loop above, hence the new lookup.
    m_headerGroup = FindGroup(0);
    if (m_headerGroup)
        RebuildSections(m_headerGroup);
    RebuildSections(m_contentGroup);
}

// Turns a group's entries into shown sections. A section loaded for an earlier selection is
// reused; otherwise a new one is made from the prototype, and an entry with neither is passed
// over. Without a group there is only a redraw.
void PropertyInspector::RebuildSections(SectionGroup* group)
{
    if (!group) {
        Redraw();
        return;
    }
    const std::vector<SectionGroup::Entry> entries = group->GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int type = entries[i].sectionType;
        PISectionP section;
        bool loaded = false;
        if (auto live = m_liveSections.find(type); live != m_liveSections.end()) {
            section = live->second;
            loaded = true;
        } else if (PISection* prototype = GetRegisteredSection(type)) {
            section = prototype->NewSection();
            if (!section)
                continue;
            section->SetInspector(this);
            // The stored open state has to be known before insertion, which chooses the last
            // section's layout binding by it.
            HookupInspectorSection(section);
        } else {
            continue;
        }
        // With three content entries, the one at index 2 is marked last. Header sections are not
        // marked, so they are not stretched.
        InsertInspectorSection(group, section, type, loaded, !group->IsHeader() && i + 1 == entries.size());
    }
    // A last entry whose layout could not serve is left out: the last
    // section shown takes the room left instead.
    if (!group->IsHeader() && !group->GetLiveSections().empty()) {
        const PISectionP& shownLast = group->GetLiveSections().back();
        if (!shownLast->IsLastInGroup()) {
            shownLast->SetLayoutBinding(shownLast->GetOpened() ? kBindingStretch : kBindingKeepHeight);
            shownLast->SetLastInGroup(true);
        }
    }
    const RectF panelRect = m_panel ? m_panel->UI_GetLocalRectF() : UI_GetLocalRectF();
    // The widths have to be set before Layout, which takes the inspector's width and the sections'
    // widths as it finds them.
    UpdateSize(panelRect);
    const float width = GetFrame().width;
    const PointF size = group->Layout({width > 0 ? width : 0, m_headerHeight});
    m_layoutSize = size;
    // The content group's position and available height follow from this value, so it has to be
    // stored before that group is rebuilt.
    if (group->IsHeader())
        m_headerHeight = size.y;
    Redraw();
    group->SyncHeights();
}

void PropertyInspector::InsertInspectorSection(SectionGroup* group, const PISectionP& section, int sectionType,
                                               bool loaded, bool last)
{
    if (group)
        group->InsertInspectorSection(section, sectionType, loaded, last);
}

std::u16string PropertyInspector::OpenStateKey(const PISection& section)
{
    // A layout named piAccessibility gives the key InspectorSectionpiAccessibility. Renaming a
    // layout therefore loses the open state stored for it.
    return std::u16string(u"InspectorSection") + section.GetLayoutName();
}

void PropertyInspector::HookupInspectorSection(const PISectionP& section)
{
    const std::u16string key = OpenStateKey(*section);
    const int open = kestoprocore::KSPreferences::GetProfileInt(kPrefsSection, key.c_str(),
                                                                section->GetDefaultIsOpen() ? 1 : 0);
    // The stored state is applied before the callbacks are registered, so restoring it neither
    // runs the animation nor writes the preference again.
    section->SetOpened(open != 0);
    section->NotifyWhenOpenStateChanged(m_openChanged);
    section->NotifyWhenOpenStateChangeFinished(m_openFinished);
}

bool PropertyInspector::LoadInspectorSection(const PISectionP& section, int sectionType)
{
    // Without a resource manager the answer is true before anything is built: the section is shown
    // without controls from a layout and is not filed for reuse.
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (!resources)
        return true;
    PISection* prototype = GetRegisteredSection(sectionType);
    const std::string name = revozodod::utility::UTF16to8(prototype ? prototype->GetLayoutName() : u"");
    try {
        std::vector<std::uint8_t> bytes;
        // The prototype's layout name is also the name of the xml resource.
        resources->GetBinary(name, "xml", bytes);
        nubraui::ui::UI_NodeBuilder builder(std::string(bytes.begin(), bytes.end()), name);
        nubraui::ui::UI_ControlIdMap controls;
        UI_ViewP root = builder.Build(nullptr, controls, &PISection::InstantiateCustomControl);
        SetSectionName(builder, *section, controls);
        const RectF frame = root->GetFrame();
        // Two sizes are kept because stretching and animation change the content size; the
        // original one is what InsertInspectorSection and ResizeLastSection go back to.
        section->SetContentSize({frame.width, frame.height});
        section->SetOriginalContentSize({frame.width, frame.height});
        // The controls are looked up before the root view is attached, so when a lookup throws,
        // nothing of this layout has been added to the content view.
        section->InitControls(builder, controls);
        section->SetFrame(frame);
        section->GetContentView()->SetFrame(frame);
        section->GetContentView()->AppendChild(root);
    } catch (const std::exception& e) {
        // A layout that is missing, unreadable or lacks a control its section
        // looks up: that section is left out, the others build.
        std::string why = e.what();
        // For a failed control lookup the trace line names the control's ID instead of the
        // exception's own text, which shows what the layout lacks.
        if (why.find("InvalidTypeConversion") != std::string::npos)
            why = "no control \"" + nubraui::ui::LastInvalidTypeConversionID() + "\" of the expected kind";
        const std::string line = "Properties panel: the section layout \"" + name + "\" is not used: " + why;
        SketchUtilities::AppendMessageToTrace(revozodod::utility::UTF8to16(line).c_str());
        return false;
    }
    // Reached only when the build succeeded, so a section whose layout failed is not reused.
    AddInspectorSection(section);
    return true;
}

void PropertyInspector::AddInspectorSection(const PISectionP& section)
{
    if (section)
        m_liveSections[section->GetSectionType()] = section;
}

PISectionP PropertyInspector::AcquireInspectorSection(int sectionType) const
{
    auto it = m_liveSections.find(sectionType);
    return it == m_liveSections.end() ? nullptr : it->second;
}

void PropertyInspector::AddModel(std::unique_ptr<PIModel> model)
{
    if (!model)
        return;
    const int id = model->GetModelID();
    // A live model is not replaced, because controllers already hold bare pointers to it; a second
    // model with the same ID is destroyed on return.
    if (!m_liveModels.count(id))
        m_liveModels[id] = std::move(model);
}

PIModel* PropertyInspector::GetLiveModel(int modelID) const
{
    auto it = m_liveModels.find(modelID);
    return it == m_liveModels.end() ? nullptr : it->second.get();
}

void PropertyInspector::SetSectionName(nubraui::ui::UI_NodeBuilder&, PISection& section,
                                       nubraui::ui::UI_ControlIdMap& controls)
{
    // The layout itself supplies the section's title, in a static text with this ID.
    if (auto label = std::dynamic_pointer_cast<nubraui::controls::UI_StaticText>(tarvel::GetNodeForID(controls, "UI_ViewName")))
        section.SetLabel(label->GetText());
    else
        section.SetLabel(u"default section name");
}

namespace {

// Numbers given out so far; the next variable holds the number now running, 0 for none. If refresh
// 7 sets off another, that one is 8, then 7 is underway again, and the next new refresh is 9. A
// number is not given out twice, so a model can compare it with the one at its last read.
std::uint64_t refreshesNumbered = 0;
std::uint64_t refreshUnderway = 0;
bool sectionsShareModelReads = true;

} // namespace

// Numbers a refresh for as long as it runs and gives the one it
// interrupted its number back after.
PropertyInspector::RefreshScope::RefreshScope() : m_outer(refreshUnderway)
{
    refreshUnderway = ++refreshesNumbered;
}

PropertyInspector::RefreshScope::~RefreshScope()
{
    refreshUnderway = m_outer;
}

std::uint64_t PropertyInspector::RefreshUnderway()
{
    return refreshUnderway;
}

void PropertyInspector::SetSectionsShareModelReads(bool on)
{
    sectionsShareModelReads = on;
}

bool PropertyInspector::SectionsShareModelReads()
{
    return sectionsShareModelReads;
}

// Refreshes the models and then the controls for the current selection. Nothing happens during
// playback, while updates are suspended, or during a drag whose tool asks for that; the panel then
// keeps what it showed until a later call.
void PropertyInspector::UpdateInspector()
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    if (view && (view->Playing() || PIManager::TimelinePlays(view)))
        return;
    if (m_updatesSuspended)
        return;
    if (CKestoToolManager* tools = CKestoToolManager::GetInstance())
        if (TOOL* tool = tools->GetActiveTool(); tool && tool->DragInProgress(view) && tool->DragInProgressSuppressesPI(view))
            return;
    // Set before any model or control is updated, so the idle query installed in the constructor
    // already gives the new answer during this refresh.
    m_idle = !view || m_selectionType == kSelectionTypeNone;
    ++m_refreshes;
    // Lives until the function returns, so the model reads and the control updates run under the
    // same number.
    const RefreshScope refresh;
    // Both groups' models are read before any section updates its controls, so sections do not
    // show a mix of old and new values. The header's model is passed on so that the content group
    // does not read it a second time.
    PIModel* headerModel = m_headerGroup ? m_headerGroup->UpdateModels(nullptr) : nullptr;
    if (m_contentGroup)
        m_contentGroup->UpdateModels(headerModel);
    if (m_headerGroup)
        m_headerGroup->UpdateInspectorSections();
    if (m_contentGroup)
        m_contentGroup->UpdateInspectorSections();
    UpdateSize(UI_GetLocalRectF());
    Redraw();
    // The panel draws the inspector: it shows the new state only when it
    // is drawn again itself.
    if (m_panel)
        m_panel->UI_Invalidate();
}

std::u16string PropertyInspector::GetHelpID() const
{
    // A negative type gets the plugin tool's page. Types without a case, such as 10 or 17, fall
    // through to the general tools page.
    if (m_selectionType < 0)
        return u"HELPID_TOOL_PLUGIN";
    switch (m_selectionType) {
    case 0: return u"HELPID_PI";
    case 1: return u"HELPID_PI_MOVIECLIP";
    case 2: return u"HELPID_PI_BUTTON";
    case 3: return u"HELPID_PI_GRAPHIC";
    case 4: return u"HELPID_PI_SHAPE";
    case 5: return u"HELPID_PI_DOCUMENT";
    case 6:
    case 25: return u"HELPID_PI_FRAME";
    case 7: return u"HELPID_PI_GROUP";
    case 8: return u"HELPID_PI_SWF";
    case 9: return u"HELPID_PI_TEXT";
    case 12: return u"HELPID_PI_COMPONENT";
    case 13: return u"HELPID_PI_BITMAP";
    case 14: return u"HELPID_PI_MIXED";
    case 15: return u"HELPID_PI_SHAPERECTANGLE";
    case 16: return u"HELPID_PI_SHAPEOVAL";
    case 19: return u"HELPID_PI_DRAWINGOBJECT";
    case 20: return u"HELPID_PI_VIDEOEMBEDDED";
    case 21: return u"HELPID_PI_MOTIONTWEEN";
    case 26: return u"HELPID_PI_SYMBOL";
    case 27: return u"HELPID_TOOL_RECTANGLE";
    case 28: return u"HELPID_TOOL_OVAL";
    case 29: return u"HELPID_TOOL_BRUSH";
    case 30: return u"HELPID_TOOL_PEN";
    case 31: return u"HELPID_TOOL_TEXT";
    case 32: return u"HELPID_TOOL_LINE";
    case 33: return u"HELPID_TOOL_PRIMATIVERECTANGLE";
    case 34: return u"HELPID_TOOL_PRIMATIVEOVAL";
    case 35: return u"HELPID_TOOL_PENCIL";
    case 36: return u"HELPID_TOOL_PAINTBUCKET";
    case 37: return u"HELPID_TOOL_INKBOTTLE";
    case 38: return u"HELPID_TOOL_PROCEDURAL";
    case 39: return u"HELPID_TOOL_SPRAYBRUSH";
    case 40: return u"HELPID_PI_MAGICWAND";
    default: return u"HELPID_PI_TOOLS";
    }
}

// ---------------------------------------------------------------------------
// Layout and animation

void PropertyInspector::SetAnimationClock(std::shared_ptr<PIAnimationClock> clock)
{
    // A null clock puts the steady one back, so the animation can use the stored clock without a
    // test.
    AnimationClock() = clock ? std::move(clock) : std::make_shared<SteadyAnimationClock>();
}

// Eases from 0 to the full height, slowly at both ends and fastest in the middle. For a height of
// 64, a quarter of the time gives 32 * 2^-5 = 1, half gives 32, and three quarters give 32 * (2 -
// 2^-5) = 63. The two tests ahead of the curve give exact ends, which the exponentials only
// approach.
float PropertyInspector::EaseHeight(float elapsed, float height)
{
    if (elapsed <= 0)
        return 0;
    if (elapsed >= kAnimationMilliseconds)
        return height;
    const float x = elapsed / (kAnimationMilliseconds / 2);
    if (x < 1)
        return height / 2 * std::pow(2.0f, 10 * (x - 1));
    return height / 2 * (2 - std::pow(2.0f, -10 * (x - 1)));
}

// Lays out the content group alone, leaving the header height as RebuildSections stored it. It
// runs at each animation step, so the sections below the moving one shift along with it.
void PropertyInspector::LayoutContentGroup()
{
    if (!m_contentGroup)
        return;
    const float width = GetFrame().width;
    m_layoutSize = m_contentGroup->Layout({width > 0 ? width : 0, m_headerHeight});
    Redraw();
}

void PropertyInspector::ForceCollapseSectionsRebuild()
{
    LayoutContentGroup();
}

void PropertyInspector::OnSectionOpenStateChanged(ui::SectionView* view, bool opened, bool modifier)
{
    // Returns only when this section's animation is over. With the modifier, the other content
    // sections follow after that, each brought to the same state.
    OnSingleSectionOpenStateChanged(view, opened);
    if (!modifier || !m_contentGroup)
        return;
    if (opened)
        m_contentGroup->OpenAllSections(view);
    else
        m_contentGroup->CloseAllSections(view);
}

void PropertyInspector::OnSectionOpenStateChangeFinished(ui::SectionView* view, bool opened, bool)
{
    // Scrolling waits until the opening has finished, because the section's frame has its full
    // height only then.
    if (opened)
        ScrollIntoView(view);
}

// Stores the new state and plays the animation in a loop that does not return until it is done,
// then sets the final sizes. Views that are not inspector sections are ignored.
void PropertyInspector::OnSingleSectionOpenStateChanged(ui::SectionView* view, bool opened)
{
    PISection* section = AsPISection(view);
    if (!section)
        return;
    // The content is kept 2 narrower than the inspector: in a frame of 300 it may be at most 298
    // wide.
    const float available = std::max(GetFrame().width, 0.0f) - 2;
    const std::u16string key = OpenStateKey(*section);
    kestoprocore::KSPreferences::WriteProfileInt(kPrefsSection, key.c_str(), opened ? 1 : 0);
    PointF target = section->CalcContentSize();
    if (target.x > available)
        target.x = available;
    const float height = target.y;

    PIAnimationClock& clock = *AnimationClock();
    // The loop ends by the clock alone, so one set through SetAnimationClock has to advance
    // between calls, or this never returns.
    const unsigned start = clock.GetTickCount();
    for (;;) {
        const float elapsed = static_cast<float>(clock.GetTickCount() - start);
        if (elapsed > kAnimationMilliseconds)
            break;
        const float eased = EaseHeight(elapsed, height);
        if (opened) {
            section->SetContentSize({target.x, eased});
            // The percentage runs 10 ahead of the eased height: half the height gives 60, and
            // values near the end pass 100. Closing subtracts 10 instead, so half gives 40, and
            // the result is held at 0. A section without height goes straight to its end value,
            // which avoids a division by zero.
            section->SetOpenPercentage(height > 0 ? static_cast<int>(eased / height * 100 + 10) : 100);
        } else {
            const float value = height - eased;
            section->SetAnimatedCollapsedSize({target.x, value});
            section->SetOpenPercentage(height > 0 ? std::max(0, static_cast<int>(value * 100 / height - 10)) : 0);
        }
        LayoutContentGroup();
    }
    // The last step taken can fall short of the full time, so the end state is set outright.
    if (opened) {
        section->SetOpenPercentage(100);
        section->SetContentSize(target);
    } else {
        section->SetOpenPercentage(0);
        section->SetAnimatedCollapsedSize({target.x, 0});
    }
    LayoutContentGroup();
    // The changed height can make the scroll bar come or go, so the widths are worked out again
    // after the layout.
    UpdateSize(UI_GetLocalRectF());
    // The last section stretches while it is open; closed, it has to keep the height of its
    // header.
    if (section->IsLastInGroup())
        section->SetLayoutBinding(opened ? kBindingStretch : kBindingKeepHeight);
}

void PropertyInspector::ScrollIntoView(ui::SectionView* view)
{
    if (!view)
        return;
    // A section's parent is the group's content view, and that view's parent is the scroll view.
    // The section's frame is relative to the content, so it can be passed on unchanged; a view
    // placed elsewhere is left alone.
    UI_View* parent = view->GetParentView();
    auto* scroll = dynamic_cast<PIGroupScrollView*>(parent ? parent->GetParentView() : nullptr);
    if (scroll)
        scroll->ScrollIntoView(view->GetFrame());
}

void PropertyInspector::ScrollRectIntoView(ui::SectionView* view, const RectF& rect)
{
    UI_View* parent = view ? view->GetParentView() : nullptr;
    if (!parent)
        return;
    // The rectangle comes in root coordinates and is moved into those of the content view: with
    // the content at y 120, a rectangle at y 300 becomes 180.
    const RectF origin = parent->GetRootFrame();
    auto* scroll = dynamic_cast<PIGroupScrollView*>(parent->GetParentView());
    if (scroll)
        scroll->ScrollIntoView({rect.x - origin.x, rect.y - origin.y, rect.width, rect.height});
}

void PropertyInspector::UI_SizeChanged()
{
    UpdateSize(UI_GetLocalRectF());
    Redraw();
    // The panel draws the inspector: it shows the new state only when it
    // is drawn again itself.
    if (m_panel)
        m_panel->UI_Invalidate();
}

void PropertyInspector::UpdateSize(const RectF& rect)
{
    const RectF frame = GetFrame();
    // The frame is set only when the size differs. If that reports a size change, UI_SizeChanged
    // comes back here with the same size, and the test stops the repetition.
    if (frame.width != rect.width || frame.height != rect.height)
        SetFrame({frame.x, frame.y, rect.width, rect.height});
    // Both groups are resized even when the frame has not changed, since section heights and the
    // scroll bar can change on their own.
    if (m_headerGroup)
        m_headerGroup->UpdateSize(rect);
    if (m_contentGroup)
        m_contentGroup->UpdateSize(rect);
}

} // namespace tarvel

namespace tarvel {

bool PropertyInspector::UI_GetHostOriginOnScreen(nubraui::ui::PointF& origin) const
{
    if (!m_panel)
        return false;
    // The screen's zero point in panel coordinates, negated, is the panel's origin on the screen:
    // a panel at (200, 150) sees it at (-200, -150). Without a panel the answer is false and the
    // origin is left untouched.
    const nubraui::ui::PointF local = m_panel->UI_GlobalToLocal({0, 0});
    origin = {-local.x, -local.y};
    return true;
}

} // namespace tarvel
