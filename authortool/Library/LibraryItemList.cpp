// TVectorOfLibraryItems: searches, paths and the sibling name rules.
#include "Library/LibraryItem.h"

#include <algorithm>
#include <string>

#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"

namespace {

// A folder chain deeper than this is treated as broken.
const int kMaxFolderDepth = 64;

CString NameOf(const CLibraryItem* item)
{
    CString name;
    item->GetNameForLibrary(name);
    return name;
}

CString Localized(const char* key)
{
    return CString(LoadLocalizedText(key).c_str());
}

CString Fill(const CString& pattern, const CString& v0, const CString* v1 = nullptr)
{
    const std::u16string a(v0.GetString());
    const std::u16string b(v1 ? v1->GetString() : u"");
    const std::u16string* values[10] = {&a, v1 ? &b : nullptr};
    return CString(ReplacePlaceholders(pattern.GetString(), values).c_str());
}

void ReplaceSlashes(CString& name)
{
    name.Replace(u'\\', u'-');
    name.Replace(u'/', u'-');
}

}  // namespace

bool TVectorOfLibraryItems::NamesMatch(const CString& a, const CString& b)
{
    const int n = a.GetLength();
    if (n != b.GetLength())
        return false;
    for (int i = 0; i < n; ++i) {
        char16_t x = a[i];
        char16_t y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool TVectorOfLibraryItems::Contains(const CLibraryItem* item) const
{
    return std::find(begin(), end(), item) != end();
}

bool TVectorOfLibraryItems::ContainsItemWithID(const TLibraryItemID& id) const
{
    return GetItemWithID(id) != nullptr;
}

CLibraryItem* TVectorOfLibraryItems::GetItemWithID(const TLibraryItemID& id) const
{
    for (CLibraryItem* item : *this) {
        if (item->GetID() == id)
            return item;
    }
    return nullptr;
}

void TVectorOfLibraryItems::FindItemsWithId(TVectorOfLibraryItems& out, const TLibraryItemID& id) const
{
    for (CLibraryItem* item : *this) {
        if (item->GetID() == id)
            out.push_back(item);
    }
}

CLibraryItem* TVectorOfLibraryItems::PopItemWithId(const TLibraryItemID& id)
{
    for (auto it = begin(); it != end(); ++it) {
        if ((*it)->GetID() == id) {
            CLibraryItem* item = *it;
            erase(it);
            return item;
        }
    }
    return nullptr;
}

CLibraryItem* TVectorOfLibraryItems::PopItemWithParentId(const TLibraryItemID& parent)
{
    for (auto it = begin(); it != end(); ++it) {
        if ((*it)->GetParentID() == parent) {
            CLibraryItem* item = *it;
            erase(it);
            return item;
        }
    }
    return nullptr;
}

CLibraryItem* TVectorOfLibraryItems::HasAParent(CLibraryItem* item) const
{
    if (item->GetParentID() == kNoParentID)
        return nullptr;
    return GetItemWithID(item->GetParentID());
}

bool TVectorOfLibraryItems::IsAParent(CLibraryItem* item, CLibraryItem* candidate) const
{
    if (!Contains(candidate))
        return false;
    // The climb stops at the depth limit so that a broken chain that loops
    // cannot run forever.
    for (int depth = 0; item && depth <= kMaxFolderDepth; ++depth) {
        if (item->GetParentID() == kNoParentID)
            return false;
        if (item->GetParentID() == candidate->GetID())
            return true;
        item = GetItemWithID(item->GetParentID());
    }
    return false;
}

void TVectorOfLibraryItems::GetAllDescendants(CLibraryItem* folder, TVectorOfLibraryItems& out) const
{
    if (!folder || !folder->CanBeParent())
        return;
    // Depth first with an explicit stack; an item is never visited twice,
    // so a looping chain ends.
    TVectorOfLibraryItems visited(folder);
    std::vector<std::pair<CLibraryItem*, size_t>> walk{{folder, 0}};
    while (!walk.empty()) {
        auto& [parent, next] = walk.back();
        bool descended = false;
        while (next < size()) {
            CLibraryItem* child = (*this)[next++];
            if (child->GetParentID() != parent->GetID() || child == parent)
                continue;
            if (!out.Contains(child))
                out.push_back(child);
            if (child->CanBeParent() && !visited.Contains(child)) {
                visited.push_back(child);
                walk.emplace_back(child, 0);
                descended = true;
                break;
            }
        }
        if (!descended)
            walk.pop_back();
    }
}

TVectorOfLibraryItems& TVectorOfLibraryItems::operator|=(const TVectorOfLibraryItems& other)
{
    for (CLibraryItem* item : other) {
        if (!Contains(item))
            push_back(item);
    }
    return *this;
}

TVectorOfLibraryItems& TVectorOfLibraryItems::operator-=(const TVectorOfLibraryItems& other)
{
    erase(std::remove_if(begin(), end(), [&](CLibraryItem* item) { return other.Contains(item); }),
        end());
    return *this;
}

void TVectorOfLibraryItems::GetPath(const CLibraryItem* item, CString& out, int depth) const
{
    if (!item)
        return;
    const TLibraryItemID& parent = item->GetParentID();
    CLibraryItem* folder = parent == kNoParentID ? nullptr : GetItemWithID(parent);
    if (folder && parent != item->GetID() && depth < kMaxFolderDepth) {
        GetPath(folder, out, depth + 1);
        out += u"/";
    }
    out += NameOf(item);
}

CLibraryItem* TVectorOfLibraryItems::GetItemWithPath(const CString& path) const
{
    if (path.IsEmpty())
        return nullptr;
    TLibraryItemID folder = kNoParentID;
    int start = 0;
    for (;;) {
        const int slash = path.Find(u'/', start);
        const CString segment = slash < 0 ? path.Mid(start) : path.Mid(start, slash - start);
        CLibraryItem* found = nullptr;
        for (CLibraryItem* item : *this) {
            if (item->GetParentID() == folder && NameOf(item) == segment) {
                found = item;
                break;
            }
        }
        if (!found || slash < 0)
            return found;
        folder = found->GetID();
        start = slash + 1;
    }
}

bool TVectorOfLibraryItems::NameIsUniqueAmongSiblings(CString& name, const TLibraryItemID& parent,
    const TVectorOfLibraryItems& items, bool showMessage, CLibraryItem* exclude)
{
    for (CLibraryItem* item : items) {
        if (item == exclude || item->GetParentID() != parent)
            continue;
        if (NamesMatch(NameOf(item), name)) {
            if (showMessage) {
                const CString text = Fill(Localized("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is "
                                                    "already taken. Please use a different name."),
                    name);
                SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
            }
            return false;
        }
    }
    return true;
}

bool TVectorOfLibraryItems::NewNameIsOK(CString& name, const TLibraryItemID& parent,
    const TVectorOfLibraryItems& items, bool showMessage, CLibraryItem* exclude)
{
    if (name.IsEmpty())
        return false;
    ReplaceSlashes(name);
    return NameIsUniqueAmongSiblings(name, parent, items, showMessage, exclude);
}

bool TVectorOfLibraryItems::IsUsableItemName(const CString& name)
{
    if (name.IsEmpty() || name == u"." || name == u"..")
        return false;
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] < 0x20 || name[i] == 0x7F)
            return false;
    return name.ToUtf8().size() <= 255;
}

