/*
 * Ties together the filter lists of the selected objects, the property tree of the motion object
 * and the rows of the section. SynchronizeToCurrentSelection loads the motion and BuildRows walks
 * it into rows, noting in m_rowOffsets how far row numbers lag behind node numbers; FindProperty
 * uses that to get from a row back to its property. A value edit goes through PreSetPropertyValue,
 * SetPropertyValue and PostSetPropertyValue. Structural edits change the motion, write it to the
 * selection and only then call RebuildTree, which reads the object back, so a rebuild before the
 * write would lose the edit.
 */
#include "TarvelPanels/FilterSection.h"

#include <cmath>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyContainer.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "KeyframeEditor/GenericAnimPropPointer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/GraphicEffectObjects.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/StagePlayer.h"
#include "Utility/CStringZ.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "Application/Application.h"

namespace tarvel {

using namespace AnimationCore::Properties;
using AnimationCore::DataTypes::BasicColorGradient;
using AnimationCore::DataTypes::BasicRGBAColor;
using AnimationCore::Utilities::CRationalTime;
using KestoMotion::CKestoAnimationCore;

namespace {

// Edit types for the transactions this code describes itself. Adding, removing and removing all
// filters take their descriptors from FilterHelper::GetTransactionDescriptor instead.
constexpr EDIT_TYPE kEditChangeFilter = 293;
constexpr EDIT_TYPE kEditPasteFilters = 335;
constexpr EDIT_TYPE kEditFilterOrder = 366;
constexpr EDIT_TYPE kEditEnableFilter = 367;
constexpr EDIT_TYPE kEditDisableFilter = 368;
constexpr EDIT_TYPE kEditEnableAllFilters = 369;
constexpr EDIT_TYPE kEditDisableAllFilters = 370;

// Stops the recursion of linked value edits; the ratio of a linked pair
// during one value edit.
int loopBreak = 0;
// File-level, so shared by all controllers. PreSetPropertyValue and PostSetPropertyValue both
// reset the pair; sRatio counts only while sbRatioSet is true.
double sRatio = 1.0;
bool sbRatioSet = false;

// The hook is a local static, built on first use, so it can be set or read during static
// initialisation without depending on the order of other globals.
FilterSectionController::ActiveViewFunction& ActiveViewHook()
{
    static FilterSectionController::ActiveViewFunction hook;
    return hook;
}

const char16_t* const kFilterContainerIds[] = {
    u"DropShadow_Filter", u"Blur_Filter",          u"Glow_Filter",        u"Bevel_Filter",
    u"GradientGlow_Filter", u"GradientBevel_Filter", u"AdjustColor_Filter",
};

// In add-list order.
const GraphicEffectID kAddListKinds[] = {
    kDropShadowEffectID,   kBlurEffectID,          kGlowEffectID,         kBevelEffectID,
    kGradientGlowEffectID, kGradientBevelEffectID, kAdjustColorEffectID,
};

// Decides which containers get a filter row of their own. The comparison is for the whole id, so a
// setting's id that merely begins with a filter's name does not match.
bool IsFilterContainerId(const std::u16string& id)
{
    for (const char16_t* known : kFilterContainerIds)
        if (id == known)
            return true;
    return false;
}

bool EndsWith(const std::u16string& id, std::u16string_view tail)
{
    // The size test must come first: for an id shorter than the tail the subtraction would wrap to
    // a huge position and substr would throw.
    return id.size() >= tail.size() && std::u16string_view(id).substr(id.size() - tail.size()) == tail;
}

// The unit hangs on the end of the id, so one rule serves the same setting in different filters.
// Only cubic Bezier settings are asked; the other number settings stay without a unit.
FilterSectionUnitsType UnitOfBezier(const std::u16string& id)
{
    if (EndsWith(id, u"_BlurX") || EndsWith(id, u"_BlurY") || EndsWith(id, u"_Distance"))
        return kFilterUnitPixels;
    if (EndsWith(id, u"_Angle"))
        return kFilterUnitDegrees;
    if (EndsWith(id, u"_Strength"))
        return kFilterUnitPercent;
    return kFilterUnitNone;
}

const std::vector<const char*>& QualityKeys()
{
    // Static because AddAnimationProperty takes the address of this vector and hands it on to the
    // section; a local one would be gone by then.
    static const std::vector<const char*> keys{"$$$/IDS_EFFECT_QUALITY_LOW=Low", "$$$/IDS_EFFECT_QUALITY_MEDIUM=Medium",
                                               "$$$/IDS_EFFECT_QUALITY_HIGH=High"};
    return keys;
}

const std::vector<const char*>& TypeKeys()
{
    static const std::vector<const char*> keys{"$$$/IDS_EFFECT_TYPE_INNER=Inner", "$$$/IDS_EFFECT_TYPE_OUTER=Outer",
                                               "$$$/IDS_EFFECT_TYPE_FULL=Full"};
    return keys;
}

// The filters an object shows: its effect record's, or for an object in a
// motion tween span the ones the tween computes at the playhead. Borrowed.
const CObList* ObjectFilters(CPicObj* object)
{
    if (!object)
        return nullptr;
    // For an object in a motion span the tween's list is tried first. When the tween yields no
    // list, control falls through to the object's own effect record.
    if (object->BelongsToNewAnimationSpan()) {
        CObList* tween = nullptr;
        if (object->GetMotionObjGraphicEffectsList(tween, 0, true) && tween)
            return tween;
    }
    GraphicEffectInstance* effects = object->GetGraphicEffect();
    return effects ? effects->GetFilters() : nullptr;
}

// Equal for display: an empty list counts as none.
bool SameFilters(const CObList* a, const CObList* b)
{
    // Both sides need this, because the motion without filters leaves an allocated empty list
    // while an object without an effect record gives a null pointer. Without it such a pair could
    // look different and cause needless reloads.
    if (a && a->IsEmpty())
        a = nullptr;
    if (b && b->IsEmpty())
        b = nullptr;
    return IsGraphicEffectListEqual(a, b);
}

// A property seen through its class's number and pointer, writable or
// read-only.
GenericAnimPropPointer Typed(AnimationPropertyBase* property)
{
    // The writable overload is used by the setters, which read mutableSet; the const one below
    // serves the readers of readOnlySet. Choosing the overload by constness is why readers cast
    // the property to const first.
    GenericAnimPropPointer typed;
    typed.SetFromBasePointer(property);
    return typed;
}
GenericAnimPropPointer Typed(const AnimationPropertyBase* property)
{
    GenericAnimPropPointer typed;
    typed.SetFromBasePointer(property);
    return typed;
}

// The keyframed and the constant property of each value type, as the
// pointers of a typed property.
template <class V> struct PropertyClasses;
// There is no entry here for cubic Bezier properties, though they hold doubles too.
// SetPropertyValue for doubles and GetTypedValue therefore treat them separately.
template <> struct PropertyClasses<double> {
    static constexpr auto keyed = &GenericAnimPropPointer::Set<false>::keyframedDouble;
    static constexpr auto constant = &GenericAnimPropPointer::Set<false>::constantDouble;
    static constexpr auto readKeyed = &GenericAnimPropPointer::Set<true>::keyframedDouble;
    static constexpr auto readConstant = &GenericAnimPropPointer::Set<true>::constantDouble;
};
template <> struct PropertyClasses<float> {
    static constexpr auto keyed = &GenericAnimPropPointer::Set<false>::keyframedFloat;
    static constexpr auto constant = &GenericAnimPropPointer::Set<false>::constantFloat;
    static constexpr auto readKeyed = &GenericAnimPropPointer::Set<true>::keyframedFloat;
    static constexpr auto readConstant = &GenericAnimPropPointer::Set<true>::constantFloat;
};
template <> struct PropertyClasses<int> {
    static constexpr auto keyed = &GenericAnimPropPointer::Set<false>::keyframedInt;
    static constexpr auto constant = &GenericAnimPropPointer::Set<false>::constantInt;
    static constexpr auto readKeyed = &GenericAnimPropPointer::Set<true>::keyframedInt;
    static constexpr auto readConstant = &GenericAnimPropPointer::Set<true>::constantInt;
};
template <> struct PropertyClasses<unsigned> {
    static constexpr auto keyed = &GenericAnimPropPointer::Set<false>::keyframedUInt;
    static constexpr auto constant = &GenericAnimPropPointer::Set<false>::constantUInt;
    static constexpr auto readKeyed = &GenericAnimPropPointer::Set<true>::keyframedUInt;
    static constexpr auto readConstant = &GenericAnimPropPointer::Set<true>::constantUInt;
};
template <> struct PropertyClasses<bool> {
    static constexpr auto keyed = &GenericAnimPropPointer::Set<false>::keyframedBool;
    static constexpr auto constant = &GenericAnimPropPointer::Set<false>::constantBool;
    static constexpr auto readKeyed = &GenericAnimPropPointer::Set<true>::keyframedBool;
    static constexpr auto readConstant = &GenericAnimPropPointer::Set<true>::constantBool;
};
// Colours, like gradients below, have no member named keyframed; basicColor takes that place, and
// is set with a time as the keyframed number classes are.
template <> struct PropertyClasses<BasicRGBAColor> {
    static constexpr auto keyed = &GenericAnimPropPointer::Set<false>::basicColor;
    static constexpr auto constant = &GenericAnimPropPointer::Set<false>::constantColor;
    static constexpr auto readKeyed = &GenericAnimPropPointer::Set<true>::basicColor;
    static constexpr auto readConstant = &GenericAnimPropPointer::Set<true>::constantColor;
};
template <> struct PropertyClasses<BasicColorGradient> {
    static constexpr auto keyed = &GenericAnimPropPointer::Set<false>::basicGradient;
    static constexpr auto constant = &GenericAnimPropPointer::Set<false>::constantColorGradient;
    static constexpr auto readKeyed = &GenericAnimPropPointer::Set<true>::basicGradient;
    static constexpr auto readConstant = &GenericAnimPropPointer::Set<true>::constantColorGradient;
};

// The valid bounds of a typed read-only property as doubles.
template <class Value, class P>
void ReadBounds(const P* property, bool& hasMin, bool& hasMax, double& minimum, double& maximum)
{
    // Both start at zero, so an absent bound yields 0 with its flag false. Callers must test the
    // flag, since 0 is also a possible real bound.
    Value lo{}, hi{};
    hasMin = property->GetValidMinValue(lo);
    hasMax = property->GetValidMaxValue(hi);
    minimum = static_cast<double>(lo);
    maximum = static_cast<double>(hi);
}

} // namespace

// ---------------------------------------------------------------------------

FilterSectionController::FilterSectionController(FilterSection* section)
    : PISectionController(section, 0), m_filterSection(section)
{
}

FilterSectionController::~FilterSectionController()
{
    m_rowOffsets.clear();
}

void FilterSectionController::SetActiveViewFunction(ActiveViewFunction function)
{
    ActiveViewHook() = std::move(function);
}

CSketchView* FilterSectionController::ActiveView()
{
    // An installed hook decides alone: if it returns null there is no fall back to the
    // application's view.
    if (ActiveViewHook())
        return ActiveViewHook()();
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

void FilterSectionController::UpdateInspector()
{
    if (!m_filterSection)
        return;
    // Stays empty without a manager, so the section is still told to update, with no objects.
    std::vector<CPicObj*> objects;
    if (PIManager* manager = GetPIManager())
        objects = manager->GetSelection().objects;
    m_filterSection->UpdateEditor(&objects);
}

void FilterSectionController::SetFrameRate()
{
    if (!m_motion)
        return;
    // The document's rate is 16.16 fixed point: 819200 / 65536.0 gives 12.5, and the floating
    // divisor keeps the fraction. Without a view or document the rate is 24.
    double rate = 24;
    if (CSketchView* view = ActiveView())
        if (CSketchDoc* document = view->GetDocument())
            rate = document->GetFrameRate() / 65536.0;
    m_motion->SetFrameRate(rate);
}

// Returns true only when it made the motion object; an existing one is kept, with its filters. The
// frame rate is set before the property tree is initialised.
bool FilterSectionController::AllocateLocalKestoAnimationCore()
{
    if (m_motion)
        return false;
    m_motion = std::make_unique<CKestoAnimationCore>();
    SetFrameRate();
    m_motion->InitializePropertyTree();
    return true;
}

// The cache holds a bare pointer into the motion's tree. Call this whenever properties may be
// destroyed or rows renumbered, or FindProperty could return a stale pointer for the same row
// number.
void FilterSectionController::ForgetCachedRow()
{
    m_cachedRow = -1;
    m_cachedProperty = nullptr;
}

// Empties the rows and the working copy, then fills the copy from the object. A null object leaves
// both empty, which is how a selection with differing filters is shown. It makes no rows;
// BuildRows has to follow.
void FilterSectionController::ReloadFromObject(CPicObj* object)
{
    ForgetCachedRow();
    if (m_filterSection)
        m_filterSection->ClearAll();
    if (m_motion)
        m_motion->RemoveAllFilters();
    if (object && m_motion)
        FilterHelper::PopulateAnimcoreWithFiltersHelper(m_motion.get(), object);
}

// Brings the working copy and the rows in line with the selection, and does as little as it can:
// rebuilding replaces the rows and their controls, so it returns early when the filters shown
// already match. The parameter is ignored; the selection is read from the view.
void FilterSectionController::SynchronizeToCurrentSelection(const std::vector<CPicObj*>*)
{
    CSketchView* view = ActiveView();
    // Without a view no object can be relied on, so the rows, the filters and both remembered
    // pointers are dropped.
    if (!view) {
        ForgetCachedRow();
        if (m_filterSection)
            m_filterSection->ClearAll();
        if (m_motion)
            m_motion->RemoveAllFilters();
        m_currentObject = nullptr;
        m_currentFrame = nullptr;
        return;
    }
    AllocateLocalKestoAnimationCore();
    SetFrameRate();

    const std::vector<CPicObj*> selected = view->GetSelectedStageObjects();
    // Text being edited counts as the single object only when nothing is selected on the stage.
    CPicObj* single = view->GetTheSingleSelectedObject(false);
    if (!single && selected.empty())
        single = view->ActiveText();

    if (single) {
        // Identity alone is not enough to skip the work, because undo or another command can
        // change the filters of the same object. So the working copy is converted back to a list
        // and compared with the object's.
        if (single->GetFrameFromPicObj() == m_currentFrame && single == m_currentObject && m_rowsBuilt) {
            OwnedGraphicEffectList mine(new CObList);
            GetFilterListFromCore(mine.get());
            if (SameFilters(mine.get(), ObjectFilters(single)))
                return;
        }
        m_currentFrame = single->GetFrameFromPicObj();
        ReloadFromObject(single);
        BuildRows();
        m_currentObject = single;
        return;
    }

    // Several objects, or none.
    OwnedGraphicEffectList current(new CObList);
    // The result is ignored on purpose: when the motion has no filters the list stays empty, and
    // SameFilters takes that as none.
    GetFilterListFromCore(current.get());
    bool changed = false;
    bool haveReference = false;
    const CObList* reference = nullptr;
    CPicObj* source = nullptr;
    for (size_t i = 0; i < selected.size(); ++i) {
        CPicObj* object = selected[i];
        if (!object || !object->IsTweenable())
            continue;
        const CObList* filters = ObjectFilters(object);
        // Only the first selected object can become the reference. It also becomes the current
        // object, from which RebuildTree later reloads, even when the rows need no change.
        if (i == 0) {
            haveReference = true;
            m_currentObject = object;
            m_currentFrame = object->GetFrameFromPicObj();
            reference = filters;
            source = object;
            if (!SameFilters(reference, current.get()))
                changed = true;
            continue;
        }
        // With a reference, the first object that differs ends the search and clears the source,
        // so the rows come out empty. For filters A, A, B the third object does this. Objects that
        // are not tweenable were skipped above and do not count.
        const bool differs = haveReference ? !SameFilters(filters, reference) : filters != nullptr;
        if (differs) {
            changed = true;
            source = nullptr;
            break;
        }
    }
    if (!haveReference) {
        // No reference object: nothing is current, so that no later edit
        // reloads from an object that may have gone.
        m_currentObject = nullptr;
        m_currentFrame = nullptr;
        changed = changed || (m_motion && m_motion->HasFilters());
    }
    // While a value is being edited the rows stay as they are, because rebuilding would remove the
    // control in use. Rows that were never built are still built once.
    if (m_valueEditUnderWay || !changed) {
        if (!m_rowsBuilt)
            BuildRows();
        return;
    }
    ReloadFromObject(source);
    BuildRows();
}

// Makes the rows from the current content of the motion object. Callers empty the section first
// through ReloadFromObject, since this only adds rows. It also ends the value edit state.
void FilterSectionController::BuildRows()
{
    // The offsets are only valid for one walk of the tree, so the counters and the map start
    // afresh together.
    m_skippedNodes = 0;
    m_containerBase = 0;
    m_rowOffsets.clear();
    m_valueEditUnderWay = false;
    if (m_motion) {
        Container& root = m_motion->GetHeadContainer();
        for (unsigned i = 0; i < root.GetTotalChildContainers(); ++i)
            AddPropertyCategory(0, root.GetChildContainer(i));
    }
    if (m_filterSection)
        m_filterSection->SynchronizePostProcess();
    m_rowsBuilt = true;
}

// Walks one container depth first, child containers before its own properties. Rows are numbered
// as they are added, so the skipped count has to be up to date before each setting row is made.
void FilterSectionController::AddPropertyCategory(int64_t parent, Container* container)
{
    if (!container || !m_filterSection)
        return;
    const std::u16string id = container->GetId();
    CString name;
    // An id without a localised name is shown as it is, so the row is never left unnamed for that
    // reason.
    if (!AnimCoreIDToUIString(id, name))
        name = CString(id);
    int64_t row = 0;
    bool withProperties = true;
    if (id == u"Filters") {
        // This container does get a row, number 0, yet is counted as skipped: that 1 cancels the
        // minus 1 in FindProperty. With nothing before it, a first setting in row 2 gets offset 1
        // and node 2 + 1 - 1 = 2, after the container at 0 and the filter at 1.
        ++m_skippedNodes;
        ++m_containerBase;
        m_filterSection->AddCategory(-1, name, false, true, false, id, kFiltersCategoryID);
    } else if (IsFilterContainerId(id)) {
        row = m_filterSection->AddCategory(parent, name, true, false, true, id, 0);
    } else {
        ++m_skippedNodes;
        ++m_containerBase;
        // A container that is not a filter shows neither itself nor its properties, so all of them
        // add to the offset. One with three properties adds 4.
        m_skippedNodes += static_cast<int32_t>(container->GetTotalProperties());
        m_containerBase += static_cast<int32_t>(container->GetTotalProperties());
        withProperties = false;
    }
    // For the filters container and for skipped ones row is still 0, so filters found below either
    // hang under row 0.
    for (unsigned i = 0; i < container->GetTotalChildContainers(); ++i)
        AddPropertyCategory(row, container->GetChildContainer(i));
    if (withProperties)
        for (unsigned i = 0; i < container->GetTotalProperties(); ++i)
            AddAnimationProperty(container->GetProperty(i), row);
}

bool FilterSectionController::PropertyIsLinkable(const std::u16string& id)
{
    return EndsWith(id, u"_BlurX") || EndsWith(id, u"_BlurY");
}

// Adds one setting row: the property's class gives the value kind and bounds, its id gives the
// name, tooltip, unit and list choices. A disabled property gets no row.
void FilterSectionController::AddAnimationProperty(Property* property, int64_t parent)
{
    if (!property || !m_filterSection)
        return;
    const std::u16string id = property->GetId();
    CString name;
    if (!AnimCoreIDToUIString(id, name))
        name = CString(id);
    CString tooltip;
    // The result is not needed; a setting without a tooltip text is added with an empty one.
    AnimCoreIDToTooltipString(id, tooltip);
    if (!property->GetIsEnabled()) {
        // A disabled property still takes a node in the motion, so it counts as skipped. Otherwise
        // the rows after it would be tied to the wrong properties.
        ++m_skippedNodes;
        return;
    }
    FilterSectionValueType kind = kFilterValueDouble;
    const std::vector<const char*>* options = nullptr;
    FilterSectionUnitsType unit = kFilterUnitNone;
    bool hasMin = false, hasMax = false;
    double minimum = 0, maximum = 0;
    const GenericAnimPropPointer typed = Typed(static_cast<const AnimationPropertyBase*>(property));
    const auto& read = typed.readOnlySet;
    switch (typed.kind) {
    case GenericAnimPropPointer::kCubicBezier:
        unit = UnitOfBezier(id);
        ReadBounds<double>(read.cubicBezier, hasMin, hasMax, minimum, maximum);
        break;
    case GenericAnimPropPointer::kConstantDouble:
        ReadBounds<double>(read.constantDouble, hasMin, hasMax, minimum, maximum);
        break;
    case GenericAnimPropPointer::kKeyframedDouble:
        ReadBounds<double>(read.keyframedDouble, hasMin, hasMax, minimum, maximum);
        break;
    case GenericAnimPropPointer::kConstantFloat:
        kind = kFilterValueFloat;
        ReadBounds<float>(read.constantFloat, hasMin, hasMax, minimum, maximum);
        break;
    case GenericAnimPropPointer::kKeyframedFloat:
        kind = kFilterValueFloat;
        ReadBounds<float>(read.keyframedFloat, hasMin, hasMax, minimum, maximum);
        break;
    case GenericAnimPropPointer::kConstantInt:
        kind = kFilterValueInt;
        ReadBounds<int>(read.constantInt, hasMin, hasMax, minimum, maximum);
        break;
    case GenericAnimPropPointer::kKeyframedInt:
        kind = kFilterValueInt;
        ReadBounds<int>(read.keyframedInt, hasMin, hasMax, minimum, maximum);
        break;
    case GenericAnimPropPointer::kConstantUInt:
        // The lists are stored as plain unsigned constants, so only the id tells them from a
        // number. A keyframed unsigned property is always shown as a number.
        if (EndsWith(id, u"_Quality")) {
            kind = kFilterValueQualityList;
            options = &QualityKeys();
        } else if (EndsWith(id, u"_Type")) {
            kind = kFilterValueTypeList;
            options = &TypeKeys();
        } else {
            kind = kFilterValueUInt;
        }
        ReadBounds<unsigned>(read.constantUInt, hasMin, hasMax, minimum, maximum);
        break;
    case GenericAnimPropPointer::kKeyframedUInt:
        kind = kFilterValueUInt;
        ReadBounds<unsigned>(read.keyframedUInt, hasMin, hasMax, minimum, maximum);
        break;
    // Flags, colours and gradients read no bounds; hasMin and hasMax stay false for them.
    case GenericAnimPropPointer::kConstantBool:
    case GenericAnimPropPointer::kKeyframedBool: kind = kFilterValueBool; break;
    case GenericAnimPropPointer::kBasicColor:
    case GenericAnimPropPointer::kConstantColor: kind = kFilterValueColor; break;
    case GenericAnimPropPointer::kBasicGradient:
    case GenericAnimPropPointer::kConstantColorGradient:
        kind = id == u"GradientBevel_Gradient" ? kFilterValueBevelGradient : kFilterValueGradient;
        break;
    default: break;
    }
    const int64_t row = m_filterSection->AddProperty(
        parent, name, kind, unit, tooltip, property->GetIsTweenable(), true, property->GetSupportsKeyframes(), false,
        PropertyIsLinkable(id), id, 0, options);
    // Records how many nodes were passed over before this row. Only setting rows get an entry, and
    // disabled properties met later raise the count for the rows after them without changing this
    // one.
    if (!m_rowOffsets.count(static_cast<int32_t>(row)))
        m_rowOffsets[static_cast<int32_t>(row)] = m_skippedNodes;
    if (PropertyRow* record = m_filterSection->FindPropertyRow(row)) {
        // The bounds travel as doubles and are turned back into the row's own kind here, so that
        // value and bounds are of one kind, as FilterSectionValueManager::Legalize requires.
        if (hasMin) {
            FilterSectionValueManager bound(kind, unit);
            bound.SetFromDouble(minimum);
            record->type.SetMinValue(bound);
        }
        if (hasMax) {
            FilterSectionValueManager bound(kind, unit);
            bound.SetFromDouble(maximum);
            record->type.SetMaxValue(bound);
        }
    }
}

// Rows without an entry, such as filter rows, give 0; that is no usable offset, so only setting
// rows should be passed to FindProperty.
int32_t FilterSectionController::GetRowOffset(int64_t row) const
{
    const auto it = m_rowOffsets.find(static_cast<int32_t>(row));
    return it == m_rowOffsets.end() ? 0 : it->second;
}

// Turns a row number into a property through the offsets of the last BuildRows. The pointer
// belongs to the motion object and lasts only until its filters are changed or reloaded.
AnimationPropertyBase* FilterSectionController::FindProperty(int64_t row)
{
    // Only a hit is reused. A failed lookup leaves a null pointer and is tried again next time.
    if (row == m_cachedRow && m_cachedProperty)
        return m_cachedProperty;
    m_cachedRow = row;
    m_cachedProperty = nullptr;
    if (!m_motion || row < 1)
        return nullptr;
    // Example: row 4 with offset 5 is node 4 + 5 - 1 = 8.
    m_cachedProperty = m_motion->GetProperty(static_cast<unsigned>(row + GetRowOffset(row) - 1));
    return m_cachedProperty;
}

// Refills the working copy from the current object and makes the rows anew, keeping the open rows
// and the scroll position. Structural edits call it after the document has been written; anything
// that exists only in the working copy is lost here. Without a current frame it does nothing.
void FilterSectionController::RebuildTree()
{
    if (!m_currentFrame || !m_filterSection)
        return;
    CPicObj* object = m_currentObject;
    std::vector<bool> states;
    int count = 0;
    // Open states and the last visible row are read before ReloadFromObject clears the rows, and
    // put back only once BuildRows has made the new ones.
    m_filterSection->SaveSpinnieState(states, count);
    const int64_t lastVisible = m_filterSection->GetLastVisibleRowID();
    const bool hadMotion = m_motion != nullptr;
    ReloadFromObject(object);
    m_currentObject = object;
    if (hadMotion)
        BuildRows();
    m_filterSection->RestoreSpinnieState(states, true, count);
    m_filterSection->ScrollLastVisibleRowIntoView(lastVisible, false);
}

// Fills the caller's list with the working copy's filters at time zero. False means no motion, no
// filters, a failed conversion or an empty result, so callers that must tell these apart check
// HasFilters first.
bool FilterSectionController::GetFilterListFromCore(CObList* list)
{
    if (!list || !m_motion || !m_motion->HasFilters())
        return false;
    const bool ok =
        FilterHelper::GetFilterListFromAnimationCoreHelper(m_motion->GetZeroTime(), m_motion.get(), *list);
    return ok && !list->IsEmpty();
}

// ---------------------------------------------------------------------------
// Applying and undo

void FilterSectionController::ApplyFiltersToSelectedObjects(int from, int to, bool)
{
    // Writes the working copy to the selection. With no filters left it passes a null list, which
    // stands for removal; the check on HasFilters keeps a failed conversion from being taken for
    // that. Value edits pass -1 for both positions, a removal passes its index and -1, a move
    // passes both.
    if (!m_motion)
        return;
    OwnedGraphicEffectList list(new CObList);
    if (m_motion->HasFilters()) {
        // A conversion that gives nothing back applies nothing: the
        // selection keeps its filters.
        if (!GetFilterListFromCore(list.get()))
            return;
        ApplyFilterListToSelectedObjects(list.get(), from, to, false);
        return;
    }
    ApplyFilterListToSelectedObjects(nullptr, from, to, false);
}

// Writes one list to each selected object with an effect record; null removes the filters. It
// saves no undo state, so that must be done before. The caller keeps the list and frees it.
void FilterSectionController::ApplyFilterListToSelectedObjects(const CObList* list, int from, int to,
                                                               bool onlyIfDifferent)
{
    CSketchView* view = ActiveView();
    if (!view)
        return;
    for (CPicObj* object : view->GetSelectedStageObjects()) {
        GraphicEffectInstance* effects = object ? object->GetGraphicEffect() : nullptr;
        if (!effects)
            continue;
        if (list) {
            // Objects that cannot carry filters are passed over, so a mixed selection is still
            // edited where possible.
            if (!effects->Supports(GraphicEffectInstance::kSupportsFilters))
                continue;
            effects->ChangeGraphicEffectsList(list, false, onlyIfDifferent, -1, -1);
            ChangeLinkedGraphicEffectsList(object, from, to);
        } else {
            // An object without filters has nothing to remove and is left untouched.
            if (!effects->GetFilters())
                continue;
            effects->ChangeGraphicEffectsList(nullptr, true, true, -1, -1);
            ChangeLinkedGraphicEffectsList(object, -1, -1);
        }
    }
    // The redraw comes once after the loop, so its cost does not grow with the number of objects.
    view->InvalidateDocRect(nullptr, false, false);
    if (IStagePlayer* player = view->GetStagePlayer(false))
        player->RefreshChangedObjects(true, nullptr, false);
}

// Records the state before an edit, so it has to run before anything is written to the objects.
// RunEdit does this inside the open transaction when asked to.
void FilterSectionController::SaveUndo()
{
    CSketchView* view = ActiveView();
    if (!view)
        return;
    for (CPicObj* object : view->GetSelectedStageObjects()) {
        if (!object)
            continue;
        // An object that belongs to a motion object is recorded through its frame; other objects
        // record only their effect data.
        if (object->BelongsToMotionObject()) {
            if (CPicFrame* frame = object->GetFrameFromPicObj()) {
                // A fresh record, also when an earlier step left the mark.
                frame->ClearUndoSaved();
                frame->SaveUndo(nullptr);
            }
        } else if (GraphicEffectInstance* effects = object->GetGraphicEffect()) {
            effects->DoSaveUndo();
        }
    }
}

// Runs an edit inside one transaction on the current page, saving the undo state first if asked.
// Without a view or page the edit is not run at all. A return inside the edit leaves only the
// lambda: the transaction still ends normally.
template <class Edit> void FilterSectionController::RunEdit(const TransactionDescriptor& descriptor, bool saveUndo,
                                                            Edit&& edit)
{
    CSketchView* view = ActiveView();
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        if (saveUndo)
            SaveUndo();
        edit();
    } catch (CException* e) {
        // CException may arrive as a pointer or as a reference, hence two handlers. Both abort and
        // then still end the transaction, so that each begin has its end, and the exception goes
        // no further.
        block.AbortTransaction(e);
        block.EndTransaction();
        return;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        block.EndTransaction();
        return;
    }
    block.EndTransaction();
}

// An edit transaction with an empty body: no undo state is saved and no filter is touched. The
// value setters call it after their change, and SetPropertyValue for doubles also when it could
// not make one.
void FilterSectionController::TriggerViewRedraw()
{
    RunEdit(TransactionDescriptor(kEditChangeFilter), false, [] {});
}

// ---------------------------------------------------------------------------
// Values

bool FilterSectionController::PropertyIsEnabled(int64_t row)
{
    // A row counts as enabled when there is nothing to ask: no current frame, no motion, or no
    // property for the row.
    if (!m_currentFrame || !m_motion)
        return true;
    Property* property = FindProperty(row);
    return !property || property->GetIsEnabled();
}

bool FilterSectionController::PropertyIsSpatial(int64_t row)
{
    // The keyframe compares property identities with its own motion; the
    // rows here belong to the working copy, so none is on a motion path.
    (void)row;
    return false;
}

// Starts a value edit, which may consist of many SetPropertyValue calls, as in a drag. The setters
// save no undo state themselves, so without this call first the old value would not be recorded by
// this class.
void FilterSectionController::PreSetPropertyValue(int64_t row)
{
    m_valueEditUnderWay = true;
    // The body is empty: the transaction is there for the undo state saved before it, taken once
    // for the whole edit.
    if (m_currentFrame && !PropertyIsSpatial(row))
        RunEdit(TransactionDescriptor(kEditChangeFilter), true, [] {});
    // A new edit must take its ratio from the values as they are now, not from an earlier pair.
    sRatio = 1.0;
    sbRatioSet = false;
}

// Ends the value edit: the selection may rebuild the rows again, and the ratio of the linked pair
// is forgotten.
void FilterSectionController::PostSetPropertyValue(int64_t)
{
    m_valueEditUnderWay = false;
    sRatio = 1.0;
    sbRatioSet = false;
}

// Sets a double setting and, when blur X and Y are linked, its partner in proportion. The partner
// is written first by a nested call of this method, then the row itself. Returns whether this
// row's property took the value.
bool FilterSectionController::SetPropertyValue(int64_t row, double v)
{
    // Reached when the partner's call comes back to the row that began the edit. Returning here
    // ends the recursion and readies the counter for the next edit.
    if (loopBreak == 2) {
        loopBreak = 0;
        return false;
    }
    if (!m_currentFrame)
        return false;
    Property* property = FindProperty(row);
    if (!property) {
        TriggerViewRedraw();
        return false;
    }
    int64_t other = -1;
    if (m_filterSection && m_filterSection->GetLinkedProperty(row, other)) {
        double a = 0, b = 0;
        GetPropertyValue(row, a);
        GetPropertyValue(other, b);
        // Blur X at 5 and Y at 10 give 2, so X at 8 puts Y at 16. From 0 no ratio can be had, so 1
        // is used and both get the same value. The ratio is kept for the whole edit: if a drag
        // takes X down to 0, Y becomes 0 as well, and only the kept 2 brings Y back to 6 when X
        // returns to 3.
        const double ratio = sbRatioSet ? sRatio : (a == 0 ? 1.0 : b / a);
        sRatio = ratio;
        sbRatioSet = true;
        // The counter goes to 1 here. The partner's call finds this row as its own partner, raises
        // it to 2 and calls back; that third call returns at once, and its value is never used.
        // The partner is then written, and control returns here.
        ++loopBreak;
        SetPropertyValue(other, ratio * v);
        // The nested call looked up the partner, so the cache now holds the other row. The
        // property is fetched again rather than trusting the pointer from before.
        property = FindProperty(row);
        if (!property)
            return false;
    }
    loopBreak = 0;
    // No check of m_motion is needed: FindProperty gives a property only from an existing motion.
    const CRationalTime time = m_motion->GetZeroTime();
    bool set = false;
    const GenericAnimPropPointer typed = Typed(property);
    switch (typed.kind) {
    case GenericAnimPropPointer::kKeyframedDouble:
        set = typed.mutableSet.keyframedDouble->SetValueAtTime(time, v, true);
        break;
    case GenericAnimPropPointer::kConstantDouble: set = typed.mutableSet.constantDouble->SetValue(v); break;
    case GenericAnimPropPointer::kCubicBezier:
        set = typed.mutableSet.cubicBezier->SetSimpleValueAtTime(time, v, true);
        break;
    // Only the three classes that hold doubles can be set here; a row of another type is left as
    // it is.
    default: TriggerViewRedraw(); return false;
    }
    if (set) {
        // The document is written first, then the row's control is refreshed from the working
        // copy. If the property refused the value, neither is needed.
        ApplyFiltersToSelectedObjects(-1, -1);
        if (m_filterSection)
            m_filterSection->UpdateRow(row, 0xffff, true);
    }
    TriggerViewRedraw();
    return set;
}

// The setter for the types that are never linked. V picks the member pointers, so a property of
// another type leaves both null and nothing is set. Saving undo is left to PreSetPropertyValue, as
// with doubles.
template <class V> bool FilterSectionController::SetTypedValue(int64_t row, V value)
{
    if (!m_currentFrame)
        return false;
    Property* property = FindProperty(row);
    if (!property)
        return false;
    using Classes = PropertyClasses<V>;
    const GenericAnimPropPointer typed = Typed(property);
    bool set = false;
    // A keyframed property takes its value at time zero, the same time that GetFilterListFromCore
    // converts at; a constant one has no time.
    if (auto* keyed = typed.mutableSet.*Classes::keyed)
        set = keyed->SetValueAtTime(m_motion->GetZeroTime(), value, true);
    else if (auto* constant = typed.mutableSet.*Classes::constant)
        set = constant->SetValue(value);
    if (set) {
        ApplyFiltersToSelectedObjects(-1, -1);
        if (m_filterSection)
            m_filterSection->UpdateRow(row, 0xffff, true);
    }
    TriggerViewRedraw();
    return set;
}

bool FilterSectionController::SetPropertyValue(int64_t row, float value)
{
    return SetTypedValue(row, value);
}
bool FilterSectionController::SetPropertyValue(int64_t row, int value)
{
    return SetTypedValue(row, value);
}
bool FilterSectionController::SetPropertyValue(int64_t row, unsigned value)
{
    return SetTypedValue(row, value);
}
bool FilterSectionController::SetPropertyValue(int64_t row, bool value)
{
    return SetTypedValue(row, value);
}
bool FilterSectionController::SetPropertyValue(int64_t row, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    BasicRGBAColor colour;
    colour.SetColor(red, green, blue, alpha);
    return SetTypedValue(row, colour);
}
bool FilterSectionController::SetPropertyValue(int64_t row, const FilterGradientColors& colors,
                                               const FilterGradientRatios& ratios)
{
    BasicColorGradient gradient;
    gradient.colors = colors;
    // Colours and ratios belong together by position. Their lengths are not compared here, so the
    // caller has to pass one ratio for each colour.
    gradient.indexes.assign(ratios.begin(), ratios.end());
    return SetTypedValue(row, gradient);
}

// Reads a row's value from the working copy, not from the document. False means that there is no
// such property or that it is of another type than V; there is no conversion between types.
template <class V> bool FilterSectionController::GetTypedValue(int64_t row, V& value)
{
    if (!m_currentFrame || !m_filterSection)
        return false;
    Property* property = FindProperty(row);
    if (!property)
        return false;
    const CRationalTime time = m_motion->GetZeroTime();
    const GenericAnimPropPointer typed = Typed(static_cast<const AnimationPropertyBase*>(property));
    // Bezier settings such as blur and angle can only be read as doubles. The test is made at
    // compile time because the call takes a double and would not fit the other types.
    if constexpr (std::is_same_v<V, double>)
        if (auto* bezier = typed.readOnlySet.cubicBezier)
            return bezier->GetSimpleValueAtTime(time, value, false);
    using Classes = PropertyClasses<V>;
    if (auto* constant = typed.readOnlySet.*Classes::readConstant)
        return constant->GetValue(value);
    if (auto* keyed = typed.readOnlySet.*Classes::readKeyed)
        return keyed->GetValueAtTime(time, value, false);
    return false;
}

bool FilterSectionController::GetPropertyValue(int64_t row, double& value)
{
    return GetTypedValue(row, value);
}
bool FilterSectionController::GetPropertyValue(int64_t row, float& value)
{
    return GetTypedValue(row, value);
}
bool FilterSectionController::GetPropertyValue(int64_t row, int& value)
{
    return GetTypedValue(row, value);
}
bool FilterSectionController::GetPropertyValue(int64_t row, unsigned& value)
{
    return GetTypedValue(row, value);
}
bool FilterSectionController::GetPropertyValue(int64_t row, bool& value)
{
    return GetTypedValue(row, value);
}
bool FilterSectionController::GetPropertyValue(int64_t row, uint8_t& red, uint8_t& green, uint8_t& blue,
                                               uint8_t& alpha)
{
    // The colour is read into a local first, so the four outputs keep their old values when the
    // read fails.
    BasicRGBAColor colour;
    if (!GetTypedValue(row, colour))
        return false;
    red = colour.red;
    green = colour.green;
    blue = colour.blue;
    alpha = colour.alpha;
    return true;
}
bool FilterSectionController::GetPropertyValue(int64_t row, FilterGradientColors& colors,
                                               FilterGradientRatios& ratios)
{
    BasicColorGradient gradient;
    if (!GetTypedValue(row, gradient))
        return false;
    colors = gradient.colors;
    ratios.assign(gradient.indexes.begin(), gradient.indexes.end());
    return true;
}

// ---------------------------------------------------------------------------
// Structural edits

void FilterSectionController::GetCategoryAddList(int64_t, std::vector<FilterCategoryStruct>& list)
{
    static const char* const keys[] = {
        "$$$/IDS_GRAPHIC_EFFECT_DROPSHADOW=Drop Shadow",
        "$$$/IDS_GRAPHIC_EFFECT_BLUR=Blur",
        "$$$/IDS_GRAPHIC_EFFECT_GLOW=Glow",
        "$$$/IDS_GRAPHIC_EFFECT_BEVEL=Bevel",
        "$$$/IDS_GRAPHIC_EFFECT_GRADIENT_GLOW=Gradient Glow",
        "$$$/IDS_GRAPHIC_EFFECT_GRADIENT_BEVEL=Gradient Bevel",
        "$$$/IDS_GRAPHIC_EFFECT_ADJUST_COLOR=Adjust Color",
    };
    // Without the row of the filters container there is nowhere to add to, so the list is left as
    // it was. Names are appended; the caller's list is not cleared.
    if (!m_filterSection || !m_filterSection->FindBaseRow(0))
        return;
    for (const char* key : keys) {
        CStringZ name;
        name.LoadString(key);
        list.push_back({name});
    }
}

// Adds a filter with default settings as one undo step. addIndex is the position in the names of
// GetCategoryAddList, so that list and kAddListKinds must keep the same order: 4 is Gradient Glow
// in both.
void FilterSectionController::AddCategoryItemAtIndex(int64_t row, int addIndex)
{
    BaseRow* record = m_filterSection ? m_filterSection->FindBaseRow(row) : nullptr;
    auto* header = dynamic_cast<HeaderRow*>(record);
    if (!m_motion || !header)
        return;
    TransactionDescriptor descriptor;
    FilterHelper::GetTransactionDescriptor(header->categoryType, kFilterTransactionAdd, addIndex, descriptor);
    RunEdit(descriptor, true, [&] {
        // The bounds match the seven entries of kAddListKinds and have to grow with them; the
        // array is read straight after.
        if (addIndex < 0 || addIndex > 6)
            return;
        unsigned index = 0;
        if (!m_motion->AddFilter(FilterHelper::GetAnimCoreIdFilterId(kAddListKinds[addIndex]), index))
            return;
        ApplyFiltersToSelectedObjects(-1, -1);
        RebuildTree();
    });
}

// Removes the filter at a position among the filters, not at a row number; the row argument is
// ignored and the header is looked up as row 0.
void FilterSectionController::RemoveCategoryItemAtIndex(int64_t, int index)
{
    // The cached property may belong to the filter about to go, so it is forgotten before the
    // removal.
    ForgetCachedRow();
    auto* header = dynamic_cast<HeaderRow*>(m_filterSection ? m_filterSection->FindBaseRow(0) : nullptr);
    if (!m_motion || !header)
        return;
    TransactionDescriptor descriptor;
    FilterHelper::GetTransactionDescriptor(header->categoryType, kFilterTransactionRemove, index, descriptor);
    // A removal the motion refuses records nothing.
    if (header->categoryType != kFiltersCategoryID || index < 0 ||
        static_cast<unsigned>(index) >= m_motion->GetTotalFilters())
        return;
    RunEdit(descriptor, true, [&] {
        if (!m_motion->RemoveFilter(static_cast<unsigned>(index)))
            return;
        // When the last filter was removed, the motion has none left and this call takes the path
        // with a null list, which strips the filters from the objects.
        ApplyFiltersToSelectedObjects(index, -1);
        RebuildTree();
    });
}

void FilterSectionController::RemoveAllCategoryItems(int64_t row)
{
    ForgetCachedRow();
    auto* header = dynamic_cast<HeaderRow*>(m_filterSection ? m_filterSection->FindBaseRow(row) : nullptr);
    if (!m_motion || !header)
        return;
    TransactionDescriptor descriptor;
    FilterHelper::GetTransactionDescriptor(header->categoryType, kFilterTransactionRemoveAll, 0, descriptor);
    // With nothing to remove, no transaction is opened and so no empty undo step arises.
    if (header->categoryType != kFiltersCategoryID || !m_motion->HasFilters())
        return;
    RunEdit(descriptor, true, [&] {
        if (!m_motion->RemoveAllFilters())
            return;
        ApplyFiltersToSelectedObjects(-1, -1);
        RebuildTree();
    });
}

// Turns one filter on or off while keeping its place. The list is converted before the change, so
// the flag is set twice: in the list that goes to the document and in the working copy.
void FilterSectionController::EnableFilterItemAtIndex(int64_t, int index, bool on)
{
    auto* header = dynamic_cast<HeaderRow*>(m_filterSection ? m_filterSection->FindBaseRow(0) : nullptr);
    if (!m_motion || !header || header->categoryType != kFiltersCategoryID)
        return;
    RunEdit(TransactionDescriptor(on ? kEditEnableFilter : kEditDisableFilter), true, [&] {
        OwnedGraphicEffectList list(new CObList);
        if (GetFilterListFromCore(list.get()) && index >= 0 && index < list->GetCount()) {
            if (auto* filter = dynamic_cast<CGraphicEffect*>(list->GetAt(list->FindIndex(index))))
                filter->SetEnabled(on);
            m_motion->EnableFilter(static_cast<unsigned>(index), on);
            ApplyFilterListToSelectedObjects(list.get(), -1, -1, true);
        }
        // A disabled filter shows no settings, so the rows themselves change and an update of
        // values would not do.
        RebuildTree();
    });
}

void FilterSectionController::EnableAllFilterItems(int64_t, bool on)
{
    auto* header = dynamic_cast<HeaderRow*>(m_filterSection ? m_filterSection->FindBaseRow(0) : nullptr);
    if (!m_motion || !header || header->categoryType != kFiltersCategoryID)
        return;
    RunEdit(TransactionDescriptor(on ? kEditEnableAllFilters : kEditDisableAllFilters), true, [&] {
        OwnedGraphicEffectList list(new CObList);
        GetFilterListFromCore(list.get());
        unsigned i = 0;
        // GetNext moves the position on while i counts every entry, even one that is not a graphic
        // effect, so i stays the index of the same filter in the motion.
        for (POSITION p = list->GetHeadPosition(); p; ++i) {
            if (auto* filter = dynamic_cast<CGraphicEffect*>(list->GetNext(p)))
                filter->SetEnabled(on);
            m_motion->EnableFilter(i, on);
        }
        ApplyFilterListToSelectedObjects(list.get(), -1, -1, true);
        RebuildTree();
    });
}

// The whole drag runs inside one transaction with the undo state saved before it, so the drop is a
// single step.
void FilterSectionController::ReorderFilters(nubraui::controls::FilterEditor_MultiColumnTree& tree,
                                             const std::u16string& dragType, const nubraui::ui::MouseEvent& mouse)
{
    RunEdit(TransactionDescriptor(kEditFilterOrder), true, [&] { tree.DoDragReorderDragAndDrop(dragType, mouse); });
}

// Moves a filter and writes the new order to the selection. Unlike the other structural edits it
// opens no transaction and saves no undo state; ReorderFilters provides both around a drag.
// Negative positions are refused before the casts to unsigned.
void FilterSectionController::MoveFilter(nubraui::controls::FilterEditor_MultiColumnTree* tree, int from, int to)
{
    if (!m_motion || from < 0 || to < 0)
        return;
    std::vector<bool> status;
    // The open states are kept by position, so they are rearranged as the filters will be;
    // otherwise an open row would pass its state to whichever filter takes its place.
    if (tree) {
        tree->GetOpenRowStatus(status);
        nubraui::controls::UI_MultiColumnTree_Kesto::UpdateOpenRowStatusRowMoved(status, static_cast<size_t>(from),
                                                                               static_cast<size_t>(to));
    }
    // The filter goes before the one now at `to` (past the last: to the end).
    if (!m_motion->MoveFilter(static_cast<unsigned>(from), static_cast<unsigned>(to)))
        return;
    ApplyFiltersToSelectedObjects(from, to);
    RebuildTree();
    // Must come after RebuildTree, which restores the open states in the order from before the
    // move.
    if (tree)
        tree->SetOpenRowStatus(status);
}

// Finds the motion container of a filter row. The row number is no filter index, because settings
// take numbers as well: if the first filter is row 1 with five settings, the second is row 7 but
// index 1. Rows below 1 give the first filter.
CPropertyContainer* FilterSectionController::FilterContainerForCategoryRow(int64_t row)
{
    if (!m_motion || !m_filterSection)
        return nullptr;
    if (row < 1)
        return m_motion->GetFilterChildContainer(0);
    const int index = m_filterSection->TopLevelIndex(m_filterSection->GetTreeRow(row));
    return index < 0 ? nullptr : m_motion->GetFilterChildContainer(static_cast<unsigned>(index));
}

// Puts the settings of a filter back to their defaults as one undo step. No rows come or go, so
// the values are refreshed in place and RebuildTree is not needed.
void FilterSectionController::ResetAllCategoryItems(int64_t row)
{
    BaseRow* record = m_filterSection ? m_filterSection->FindBaseRow(row) : nullptr;
    if (!m_motion || !record)
        return;
    if (record->id != u"Filters" && !IsFilterContainerId(record->id))
        return;
    RunEdit(TransactionDescriptor(kEditChangeFilter), true, [&] {
        Container* container = FilterContainerForCategoryRow(row);
        if (!container)
            return;
        m_motion->ResetFilter(container, false, nullptr);
        // A pointer cached before the reset is not used afterwards; the row update looks its
        // property up anew.
        ForgetCachedRow();
        ApplyFiltersToSelectedObjects(-1, -1);
        m_filterSection->UpdateAllPropertyRowsForCategory(row, 0xffff, false);
    });
}

// Resets one setting, naming it by its id within its filter's container. The row must lie directly
// below a filter row, because that row tells which of several filters of the same kind is meant.
void FilterSectionController::ResetProperty(int64_t row)
{
    PropertyRow* record = m_filterSection ? m_filterSection->FindPropertyRow(row) : nullptr;
    if (!m_motion || !record)
        return;
    BaseRow* category = m_filterSection->FindPropertyRowParent(row);
    if (!category || !IsFilterContainerId(category->id))
        return;
    RunEdit(TransactionDescriptor(kEditChangeFilter), true, [&] {
        Container* container = FilterContainerForCategoryRow(category->rowId);
        if (!container)
            return;
        const UTF16String id = record->id;
        m_motion->ResetFilter(container, true, &id);
        ForgetCachedRow();
        ApplyFiltersToSelectedObjects(-1, -1);
        // Only this row is refreshed. RebuildTree would clear the section's rows, and with them
        // the record and category this edit works from.
        m_filterSection->UpdateRow(row, 0xffff, true);
    });
}

void FilterSectionController::OnClipboardCopySelected(int index)
{
    // A negative index has to stop here, because CopyFiltersFromIndex takes -1 for copying all
    // filters, as OnClipboardCopyAll does; with no filter selected everything would be copied.
    if (index < 0)
        return;
    OwnedGraphicEffectList list(new CObList);
    if (GetFilterListFromCore(list.get()))
        CopyFiltersFromIndex(list.get(), index);
}

void FilterSectionController::OnClipboardCopyAll()
{
    OwnedGraphicEffectList list(new CObList);
    if (GetFilterListFromCore(list.get()))
        CopyFiltersFromIndex(list.get(), -1);
}

// Pastes straight into the selected objects and leaves the working copy alone.
// SynchronizeToCurrentSelection finds the difference the next time it runs and reloads.
void FilterSectionController::OnClipboardPaste()
{
    CSketchView* view = ActiveView();
    if (!HasFiltersClipboard() || !view)
        return;
    // RunEdit is told not to save the undo state here, unlike in the other edits that change
    // filters.
    RunEdit(TransactionDescriptor(kEditPasteFilters), false, [&] {
        TVectorOfPicObj objects;
        for (CPicObj* object : view->GetSelectedStageObjects())
            objects.push_back(object);
        DoPasteToObject(objects);
    });
    view->InvalidateDocRect(nullptr, false, false);
}

} // namespace tarvel
