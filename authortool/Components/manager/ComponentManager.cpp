/*
 * Builds the list of installed components and answers look-ups in it. Init prepares the folder
 * information, then RefreshComponentList turns each file into library items, through the importer
 * or an invisibly opened document, and files them by category. FindComponent searches those lists
 * and applies the version checks. The lists hold plain pointers to items that come from m_importer
 * and m_documents, so these are kept until ClearComponentList drops everything together. Static
 * flags stop creation and refresh from running inside themselves; they are no locks between
 * threads.
 */
#include "Components/manager/ComponentManager.h"

#include <exception>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocViewWrapper.h"
#include "Components/ValueInfo.h"
#include "Components/manager/CollectionDefinition.h"
#include "Components/manager/ComponentVersionReq.h"
#include "Components/manager/ComponentsFolderInfo.h"
#include "SwcImport/SwcImporter.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/SwfPage.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"

namespace {

constexpr const char* kComponentsFolderKey = "$$$/private/IDS_COMPONENTS_DIR=Components";

CComponentManager* s_manager = nullptr;
bool s_creating = false;
bool s_refreshing = false;

CComponentManager::Hooks& TheHooks()
{
    static CComponentManager::Hooks hooks;
    return hooks;
}

CString ComponentsFolderName()
{
    return CString(LoadLocalizedText(kComponentsFolderKey));
}

CString EnsureSlash(CString folder)
{
    // An empty folder stays empty, so a root that is not there does not turn into "/", the top of
    // the file system.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != u'/')
        folder += u'/';
    return folder;
}

bool HasExtensionNoCase(const CString& path, const char16_t* extension)
{
    const int dot = path.ReverseFind(u'.');
    // Mid(dot) keeps the dot, so the extension must be passed with it, as in ".ksa".
    return dot >= 0 && path.Mid(dot).CompareNoCase(extension) == 0;
}

bool IsDrawingDocument(const CString& path)
{
    return HasExtensionNoCase(path, u".ksa");
}

// The file name without its folder and extension.
CString BaseNameOf(const CString& path)
{
    CString name = path.Mid(path.ReverseFind(u'/') + 1);
    const int dot = name.ReverseFind(u'.');
    // "Button.ksa" gives "Button". A name whose only dot comes first, such as ".ksa", is kept
    // whole and does not become empty.
    return dot > 0 ? name.Left(dot) : name;
}

CString FolderOf(const CString& path)
{
    return path.Left(path.ReverseFind(u'/') + 1);
}

CString LibraryNameOf(CLibraryItem* item)
{
    CString name;
    item->GetNameForLibrary(name);
    return name;
}

// A symbol whose definition makes it a component shown as one, or a
// compiled clip shown as a component.
bool IsListedComponent(CLibraryItem* item)
{
    if (item->IsLibraryDocumentPage()) {
        auto* page = dynamic_cast<CDocumentPage*>(item);
        return page && page->GetPropertySymbol().IsSmart() && page->GetPropertySymbol().IsVisibleAsComponent();
    }
    if (auto* clip = dynamic_cast<CSwfPage*>(item))
        return clip->IsVisibleAsComponent();
    return false;
}

// Category names of older component sets.
CString TranslatedCategory(const CString& category)
{
    static const std::pair<const char16_t*, const char16_t*> kOlder[] = {
        {u"Data Components", u"Data"},
        {u"UI Components", u"User Interface"},
        {u"Media Components", u"Media"},
        {u"Media - Player 6 - 7", u"Media"},
        {u"FLV Playback - Player 8", u"Video"},
        {u"FLV Playback Custom UI", u"Video"},
    };
    for (const auto& [older, current] : kOlder) {
        if (category == older)
            return CString(current);
    }
    return category;
}

bool NameMatches(CLibraryItem* item, const CString& name)
{
    const CString own = LibraryNameOf(item);
    // An item whose library name starts with one extra space also answers to the name without it.
    return own == name || own == CString(u" ") + name;
}

} // namespace

void CComponentManager::SetHooks(Hooks hooks)
{
    TheHooks() = std::move(hooks);
}

CSketchDoc* CComponentManager::ActiveDocument()
{
    return TheHooks().activeDocument ? TheHooks().activeDocument() : nullptr;
}