CLibraryItem* TVectorOfLibraryItems::GetConflictingItem(CLibraryItem* item, const TLibraryItemID& parent) const
{
    const CString name = NameOf(item);
    for (CLibraryItem* other : *this) {
        if (other != item && other->GetParentID() == parent && NamesMatch(NameOf(other), name))
            return other;
    }
    return nullptr;
}

bool TVectorOfLibraryItems::ResolveNameConflict(CLibraryItem* item) const
{
    CString name = NameOf(item);
    ReplaceSlashes(name);
    if (!name.IsEmpty() && NameIsUniqueAmongSiblings(name, item->GetParentID(), *this, false, item))
        return false;
    const CTime modified = item->GetModDateForLibrary();
    CString newName;
    GenerateNameForDupe(item, newName, false);
    item->SetLibraryItemName(newName);
    item->SetModDateForLibrary(modified);
    return true;
}

void TVectorOfLibraryItems::StripCopyStringFromName(const CString& name, CString& out, bool noSpaces)
{
    const CString pattern = Localized("$$$/IDS_COPY=@0 copy");
    const int at = pattern.Find(u"@0");
    out = name;
    if (at < 0)
        return;
    if (at == 0) {
        CString suffix = pattern.Mid(2);
        if (noSpaces)
            suffix.Replace(u' ', u'_');
        if (suffix.IsEmpty())
            return;
        const int found = name.Find(suffix.GetString());
        if (found >= 0)
            out = name.Left(found);
        return;
    }
    CString prefix = pattern.Left(std::max(0, pattern.GetLength() - 2));
    if (noSpaces)
        prefix.Replace(u' ', u'_');
    if (!prefix.IsEmpty() && name.Find(prefix.GetString()) >= 0)
        out = name.Mid(std::min(prefix.GetLength(), name.GetLength()));
}

