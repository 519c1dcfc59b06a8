/*
 * Keeps a tree of nodes that mirrors two folders on disk and carries out preset operations on the
 * files behind it. Operations find their nodes by name path or by the current selection, check
 * them, change the disk, and then call Rebuild instead of patching the tree. Rebuild destroys
 * every node, so a node pointer is good only until the next call to it; selection and open state
 * cross over by name path. The panel and its places are process-wide statics, and the places must
 * be set before the panel is opened, because its constructor reads the folders.
 */
#include "TarvelPanels/standin/MotionPresets.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "AppFramework/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "Utility/Localizer.h"

namespace tarvel {

namespace fs = std::filesystem;

namespace {

// Holds the one panel, empty until Open fills it and again after Close; Find, Open and Close all
// go through this reference.
std::unique_ptr<MotionPresetsPanel>& ThePanel()
{
    static std::unique_ptr<MotionPresetsPanel> panel;
    return panel;
}

// Kept apart from the panel, so the places survive Close and can be set before Open.
MotionPresetsPanel::Places& ThePlaces()
{
    static MotionPresetsPanel::Places places;
    return places;
}

// Ids start at 1 and are not handed out again, so an id taken before a Rebuild matches no row
// afterwards instead of matching a different one.
uint64_t NextId()
{
    static uint64_t next = 0;
    return ++next;
}

// A name that stays one entry of its folder.
bool IsPlainName(const CString& name)
{
    // These names would point at the folder itself or its parent once joined to a path.
    if (name.IsEmpty() || name == CString(u".") || name == CString(u".."))
        return false;
    // A slash would also split a name path in the wrong place, and a leading one would make the
    // joined path absolute and drop the folder.
    for (char16_t c : name.Str())
        if (c == u'/' || c == u'\\' || c < 0x20)
            return false;
    return true;
}

// The extension is appended, not replaced, so a preset named "v1.2" becomes "v1.2.xml" and keeps
// its dot. Callers check the name with IsPlainName first or take it from an existing node.
fs::path FileOf(const fs::path& folder, const CString& name, bool isFolder)
{
    return folder / (isFolder ? name.ToUtf8() : name.ToUtf8() + ".xml");
}

// The first "<base> N" (N from 1) no child of the node has.
CString FirstFreeName(MotionPresetsTreeNode& node, const char* key)
{
    // With "Custom preset 1" and "Custom preset 3" present, n stops at 2. Presets and folders both
    // count as taken.
    for (int n = 1;; ++n) {
        CString candidate = CString(LoadLocalizedText(key));
        const CString number = CString::FromUtf8(std::to_string(n));
        candidate.Replace(u"@0", number.Str().c_str());
        const bool taken = std::any_of(node.children.begin(), node.children.end(),
                                       [&](const auto& child) { return child->name == candidate; });
        if (!taken)
            return candidate;
    }
}

// Compares names without regard to kind, so a folder and a preset of the same name are refused
// side by side; they would share one name path.
bool HasChild(const MotionPresetsTreeNode& node, const CString& name)
{
    return std::any_of(node.children.begin(), node.children.end(), [&](const auto& c) { return c->name == name; });
}

}  // namespace

// Counts the steps up to the root: a root is level 0, a preset directly in it is level 1.
int MotionPresetsTreeNode::GetLevel() const
{
    int level = 0;
    for (const MotionPresetsTreeNode* p = parent; p; p = p->parent)
        ++level;
    return level;
}

// Builds the path from the root down, as in "Custom Presets/Moves/Spin". It has no ".xml", and its
// first part is the localized root name.
CString MotionPresetsTreeNode::GetNamePath() const
{
    return parent ? parent->GetNamePath() + CString(u"/") + name : name;
}

MotionPresetsPanel* MotionPresetsPanel::Find()
{
    return ThePanel().get();
}

MotionPresetsPanel& MotionPresetsPanel::Open()
{
    // The constructor is private, so std::make_unique could not reach it; plain new inside a
    // member can.
    if (!ThePanel())
        ThePanel().reset(new MotionPresetsPanel());
    return *ThePanel();
}

// Destroys the tree with its selection and open state. Pointers and references from Find and Open
// dangle after this.
void MotionPresetsPanel::Close()
{
    ThePanel().reset();
}

// Does not read the folders again; a panel that is already open shows the new places after its
// next Rebuild.
void MotionPresetsPanel::SetPlaces(Places places)
{
    ThePlaces() = std::move(places);
}

MotionPresetsPanel::MotionPresetsPanel()
{
    Rebuild();
}

// The parent is left null, which is how a root is recognised; ReadFolder sets it for the nodes
// below.
std::unique_ptr<MotionPresetsTreeNode> MotionPresetsPanel::MakeNode(const CString& name, bool folder, bool readOnly,
                                                                    const fs::path& file)
{
    auto node = std::make_unique<MotionPresetsTreeNode>();
    node->id = NextId();
    node->name = name;
    node->folder = folder;
    node->readOnly = readOnly;
    node->file = file;
    return node;
}

// Fills one node from its folder and recurses into subfolders. A folder that can't be opened gives
// an empty iterator and so no children, not an exception.
void MotionPresetsPanel::ReadFolder(MotionPresetsTreeNode& node)
{
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(node.file, error))
        entries.push_back(entry);
    // Directory order is unspecified, so sorting by file name is what keeps rows and their indices
    // steady between reads.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const fs::directory_entry& entry : entries) {
        // Tested first because is_directory and is_regular_file follow links; a link to a parent
        // folder would otherwise recurse without end.
        if (entry.is_symlink(error))
            continue;
        const std::string file = entry.path().filename().string();
        if (entry.is_directory(error)) {
            auto child = MakeNode(CString::FromUtf8(file), true, node.readOnly, entry.path());
            // The address stays good while the vector grows, because the vector holds owning
            // pointers and the nodes themselves don't move.
            child->parent = &node;
            ReadFolder(*child);
            // The size test leaves out a file called just ".xml", whose name would be empty.
            // "Spin.xml" has 8 characters and becomes "Spin". The match is case-sensitive.
            node.children.push_back(std::move(child));
        } else if (entry.is_regular_file(error) && file.size() > 4 && file.compare(file.size() - 4, 4, ".xml") == 0) {
            auto child = MakeNode(CString::FromUtf8(file.substr(0, file.size() - 4)), false, node.readOnly,
                                  entry.path());
            child->parent = &node;
            node.children.push_back(std::move(child));
        }
    }
}