CComponentManager* CComponentManager::GetInstance(signed char create)
{
    if (!s_manager && create) {
        // The constructor already imports and opens files, and code run by that may ask for the
        // manager again. Such a call gets null here and does not start a second manager.
        if (s_creating)
            return nullptr;
        s_creating = true;
        // Collections handed back by a custom panel take their item
        // attributes from their item class.
        ValueInfo::s_fetchCollectionDefinition = &FetchCollectionDefinition;
        try {
            s_manager = new CComponentManager();
        } catch (...) {
            // A failed construction leaves no manager behind, and the next call with create set
            // tries again.
            s_manager = nullptr;
        }
        s_creating = false;
    }
    return s_manager;
}

void CComponentManager::Terminate()
{
    // The exchange empties s_manager before the destructor runs, so a GetInstance(0) call made
    // during destruction gets null and not a half-destroyed object.
    delete std::exchange(s_manager, nullptr);
}

CComponentManager::CComponentManager()
{
    m_folder = SketchUtilities::GetConfigurationPath(kComponentsFolderKey, true, SketchUtilities::kLocalData);
    Init({SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig),
          SketchUtilities::GetConfigurationPath(false, SketchUtilities::kLocalData)});
}

CComponentManager::CComponentManager(std::vector<CString> roots, const CString& userFolder)
    : m_folder(EnsureSlash(userFolder))
{
    Init(std::move(roots));
}

void CComponentManager::Init(std::vector<CString> roots)
{
    for (CString& root : roots)
        root = EnsureSlash(root);
    m_folderInfo = std::make_unique<ComponentsFolderInfo>(std::move(roots));
    // Must come before the refresh, which takes its roots and its file list from m_folderInfo.
    m_folderInfo->InitData(ComponentsFolderName());
    RefreshComponentList();
}

CComponentManager::~CComponentManager()
{
    ClearComponentList();
    m_folderInfo.reset();
    // Needed when the shared manager is deleted other than through Terminate. A manager made with
    // the public constructor is not stored in s_manager and leaves it alone.
    if (s_manager == this)
        s_manager = nullptr;
}

const TVectorOfLibraryItems* CComponentManager::GetCategory(const CString& name) const
{
    // Uses find and not operator[], so asking for an unknown category adds no entry. The returned
    // list is deleted by the next clear or refresh and must not be kept across one.
    const auto it = m_categories.find(name);
    return it == m_categories.end() ? nullptr : it->second;
}

int CComponentManager::ClearComponentList()
{
    m_importer.reset();
    for (auto& [name, list] : m_categories)
        delete list;
    m_categories.clear();
    m_documents.clear();
    return 1;
}

TVectorOfLibraryItems& CComponentManager::ListOf(const CString& category)
{
    // The reference is to the map's own slot, so the new list is stored in m_categories, which
    // owns it until ClearComponentList deletes it.
    TVectorOfLibraryItems*& list = m_categories[category];
    if (!list)
        list = new TVectorOfLibraryItems;
    return *list;
}

CString CComponentManager::CategoryOf(const CString& file, const CString& rootA, const CString& rootB) const
{
    const CString folder = FolderOf(file);
    auto inRoot = [&]() {
        // A drawing document lying directly in a root becomes a category of its own, named after
        // the file. That lets FindComponent find a component by its bare name when the file has
        // the same name. Other files there share the standard category.
        if (IsDrawingDocument(file))
            return BaseNameOf(file);
        CStringZ text;
        text.LoadString("$$$/IDS_STANDARD_COMPONENTS=Standard Components");
        return CString(text);
    };
    if (folder == rootA || folder == rootB)
        return inRoot();
    CString root;
    if (!rootA.IsEmpty() && folder.Find(rootA.GetString()) >= 0)
        root = rootA;
    else if (!rootB.IsEmpty() && folder.Find(rootB.GetString()) >= 0)
        root = rootB;
    else
        root = m_folder;
    const int at = root.IsEmpty() ? -1 : folder.Find(root.GetString());
    if (at < 0)
        return inRoot();
    // The category is the folder path below the root. With root "/cfg/Components/" and folder
    // "/cfg/Components/Media/Video/", rest is "Media/Video/" and the result "Media/Video".
    // FindComponent splits at the last slash, so such nested categories can be looked up too.
    const CString rest = folder.Mid(at + root.GetLength());
    const int slash = rest.ReverseFind(u'/');
    return slash < 0 ? rest : rest.Left(slash);
}

