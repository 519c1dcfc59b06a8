/*
 * Shows the filters of the selected objects as a two-column tree and sends edits made there to a
 * FilterSectionController. AddCategory and AddProperty create tree rows together with records,
 * which are found again by row id or by row pointer. Value controls are built when a row first
 * becomes visible, are filled through UpdateRow and report back through the Changed handlers,
 * which update the record and then bracket the controller's set call with Pre and Post calls.
 * Menus and buttons act on filters by their top-level position. Many actions can rebuild the rows,
 * so positions and open states are saved before a controller call and row pointers are fetched
 * again after it.
 */
#include "TarvelPanels/FilterSection.h"

#include <algorithm>
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Dialogs/PresetDialogs.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/GraphicEffectObjects.h"
#include "ObjectStore/PicObj.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "TarvelPanels/ASPropUtils.h"
#include "revozodod/NumberText.h"
#include "revozodod/UTF.h"
#include "XML/FilterPresets.h"
#include "mivrel/Collections.h"
#include "nubraui/ui/Input.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using nubraui::controls::FilterEditor_MultiColumnTree;
using nubraui::controls::FilterEditor_MultiColumnTreeRow;
using nubraui::controls::RectF;
using nubraui::controls::UI_ControlChangedMessage;
using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::controls::UI_View;
using nubraui::controls::UI_ViewP;

namespace {

// A linear gradient fill of the stops, for the swatch that shows them.
TarvelColorDef GradientFill(const FilterGradientColors& colors, const FilterGradientRatios& ratios)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillLinearGradient;
    const size_t count = std::min<size_t>({colors.size(), ratios.size(), size_t{SHAPE_FILL::maxGradient}});
    fill.gradCount = static_cast<uint8_t>(count);
    for (size_t i = 0; i < count; ++i) {
        const auto& c = colors[i];
        // Packs a stop as alpha, red, green, blue from the top byte down: 255, 16, 32, 48 becomes
        // 0xFF102030. GradientControlChanged unpacks in the same order.
        fill.colorArray[i].all = (uint32_t{c.alpha} << 24) | (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
        fill.posArray[i] = static_cast<uint8_t>(std::clamp(ratios[i], 0, 255));
    }
    fill.color = fill.colorArray[0];
    TarvelColorDef def(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true);
    def.SetShapeFill(fill);
    return def;
}

constexpr float kRowHeight = 18;
constexpr float kToolTipWidth = 400;

CString Loaded(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// The value control of a row and the row it belongs to.
struct ValueControls {
    std::vector<UI_ViewP> controls;
};

} // namespace

// ---------------------------------------------------------------------------
// Values

void UnitsToPostfixString(FilterSectionUnitsType unit, CString& text)
{
    // A unit without a case clears the text, so a caller never keeps the postfix of an earlier
    // unit.
    switch (unit) {
    case kFilterUnitPixels:
        text = Loaded("$$$/IDS_PIXELS_POSTFIX=px");
        break;
    case kFilterUnitDegrees:
        text = Loaded("$$$/IDS_ROTATION_DEGREE_TEXT=^D");
        break;
    case kFilterUnitPercent:
        text = Loaded("$$$/private/IDS_PERCENT_CHARACTER=%");
        break;
    default:
        text = CString();
        break;
    }
}

// The range test relies on the double, float, int and unsigned kinds standing next to each other
// in the enum. The two list kinds count as numbers because they store an index in value.u, while a
// bool does not count even though AsDouble can convert it.
bool FilterSectionValueManager::IsNumberKind(FilterSectionValueType kind)
{
    return (kind >= kFilterValueDouble && kind <= kFilterValueUInt) || kind == kFilterValueTypeList ||
           kind == kFilterValueQualityList;
}

// Reads the member that belongs to the current type. Colours and gradients have no single number
// and give 0.
double FilterSectionValueManager::AsDouble() const
{
    switch (type) {
    case kFilterValueDouble: return value.d;
    case kFilterValueFloat: return value.f;
    case kFilterValueInt: return value.i;
    case kFilterValueUInt:
    case kFilterValueTypeList:
    case kFilterValueQualityList: return value.u;
    case kFilterValueBool: return value.b ? 1 : 0;
    default: return 0;
    }
}

// The integer kinds drop the fraction toward zero, so 2.9 becomes 2 and -2.9 becomes -2. For
// kFilterValueInt the truncated number has to fit into 32 bits.
void FilterSectionValueManager::SetFromDouble(double v)
{
    switch (type) {
    case kFilterValueDouble: value.d = v; break;
    case kFilterValueFloat: value.f = static_cast<float>(v); break;
    case kFilterValueInt: value.i = static_cast<int32_t>(std::trunc(v)); break;
    case kFilterValueUInt:
    case kFilterValueTypeList:
    case kFilterValueQualityList:
        // Going through int64_t gives a negative number a defined result, since converting a
        // negative double straight to an unsigned type has none. A v of -1 ends up as 0xFFFFFFFF.
        value.u = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(std::trunc(v))));
        break;
    case kFilterValueBool: value.b = v != 0; break;
    default: break;
    }
}

// Clamps the value in place. Both bounds must have the value's own type even when just one of them
// is applied, otherwise nothing happens. The maximum is tested last, so it wins if the bounds
// cross. A NaN passes through, because both comparisons are false for it.
void FilterSectionValueManager::Legalize(const FilterSectionValueManager& min, const FilterSectionValueManager& max,
                                         bool applyMin, bool applyMax)
{
    if (min.type != type || max.type != type || !IsNumberKind(type))
        return;
    if (type == kFilterValueDouble || type == kFilterValueFloat) {
        double v = AsDouble();
        if (applyMin && v < min.AsDouble())
            v = min.AsDouble();
        if (applyMax && v > max.AsDouble())
            v = max.AsDouble();
        SetFromDouble(v);
        return;
    }
    // The integer kinds compare as signed 32-bit numbers.
    int32_t v = value.i;
    if (applyMin && v < min.value.i)
        v = min.value.i;
    if (applyMax && v > max.value.i)
        v = max.value.i;
    value.i = v;
}

// Leaves out untouched on false, so a caller has to test the result before using the number.
bool PropertyType::GetMinValue(double& out) const
{
    if (!m_hasMin || !FilterSectionValueManager::IsNumberKind(m_min.type))
        return false;
    out = m_min.AsDouble();
    return true;
}

bool PropertyType::GetMaxValue(double& out) const
{
    if (!m_hasMax || !FilterSectionValueManager::IsNumberKind(m_max.type))
        return false;
    out = m_max.AsDouble();
    return true;
}

// Sets the cursor just for the button itself while it is enabled. In other cases false tells the
// caller that no cursor was chosen here.
bool FilterEnableButton::UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF, uint8_t)
{
    if (node != this || !IsEnabled())
        return false;
    nubraui::ui::GetAppResourceManager().SetStandardCursor(17);
    return true;
}

// ---------------------------------------------------------------------------
// The section

FilterSection::FilterSection() : PISection(u"filtereditor", false), m_root(std::make_unique<HeaderRow>())
{
    m_controller = std::make_unique<FilterSectionController>(this);
    SetNarrowForScrollBar(true);
}

// The tree can be shared and outlive the section, and its callbacks hold this section's address,
// so it is detached first. ClearAll then takes the controls out of the rows, and the controller
// goes last.
FilterSection::~FilterSection()
{
    if (m_tree)
        m_tree->DetachOwner();
    ClearAll();
    m_controller.reset();
}

// Replaces the current controller and destroys it, so pointers to the old one must not be kept
// across this call.
void FilterSection::CreateController()
{
    m_controller = std::make_unique<FilterSectionController>(this);
}

// One set of dialog replacements serves all sections. A function left empty there means that the
// real dialog is shown.
FilterSection::PresetUI& FilterSection::GetPresetUI()
{
    static PresetUI ui;
    return ui;
}

// Prepares the tree the rows will go into, with column 0 for names and column 1 for values. The
// row code addresses these columns by number, so at least two must exist. Passing null leaves the
// section without a tree, which the other methods allow for.
void FilterSection::SetupFiltersPITree(std::shared_ptr<Tree> tree)
{
    m_tree = std::move(tree);
    if (!m_tree)
        return;
    while (m_tree->GetNumberOfColumns() < 2)
        m_tree->AddColumn(100);
    m_tree->SetColumnWidth(0, 140);
    m_tree->SetColumnWidth(1, 100);
    m_tree->InitForDragDrop(this);
    m_tree->InitForSelectionChange();
    m_tree->SetSelectionChangedCallback([this] {
        EnableFilterPlacardControls();
        OnRowSelectionChanged();
    });
    m_tree->SetRowVisibilityChangedCallback([this](UI_MultiColumnTreeRow* row, bool shown) {
        OnRowVisibilityChanged(row, shown);
    });
    m_tree->SetSupportNoneSelected(false);
    m_tree->focusMode = true;
    m_tree->SetWantsKeyboardFocus(true);
}

