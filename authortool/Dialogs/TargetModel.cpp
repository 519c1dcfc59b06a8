#include "Dialogs/TargetModel.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <set>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/Alerts.h"
#include "Dialogs/ItemTree.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "SWFExport/InstanceName.h"

namespace tarvel::model {

namespace {

CString InstanceNameOf(CPicObj* object)
{
    CString name;
    if (object)
        CInstanceName::GetInstanceName(object, name);
    return name;
}

std::u16string Lowered(const std::u16string& text)
{
    std::u16string out = text;
    for (char16_t& c : out)
        if (c < 128)
            c = static_cast<char16_t>(std::tolower(static_cast<int>(c)));
    return out;
}

// The walk over a document's timelines that fills the target records.
class TargetFinder {
public:
    void FindInTimeline(CPicObj* timeline, CTargetRec& parent, CDocumentPage* page)
    {
        // A symbol that holds an instance of itself (a damaged document) is
        // not walked again inside itself.
        if (!timeline || (page && !m_open.insert(page).second))
            return;
        std::set<std::u16string> names;
        Find(timeline, parent, names);
        if (page)
            m_open.erase(page);
    }

private:
    void Find(CPicObj* object, CTargetRec& parent, std::set<std::u16string>& names)
    {
        if (!object)
            return;
        const bool nameable = !object->IsPicFrame() && !object->IsPicLayer() && !object->IsPicPage() &&
                              (object->IsScreenObj() || object->IsPicSprite() || object->IsPicButton() ||
                               object->IsPicVideoStream() || object->IsPicText() || object->IsPicVeldsparText() ||
                               object->IsPicSwf());
        if (!nameable) {
            // Layers, frames, groups, shapes and graphic instances: their
            // children may be targets.
            for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
                Find(child, parent, names);
            return;
        }
        const CString instanceName = InstanceNameOf(object);
        const CString label = instanceName.IsEmpty() ? CString(u"  (" + LibraryNameOf(object) + u")") : instanceName;
        // One record per name in one timeline: the same instance on several
        // frames, or unnamed instances of one symbol.
        if (!names.insert(label.Str()).second)
            return;
        CTargetRec::Kind kind = CTargetRec::kText;
        if (object->IsScreenObj())
            kind = CTargetRec::kScreen;
        else if (object->IsPicSprite())
            kind = CTargetRec::kMovieClip;
        else if (object->IsPicButton())
            kind = CTargetRec::kButton;
        else if (object->IsPicVideoStream())
            kind = CTargetRec::kVideo;
        else if (object->IsPicSwf())
            kind = CTargetRec::kCompiledClip;
        CTargetRec* record = parent.AddChild(label, kind, object);
        if (object->IsPicSprite()) {
            CDocumentPage* page = static_cast<CPicSymbol*>(object)->GetLibraryPage();
            if (page && page->GetContent())
                FindInTimeline(page->GetContent(), *record, page);
        }
    }

    static std::u16string LibraryNameOf(CPicObj* object)
    {
        if (!object->IsPicSymbol())
            return std::u16string();
        CDocumentPage* page = static_cast<CPicSymbol*>(object)->GetLibraryPage();
        CString name;
        if (page)
            page->GetNameForLibrary(name);
        return name.Str();
    }

    std::set<CDocumentPage*> m_open;
};

} // namespace

bool CTargetRec::IsNamed() const
{
    if (m_object)
        return !InstanceNameOf(m_object).IsEmpty();
    return !m_name.IsEmpty() && m_name.Str() != kUnnamed;
}

std::u16string CTargetRec::GetPathComponent() const
{
    if (!m_object)
        return m_name.Str();
    const CString name = InstanceNameOf(m_object);
    if (!name.IsEmpty())
        return name.Str();
    const std::string number = std::to_string(reinterpret_cast<uintptr_t>(m_object));
    return std::u16string(kUnnamed) + std::u16string(number.begin(), number.end());
}

CTargetRec* CTargetRec::AddChild(const CString& name, Kind kind, CPicObj* object)
{
    static int s_order = INT_MAX;
    m_children.push_back(std::make_unique<CTargetRec>(name.IsEmpty() ? CString(kUnnamed) : name, kind, object));
    m_children.back()->m_order = s_order--;
    return m_children.back().get();
}

void CTargetRec::Sort()
{
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const std::unique_ptr<CTargetRec>& a, const std::unique_ptr<CTargetRec>& b) {
                         if (a->m_kind == kScreen && b->m_kind == kScreen)
                             return a->m_order < b->m_order;
                         return Lowered(a->m_name.Str()) < Lowered(b->m_name.Str());
                     });
    for (auto& child : m_children)
        child->Sort();
}