void MotionPresetsPanel::Rebuild()
{
    // Gathered before the roots are cleared, since the flags live in the nodes. On the
    // constructor's call there are no nodes yet and both sets stay empty.
    std::set<std::u16string> selected, open;
    Walk([&](MotionPresetsTreeNode& node) {
        if (node.selected)
            selected.insert(node.GetNamePath().Str());
        if (node.open)
            open.insert(node.GetNamePath().Str());
    });
    m_roots.clear();
    std::error_code error;
    fs::create_directories(ThePlaces().custom, error);
    // The order matters: Custom() takes the second root. The read-only flag given here is passed
    // down to every node ReadFolder makes below.
    m_roots.push_back(MakeNode(CString(LoadLocalizedText("$$$/IDS_MP_DEFAULT_PRESETS=Default Presets")), true, true,
                               ThePlaces().defaults));
    m_roots.push_back(MakeNode(CString(LoadLocalizedText("$$$/IDS_MP_CUSTOM_PRESETS=Custom Presets")), true, false,
                               ThePlaces().custom));
    for (auto& root : m_roots)
        ReadFolder(*root);
    Walk([&](MotionPresetsTreeNode& node) {
        node.selected = selected.count(node.GetNamePath().Str()) > 0;
        node.open = open.count(node.GetNamePath().Str()) > 0;
    });
}

// Visits a parent before its children and the default root before the custom one, which is the row
// order. The visitor must not add or remove nodes or call Rebuild, because the loops are still
// running over the children.
void MotionPresetsPanel::Walk(const std::function<void(MotionPresetsTreeNode&)>& visit)
{
    std::function<void(MotionPresetsTreeNode&)> each = [&](MotionPresetsTreeNode& node) {
        visit(node);
        for (auto& child : node.children)
            each(*child);
    };
    for (auto& root : m_roots)
        each(*root);
}