// Takes over the three controls, any of which may be null. The preset manager is created before
// the options menu is filled because ReloadPresetMenu leaves the menu empty without one. The
// buttons' enabled state is worked out at the end, once the menus have their items.
void FilterSection::SetupButtons(std::shared_ptr<KestoPicturePopup> add, std::shared_ptr<UI_PictureButton_Kesto> remove,
                                 std::shared_ptr<KestoPicturePopup> options)
{
    m_addPopup = std::move(add);
    m_deleteButton = std::move(remove);
    m_optionsPopup = std::move(options);
    if (!m_presets)
        m_presets = std::make_unique<CPresetManager>();
    if (m_addPopup) {
        m_addPopup->SetToolTip(std::u16string(Loaded("$$$/IDS_TT_ADD_FILTER=Add Filter").Str()), kToolTipWidth);
        m_addPopup->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (message && (message->kind == nubraui::controls::kChangeSelection ||
                            message->kind == nubraui::controls::kChangeValue))
                AddFilterButtonChanged(static_cast<int>(message->value));
        });
        FillAddPopup();
    }
    if (m_deleteButton) {
        m_deleteButton->SetToolTip(std::u16string(Loaded("$$$/IDS_FILTER_REMOVE=Delete Filter").Str()), kToolTipWidth);
        m_deleteButton->NotifyWhenChanged([this](UI_ControlChangedMessage*) { DeleteFilterButtonChanged(); });
    }
    if (m_optionsPopup) {
        m_optionsPopup->SetToolTip(std::u16string(Loaded("$$$/IDS_TT_FILTER_PRESET=Options").Str()), kToolTipWidth);
        m_optionsPopup->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (message && (message->kind == nubraui::controls::kChangeSelection ||
                            message->kind == nubraui::controls::kChangeValue))
                AddFilterPresetsButtonChanged(static_cast<int>(message->value));
        });
        ReloadPresetMenu(false);
    }
    EnableFilterPlacardControls();
}

// The tree is set before the controller synchronises, since a row that is added while m_tree is
// null is registered but not attached to a tree. SetupButtons comes last because it fills the
// popups that have been given their images here.
void FilterSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls)
{
    // Gives null for an id that is not in the map and for a control that is not a view, so the
    // casts below also give null.
    auto find = [&](const char* id) -> UI_ViewP {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : std::dynamic_pointer_cast<UI_View>(it->second);
    };
    (void)builder;
    SetupFiltersPITree(std::dynamic_pointer_cast<Tree>(find("FilterEditor_MultiColumnTree")));
    if (!m_presets)
        m_presets = std::make_unique<CPresetManager>();
    if (m_controller)
        m_controller->SynchronizeToCurrentSelection(nullptr);
    auto add = std::dynamic_pointer_cast<KestoPicturePopup>(find("addPicturePopupP"));
    if (add) {
        add->Init();
        add->AddImage("Add", kestopro::kIconSm);
        SetupPlayerVersionEnabler(*add, add.get(), "$$$/IDS_KEYFRAME_EDITOR=Motion Editor", 7, 0);
    }
    auto remove = std::dynamic_pointer_cast<UI_PictureButton_Kesto>(find("filterDelete"));
    if (remove)
        remove->SetPictureButtonImage("Remove", kestopro::kIconSm);
    auto options = std::dynamic_pointer_cast<KestoPicturePopup>(find("mOptionsPicturePopupP"));
    if (options) {
        options->Init();
        options->AddImage("AdvancedSettings", kestopro::kIconSm);
        SetupPlayerVersionEnabler(*options, options.get(), "$$$/IDS_KEYFRAME_EDITOR=Motion Editor", 7, 0);
    }
    SetupButtons(add, remove, options);
}

