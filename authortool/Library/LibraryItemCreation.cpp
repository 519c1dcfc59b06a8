// Library items made from library paths: folders found or made along the
// path, default names, the name checks and the undoable steps.
#include "Library/LibraryController.h"

#include <algorithm>
#include <memory>

#include "Library/LibraryFolder.h"
#include "Library/LibraryTransaction.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/SwfPage.h"
#include "Utility/CStringZ.h"

namespace {

constexpr int kEditCreateFont = 245;
constexpr int kEditCreateVideo = 247;
constexpr int kEditCreateBitmap = 244;

// The folders, symbols, media and fonts outside the trash.
TVectorOfLibraryItems NameCheckList(CDocumentModel* doc)
{
    std::vector<CLibraryItem*> list;
    doc->BuildLibraryItemList(list, 15);
    TVectorOfLibraryItems items;
    for (CLibraryItem* item : list)
        items.push_back(item);
    return items;
}

// The first "<key with N>" that no item under `parent` has, N from 1.
CString FirstFreeDefaultName(const char* key, const TLibraryItemID& parent, const TVectorOfLibraryItems& items)
{
    for (int n = 1;; ++n) {
        CStringZ text;
        text.ReplaceInString(key, n);
        CString name = text;
        if (TVectorOfLibraryItems::NewNameIsOK(name, parent, items, false, nullptr))
            return name;
    }
}

// Splits the normalised path into its folder (made as needed) and its
// leaf name; false when the folder cannot be made.
bool ResolvePath(CLibraryController& controller, CString& path, TLibraryItemID& parent, CString& name)
{
    CLibraryController::StripExtraSlashes(path);
    parent = kNoParentID;
    name = path;
    const int slash = path.ReverseFind(u'/');
    if (slash < 0)
        return true;
    parent = controller.GetTargetFolderID(path);
    name = path.Mid(slash + 1);
    return parent != kNullItemID;
}

// "Bitmap N" with N one more than the largest number that follows "Bitmap "
// at the start of a name under `parent`, at least 1.
CString NextBitmapName(const TLibraryItemID& parent, const TVectorOfLibraryItems& items)
{
    CStringZ pattern;
    pattern.ReplaceInString("$$$/IDS_FMTSTR_BITMAP_S55=Bitmap @0", CString());
    const std::u16string prefix = CString(pattern).Str();  // the text before the number
    long long largest = 0;
    for (CLibraryItem* item : items) {
        if (!(item->GetParentID() == parent))
            continue;
        CString name;
        item->GetNameForLibrary(name);
        const std::u16string text = name.Str();
        if (text.compare(0, prefix.size(), prefix) != 0)
            continue;
        long long number = 0;
        size_t at = prefix.size();
        for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9' && number < 1000000000; ++at)
            number = number * 10 + (text[at] - u'0');
        if (at > prefix.size())
            largest = std::max(largest, number);
    }
    CStringZ text;
    text.ReplaceInString("$$$/IDS_FMTSTR_BITMAP_S55=Bitmap @0", static_cast<int>(largest + 1));
    return CString(text);
}

} // namespace

void CLibraryController::StripExtraSlashes(CString& path)
{
    std::u16string text = path.Str();
    if (text.find(u'/') == std::u16string::npos)
        return;
    while (!text.empty() && text.front() == u'/')
        text.erase(text.begin());
    while (!text.empty() && text.back() == u'/')
        text.pop_back();
    for (size_t at = text.find(u"//", 1); !text.empty() && at != std::u16string::npos; at = text.find(u"//", 1))
        text.erase(at, 1);
    path = CString(text.c_str());
}

TLibraryItemID CLibraryController::GetTargetFolderID(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    if (slash < 0)
        return kNoParentID;
    const CString folderPart = path.Left(slash);
    if (folderPart.IsEmpty())
        return kNullItemID;
    CLibraryFolder* folder = BuildFolders(folderPart, false);
    return folder ? folder->GetID() : kNullItemID;
}

CLibraryFolder* CLibraryController::BuildFolders(const CString& path, bool xks)
{
    TVectorOfLibraryItems* folders = GetFolders();
    if (!m_doc || !folders)
        return nullptr;
    TVectorOfLibraryItems checks = NameCheckList(m_model);
    CString rest = path;
    StripExtraSlashes(rest);
    TLibraryItemID parent = kNoParentID;
    const auto makeFolder = [&](CString& name) -> CLibraryFolder* {
        if (!TVectorOfLibraryItems::NewNameIsOK(name, parent, checks, true, nullptr))
            return nullptr;
        CLibraryFolder* made = xks ? MakeFolderXKS(name) : MakeFolder(name);
        if (made) {
            made->SetParentID(parent);
            checks.push_back(made);
        }
        return made;
    };
    // The inner parts match exactly.
    for (int slash = rest.Find(u'/'); slash >= 0; slash = rest.Find(u'/')) {
        CString head = rest.Left(slash);
        CLibraryFolder* found = nullptr;
        for (CLibraryItem* item : *folders)
            if (item->IsLibraryFolder() && item->GetParentID() == parent) {
                CString name;
                item->GetNameForLibrary(name);
                if (name.Str() == head.Str()) {
                    found = static_cast<CLibraryFolder*>(item);
                    break;
                }
            }
        if (!found && !(found = makeFolder(head)))
            return nullptr;
        parent = found->GetID();
        rest = rest.Mid(slash + 1);
    }
    // The last part matches without regard to ASCII case.
    TVectorOfLibraryFolders all;
    for (CLibraryItem* item : *folders)
        if (item->IsLibraryFolder())
            all.push_back(static_cast<CLibraryFolder*>(item));
    TVectorOfLibraryFolders siblings;
    all.FindFoldersWithParentId(siblings, parent);
    if (CLibraryFolder* found = siblings.FindFolderWithName(rest))
        return found;
    if (rest.IsEmpty())
        return nullptr;
    return makeFolder(rest);
}