MotionPresetsTreeNode* MotionPresetsPanel::FindPath(const CString& namePath)
{
    if (namePath.IsEmpty())
        return nullptr;
    MotionPresetsTreeNode* found = nullptr;
    Walk([&](MotionPresetsTreeNode& node) {
        // The first match in row order wins, and the walk goes on to the end without replacing it.
        if (!found && node.GetNamePath() == namePath)
            found = &node;
    });
    return found;
}

MotionPresetsTreeNode* MotionPresetsPanel::SingleSelected()
{
    MotionPresetsTreeNode* found = nullptr;
    int count = 0;
    Walk([&](MotionPresetsTreeNode& node) {
        if (node.selected) {
            found = &node;
            ++count;
        }
    });
    // Two or more selected rows give null just as none does, so callers that act on one item
    // refuse an ambiguous selection.
    return count == 1 ? found : nullptr;
}

void MotionPresetsPanel::SelectOnly(MotionPresetsTreeNode* node)
{
    // Passing null matches no node and so clears the whole selection.
    Walk([&](MotionPresetsTreeNode& each) { each.selected = &each == node; });
}

// Lists rows inside closed folders too; the open flag is reported by Row and doesn't filter here.
std::vector<uint64_t> MotionPresetsPanel::Rows(bool selectedOnly)
{
    std::vector<uint64_t> rows;
    Walk([&](MotionPresetsTreeNode& node) {
        if (!selectedOnly || node.selected)
            rows.push_back(node.id);
    });
    return rows;
}

bool MotionPresetsPanel::Row(uint64_t id, JSObjPresetPanel::RowInfo& info)
{
    bool found = false;
    Walk([&](MotionPresetsTreeNode& node) {
        if (found || node.id != id)
            return;
        found = true;
        // Filled by position, so the order must follow the members of RowInfo.
        info = {node.readOnly, node.folder, node.GetLevel(), node.name, node.open, node.GetNamePath()};
    });
    return found;
}

bool MotionPresetsPanel::AddNewPreset(const CString& namePath)
{
    MotionPresetsTreeNode* folder = nullptr;
    CString name;
    if (namePath.IsEmpty()) {
        folder = Custom();
        if (folder)
            name = FirstFreeName(*folder, "$$$/IDS_TWEENPRESET_DFLT_NAME=Custom preset @0");
    } else {
        if (FindPath(namePath))
            return false;
        // For "Custom Presets/Spin" the slash is at 14: the left part names the folder and the
        // rest is "Spin". A path with no folder part leaves the folder null and is refused below.
        const int slash = namePath.ReverseFind(u'/');
        folder = slash > 0 ? FindPath(namePath.Left(slash)) : nullptr;
        name = namePath.Mid(slash + 1);
    }
    if (!folder || !folder->folder || folder->readOnly || !IsPlainName(name))
        return false;
    CSketchView* view = ThePlaces().activeView ? ThePlaces().activeView() : nullptr;
    CPicObj* object = view ? view->GetSingleSelectedObject(true) : nullptr;
    CPicObj* parent = object ? object->GetParent() : nullptr;
    CPicFrame* span = parent ? parent->GetCPicFramePtr() : nullptr;
    CString xml;
    if (!span || !span->GetMotionObjectXML(xml, name.Str().c_str()))
        return false;
    const fs::path file = FileOf(folder->file, name, false);
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as taken and the stream
    // below is not opened through it.
    if (fs::exists(fs::symlink_status(file, error)))
        return false;
    {
        std::ofstream out(file, std::ios::binary);
        const std::string bytes = xml.ToUtf8();
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            return false;
    }
    Rebuild();
    return true;
}