void CComponentManager::AddDocument(const CString& path, TVectorOfLibraryItems& list)
{
    const Hooks& hooks = TheHooks();
    // A document the user has open is reported and left out of the list, not opened a second time.
    // Without the isOpenInWindow hook the check is skipped.
    if (hooks.isOpenInWindow && hooks.isOpenInWindow(path)) {
        CStringZ text;
        text.ReplaceInString("$$$/IDS_WARNING_DOCALREADYOPEN=@0 is already open in another window.^n", path);
        if (hooks.showMessage)
            hooks.showMessage(text);
        else
            SketchUtilities::DisplayMessageBox(text.Str().c_str(), alertstyle::kOk, false);
        return;
    }
    std::unique_ptr<CSketchDoc> doc = OpenInvisibleDoc(path);
    if (!doc)
        return;
    std::vector<CLibraryItem*> items;
    LibraryOf(*doc).BuildLibraryItemList(items, 2 | 4);
    for (CLibraryItem* item : items) {
        if (IsListedComponent(item))
            list.push_back(item);
    }
    // The document has to stay open as long as its items are listed, since the list points into
    // its library.
    m_documents.push_back(std::move(doc));
}

int CComponentManager::RefreshComponentList()
{
    // A refresh requested while one is running returns at once; starting over would delete the
    // lists that the outer loop is still filling.
    if (s_refreshing)
        return 1;
    s_refreshing = true;
    try {
        ClearComponentList();
        m_importer = std::make_unique<CSwcImporter>(nullptr);
        const std::vector<CString>& roots = m_folderInfo->GetRoots();
        const CString name = ComponentsFolderName() + CString(u"/");
        // Roots 0 and 1 are the application's and the user's configuration folders when the
        // default constructor made the manager. A missing or empty root gives an empty string,
        // which CategoryOf skips when it looks for the enclosing root.
        const CString rootA = roots.size() > 0 && !roots[0].IsEmpty() ? roots[0] + name : CString();
        const CString rootB = roots.size() > 1 && !roots[1].IsEmpty() ? roots[1] + name : CString();
        for (const CString& file : m_folderInfo->GetDocuments()) {
            TVectorOfLibraryItems& list = ListOf(CategoryOf(file, rootA, rootB));
            if (CSwcImporter::IsSwcFile(file)) {
                // Items are collected here first, so when Import throws, nothing from that file
                // reaches the category list.
                TVectorOfLibraryItems added;
                m_importer->Import(file, added);
                for (CLibraryItem* item : added) {
                    if (auto* clip = dynamic_cast<CSwfPage*>(item))
                        clip->SetVisibleAsComponent(true);
                    list.push_back(item);
                }
            } else if (IsDrawingDocument(file)) {
                AddDocument(file, list);
            }
        }
    } catch (...) {
        // A component file that cannot be read leaves out what follows it;
        // what was listed stays.
    }
    s_refreshing = false;
    return 1;
}

CLibraryItem* CComponentManager::FindComponent(const CString& name, CSketchDoc* doc)
{
    CString category = name;
    CString component = name;
    const int slash = name.ReverseFind(u'/');
    // "User Interface/Button" has its slash at 14 and gives category "User Interface" and
    // component "Button". A name without a slash, or with its only slash in front, serves whole as
    // both.
    if (slash > 0) {
        category = name.Left(slash);
        component = name.Mid(slash + 1);
    }
    const TVectorOfLibraryItems* list = GetCategory(category);
    // The name as given goes first, so an installed folder that still bears an older name wins
    // over its translation.
    if (!list)
        list = GetCategory(TranslatedCategory(category));
    if (!doc)
        doc = ActiveDocument();
    int playerVersion = 0;
    CString playerName;
    int scriptVersion = 0;
    // Without any document the versions stay 0 and the player name empty, so items that ask for a
    // particular player are passed over.
    if (doc) {
        doc->GetVersionAndPlayerName(playerVersion, playerName);
        scriptVersion = doc->GetASVersion();
    }
    if (list) {
        // A name match that fails its version check does not end the search. Of two items called
        // "Button", one for script version 2 and one for 3, a version 3 document gets the second
        // whatever their order.
        for (CLibraryItem* item : *list) {
            if (!NameMatches(item, component))
                continue;
            if (item->IsLibraryDocumentPage()) {
                if (DoesDocPageMatchVersionReq(dynamic_cast<CDocumentPage*>(item), playerVersion, playerName,
                                               scriptVersion))
                    return item;
            } else if (auto* clip = dynamic_cast<CSwfPage*>(item)) {
                if (DoesSwfPageMatchVersionReq(clip, playerVersion, playerName, scriptVersion))
                    return item;
            } else {
                return item;
            }
        }
    }
    if (category == CString(u"Data Components")) {
        if (const TVectorOfLibraryItems* data = GetCategory(CString(u"Data"))) {
            for (CLibraryItem* item : *data) {
                if (NameMatches(item, component))
                    return item;
            }
        }
    }
    return nullptr;
}