void TVectorOfLibraryItems::GenerateNameForDupe(CLibraryItem* item, CString& out, bool noSpaces) const
{
    CString base;
    StripCopyStringFromName(NameOf(item), base, noSpaces);
    CString first = Fill(Localized("$$$/IDS_COPY=@0 copy"), base);
    if (noSpaces)
        first.Replace(u' ', u'_');
    const CString numbered = Localized(noSpaces ? "$$$/private/IDS_NAME_PLUS_NUMBER_NOSPACE=@0@1"
                                                : "$$$/private/IDS_NAME_PLUS_NUMBER=@0 @1");
    CString candidate = first;
    for (int n = 2; !NameIsUniqueAmongSiblings(candidate, item->GetParentID(), *this, false, nullptr); ++n) {
        CString number;
        number.Format(u"%d", n);
        candidate = Fill(numbered, first, &number);
    }
    out = candidate;
}

namespace {

// The class library's _ttoi: leading blanks, an optional sign, digits.
int LeadingInteger(const CString& text, int start)
{
    int i = start;
    const int n = text.GetLength();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'
                        || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > 0x7FFFFFFF)
            value = 0x7FFFFFFF;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

int TVectorOfLibraryItems::FindNextAvailID(const CString& patternKey, const TLibraryItemID& parent) const
{
    const CString pattern = patternKey.Left(4) == u"$$$/"
        ? CString(LoadLocalizedText(patternKey.ToUtf8().c_str()).c_str())
        : patternKey;
    const int p = pattern.Find(u'@');
    const CString stem = p < 0 ? pattern : pattern.Left(p);
    int result = 1;
    for (CLibraryItem* item : *this) {
        if (item->GetParentID() != parent)
            continue;
        const CString name = NameOf(item);
        if (name.GetLength() < stem.GetLength() || name.Left(stem.GetLength()) != stem)
            continue;
        const int v = LeadingInteger(name, stem.GetLength());
        // The largest number in use stays below INT_MAX, so the next one fits.
        if (v >= result && v < 0x7FFFFFFF)
            result = v + 1;
    }
    return result;
}

bool TVectorOfLibraryItems::LinkageIdentifierAccepted(int linkageType, CString& identifier,
    const TVectorOfLibraryItems* items, CLibraryItem* self, bool compareClassNames, bool identifierInUse)
{
    if (linkageType == CLinkageProps::kNoLinkage)
        return true;
    if (!identifier.IsEmpty()) {
        if (linkageType != CLinkageProps::kExported || !items)
            return true;
        if (LinkageIDIsOK(identifier, *items, false, self, compareClassNames))
            return true;
    }
    return !identifierInUse;
}

bool TVectorOfLibraryItems::LinkageIDIsOK(CString& value, const TVectorOfLibraryItems& items,
    bool showMessage, CLibraryItem* self, bool compareClassNames)
{
    if (value.IsEmpty())
        return false;
    for (CLibraryItem* item : items) {
        if (item->IsCompiledClip())
            continue;
        const CLinkageProps* linkage = item->GetLinkageProps();
        if (!linkage)
            continue;
        const CString other = compareClassNames ? linkage->GetClassname() : linkage->GetIdentifier();
        if (!NamesMatch(other, value) || item == self)
            continue;
        if (showMessage)
            SketchUtilities::DisplayMessageBox(Localized("$$$/IDS_LINKAGE_NO_ID=You must specify a "
                                                         "unique identifier to export or import "
                                                         "this symbol.")
                                                   .GetString(),
                0, false);
        return false;
    }
    return true;
}

void TVectorOfLibraryItems::EnsureItemIDsAreUnique()
{
    for (size_t i = 0; i < size(); ++i) {
        const TLibraryItemID id = (*this)[i]->GetID();
        for (size_t j = i + 1; j < size(); ++j) {
            if ((*this)[j]->GetID() == id) {
                TLibraryItemID fresh;
                fresh.GenerateUniqueID();
                (*this)[j]->SetID(fresh);
            }
        }
    }
}