// Deletes the selected rows of one kind, presets or folders as the flag says; a name path first
// replaces the selection with that row. Roots and read-only rows are passed over.
bool MotionPresetsPanel::DeleteItem(const CString& namePath, bool folders)
{
    if (!namePath.IsEmpty()) {
        MotionPresetsTreeNode* node = FindPath(namePath);
        if (!node)
            return false;
        SelectOnly(node);
    }
    std::vector<MotionPresetsTreeNode*> doomed;
    Walk([&](MotionPresetsTreeNode& node) {
        if (node.selected && !node.readOnly && node.parent && node.folder == folders)
            doomed.push_back(&node);
    });
    const fs::path custom = fs::weakly_canonical(ThePlaces().custom);
    int removed = 0;
    // The node pointers hold through this loop because Rebuild comes after it. Parents come before
    // children, so a selected folder inside one already removed yields 0 from remove_all and isn't
    // counted.
    for (MotionPresetsTreeNode* node : doomed) {
        std::error_code error;
        // Only under the custom presets folder, and never through a link.
        const fs::path real = fs::weakly_canonical(node->file, error);
        // Compares part by part, so a sibling such as "custom2" doesn't pass for "custom". The
        // custom path must be used up and the real path must have something left, which keeps the
        // folder itself from being deleted.
        const auto [end, at] = std::mismatch(custom.begin(), custom.end(), real.begin(), real.end());
        if (error || end != custom.end() || at == real.end() || fs::is_symlink(fs::symlink_status(node->file, error)))
            continue;
        if (folders ? fs::remove_all(node->file, error) > 0 : fs::remove(node->file, error))
            ++removed;
    }
    Rebuild();
    return removed > 0;
}

bool MotionPresetsPanel::ExportPreset(const CString& localPath, const CString& namePath)
{
    MotionPresetsTreeNode* node = namePath.IsEmpty() ? SingleSelected() : FindPath(namePath);
    if (!node || node->folder)
        return false;
    fs::path target(localPath.ToUtf8());
    std::error_code error;
    // A folder as target receives the preset under its own file name; otherwise the path is taken
    // as the new file's name.
    if (localPath.Right(1) == CString(u"/") || fs::is_directory(target, error))
        target /= node->file.filename();
    if (fs::exists(fs::symlink_status(target, error)))
        return false;
    return fs::copy_file(node->file, target, fs::copy_options::none, error) && !error;
}

bool MotionPresetsPanel::ImportPreset(const CString& localPath, const CString& namePath)
{
    const fs::path source(localPath.ToUtf8());
    std::error_code error;
    // The extension test is exact, so ".XML" is refused, as ReadFolder would not list such a file.
    if (!fs::is_regular_file(source, error) || source.extension() != ".xml")
        return false;
    MotionPresetsTreeNode* folder = Custom();
    CString name = CString::FromUtf8(source.stem().string());
    // The last part of the name path becomes the preset's name, whatever the source file was
    // called; without a path its stem is used.
    if (!namePath.IsEmpty()) {
        const int slash = namePath.ReverseFind(u'/');
        folder = slash > 0 ? FindPath(namePath.Left(slash)) : nullptr;
        name = namePath.Mid(slash + 1);
        if (folder)
            SelectOnly(folder);
    }
    if (!folder || !folder->folder || folder->readOnly || !IsPlainName(name) || HasChild(*folder, name))
        return false;
    if (!fs::copy_file(source, FileOf(folder->file, name, false), fs::copy_options::none, error) || error)
        return false;
    Rebuild();
    return true;
}

bool MotionPresetsPanel::SelectItem(const CString& namePath, bool replace, bool select)
{
    if (namePath.IsEmpty()) {
        // An empty path can only clear the selection; there is nothing it could select.
        if (select)
            return false;
        SelectOnly(nullptr);
        return true;
    }
    MotionPresetsTreeNode* node = FindPath(namePath);
    if (!node)
        return false;
    // Only selecting with replace touches other rows. Adding a row, or deselecting one, changes
    // that row alone.
    if (select && replace)
        SelectOnly(node);
    else
        node->selected = select;
    return true;
}

bool MotionPresetsPanel::Rename(const CString& newName)
{
    MotionPresetsTreeNode* node = SingleSelected();
    // The sibling check has to come before fs::rename, which replaces an existing file. It also
    // refuses the item's present name.
    if (!node || !IsPlainName(newName) || !node->parent || node->readOnly || HasChild(*node->parent, newName))
        return false;
    std::error_code error;
    fs::rename(node->file, FileOf(node->parent->file, newName, node->folder), error);
    if (error)
        return false;
    // Worked out while the node still exists. Rebuild restores selection by the old path, so the
    // renamed row has to be selected again by this one.
    const CString path = node->parent->GetNamePath() + CString(u"/") + newName;
    Rebuild();
    SelectOnly(FindPath(path));
    return true;
}

