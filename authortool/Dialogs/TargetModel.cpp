#include "Dialogs/TargetModel.h"

#include "Dialogs/Alerts.h"
#include "Dialogs/ItemTree.h"

namespace tarvel::model {

CTargetRec* CTargetRec::AddChild(const CString& name, Kind kind)
{
    m_children.push_back(std::make_unique<CTargetRec>(name.IsEmpty() ? CString(kUnnamed) : name, kind));
    return m_children.back().get();
}

std::u16string TargetItem::GetLabel(unsigned column) const
{
    return column == 0 && m_record ? m_record->GetName().Str() : std::u16string();
}

TellTargetIlskDialogModel::TellTargetIlskDialogModel(CString& path, CSketchDoc* document)
    : m_path(path), m_document(document), m_root(CString(u"root"), CTargetRec::kRoot),
      m_objectKinds{u"button", u"screen", u"movieclip", u"text", u"video", u"component"}
{
}

TellTargetIlskDialogModel::~TellTargetIlskDialogModel()
{
    ClearItems();
}

TargetItem* TellTargetIlskDialogModel::AddItem(TargetItem* parent, CTargetRec* record)
{
    m_items.push_back(new TargetItem(parent, record));
    return m_items.back();
}

void TellTargetIlskDialogModel::ClearItems()
{
    for (TargetItem* item : m_items)
        delete item;
    m_items.clear();
    m_selectedItem = nullptr;
}

CString TellTargetIlskDialogModel::PathFor(const TargetItem* item, int mode)
{
    // The names from below the root down to the item.
    std::vector<std::u16string> names;
    for (const TargetItem* at = item; at && at->GetParentItem(); at = at->GetParentItem())
        names.insert(names.begin(), at->GetRecord() ? at->GetRecord()->GetName().Str() : std::u16string());
    std::u16string path;
    if (mode == kAbsolute) {
        const TargetItem* top = item;
        while (top && top->GetParentItem())
            top = top->GetParentItem();
        const std::u16string rootName = top && top->GetRecord() ? top->GetRecord()->GetName().Str() : u"root";
        path = u"Object(" + rootName + u")";
    } else {
        // Relative to the root, the object whose script is edited while no
        // document names another: no parent steps.
        path = u"this";
    }
    for (const std::u16string& name : names)
        path += u"." + name;
    while (!path.empty() && path.back() == u'.')
        path.pop_back();
    return CString(path);
}

void TellTargetIlskDialogModel::UpdateSelectedItem(TargetItem* item)
{
    m_selectedItem = item;
    if (item)
        m_path = PathFor(item, m_mode);
}

bool TellTargetIlskDialogModel::UpdateTargetPath(bool warn)
{
    if (!m_selectedItem)
        return true;
    const CString path = PathFor(m_selectedItem, m_mode);
    if (warn && path.Str().find(CTargetRec::kUnnamed) != std::u16string::npos) {
        alerts::ShowCaution("$$$/IDS_WARN_INSTANCENAMESBLANK=All objects in path require instance names.", 0);
        return false;
    }
    m_path = path;
    return true;
}

CString TellTargetIlskDialogModel::GetPathForCallingObj()
{
    m_callingPath = CString();
    return m_callingPath;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

TargetTreeController::TargetTreeController(controls::ItemTreeContainer* container, controls::ItemTree* tree)
    : ItemTreeController(container), m_tree(tree)
{
}

void TargetTreeController::InitializePngIcon()
{
    m_iconNames = {u"MovieClipSymbol", u"ButtonSymbol", u"GraphicSymbol", u"FontSymbol",
                   u"VideoSymbol",     u"screen",       u"Component",     u"TextSymbol"};
}

std::u16string TargetTreeController::IconNameFor(model::CTargetRec::Kind kind)
{
    using model::CTargetRec;
    switch (kind) {
    case CTargetRec::kButton: return u"ButtonSymbol";
    case CTargetRec::kScreen: return u"screen";
    case CTargetRec::kText: return u"TextSymbol";
    case CTargetRec::kVideo: return u"VideoSymbol";
    case CTargetRec::kComponent:
    case CTargetRec::kCompiledClip: return u"Component";
    case CTargetRec::kRoot:
    case CTargetRec::kMovieClip: break;
    }
    return u"MovieClipSymbol";
}

nubraui::drawbot::BufferImageP TargetTreeController::GetPngForTreeItem(controls::ItemTreeNode* item, unsigned)
{
    // No icon images are shipped for the target kinds yet.
    (void)dynamic_cast<model::TargetItem*>(item);
    return nullptr;
}

} // namespace tarvel::dialogs
