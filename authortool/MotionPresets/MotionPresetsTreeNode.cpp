/*
 * Works out a row's paths, finds its children by name and makes names that do not clash. A path is
 * built from the row upwards: the row's own name comes first, then each ancestor's name is put
 * before it. A flat copy starts that climb at its source row's parent, so it answers the same
 * paths as the original. Clashes are looked for in two places: among the children in memory,
 * letter case ignored, or among the entries of a folder on disk. Whoever changes displayName has
 * to set the text of cell 0 as well, since the two are stored apart.
 */
#include "MotionPresets/MotionPresetsTreeNode.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"

namespace tarvel {

namespace {

// Looks at the entry itself and does not follow a link, so a link whose target is gone still
// counts as a taken name. An error while asking answers false instead of throwing.
bool ExistsOnDisk(const CString& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path.ToUtf8(), error));
}

CString Number(int n)
{
    return CString::FromUtf8(std::to_string(n));
}

}  // namespace

bool IsPlainPresetName(const CString& name)
{
    if (name.IsEmpty() || name == CString(u".") || name == CString(u".."))
        return false;
    // The backslash is refused on every platform, also where a disk would take it as a plain
    // character.
    for (char16_t c : name.Str())
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

MotionPresetsTreeNode::MotionPresetsTreeNode(const CString& name, bool isFolder) : displayName(name), folder(isFolder)
{
    SetCellText(0, name.Str());
}

MotionPresetsTreeNode* MotionPresetsTreeNode::FindChildByName(const CString& name) const
{
    for (const auto& child : GetChildRows())
        if (GetMotionPresetsRowPtr(child.get())->fileName == name)
            return GetMotionPresetsRowPtr(child.get());
    return nullptr;
}

MotionPresetsTreeNode* MotionPresetsTreeNode::FindChildByDisplayName(const CString& name) const
{
    for (const auto& child : GetChildRows())
        if (GetMotionPresetsRowPtr(child.get())->displayName == name)
            return GetMotionPresetsRowPtr(child.get());
    return nullptr;
}

MotionPresetsTreeNode::Row* MotionPresetsTreeNode::GetParentRowReal() const
{
    return sourceRow ? sourceRow->GetParentRow() : GetParentRow();
}

CString MotionPresetsTreeNode::GetFullPath() const
{
    CString path = fileName;
    // For Spin.xml in Tricks the path grows from "Spin.xml" to "Tricks/Spin.xml"; the top row then
    // adds its own fileName, an absolute folder path, which makes the whole path absolute.
    for (Row* parent = GetParentRowReal(); parent; parent = parent->GetParentRow())
        path = GetMotionPresetsRowPtr(parent)->fileName + CString(u"/") + path;
    return path;
}

CString MotionPresetsTreeNode::GetNamePath() const
{
    CString path = displayName;
    for (Row* parent = GetParentRowReal(); parent; parent = parent->GetParentRow())
        path = GetMotionPresetsRowPtr(parent)->displayName + CString(u"/") + path;
    return path;
}

bool MotionPresetsTreeNode::NameIsUniqueAmongChildren(const CString& name) const
{
    CString lower = name;
    lower.MakeLower();
    for (const auto& child : GetChildRows()) {
        CString other = GetMotionPresetsRowPtr(child.get())->displayName;
        // MakeLower changes the string it is called on, so it works on a copy and the row keeps
        // its letter case.
        if (other.MakeLower() == lower)
            return false;
    }
    return true;
}

bool MotionPresetsTreeNode::GetUniqueName(const char* key, CString& name) const
{
    const CString pattern(LoadLocalizedText(key));
    // A folder holds far fewer rows than this; the bound keeps a broken
    // pattern (no "@0") from looping.
    for (int n = 1; n <= 100000; ++n) {
        name = pattern;
        name.Replace(u"@0", Number(n).Str().c_str());
        if (NameIsUniqueAmongChildren(name))
            return true;
    }
    return true;
}

CString MotionPresetsTreeNode::MakeUniqueNameInPath(const CString& folderPath)
{
    if (!ExistsOnDisk(folderPath + CString(u"/") + fileName))
        return fileName;
    CString base = fileName;
    CString extension;
    if (!folder) {
        // The cut is the length of the extension with its dot: "Wave.jsks" gives "Wave" and
        // ".jsks", so the first candidate is "Wave 1.jsks". A name no longer than the cut is kept
        // whole as the base.
        const int cut = SketchUtilities::IsJsksFile(fileName) ? 5 : 4;
        if (fileName.GetLength() > cut) {
            extension = fileName.Right(cut);
            base = fileName.Left(fileName.GetLength() - cut);
        }
    }
    for (int n = 1; n <= 100000; ++n) {
        const CString candidate = base + CString(u" ") + Number(n) + extension;
        if (!ExistsOnDisk(folderPath + CString(u"/") + candidate)) {
            fileName = candidate;
            break;
        }
    }
    displayName = folder ? fileName : fileName.Left(fileName.GetLength() - extension.GetLength());
    SetCellText(0, displayName.Str());
    return fileName;
}

void MotionPresetsTreeNode::OpenRow(bool open, bool recursive)
{
    if (recursive)
        for (const auto& child : GetChildRows())
            if (GetMotionPresetsRowPtr(child.get())->folder)
                GetMotionPresetsRowPtr(child.get())->OpenRow(open, true);
    // A row that is in no tree has nothing to open, and the call then does nothing for it.
    if (nubraui::controls::UI_MultiColumnTree* tree = GetTree()) {
        if (open)
            tree->OpenRow(this);
        else
            tree->CloseRow(this);
    }
}

void MotionPresetsTreeNode::RemoveChild(Row* row)
{
    RemoveChildRow(row);
}

}  // namespace tarvel