bool MotionPresetsPanel::NewFolder(const CString& folderPath)
{
    MotionPresetsTreeNode* parent = Custom();
    CString name;
    if (folderPath.IsEmpty()) {
        if (parent)
            name = FirstFreeName(*parent, "$$$/IDS_LIB_NEWFOLDERNAME=untitled folder @0");
    } else {
        const int slash = folderPath.ReverseFind(u'/');
        parent = slash > 0 ? FindPath(folderPath.Left(slash)) : nullptr;
        name = folderPath.Mid(slash + 1);
    }
    if (!parent || !parent->folder || parent->readOnly || !IsPlainName(name) || HasChild(*parent, name))
        return false;
    std::error_code error;
    const bool made = fs::create_directory(FileOf(parent->file, name, true), error) && !error;
    Rebuild();
    return made;
}

bool MotionPresetsPanel::MoveToFolder(const CString& folderPath, const CString& itemPath)
{
    MotionPresetsTreeNode* target = folderPath.IsEmpty() ? Custom() : FindPath(folderPath);
    if (!target || !target->folder || target->readOnly)
        return false;
    if (!itemPath.IsEmpty())
        if (MotionPresetsTreeNode* item = FindPath(itemPath))
            SelectOnly(item);
    std::vector<MotionPresetsTreeNode*> moving;
    Walk([&](MotionPresetsTreeNode& node) {
        if (node.selected)
            moving.push_back(&node);
    });
    if (moving.empty() || target->selected)
        return false;
    // Every node is checked before the first rename, so a refusal leaves the disk as it was. An
    // item below another selected one is refused, since moving its ancestor would already carry it
    // along.
    for (MotionPresetsTreeNode* node : moving) {
        for (MotionPresetsTreeNode* p = node->parent; p; p = p->parent)
            if (p->selected)
                return false;
        if (node->readOnly || !node->parent || HasChild(*target, node->name))
            return false;
        // Walks up from the target: a folder can't be moved into itself or into one of its own
        // subfolders.
        for (MotionPresetsTreeNode* p = target; p; p = p->parent)
            if (p == node)
                return false;
    }
    for (MotionPresetsTreeNode* node : moving) {
        std::error_code error;
        fs::rename(node->file, FileOf(target->file, node->name, node->folder), error);
    }
    Rebuild();
    return true;
}

bool MotionPresetsPanel::OpenFolder(const CString& folderPath, bool expand, bool recurse)
{
    if (!folderPath.IsEmpty()) {
        MotionPresetsTreeNode* node = FindPath(folderPath);
        if (!node)
            return false;
        SelectOnly(node);
    }
    // A std::function so that the lambda can call itself. Presets are skipped; open state belongs
    // to folders and lives in the tree, not on disk.
    std::function<void(MotionPresetsTreeNode&, bool)> set = [&](MotionPresetsTreeNode& node, bool deep) {
        if (!node.folder)
            return;
        node.open = expand;
        if (deep)
            for (auto& child : node.children)
                set(*child, true);
    };
    std::vector<MotionPresetsTreeNode*> chosen;
    Walk([&](MotionPresetsTreeNode& node) {
        if (node.selected)
            chosen.push_back(&node);
    });
    for (MotionPresetsTreeNode* node : chosen)
        set(*node, recurse);
    return true;
}

// The index counts all rows, roots and closed folders' contents included. With two presets under
// the default root, that root is 0, they are 1 and 2, and the custom root is 3.
int MotionPresetsPanel::FindPresetIndex(const CString& namePath)
{
    MotionPresetsTreeNode* node = namePath.IsEmpty() ? SingleSelected() : FindPath(namePath);
    if (!node)
        return -1;
    const std::vector<uint64_t> rows = Rows(false);
    const auto at = std::find(rows.begin(), rows.end(), node->id);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

bool MotionPresetsPanel::Apply(const CString& namePath)
{
    MotionPresetsTreeNode* node = namePath.IsEmpty() ? SingleSelected() : FindPath(namePath);
    CSketchView* view = ThePlaces().activeView ? ThePlaces().activeView() : nullptr;
    if (!node || node->folder || !view || !view->GetPage())
        return false;
    // Held in a local so that the pointer passed to the view stays valid for the call.
    const std::u16string path = CString::FromUtf8(node->file.string()).Str();
    return view->ApplyMotionTweenFromXML(path.c_str(), true, false);
}

}  // namespace tarvel