bool CLibraryController::MakeFolders(const CString& path, bool undoable)
{
    CString name = path;
    if (name.IsEmpty())
        GenerateUniqueFolderName(name, kNoParentID, m_items);
    return BuildFolders(name, !undoable) != nullptr;
}

CFontElem* CLibraryController::MakeFont(CString& path, bool undoable)
{
    if (!m_doc)
        return nullptr;
    CString copy = path;
    StripExtraSlashes(copy);
    if (copy.IsEmpty())
        copy = FirstFreeDefaultName("$$$/IDS_FMTSTR_FONT_0=Font @0", kNoParentID, m_items);
    TLibraryItemID parent;
    CString name;
    if (!ResolvePath(*this, copy, parent, name))
        return nullptr;
    if (undoable && !TVectorOfLibraryItems::NewNameIsOK(name, parent, m_items, true, nullptr))
        return nullptr;
    std::unique_ptr<CLibraryTransaction> step;
    if (undoable)
        step = std::make_unique<CLibraryTransaction>(m_model, kEditCreateFont);
    auto* font = new CFontElem;
    font->Create(m_model, true);
    font->SetLibraryItemName(name);
    font->SetParentID(parent);
    if (!m_items.Contains(font))
        Add(font);
    InvalidateItemList(false);
    m_model->SetModifiedFlag(true);
    return font;
}

CMediaVideoStream* CLibraryController::MakeVideo(CString& path, bool create, bool undoable)
{
    if (!m_doc)
        return nullptr;
    CString copy = path;
    TLibraryItemID parent;
    CString name;
    if (!ResolvePath(*this, copy, parent, name))
        return nullptr;
    if (name.IsEmpty())
        name = FirstFreeDefaultName("$$$/IDS_FMTSTR_VIDEO_0=Video @0", parent, m_items);
    if (!TVectorOfLibraryItems::NewNameIsOK(name, parent, m_items, true, nullptr) || !create)
        return nullptr;
    std::unique_ptr<CLibraryTransaction> step;
    if (undoable)
        step = std::make_unique<CLibraryTransaction>(m_model, kEditCreateVideo);
    auto* video = new CMediaVideoStream(CMediaVideoStream::kScriptVideo);
    video->SetLibraryItemName(name);
    video->CreateVideoStream(m_model);
    video->SetParentID(parent);
    return video;
}

CSwfPage* CLibraryController::MakeCompiledClip(CString& path)
{
    if (!m_doc)
        return nullptr;
    CString copy = path;
    TLibraryItemID parent;
    CString name;
    if (!ResolvePath(*this, copy, parent, name))
        return nullptr;
    auto* item = new CSwfPage;
    item->Create(m_model, true);
    item->SetLabel(name.GetString());
    item->SetParentID(parent);
    return item;
}

bool CLibraryController::MakeBitmap(CString& path, bool undoable)
{
    if (!m_doc)
        return false;
    CString copy = path;
    TLibraryItemID parent;
    CString name;
    if (!ResolvePath(*this, copy, parent, name))
        return false;
    TVectorOfLibraryItems checks = NameCheckList(m_model);
    if (name.IsEmpty())
        name = NextBitmapName(parent, checks);
    if (!TVectorOfLibraryItems::NewNameIsOK(name, parent, checks, true, nullptr))
        return false;
    std::unique_ptr<CLibraryTransaction> step;
    if (undoable)
        step = std::make_unique<CLibraryTransaction>(m_model, kEditCreateBitmap);
    return CreateDefaultBitmapItem(name, parent) != nullptr;
}

CMediaBits* CLibraryController::CreateDefaultBitmapItem(const CString& name, const TLibraryItemID& parent)
{
    if (!m_doc)
        return nullptr;
    constexpr int32_t kSide = 32;
    constexpr uint32_t kLine = 0xFF0000FFu;
    SBitmap pixels;
    if (!pixels.Create(SBitmapCore::format32, kSide, kSide, nullptr))
        return nullptr;
    for (int32_t y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels.bits + static_cast<size_t>(y) * pixels.rowBytes);
        for (int32_t x = 0; x < kSide; ++x) {
            const bool line = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1 || x == y || x == kSide - 1 - y;
            row[x] = line ? kLine : 0;
        }
    }
    pixels.transparent = true;
    auto* bits = new CMediaBits;
    bits->SetLibraryItemName(name);
    bits->CreateBits(m_model, &pixels, true);
    bits->SetParentID(parent);
    if (!m_items.Contains(bits))
        Add(bits);
    InvalidateItemList(false);
    m_model->SetModifiedFlag(true);
    return bits;
}