// A document with player version 0 rules out the section for each selection type. For mixed
// selections the objects decide: one that is null or has no filter support is enough for false,
// while an empty selection or a missing manager gives true.
bool FilterSection::SectionSupportsSelectionType(int type)
{
    if (CSketchView* view = FilterSectionController::ActiveView())
        if (CSketchDoc* document = view->GetDocument())
            if (document->GetPlayerVersion() == 0)
                return false;
    switch (type) {
    case kSelectionTypeMovieClip:
    case kSelectionTypeButton:
    case kSelectionTypeCompiledClip:
    case kSelectionTypeText:
    case kSelectionTypeVeldsparText:
    case kSelectionTypeComponent:
        return true;
    case kSelectionTypeMixed:
    case kSelectionTypeMixedSymbols: {
        PIManager* manager = GetInspector() ? GetInspector()->GetManager() : nullptr;
        if (!manager)
            return true;
        for (CPicObj* object : manager->GetSelection().objects) {
            GraphicEffectInstance* effects = object ? object->GetGraphicEffect() : nullptr;
            if (!effects || !effects->Supports(GraphicEffectInstance::kSupportsFilters))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

void FilterSection::UI_SizeChanged()
{
    PISection::UI_SizeChanged();
    if (!m_tree)
        return;
    // The tree reaches down to the section's bottom edge (the section is the
    // last of its group and takes what the panel leaves), never shorter
    // than its layout made it: every row it shows takes the mouse.
    float top = 0;
    // Adds up the offsets of the tree and the views around it, which gives the tree's top in the
    // section's own coordinates.
    for (const nubraui::controls::UI_View* view = m_tree.get(); view && view != this; view = view->GetParentView())
        top += view->GetFrame().y;
    // The first height seen is kept as the lower limit. It has to be read before the tree is
    // resized, or the limit would grow with the tree.
    if (m_treeLayoutHeight <= 0)
        m_treeLayoutHeight = m_tree->GetFrame().height;
    RectF frame = m_tree->GetFrame();
    // With a layout height of 200, a section 500 high and the tree's top at 60, the tree becomes
    // 440 high less kTreeBottomMargin. In a section 150 high it stays at 200.
    const float height = std::max(m_treeLayoutHeight, GetFrame().height - top - kTreeBottomMargin);
    if (height != frame.height) {
        frame.height = height;
        m_tree->SetFrame(frame);
        // The views holding the tree reach as far down (they hand it the
        // mouse only inside themselves).
        float bottom = frame.y + frame.height;
        for (nubraui::controls::UI_View* view = m_tree->GetParentView(); view && view != this;
             view = view->GetParentView()) {
            // Parents are enlarged when needed and not made smaller. A tree at y 10 and 300 high
            // has its bottom at 310, so a parent 200 high grows to 310. If that parent sits at y
            // 20, the next one has to reach 330.
            RectF outer = view->GetFrame();
            if (outer.height < bottom) {
                outer.height = bottom;
                view->SetFrame(outer);
            }
            bottom += outer.y;
        }
        m_tree->LayoutRows();
    }
    m_tree->UI_SizeChanged();
}

// ----- Rows

int64_t FilterSection::Register(const TreeRowP& row, std::unique_ptr<BaseRow> record)
{
    m_rows.push_back(row);
    const int64_t id = static_cast<int64_t>(m_rows.size());
    record->rowId = id;
    m_records[row.get()] = std::move(record);
    return id;
}

// A parent of -1 replaces the root record, which has no tree row, and returns 0. A parent of 0, or
// an id without a row, puts the new row at the top level. Other parents take it as a child.
int64_t FilterSection::AddCategory(int64_t parent, const CString& name, bool flag1, bool flag2, bool flag3,
                                   const std::u16string& id, int32_t categoryType)
{
    auto record = std::make_unique<HeaderRow>();
    record->name = name;
    record->flag = flag1;
    record->flag2 = flag2;
    record->flag3 = flag3;
    record->id = id;
    record->categoryType = categoryType;
    if (parent == -1) {
        record->rowId = 0;
        m_root = std::move(record);
        return 0;
    }
    auto row = std::make_shared<FilterEditor_MultiColumnTreeRow>();
    row->SetCellText(0, name.Str());
    if (m_tree) {
        TreeRow* parentRow = parent >= 1 ? GetTreeRow(parent) : nullptr;
        if (parentRow)
            parentRow->AppendChildRow(row);
        else
            m_tree->AppendRow(row);
        if (parentRow)
            m_tree->RowsChanged();
    }
    return Register(row, std::move(record));
}

// Creates the row and its record but no value control, which CreateControlsForPropertyRow adds
// once the row is shown. The kind and unit stored here decide later which control that is and what
// postfix it carries. A null itemKeys leaves the list of choices empty.
int64_t FilterSection::AddProperty(int64_t parent, const CString& name, FilterSectionValueType kind,
                                   FilterSectionUnitsType unit, const CString& tooltip, bool tweenable, bool enabled,
                                   bool supportsKeyframes, bool editableAsGraph, bool linkable,
                                   const std::u16string& id, int32_t value, const std::vector<const char*>* itemKeys)
{
    auto row = std::make_shared<FilterEditor_MultiColumnTreeRow>();
    row->SetCellText(0, name.Str());
    if (m_tree) {
        TreeRow* parentRow = parent >= 1 ? GetTreeRow(parent) : nullptr;
        if (parentRow) {
            parentRow->AppendChildRow(row);
            m_tree->RowsChanged();
        } else {
            m_tree->AppendRow(row);
        }
        // Refused (18 is the default height): the row keeps the default.
        m_tree->SetCustomRowHeight(row.get(), kRowHeight, true);
    }
    auto record = std::make_unique<PropertyRow>();
    record->name = name;
    record->flag = tweenable;
    record->enabled = enabled;
    record->supportsKeyframes = supportsKeyframes;
    record->editableAsGraph = editableAsGraph;
    record->linkable = linkable;
    record->id = id;
    record->value = value;
    record->tooltip = tooltip;
    record->type.value = FilterSectionValueManager(kind, unit);
    if (itemKeys)
        record->itemKeys = *itemKeys;
    CString postfix;
    UnitsToPostfixString(unit, postfix);
    if (!postfix.Str().empty())
        record->type.postfix = postfix;
    return Register(row, std::move(record));
}

// Converts an id from Register back into its row. The root's id 0 and ids past the end give null.
FilterSection::TreeRow* FilterSection::GetTreeRow(int64_t row) const
{
    if (row < 1 || static_cast<size_t>(row) > m_rows.size())
        return nullptr;
    return m_rows[static_cast<size_t>(row - 1)].get();
}

BaseRow* FilterSection::RecordOf(const TreeRow* row) const
{
    const auto it = m_records.find(row);
    return it == m_records.end() ? nullptr : it->second.get();
}

// Ids below 1 mean the root, which has a record but no tree row. An unknown id ends in a lookup of
// null and gives null.
BaseRow* FilterSection::FindBaseRow(int64_t row) const
{
    if (row < 1)
        return m_root.get();
    return RecordOf(GetTreeRow(row));
}

// The root is excluded first, and the cast is made after IsHeaderRow has ruled out a header.
PropertyRow* FilterSection::FindPropertyRow(int64_t row) const
{
    BaseRow* record = row < 1 ? nullptr : FindBaseRow(row);
    return record && !record->IsHeaderRow() ? static_cast<PropertyRow*>(record) : nullptr;
}

BaseRow* FilterSection::FindPropertyRowParent(int64_t row) const
{
    TreeRow* treeRow = GetTreeRow(row);
    if (!treeRow || !treeRow->GetParentRow())
        return nullptr;
    return RecordOf(treeRow->GetParentRow());
}

// The value controls are taken out of their cells while the rows and records still exist, because
// their handlers hold plain row pointers. The records go before the rows, whose addresses are
// their keys. The root record is kept, so FindBaseRow(0) still works afterwards.
void FilterSection::ClearAll()
{
    for (const TreeRowP& row : m_rows)
        if (m_tree)
            if (UI_View* cell = row->GetCellView(1).get())
                for (const UI_ViewP& child : std::vector<UI_ViewP>(cell->GetChildren())) {
                    m_tree->PresentChild(*child, false);
                    cell->RemoveChild(child.get());
                }
    m_records.clear();
    m_rows.clear();
    if (m_tree) {
        m_tree->RemoveAllRows();
        m_tree->LayoutRows();
    }
    EnableFilterPlacardControls();
}

void FilterSection::UpdateEditor(const std::vector<CPicObj*>* objects)
{
    if (m_controller)
        m_controller->SynchronizeToCurrentSelection(objects);
}

void FilterSection::SynchronizePostProcess()
{
    if (m_tree)
        m_tree->ForceLayoutTree(nullptr);
    EnableFilterPlacardControls();
}

// Appends one open flag per top-level row to whatever states already holds, so the caller passes
// an empty vector for a plain snapshot. The count covers nested rows as well and can therefore be
// larger than the number of flags.
void FilterSection::SaveSpinnieState(std::vector<bool>& states, int& count) const
{
    if (m_tree)
        for (const TreeRowP& row : m_tree->GetTopLevelRows())
            states.push_back(row->IsOpen());
    count = static_cast<int>(m_rows.size());
}

// Matches flags to rows by position. If the number of rows has changed, the loop stops at the
// shorter of the two lists and the remaining rows keep their state.
void FilterSection::RestoreSpinnieState(const std::vector<bool>& states, bool, int)
{
    if (!m_tree)
        return;
    const auto& top = m_tree->GetTopLevelRows();
    for (size_t i = 0; i < top.size() && i < states.size(); ++i) {
        if (states[i])
            m_tree->OpenRow(top[i].get());
        else
            m_tree->CloseRow(top[i].get());
    }
    m_tree->LayoutRows();
}

int64_t FilterSection::GetLastVisibleRowID() const
{
    if (!m_tree || m_tree->GetOpenedRows().empty())
        return 0;
    BaseRow* record = RecordOf(m_tree->GetOpenedRows().back());
    return record ? record->rowId : 0;
}

// Ids of 1 or less need no scrolling. An id without a row, such as 12 when 9 rows are left, falls
// back to the last row. The step back is taken before the lookup, so 5 scrolls to row 4.
void FilterSection::ScrollLastVisibleRowIntoView(int64_t id, bool stepBack)
{
    if (id <= 1 || !m_tree || m_rows.empty())
        return;
    if (stepBack)
        --id;
    TreeRow* row = GetTreeRow(id);
    m_tree->ScrollRowIntoView(row ? row : m_rows.back().get(), true);
}

// The result doubles as the filter's index in the controller calls. Property rows, null and rows
// that are not in the tree give -1, which callers have to rule out before using it as an index.
int FilterSection::TopLevelIndex(const TreeRow* row) const
{
    if (!m_tree || !row)
        return -1;
    const auto& top = m_tree->GetTopLevelRows();
    for (size_t i = 0; i < top.size(); ++i)
        if (top[i].get() == row)
            return static_cast<int>(i);
    return -1;
}

// ----- Buttons and menus

void FilterSection::FillAddPopup()
{
    if (!m_addPopup || !m_controller)
        return;
    m_addPopup->RemoveAllItems();
    std::vector<FilterCategoryStruct> list;
    m_controller->GetCategoryAddList(0, list);
    for (const FilterCategoryStruct& item : list)
        m_addPopup->AddItem(item.name.Str());
    if (list.empty())
        m_addPopup->SetEnabled(false);
    m_addPopup->AddItem(u"");
    m_addPopup->AddItem(Loaded("$$$/IDS_FILTER_REMOVE_ALL=Remove All").Str());
    m_addPopup->AddItem(Loaded("$$$/IDS_FILTER_ENABLE_ALL=Enable All").Str());
    m_addPopup->AddItem(Loaded("$$$/IDS_FILTER_DISABLE_ALL=Disable All").Str());
    m_addPopup->SetValue(-1);
    m_addMenuOffset = 0;
}

// Picks the action by menu position: 0 to 6 add a filter, 8 removes all, 9 enables all and 10
// disables all, while -1 and the empty item 7 match nothing. The constant of seven must agree with
// the number of kinds that FillAddPopup lists.
void FilterSection::AddFilterButtonChanged(int index)
{
    if (!m_controller || !m_tree)
        return;
    if (m_addPopup)
        m_addPopup->SetValue(-1);
    const int kinds = 7;
    std::vector<bool> open;
    // The open states are read before the controller changes the filters, because afterwards the
    // tree may hold new rows.
    m_tree->GetOpenRowStatus(open);
    if (index >= m_addMenuOffset && index < m_addMenuOffset + kinds) {
        m_controller->AddCategoryItemAtIndex(0, index - m_addMenuOffset);
        // The added filter is expected at the end of the tree, so its open flag goes to the end of
        // the list as well.
        open.push_back(true);
        m_tree->SetOpenRowStatus(open);
        m_tree->LayoutRows();
        if (!m_tree->GetTopLevelRows().empty()) {
            TreeRow* added = m_tree->GetTopLevelRows().back().get();
            m_tree->SelectRow(added, true, true);
            // Scrolls to the last child, not to the header, so that the bottom of the newly opened
            // filter comes into view.
            const TreeRow* last = added->HasChild() ? added->GetChildRows().back().get() : added;
            m_tree->ScrollRowIntoView(const_cast<TreeRow*>(last), true);
        }
    } else if (index == kinds + 1) {
        m_controller->RemoveAllCategoryItems(0);
    } else if (index == kinds + 2) {
        m_controller->EnableAllFilterItems(0, true);
        m_tree->SetOpenRowStatus(open);
    } else if (index == kinds + 3) {
        m_controller->EnableAllFilterItems(0, false);
        m_tree->SetOpenRowStatus(open);
    }
    EnableFilterPlacardControls();
}

// Removes the selected filter and then selects a neighbour: after deleting index 2 the selection
// goes to 1, and after deleting 0 it goes to the new 0. With no filter row selected nothing is
// removed, and the first row becomes the selection.
void FilterSection::DeleteFilterButtonChanged()
{
    if (!m_controller || !m_tree)
        return;
    // The selected filter row goes; the rows are rebuilt, so one at a time.
    const int index = TopLevelIndex(GetSelectedFilterRow());
    if (index >= 0) {
        std::vector<bool> open;
        m_tree->GetOpenRowStatus(open);
        // The saved flags have to lose the removed row's entry before they are put back by
        // position. Otherwise the filters behind it would take over the state of the one before
        // them.
        nubraui::controls::UI_MultiColumnTree_Kesto::UpdateOpenRowStatusRowRemoved(open, static_cast<size_t>(index));
        m_controller->RemoveCategoryItemAtIndex(0, index);
        m_tree->SetOpenRowStatus(open);
        m_controller->UpdateInspector();
    }
    // The list of top-level rows is read here, after the removal, since row pointers from before
    // it may no longer be valid.
    const auto& top = m_tree->GetTopLevelRows();
    const size_t at = index >= 0 ? static_cast<size_t>(std::max(0, index - 1)) : 0;
    m_tree->DeselectAllRows(false);
    if (at < top.size())
        m_tree->SelectRow(top[at].get(), true, true);
    EnableFilterPlacardControls();
}

// A filter counts as enabled when its row has children. Without the 0x10 modifier the clicked
// filter is toggled. With it the clicked filter stays as it is and the others change together.
void FilterSection::EnableFilterButtonChanged(int rowIndex, uint8_t modifiers)
{
    if (!m_controller || !m_tree)
        return;
    const auto& top = m_tree->GetTopLevelRows();
    if (rowIndex < 0 || static_cast<size_t>(rowIndex) >= top.size())
        return;
    const bool clickedOn = top[static_cast<size_t>(rowIndex)]->HasChild();
    if (!(modifiers & 0x10)) {
        m_controller->EnableFilterItemAtIndex(0, rowIndex, !clickedOn);
        return;
    }
    std::vector<int> others;
    bool allOn = true, allOff = true;
    for (size_t i = 0; i < top.size(); ++i) {
        if (static_cast<int>(i) == rowIndex)
            continue;
        others.push_back(static_cast<int>(i));
        if (top[i]->HasChild())
            allOff = false;
        else
            allOn = false;
    }
    // If the others are all off they go on, and if they are all on they go off. A mixed group
    // takes the opposite of the clicked filter: with that one on and the others on and off, both
    // others are switched off.
    const bool state = allOff ? true : allOn ? false : !clickedOn;
    for (int index : others) {
        // UpdateInspector may rebuild the rows between two steps, so the loop works with positions
        // and checks each one against the current row count.
        if (static_cast<size_t>(index) >= m_tree->GetTopLevelRows().size())
            continue;
        m_controller->EnableFilterItemAtIndex(0, index, state);
        m_controller->UpdateInspector();
    }
}

// The positions are a contract with AddFilterPresetsButtonChanged and EnableFilterPlacardControls:
// copy 0 and 1, paste 2, reset 4, save 6 and edit 7, with empty items at 3 and 5. Presets start at
// 9, behind another empty item. A new entry inserted among these shifts the numbers in both
// methods.
void FilterSection::ReloadPresetMenu(bool reload)
{
    if (!m_optionsPopup || !m_presets) {
        EnableFilterPlacardControls();
        return;
    }
    if (reload)
        m_presets->ReloadPresets();
    m_optionsPopup->RemoveAllItems();
    m_optionsPopup->AddItem(Loaded("$$$/IDS_FILTER_CLIPBOARD_COPYSELECTED=Copy selected filter").Str());
    m_optionsPopup->AddItem(Loaded("$$$/IDS_FILTER_CLIPBOARD_COPYALL=Copy all filters").Str());
    m_optionsPopup->AddItem(Loaded("$$$/IDS_FILTER_CLIPBOARD_PASTE=Paste filters").Str());
    m_optionsPopup->AddItem(u"");
    m_optionsPopup->AddItem(Loaded("$$$/IDS_FILTER_RESET=Reset filter").Str());
    m_optionsPopup->AddItem(u"");
    m_optionsPopup->AddItem(Loaded("$$$/IDS_FILTER_PRESET_SAVEAS=Save as preset...").Str());
    m_optionsPopup->AddItem(Loaded("$$$/IDS_FILTER_PRESET_EDIT=Edit presets...").Str());
    const std::vector<CString>& names = m_presets->GetPresetNames();
    if (!names.empty()) {
        m_optionsPopup->AddItem(u"");
        for (const CString& name : names)
            m_optionsPopup->AddItem(name.Str());
    }
    m_optionsPopup->SetValue(-1);
    EnableFilterPlacardControls();
}

// The fixed commands are chosen by position and the presets by their text. The empty items carry
// no text, so choosing one ends without an effect.
void FilterSection::AddFilterPresetsButtonChanged(int index)
{
    if (!m_optionsPopup || !m_controller)
        return;
    // Copied out of the menu before anything else happens, so later changes to the menu do not
    // affect the name. An index outside the list gives an empty text.
    const std::u16string text =
        index >= 0 && static_cast<size_t>(index) < m_optionsPopup->GetItems().size()
            ? m_optionsPopup->GetItems()[static_cast<size_t>(index)]
            : std::u16string();
    m_optionsPopup->SetValue(-1);
    switch (index) {
    case 0:
        if (TreeRow* row = GetSelectedFilterRow())
            m_controller->OnClipboardCopySelected(TopLevelIndex(row));
        EnableFilterPlacardControls();
        return;
    case 1:
        m_controller->OnClipboardCopyAll();
        EnableFilterPlacardControls();
        return;
    case 2:
        m_controller->OnClipboardPaste();
        m_controller->SynchronizeToCurrentSelection(nullptr);
        EnableFilterPlacardControls();
        return;
    case 4: OnResetFilter(); return;
    case 6: OnPresetSaveAs(); return;
    case 7: OnPresetEdit(); return;
    default: break;
    }
    if (text.empty() || !m_presets)
        return;
    // The preset is loaded and tested before the current filters are removed. A preset that cannot
    // be read or is empty therefore leaves the objects as they are.
    OwnedGraphicEffectList list(m_presets->LoadPreset(CString(text)));
    if (!list || list->IsEmpty())
        return;
    m_controller->RemoveAllCategoryItems(0);
    m_controller->ApplyFilterListToSelectedObjects(list.get(), -1, -1, true);
    m_controller->SynchronizeToCurrentSelection(nullptr);
}

// Works on selected top-level rows and skips nested ones, so a selected property row does not
// reset its filter.
void FilterSection::OnResetFilter()
{
    if (!m_tree || !m_controller)
        return;
    for (TreeRow* row : m_tree->GetSelectedRows()) {
        if (row->GetParentRow())
            continue;
        BaseRow* record = RecordOf(row);
        if (!record)
            continue;
        if (record->IsHeaderRow())
            m_controller->ResetAllCategoryItems(record->rowId);
        else
            m_controller->ResetProperty(record->rowId);
    }
}

// Asks for a name up to ten times and saves once the name is free or overwriting is accepted. An
// empty name cancels. After ten refusals nothing is written.
void FilterSection::OnPresetSaveAs()
{
    if (!m_presets || !m_controller)
        return;
    PresetUI& ui = GetPresetUI();
    CString name;
    bool accepted = false;
    for (int attempt = 0; attempt < 10 && !accepted; ++attempt) {
        // The last name is handed back to the prompt, which lets the user change it after
        // declining to overwrite.
        name = ui.askName ? ui.askName(name) : dialogs::DoPresetNameIlskDialog(name);
        if (name.Str().empty())
            return;
        CString path;
        if (!m_presets->DoesPresetFileExist(CString(name.Str() + u".xml"), path)) {
            accepted = true;
            break;
        }
        const CString question =
            Loaded("$$$/IDS_WARN_PRESET_EXISTS=A preset with that name already exists.  Do you want to overwrite it?");
        const int answer = ui.askOverwrite ? ui.askOverwrite(question) : SketchUtilities::DisplayMessageBox(question.GetString(), 4, false);
        // An answer other than 6 leads back to the name prompt and does not end the command.
        if (answer == 6)
            accepted = true;
    }
    if (!accepted)
        return;
    // The preset is written beside the old one and takes its place only
    // when complete: the old file is never deleted first.
    OwnedGraphicEffectList list(new CObList);
    if (m_controller->GetFilterListFromCore(list.get()))
        m_presets->SavePreset(name, list.get());
    ReloadPresetMenu(true);
}

// Applies deletions before renames, so a renamed preset can take a name that was just deleted. The
// lists of old and new names belong together by position. An answer other than 1 discards the
// changes.
void FilterSection::OnPresetEdit()
{
    if (!m_presets || m_presets->GetPresetNames().empty())
        return;
    PresetUI& ui = GetPresetUI();
    // This is a copy, because the manager's own list changes with the deletions and reloads below
    // while the old names are still needed.
    const std::vector<CString> names = m_presets->GetPresetNames();
    std::vector<CString> newNames, deleted;
    const int answer = ui.editPresets ? ui.editPresets(names, newNames, deleted)
                                      : dialogs::DoPresetEditIlskDialog(names, newNames, deleted);
    if (answer != 1)
        return;
    bool changed = false;
    if (!deleted.empty()) {
        m_presets->DeletePresets(deleted);
        changed = true;
    }
    // Renames by place: each renamed preset first takes a name no preset
    // has, then its new one, so that a name freed by one rename can be
    // taken by another without a file being overwritten.
    std::vector<CString> from, passing, to;
    for (size_t i = 0; i < names.size() && i < newNames.size(); ++i) {
        if (newNames[i] == names[i] || std::find(deleted.begin(), deleted.end(), names[i]) != deleted.end())
            continue;
        CString parked;
        CString ignored;
        for (int n = 1;; ++n) {
            parked = CString::FromUtf8("~renaming " + std::to_string(n));
            // The parked names exist on disk only after the loop, so the list of names already
            // given out is checked too. Without that test two renames would both receive
            // "~renaming 1".
            if (!m_presets->DoesPresetFileExist(CString(parked.Str() + u".xml"), ignored) &&
                std::find(passing.begin(), passing.end(), parked) == passing.end())
                break;
        }
        from.push_back(names[i]);
        passing.push_back(parked);
        to.push_back(newNames[i]);
    }
    if (!from.empty()) {
        // To swap A and B, the first pass turns A into "~renaming 1" and B into "~renaming 2". The
        // second pass then turns them into B and A. The reload between them brings the manager's
        // list up to date with the parked names.
        m_presets->RenamePresets(from, passing);
        m_presets->ReloadPresets();
        m_presets->RenamePresets(passing, to);
        changed = true;
    }
    if (changed)
        ReloadPresetMenu(true);
}

// Returns the first selected row without a parent, passing over selected property rows, or null if
// there is none.
FilterSection::TreeRow* FilterSection::GetSelectedFilterRow() const
{
    if (!m_tree)
        return nullptr;
    for (TreeRow* row : m_tree->GetSelectedRows())
        if (!row->GetParentRow())
            return row;
    return nullptr;
}

bool FilterSection::FilterRowSelected() const
{
    return GetSelectedFilterRow() != nullptr;
}

// Sets the delete button and the menu entries to match the present selection, rows, clipboard and
// presets. It has to run again after a change to one of these, which is why the edit methods end
// with it.
void FilterSection::EnableFilterPlacardControls()
{
    bool filterRowSelected = false;
    bool hasRows = false;
    if (m_tree) {
        const auto selected = m_tree->GetSelectedRows();
        filterRowSelected = !selected.empty() && !selected.front()->GetParentRow();
        hasRows = !m_tree->GetTopLevelRows().empty();
    }
    if (m_deleteButton)
        m_deleteButton->SetEnabled(filterRowSelected);
    // The eight fixed entries must be there before they are addressed by number. The menu is still
    // empty when this is called before ReloadPresetMenu has filled it.
    if (m_optionsPopup && m_optionsPopup->GetItems().size() >= 8) {
        m_optionsPopup->DisableItem(0, !FilterRowSelected());
        m_optionsPopup->DisableItem(1, !hasRows);
        m_optionsPopup->DisableItem(2, !HasFiltersClipboard());
        m_optionsPopup->DisableItem(4, !filterRowSelected);
        m_optionsPopup->DisableItem(6, !m_presets || !hasRows);
        m_optionsPopup->DisableItem(7, !m_presets || m_presets->GetPresetNames().empty());
    }
}

// Stores the position of the selected filter on each selected stage object that supports filters.
// If just a property row is selected, the stored position is left alone.
void FilterSection::OnRowSelectionChanged()
{
    TreeRow* row = GetSelectedFilterRow();
    CSketchView* view = FilterSectionController::ActiveView();
    if (!row || !view)
        return;
    const int index = TopLevelIndex(row);
    for (CPicObj* object : view->GetSelectedStageObjects()) {
        GraphicEffectInstance* effects = object ? object->GetGraphicEffect() : nullptr;
        if (effects && effects->Supports(GraphicEffectInstance::kSupportsFilters))
            effects->SetSelectedFilterIndex(index);
    }
}

// A target that is null or not a top-level row means the end: with four filters, to becomes 4.
// Dropping a filter on itself does nothing, and neither does dragging a row that is not a filter.
void FilterSection::MoveFilter(TreeRow* dragged, TreeRow* target)
{
    if (!m_controller || !m_tree)
        return;
    const int from = TopLevelIndex(dragged);
    int to = TopLevelIndex(target);
    if (to < 0)
        to = static_cast<int>(m_tree->GetTopLevelRows().size());
    if (from >= 0 && from != to)
        m_controller->MoveFilter(m_tree.get(), from, to);
}

void FilterSection::ReorderFilters(Tree& tree, const std::u16string& dragType, const nubraui::ui::MouseEvent& mouse)
{
    if (m_controller)
        m_controller->ReorderFilters(tree, dragType, mouse);
}

// ----- The value column as text

bool FilterSection::IsValueCellEditable(TreeRow* row)
{
    auto* record = dynamic_cast<PropertyRow*>(RecordOf(row));
    if (!record)
        return false;
    const FilterSectionValueType kind = record->type.value.type;
    return (kind >= kFilterValueDouble && kind <= kFilterValueUInt) || kind == kFilterValueColor;
}

// Applies typed text as if it had been entered in the row's own control. Numbers therefore need
// that control to exist already, and a row that has not been shown yet returns false.
bool FilterSection::SetValueCellString(TreeRow* row, const std::u16string& text)
{
    auto* record = dynamic_cast<PropertyRow*>(RecordOf(row));
    if (!record || !m_controller)
        return false;
    if (record->type.value.type == kFilterValueColor) {
        const unsigned rgb = ValueStringToUINT(revozodod::utility::UTF16to8(text));
        if (text.empty())
            return false;
        const uint8_t alpha = record->type.value.value.rgba[3];
        // The added half step makes up for the truncation in ColorControlChanged. A byte of 128 is
        // passed as 128.5 / 255, which becomes 128.5 and is cut back to 128. Without it, rounding
        // errors could lose one. The typed text carries no alpha, so the present one is kept.
        ColorControlChanged(row, {((rgb >> 16) & 0xff) / 255.0f + 0.5f / 255, ((rgb >> 8) & 0xff) / 255.0f + 0.5f / 255,
                                  (rgb & 0xff) / 255.0f + 0.5f / 255, alpha / 255.0f + 0.5f / 255});
        return true;
    }
    auto* number = dynamic_cast<UI_HotTextNumber_Kesto*>(GetValueControl(row));
    double v = 0;
    if (!number || !revozodod::utility::StringToNumber(text, v, revozodod::utility::kAllowBlanks |
                                                                    revozodod::utility::kAllowLocaleSeparator) ||
        std::isnan(v))
        return false;
    // A typed value: one edit, within the field's range.
    number->SetNumber(v);
    // No begin phase comes before typed text, so the start value is set to one that the typed
    // number is expected to differ from. The first continue message then opens the edit.
    m_numberEditStart = 1e9;
    m_numberEditStarted = false;
    ValueNumberChanged(row, {number, UI_HotTextNumber_Kesto::kPhaseContinue});
    ValueNumberChanged(row, {number, UI_HotTextNumber_Kesto::kPhaseEnd});
    return true;
}

// Carries out the single-step action of a value cell: a header toggles its filter, a bool flips
// and a list moves on to its next item. Numbers, colours and gradients return false.
bool FilterSection::ActivateValueCell(TreeRow* row)
{
    BaseRow* base = RecordOf(row);
    if (!base)
        return false;
    if (base->IsHeaderRow()) {
        EnableFilterButtonChanged(TopLevelIndex(row), 0);
        return true;
    }
    auto* record = static_cast<PropertyRow*>(base);
    const FilterSectionValueManager& value = record->type.value;
    switch (value.type) {
    case kFilterValueBool:
        ValueCheckboxChanged(row, !value.value.b);
        return true;
    case kFilterValueTypeList:
    case kFilterValueQualityList: {
        const int count = static_cast<int>(record->itemKeys.size());
        if (count == 0)
            return true;
        // Quality values count from 1 and type values from 0. With three quality items, value 3
        // has index 2, the next index is (2 + 1) % 3 = 0, and ValuePopupChanged stores that as 1.
        const int index = static_cast<int>(value.value.u) - (value.type == kFilterValueQualityList ? 1 : 0);
        ValuePopupChanged(row, (index + 1) % count);
        return true;
    }
    default:
        return false;
    }
}

// Writes the value as text into column 1. Bools and colours are formatted from the value itself,
// but lists and numbers are read from the row's control, so the control must be updated before
// this is called.
void FilterSection::ShowValueText(TreeRow* row, const FilterSectionValueManager& value)
{
    if (!row)
        return;
    std::u16string text;
    UI_View* control = GetValueControl(row);
    switch (value.type) {
    case kFilterValueBool:
        text = value.value.b ? u"\u2713" : u"\u2013";
        break;
    case kFilterValueColor: {
        const unsigned rgb = (unsigned(value.value.rgba[0]) << 16) | (unsigned(value.value.rgba[1]) << 8) |
                             value.value.rgba[2];
        // The extra leading 1 keeps the zeros at the front. 0x00FF08 becomes 0x100FF08, and
        // substr(3) drops the two-character prefix and the 1, which leaves six digits.
        std::string hex = NumberToHexString(0x1000000u | rgb);
        text = u"#" + revozodod::utility::UTF8to16(hex.substr(3));
        break;
    }
    case kFilterValueGradient:
    case kFilterValueBevelGradient:
        text = Loaded("$$$/IDS_ANIMCORE_GRADIENTGLOW_GRADIENT=Gradient").Str();
        break;
    case kFilterValueTypeList:
    case kFilterValueQualityList:
        if (auto* popup = dynamic_cast<nubraui::controls::UI_Popup*>(control)) {
            const double index = popup->GetValue();
            if (index >= 0 && index < static_cast<double>(popup->GetItems().size()))
                text = popup->GetItems()[static_cast<size_t>(index)];
        }
        break;
    default:
        if (auto* number = dynamic_cast<nubraui::controls::UI_HotTextNumber*>(control)) {
            text = number->GetDisplayText();
            const std::u16string& unit = number->GetUnitLabel();
            if (!unit.empty()) {
                // Puts a space in front of the unit: "5px" becomes "5 px". If the display text
                // does not end with the unit, the unit is added after a space.
                if (text.size() > unit.size() && text.ends_with(unit))
                    text.insert(text.size() - unit.size(), u" ");
                else
                    text += u" " + unit;
            }
        }
        break;
    }
    row->SetCellText(1, text);
    if (m_tree)
        m_tree->InvalidateRow(row);
}

void FilterSection::HandleRowDisclosureChange(TreeRow* row, bool)
{
    if (m_tree && row && RecordOf(row))
        m_tree->SelectRow(row, true, true);
}

// A top-level header without children is a filter that is switched off, and its name is drawn as
// disabled.
bool FilterSection::IsRowNameDisabled(TreeRow* row)
{
    return row && !row->HasChild() && !row->GetParentRow() && dynamic_cast<HeaderRow*>(RecordOf(row));
}

void FilterSection::ShowHeaderText(TreeRow* row)
{
    if (!row)
        return;
    row->SetCellText(1, row->HasChild() ? Loaded("$$$/IDS_FILTER_STATE_ON=On").Str()
                                        : Loaded("$$$/IDS_FILTER_STATE_OFF=Off").Str());
}

// ----- Value controls

void FilterSection::OnRowVisibilityChanged(TreeRow* row, bool shown)
{
    if (!shown) {
        if (UI_View* control = GetValueControl(row))
            if (m_tree)
                m_tree->PresentChild(*control, false);
        return;
    }
    if (CreateControlsForRow(row))
        if (auto* record = dynamic_cast<PropertyRow*>(RecordOf(row)))
            UpdateRow(row, record, 255, false);
}

// Returns true when the row has property controls to update. A header gets its enable button here
// and then false from the last call, since its record is not a PropertyRow.
bool FilterSection::CreateControlsForRow(TreeRow* row)
{
    if (m_records.empty() || !RecordOf(row))
        return false;
    if (auto* header = dynamic_cast<HeaderRow*>(RecordOf(row))) {
        if (!header->enableButton) {
            header->enableButton = std::make_shared<FilterEnableButton>();
            header->enableButton->rowIndex = TopLevelIndex(row);
            header->enableButton->SetToolTip(
                std::u16string(Loaded("$$$/IDS_TT_ENABLE_DISABLE_FILTER=Enable or Disable Filter").Str()),
                kToolTipWidth);
            // The handler keeps the position the row had when the button was made. It stays right
            // as long as a change in the order of filters also creates new rows.
            const int index = header->enableButton->rowIndex;
            header->enableButton->NotifyWhenChanged([this, index](UI_ControlChangedMessage* message) {
                EnableFilterButtonChanged(index, message && message->control ? message->control->GetChangeModifiers()
                                                                             : uint8_t(0));
            });
            UI_ViewP cell = row->GetCellView(1);
            const float height = cell->GetFrame().height;
            header->enableButton->SetFrame({5, std::max(0.0f, (height - 14) / 2), 14, 14});
            cell->AppendChild(header->enableButton);
        }
        // Set each time the row is shown, because the button is reused while the filter may have
        // been switched on or off. A nested header has no off state and shows the normal picture.
        header->enableButton->SetPictureButtonImage(row->HasChild() || row->GetParentRow() ? "Visibility"
                                                                                            : "VisibilityOff",
                                                    kestopro::kIconXs);
        header->enableButton->SetVisible(true);
        ShowHeaderText(row);
    }
    return CreateControlsForPropertyRow(row);
}

// The value control is always the first child of cell 1, and a lock button comes after it. For a
// header row the first child is the enable button.
UI_View* FilterSection::GetValueControl(const TreeRow* row) const
{
    if (!row)
        return nullptr;
    UI_ViewP cell = const_cast<TreeRow*>(row)->GetCellView(1);
    return cell->GetChildren().empty() ? nullptr : cell->GetChildren().front().get();
}

// Builds the control that matches the value's kind, unless the cell already has one. The handlers
// keep a plain row pointer, which ClearAll allows for by removing the controls before it drops the
// rows.
bool FilterSection::CreateControlsForPropertyRow(TreeRow* row)
{
    auto* record = dynamic_cast<PropertyRow*>(RecordOf(row));
    if (!record)
        return false;
    UI_ViewP cell = row->GetCellView(1);
    if (!cell->GetChildren().empty())
        return true;
    // A cell that has no layout yet reports no height, so the default of 18 is used. A control 16
    // high is then placed at y 1.
    const float cellHeight = cell->GetFrame().height > 0 ? cell->GetFrame().height : kRowHeight;
    auto place = [&](const UI_ViewP& control, float x, float width, float height) {
        control->SetFrame({x, std::max(0.0f, (cellHeight - height) / 2), width, height});
        control->SetToolTip(std::u16string(record->tooltip.Str()), kToolTipWidth);
        control->SetVisible(true);
        cell->AppendChild(control);
    };
    const FilterSectionValueManager& value = record->type.value;
    switch (value.type) {
    case kFilterValueDouble:
    case kFilterValueFloat:
    case kFilterValueInt:
    case kFilterValueUInt: {
        auto number = std::make_shared<UI_HotTextNumber_Kesto>();
        number->SetDecimalPlaces(1);
        number->SetIncrement(1.0);
        double bound = 0;
        // A property without a bound of its own gets -1e9 or 1e9, which leaves the field
        // practically unlimited.
        number->SetMinimum(record->type.GetMinValue(bound) ? bound : -1e9);
        number->SetMaximum(record->type.GetMaxValue(bound) ? bound : 1e9);
        if (value.unit != kFilterUnitNone && !record->type.postfix.Str().empty())
            number->SetUnitLabel(record->type.postfix.Str());
        number->SetNumber(value.AsDouble());
        number->NotifyWhenChangedInteractively([this, row](const UI_InteractiveControlChangedMessage& message) {
            ValueNumberChanged(row, message);
        });
        place(number, 2, 64, 16);
        break;
    }
    case kFilterValueTypeList:
    case kFilterValueQualityList: {
        auto popup = std::make_shared<UI_Popup_Kesto>();
        for (const char* key : record->itemKeys)
            popup->AddItem(Loaded(key).Str());
        const int index = static_cast<int>(value.value.u) - (value.type == kFilterValueQualityList ? 1 : 0);
        popup->SetValue(index);
        popup->NotifyWhenChanged([this, row](UI_ControlChangedMessage* message) {
            if (message)
                ValuePopupChanged(row, static_cast<int>(message->value));
        });
        place(popup, 5, 90, 16);
        break;
    }
    case kFilterValueBool: {
        auto box = std::make_shared<UI_Checkbox_Kesto>();
        box->SetValue(value.value.b ? 1 : 0);
        box->NotifyWhenChanged([this, row](UI_ControlChangedMessage* message) {
            if (message && message->control)
                ValueCheckboxChanged(row, message->control->GetValue() != 0);
        });
        place(box, 5, 14, 14);
        break;
    }
    case kFilterValueColor: {
        auto swatch = std::make_shared<KestoColorSwatchButton>(0);
        swatch->SetOptionFlags(KestoColorSwatchButton::kSwatchSolidsOnly);
        swatch->SetWantsKeyboardFocus(false);
        // The handler holds the swatch by plain pointer. A shared pointer would let the swatch
        // keep itself alive through its own handler. The swatch gets its colour later, from the
        // update that follows in OnRowVisibilityChanged.
        swatch->NotifyWhenChanged([this, row, swatch = swatch.get()](UI_ControlChangedMessage*) {
            ColorControlChanged(row, swatch->GetColor());
        });
        place(swatch, 5, 16, 16);
        break;
    }
    case kFilterValueGradient:
    case kFilterValueBevelGradient: {
        // The swatch's popup is a gradient editor; every edit there gives
        // the row all of its stops.
        auto swatch = std::make_shared<KestoColorSwatchButton>(0);
        swatch->SetOptionFlags(KestoColorSwatchButton::kSwatchGradientEditor);
        // The bevel's gradient keeps its middle stop where it is.
        swatch->SetGradientType(value.type == kFilterValueBevelGradient ? 1 : 0);
        swatch->SetWantsKeyboardFocus(false);
        swatch->NotifyWhenChanged([this, row, swatch = swatch.get()](UI_ControlChangedMessage*) {
            GradientControlChanged(row, swatch->GetColorDef());
        });
        place(swatch, 5, 50, 16);
        break;
    }
    }
    // The lock is added after the value control, because GetValueControl takes child 0 and
    // UpdateRow expects the lock at child 1. Its x of 66 is where the number field ends, 2 plus a
    // width of 64.
    if (record->linkable) {
        auto lock = std::make_shared<UI_LockButton_Kesto>();
        lock->SetToolTip(
            std::u16string(Loaded("$$$/IDS_MOTIONEDITOR_TOOLTIP_LINK_CONTROL=Link X and Y property values").Str()),
            kToolTipWidth);
        lock->SetWantsKeyboardFocus(false);
        lock->NotifyWhenChanged([this](UI_ControlChangedMessage*) { LockButtonChanged(); });
        lock->SetFrame({66, std::max(0.0f, (cellHeight - 16) / 2), 16, 16});
        cell->AppendChild(lock);
    }
    return true;
}

// The flags choose what is refreshed: 0x10 the enabled state, 1 the value and 0x20 the lock
// picture. They can be combined, and 255 includes these three.
void FilterSection::UpdateRow(TreeRow* row, PropertyRow* record, unsigned flags, bool)
{
    if (!row || !record || !m_controller)
        return;
    if (flags & 0x10) {
        const bool enabled = m_controller->PropertyIsEnabled(record->rowId);
        if (enabled != record->enabled) {
            record->enabled = enabled;
            if (m_tree)
                m_tree->InvalidateRow(row);
        }
    }
    if (flags & 1) {
        // Starts from a copy, so that type and unit are known to the read. If the controller has
        // no value, the record and the control keep what they had.
        FilterSectionValueManager value = record->type.value;
        if (GetPropertyControlValue(row, record, value))
            UpdatePropertyControlValue(row, value);
    }
    if ((flags & 0x20) && record->linkable) {
        UI_ViewP cell = row->GetCellView(1);
        if (cell->GetChildren().size() > 1)
            if (auto* lock = dynamic_cast<nubraui::controls::UI_PictureButton*>(cell->GetChildren()[1].get()))
                lock->SetValue(m_linkOn ? 1 : 0);
    }
}

void FilterSection::UpdateRow(int64_t row, unsigned flags, bool unused)
{
    PropertyRow* record = FindPropertyRow(row);
    if (row < 1 || !record)
        return;
    UpdateRow(GetTreeRow(row), record, flags, unused);
}

void FilterSection::UpdateAllPropertyRows(unsigned flags)
{
    for (const TreeRowP& row : m_rows)
        if (auto* record = dynamic_cast<PropertyRow*>(RecordOf(row.get())))
            UpdateRow(row.get(), record, flags, false);
}

// Refreshes the direct property children of one header. Top-level rows have no parent and are
// skipped.
void FilterSection::UpdateAllPropertyRowsForCategory(int64_t category, unsigned flags, bool)
{
    for (const TreeRowP& row : m_rows) {
        auto* record = dynamic_cast<PropertyRow*>(RecordOf(row.get()));
        BaseRow* parent = row->GetParentRow() ? RecordOf(row->GetParentRow()) : nullptr;
        if (record && parent && parent->rowId == category)
            UpdateRow(row.get(), record, flags, false);
    }
}

// Reads the current value from the controller through the overload that fits the value's type. The
// record is updated only after a successful read and with the value already clamped, so on false
// the caller must not use the contents of value.
bool FilterSection::GetPropertyControlValue(TreeRow* row, PropertyRow* record, FilterSectionValueManager& value)
{
    if (!row || !record || !m_controller || value.type > kFilterValueQualityList)
        return false;
    const int64_t id = record->rowId;
    bool ok = false;
    switch (value.type) {
    case kFilterValueDouble: ok = m_controller->GetPropertyValue(id, value.value.d); break;
    case kFilterValueFloat: ok = m_controller->GetPropertyValue(id, value.value.f); break;
    case kFilterValueInt: {
        int v = 0;
        ok = m_controller->GetPropertyValue(id, v);
        value.value.i = v;
        break;
    }
    case kFilterValueUInt:
    case kFilterValueTypeList:
    case kFilterValueQualityList: {
        unsigned v = 0;
        ok = m_controller->GetPropertyValue(id, v);
        value.value.u = v;
        break;
    }
    case kFilterValueBool: {
        bool v = false;
        ok = m_controller->GetPropertyValue(id, v);
        value.value.b = v;
        break;
    }
    case kFilterValueColor:
        ok = m_controller->GetPropertyValue(id, value.value.rgba[0], value.value.rgba[1], value.value.rgba[2],
                                            value.value.rgba[3]);
        break;
    case kFilterValueGradient:
    case kFilterValueBevelGradient:
        ok = m_controller->GetPropertyValue(id, value.gradientColors, value.gradientRatios);
        break;
    }
    if (ok) {
        if (record->type.HasMin() || record->type.HasMax())
            value.Legalize(record->type.Min(), record->type.Max(), record->type.HasMin(), record->type.HasMax());
        record->type.value = value;
    }
    return ok;
}

// Moves a value into the row's control without sending it to the controller here. A row whose
// control has not been built yet is skipped, including its text.
void FilterSection::UpdatePropertyControlValue(TreeRow* row, const FilterSectionValueManager& value)
{
    UI_View* control = GetValueControl(row);
    if (!control)
        return;
    switch (value.type) {
    case kFilterValueBool:
        if (auto* box = dynamic_cast<nubraui::controls::UI_Checkbox*>(control))
            box->SetValue(value.value.b ? 1 : 0);
        break;
    case kFilterValueColor:
        if (auto* swatch = dynamic_cast<KestoColorSwatchButton*>(control))
            swatch->SetColor(nubraui::drawbot::ColorRGBA{value.value.rgba[0] / 255.0f, value.value.rgba[1] / 255.0f,
                                                         value.value.rgba[2] / 255.0f, value.value.rgba[3] / 255.0f});
        break;
    case kFilterValueGradient:
    case kFilterValueBevelGradient:
        // An empty gradient is not passed on, so the swatch keeps its last picture.
        if (auto* swatch = dynamic_cast<KestoColorSwatchButton*>(control); swatch && !value.gradientColors.empty())
            swatch->SetColor(GradientFill(value.gradientColors, value.gradientRatios));
        break;
    case kFilterValueTypeList:
    case kFilterValueQualityList:
        if (auto* popup = dynamic_cast<nubraui::controls::UI_Popup*>(control))
            popup->SetValue(static_cast<double>(value.value.u) - (value.type == kFilterValueQualityList ? 1 : 0));
        break;
    default:
        if (auto* number = dynamic_cast<nubraui::controls::UI_HotTextNumber*>(control))
            number->SetNumber(value.AsDouble());
        break;
    }
    control->Changed();
    // Comes last because the text of lists and numbers is taken from the control that has just
    // been set.
    ShowValueText(row, value);
}

// Finds the other half of a linked X and Y pair, which must have neighbouring ids. With rows 5 and
// 6 linkable and 4 not, 5 finds 6 and 6 finds 5. The row before is tried first, so linkable rows
// of different pairs must not stand directly next to each other.
bool FilterSection::GetLinkedProperty(int64_t row, int64_t& other) const
{
    other = -1;
    PropertyRow* record = FindPropertyRow(row);
    if (!record || !record->linkable || !m_linkOn)
        return false;
    for (int64_t candidate : {row - 1, row + 1}) {
        PropertyRow* partner = FindPropertyRow(candidate);
        if (partner && partner->linkable) {
            other = candidate;
            return true;
        }
    }
    return false;
}

// Handles one gesture in a number field as one edit. The begin phase remembers the value, the
// continue phases send new values to the controller, and the end phase closes the edit.
void FilterSection::ValueNumberChanged(TreeRow* row, const UI_InteractiveControlChangedMessage& message)
{
    auto* record = dynamic_cast<PropertyRow*>(RecordOf(row));
    auto* field = message.control;
    if (!record || !field || !m_controller)
        return;
    const int64_t id = record->rowId;
    switch (message.phase) {
    case UI_HotTextNumber_Kesto::kPhaseBegin:
        m_numberEditStart = field->GetNumber();
        m_numberEditStarted = false;
        return;
    case UI_HotTextNumber_Kesto::kPhaseContinue: {
        const double v = field->GetNumber();
        // PreSetPropertyValue waits for the first real change and then runs once per gesture.
        // Starting at 5, a drag over 6 and 7 calls it at 6 and not again at 7.
        if (!m_numberEditStarted && (v != m_numberEditStart || std::isnan(v) || std::isnan(m_numberEditStart))) {
            m_controller->PreSetPropertyValue(id);
            m_numberEditStarted = true;
        }
        // A typed NaN is refused: the field shows the value before.
        if (std::isnan(v)) {
            UpdateRow(row, record, 1, false);
            return;
        }
        FilterSectionValueManager& value = record->type.value;
        switch (value.type) {
        case kFilterValueDouble:
            value.value.d = v;
            m_controller->SetPropertyValue(id, v);
            break;
        case kFilterValueFloat:
            value.value.f = static_cast<float>(v);
            m_controller->SetPropertyValue(id, value.value.f);
            break;
        case kFilterValueInt:
            // The conversion drops the fraction, and the controller gets the converted number, so
            // the record and the controller agree.
            value.SetFromDouble(v);
            m_controller->SetPropertyValue(id, static_cast<int>(value.value.i));
            break;
        case kFilterValueUInt:
            value.SetFromDouble(v);
            m_controller->SetPropertyValue(id, static_cast<unsigned>(value.value.u));
            break;
        default: break;
        }
        return;
    }
    case UI_HotTextNumber_Kesto::kPhaseEnd:
        m_controller->PostSetPropertyValue(id);
        m_numberEditStart = 1e9;
        m_numberEditStarted = false;
        return;
    default: return;
    }
}

// An index below 0 means no choice and is ignored. Quality values count from 1, so the first item
// is stored as 1 there and as 0 for a type list.
void FilterSection::ValuePopupChanged(TreeRow* row, int index)
{
    auto* record = dynamic_cast<PropertyRow*>(RecordOf(row));
    if (!record || !m_controller || index < 0)
        return;
    const unsigned value = static_cast<unsigned>(index + (record->type.value.type == kFilterValueQualityList ? 1 : 0));
    record->type.value.value.u = value;
    m_controller->PreSetPropertyValue(record->rowId);
    m_controller->SetPropertyValue(record->rowId, value);
    m_controller->PostSetPropertyValue(record->rowId);
}

void FilterSection::ValueCheckboxChanged(TreeRow* row, bool on)
{
    auto* record = dynamic_cast<PropertyRow*>(RecordOf(row));
    if (!record || !m_controller)
        return;
    // The record is changed before the controller is called, so code that reads it during the call
    // already finds the new state.
    record->type.value.value.b = on;
    m_controller->PreSetPropertyValue(record->rowId);
    m_controller->SetPropertyValue(record->rowId, on);
    m_controller->PostSetPropertyValue(record->rowId);
}

void FilterSection::ColorControlChanged(TreeRow* row, const nubraui::drawbot::ColorRGBA& color)
{
    auto* record = dynamic_cast<PropertyRow*>(RecordOf(row));
    if (!record || !m_controller)
        return;
    // Clamps and then cuts off the fraction, so 0.5 becomes 127 and 1.0 becomes 255. Callers that
    // start from a byte add half a step to get the same byte back.
    auto byte = [](float c) { return static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255); };
    uint8_t* rgba = record->type.value.value.rgba;
    rgba[0] = byte(color.red);
    rgba[1] = byte(color.green);
    rgba[2] = byte(color.blue);
    rgba[3] = byte(color.alpha);
    m_controller->PreSetPropertyValue(record->rowId);
    m_controller->SetPropertyValue(record->rowId, rgba[0], rgba[1], rgba[2], rgba[3]);
    m_controller->PostSetPropertyValue(record->rowId);
}

// Turns the swatch's fill back into lists of stops and sends them as a whole. A fill that is not a
// gradient, or has no stops, is refused and the old gradient is shown again.
void FilterSection::GradientControlChanged(TreeRow* row, const CColorDef& color)
{
    auto* record = dynamic_cast<PropertyRow*>(RecordOf(row));
    const SHAPE_FILL* fill = color.GetShapeFill();
    if (!record || !m_controller || !(fill->style & SHAPE_FILL::fillGradientBit) || fill->gradCount == 0) {
        // What the swatch shows goes back to the row's gradient.
        if (record)
            UpdateRow(row, record, 1, false);
        return;
    }
    FilterGradientColors colors;
    FilterGradientRatios ratios;
    const int count = std::min<int>(fill->gradCount, SHAPE_FILL::maxGradient);
    for (int i = 0; i < count; ++i) {
        // Splits the packed colour in the order GradientFill uses: 0xFF102030 gives alpha 255, red
        // 16, green 32 and blue 48.
        const uint32_t word = fill->colorArray[i].all;
        AnimationCore::DataTypes::BasicRGBAColor stop;
        stop.alpha = static_cast<uint8_t>(word >> 24);
        stop.red = static_cast<uint8_t>(word >> 16);
        stop.green = static_cast<uint8_t>(word >> 8);
        stop.blue = static_cast<uint8_t>(word);
        colors.push_back(stop);
        ratios.push_back(static_cast<int32_t>(fill->posArray[i]));
    }
    // The steps of a stop's drag continue the change its first step opened.
    if (CSketchView* view = FilterSectionController::ActiveView(); view && view->NewUndoableChange())
        m_controller->PreSetPropertyValue(record->rowId);
    m_controller->SetPropertyValue(record->rowId, colors, ratios);
    m_controller->PostSetPropertyValue(record->rowId);
}

// The link state belongs to the section and not to one row, so a click on any lock changes all of
// them. Flag 0x20 redraws the locks without reading values again. The setting is saved as 1 or 0.
void FilterSection::LockButtonChanged()
{
    m_linkOn = !m_linkOn;
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"filterConstrainXY", m_linkOn ? 1 : 0);
    UpdateAllPropertyRows(0x20);
}

} // namespace tarvel