std::u16string TargetItem::GetLabel(unsigned column) const
{
    return column == 0 && m_record ? m_record->GetName().Str() : std::u16string();
}

TellTargetIlskDialogModel::TellTargetIlskDialogModel(CString& path, CSketchDoc* document)
    : m_path(path), m_document(document), m_root(CString(u"root"), CTargetRec::kRoot),
      m_objectKinds{u"button", u"screen", u"movieclip", u"text", u"video", u"component"}
{
    if (!m_document)
        return;
    TargetFinder finder;
    for (CDocumentPage* scene = m_document->GetFirstPage(); scene; scene = scene->GetNextPage())
        finder.FindInTimeline(scene->GetContent(), m_root, nullptr);
    m_root.Sort();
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

CString TellTargetIlskDialogModel::PathFor(const TargetItem* item, int mode) const
{
    if (!item)
        return CString();
    const CPicObj* object = item->GetRecord() ? item->GetRecord()->GetObject() : nullptr;
    if (object && object == m_callingObject)
        return CString(u"this");
    // The components from below the root down to the item, each followed by ".".
    std::u16string text;
    for (const TargetItem* at = item; at && at->GetParentItem(); at = at->GetParentItem())
        text.insert(0, (at->GetRecord() ? at->GetRecord()->GetPathComponent() : std::u16string()) + u".");
    const bool isRoot = !item->GetParentItem();
    if (mode == kAbsolute) {
        const TargetItem* top = item;
        while (top->GetParentItem())
            top = top->GetParentItem();
        const std::u16string rootName = top->GetRecord() ? top->GetRecord()->GetName().Str() : u"root";
        if (!text.empty())
            text.pop_back();
        return CString(u"Object(" + rootName + u")" + (isRoot ? std::u16string() : u"." + text));
    }
    // Relative: the components the calling path and the target share go;
    // each component left in the calling path is one level up.
    std::u16string base = m_callingPath.Str();
    for (;;) {
        const size_t e = base.find(u'.');
        const size_t f = text.find(u'.');
        if (e == std::u16string::npos || f == std::u16string::npos || f < 1 || f != e ||
            text.compare(0, f, base, 0, e) != 0)
            break;
        base.erase(0, e + 1);
        text.erase(0, f + 1);
    }
    int levels = static_cast<int>(std::count(base.begin(), base.end(), u'.'));
    if (!text.empty() && text.back() == u'.')
        text.pop_back();
    if (!text.empty() && text.front() == u'.')
        text.erase(0, 1);
    std::u16string out = levels != 0 ? u"Object(this" : u"this";
    const bool wrapped = levels != 0;
    if (m_callingObject && m_callingObject->IsPicButton())
        --levels;
    else if (!isRoot && !m_callingObject)
        --levels;
    for (int i = 0; i < levels; ++i)
        out += u".parent";
    if (wrapped)
        out += u")";
    out += u"." + text;
    while (!out.empty() && out.back() == u'.')
        out.pop_back();
    return CString(out);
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
    std::u16string path;
    if (m_callingObject) {
        for (const TargetItem* item : m_items) {
            if (!item->GetRecord() || item->GetRecord()->GetObject() != m_callingObject)
                continue;
            for (const TargetItem* at = item; at && at->GetParentItem(); at = at->GetParentItem())
                path.insert(0, at->GetRecord()->GetPathComponent() + u".");
            break;
        }
    }
    m_callingPath = CString(path);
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
    auto* row = dynamic_cast<model::TargetItem*>(item);
    if (!row || !row->GetRecord())
        return nullptr;
    return controls::GetTreeIcon(CString(IconNameFor(row->GetRecord()->GetKind())).ToUtf8());
}

} // namespace tarvel::dialogs
