#include "JavaScript/Interp/JSObjLibItem.h"
#include "Preferences/PemblyHelper.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "ASCompiler/AuthASC.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjLibItemTypes.h"
#include "JavaScript/Interp/JSPersistentData.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryUndo.h"
#include "Library/LinkageProps.h"
#include "Utility/StringUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "mivrel/Exceptions.h"
#include "mivrel/Time.h"

namespace JSObjLibItem {

// The class names of a document's library items (folders, symbols, media,
// fonts outside the trash), keyed with the letters A to Z folded as the
// library compares names.
struct ClassNameIndexScope::Index {
    CSketchDoc* doc = nullptr;
    Index* outer = nullptr;
    // The compile driver the class look-ups share for the run (with its
    // class paths read once), held from the first look-up on.
    AuthASC* driver = nullptr;
    bool built = false;
    unsigned generation = 0;
    // The step descriptions of the items' edits by edit type, each made at
    // its first assignment.
    std::unordered_map<int, TransactionDescriptor> descriptors;
    // The document's script version, read from its profile once.
    std::optional<int> scriptVersion;
    // The items whose state the open undo step holds already: the first
    // snapshot an Undo restores is the one taken before the run changed
    // the item, so later ones in the same step restore nothing else.
    const CUndoTransaction* savedStep = nullptr;
    int savedStepId = 0;
    std::unordered_set<const CLibraryItem*> saved;
    // Each listed item under its class name (none for items without one),
    // and every listed item's key.
    std::unordered_multimap<std::u16string, CLibraryItem*> byName;
    std::unordered_map<CLibraryItem*, std::u16string> keyOf;

    static std::u16string Key(const CString& name)
    {
        std::u16string key = name.Str();
        for (char16_t& c : key)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
        return key;
    }
    static unsigned GenerationOf(CSketchDoc* doc)
    {
        const CLibraryController* library = doc->GetLibraryController();
        return library ? library->GetGeneration() : 0;
    }
    static std::u16string KeyOf(CLibraryItem* item)
    {
        const CLinkageProps* link = item->GetLinkageProps();
        return link ? Key(link->GetClassname()) : std::u16string();
    }
    // Dropped when items joined or left the library since it was made; it
    // is made again at the next look-up.
    void DropIfStale()
    {
        if (built && generation != GenerationOf(doc))
            built = false;
    }
    // Made at the first look-up, and again when items joined or left the
    // library since.
    void Refresh()
    {
        DropIfStale();
        if (built)
            return;
        byName.clear();
        keyOf.clear();
        std::vector<CLibraryItem*> items;
        doc->BuildLibraryItemList(items, 1 | 2 | 4 | 8);
        byName.reserve(items.size());
        keyOf.reserve(items.size());
        for (CLibraryItem* item : items) {
            if (!item->GetLinkageProps())
                continue;
            // No identifier is ever looked up empty: items without a class
            // name are only noted as listed (else their one bucket would
            // grow with the library).
            auto [at, added] = keyOf.try_emplace(item, KeyOf(item));
            if (added && !at->second.empty())
                byName.emplace(at->second, item);
        }
        generation = GenerationOf(doc);
        built = true;
    }
    // After the item's linkage changed; an item the lists leave out stays
    // out, and one whose class name is the same stays where it is.
    void Refile(CLibraryItem* item)
    {
        if (!built)
            return;
        const auto at = keyOf.find(item);
        if (at == keyOf.end())
            return;
        std::u16string key = KeyOf(item);
        if (key != at->second) {
            if (!at->second.empty()) {
                const auto [first, last] = byName.equal_range(at->second);
                for (auto entry = first; entry != last; ++entry)
                    if (entry->second == item) {
                        byName.erase(entry);
                        break;
                    }
            }
            if (!key.empty())
                byName.emplace(key, item);
            at->second = std::move(key);
        }
        generation = GenerationOf(doc);
    }
    // Whether an item other than `self` has the class name; compiled clips
    // count only with `compiled`.
    bool Taken(const CString& name, const CLibraryItem* self, bool compiled)
    {
        if (name.IsEmpty())
            return false;
        Refresh();
        const auto [first, last] = byName.equal_range(Key(name));
        for (auto entry = first; entry != last; ++entry)
            if (entry->second != self && (compiled || !entry->second->IsCompiledClip()))
                return true;
        return false;
    }
    // Whether the item's state is still to be saved in the open step.
    bool FirstSaveInStep(const CLibraryItem* item)
    {
        const CUndoTransaction* open = CUndoTransaction::theUndo;
        if (!open)
            return true;
        if (open != savedStep || open->m_id != savedStepId) {
            saved.clear();
            savedStep = open;
            savedStepId = open->m_id;
        }
        return saved.insert(item).second;
    }
};

namespace {

ClassNameIndexScope::Index* s_innermostIndex = nullptr;

// The scope that serves the document; null outside one.
ClassNameIndexScope::Index* ScopeOf(CSketchDoc* doc)
{
    for (ClassNameIndexScope::Index* index = s_innermostIndex; index; index = index->outer)
        if (index->doc == doc)
            return index;
    return nullptr;
}

// The index that serves the document, dropped if it is out of date (it is
// made at its first look-up); null outside a scope.
ClassNameIndexScope::Index* IndexFor(CSketchDoc* doc)
{
    ClassNameIndexScope::Index* index = ScopeOf(doc);
    if (index)
        index->DropIfStale();
    return index;
}

}  // namespace

void SaveItemUndo(CSketchDoc* doc, CLibraryItem* item)
{
    if (ClassNameIndexScope::Index* index = ScopeOf(doc); index && !index->FirstSaveInStep(item))
        return;
    item->SaveUndo();
    // A symbol's page keeps its name and linkage apart from its own state.
    if (item->IsLibraryDocumentPage() && dynamic_cast<CDocumentPage*>(item))
        item->SaveUndo(CLibraryUndoItem::kChanged);
}

const TransactionDescriptor& EditDescriptor(CSketchDoc* doc, int editType, std::optional<TransactionDescriptor>& own)
{
    ClassNameIndexScope::Index* index = ScopeOf(doc);
    if (!index)
        return own.emplace(EDIT_TYPE(editType));
    auto at = index->descriptors.find(editType);
    if (at == index->descriptors.end())
        at = index->descriptors.emplace(editType, TransactionDescriptor(EDIT_TYPE(editType))).first;
    return at->second;
}

ClassNameIndexScope::ClassNameIndexScope(CSketchDoc* doc) : m_index(new Index)
{
    m_index->doc = doc;
    m_index->outer = s_innermostIndex;
    s_innermostIndex = m_index;
}

ClassNameIndexScope::~ClassNameIndexScope()
{
    // Scopes end in the reverse order of their making.
    s_innermostIndex = m_index->outer;
    if (m_index->driver)
        AuthASC::ReleaseInstance(m_index->driver);
    delete m_index;
}

namespace {

using JSUtility::ReadArgs;

const JSClass s_class = {"LibraryItem", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// Edit types of the item's undo steps.
constexpr int kEditRename = 240;         // "Rename Library Item"
constexpr int kEditModifyDocument = 278;  // "Modify Document": data added
constexpr int kEditRemoveData = 279;      // "Modify Document": data removed

enum PropertyId {
    kItemType = 0,
    kName = 1,
    kExportForAS = 2,
    kExportForRS = 3,
    kImportForRS = 4,
    kExportInFirstFrame = 5,
    kIdentifier = 6,
    kClassName = 7,
    kBaseClass = 8,
    kURL = 9,
};

bool Accepts(const JSClass* cls)
{
    return jslibitemclasses::IsClass(cls);
}

CSketchDoc* DocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

// The item behind the object; null when it is gone or deleted (a deleted
// item waits in the trash for an undo, outside the library).
CLibraryItem* ItemOf(ScriptCall& call)
{
    CLibraryItem* item = JSInterp::JSObjectToLibItem(call.obj);
    return item && item->GetParentID() != kTrashFolderID ? item : nullptr;
}

bool ReportInvalidObject(ScriptCall& call)
{
    JSUtility::ReportInvalidObject(call.cx);
    return false;
}

bool SetString(ScriptCall& call, const CString& text, JS::MutableHandleValue value)
{
    JSString* str = JSUtility::NewString(call.cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

// The symbol page of a symbol item, or null.
CDocumentPage* SymbolPage(CLibraryItem* item)
{
    return item && item->IsLibraryDocumentPage() ? dynamic_cast<CDocumentPage*>(item) : nullptr;
}

// A symbol's library date moves on to now (which also marks the document
// modified); the page is kept loaded meanwhile.
void StampSymbol(CLibraryItem* item)
{
    if (CDocumentPage* page = SymbolPage(item)) {
        page->AddRef();
        page->SetModDateForLibrary(CTime::GetCurrentTime());
        page->Release();
    }
}

// ----- Linkage (reading).

bool GetLinkage(ScriptCall& call, CLibraryItem* item, int id, JS::MutableHandleValue value)
{
    if (!item->HasLinkage())
        return true;
    CLinkageProps* link = item->GetLinkageProps();
    if (!link)
        return true;
    const unsigned flags = link->GetExportType();
    const bool exportedAny = (flags & (CLinkageProps::kExportForAS | CLinkageProps::kExportShared)) != 0;
    if (link->IsExported()) {
        switch (id) {
        case kExportForAS:
            if (item->AllowASExport())
                value.setBoolean((flags & CLinkageProps::kExportForAS) != 0);
            return true;
        case kExportForRS:
            value.setBoolean((flags & CLinkageProps::kExportShared) != 0);
            return true;
        case kExportInFirstFrame:
            if (exportedAny)
                value.setBoolean((flags & CLinkageProps::kExportInFirstFrame) != 0);
            return true;
        case kIdentifier:
            return !exportedAny || SetString(call, link->GetIdentifier(), value);
        case kClassName:
            return !exportedAny || SetString(call, link->GetClassname(), value);
        case kBaseClass:
            return !exportedAny || SetString(call, link->GetBaseClassname(), value);
        case kURL:
            return (flags & CLinkageProps::kExportShared) == 0 || SetString(call, link->GetURL(), value);
        default:
            return true;
        }
    }
    if (link->IsImported()) {
        switch (id) {
        case kImportForRS:
            value.setBoolean(true);
            return true;
        case kIdentifier:
            return SetString(call, link->GetIdentifier(), value);
        case kClassName:
            return SetString(call, link->GetClassname(), value);
        case kBaseClass:
            return SetString(call, link->GetBaseClassname(), value);
        case kURL: {
            // The item's own URL, but nothing when it is the document's.
            const CString& own = link->StoredURL();
            CSketchDoc* doc = item->GetDocument();
            const bool shared = doc && own == doc->GetExportURL();
            return SetString(call, shared ? CString() : own, value);
        }
        default:
            return true;
        }
    }
    if (id == kExportForAS || id == kExportForRS || id == kImportForRS)
        value.setBoolean(false);
    return true;
}

// ----- The property hooks.

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = DocumentOf(call);
    if (!doc)
        return ReportInvalidObject(call);
    CLibraryItem* item = ItemOf(call);
    if (!item)
        return ReportInvalidObject(call);
    switch (tinyid) {
    case kItemType: {
        CString path;
        item->GetLibraryPath(path);
        CLibraryController* controller = doc->GetLibraryController();
        CString type;
        if (controller)
            controller->GetItemType(path, type);
        if (type.IsEmpty())
            return false;
        return SetString(call, type, value);
    }
    case kName: {
        CString path;
        item->GetLibraryPath(path);
        if (path.IsEmpty())
            return false;
        return SetString(call, path, value);
    }
    default:
        return GetLinkage(call, item, tinyid, value);
    }
}

bool ReportBadValue(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_BAD_PROPERTY_VALUE=Invalid value for property @0.",
                                                         CString(call.name)));
    return false;
}

bool ReportReadOnly(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText(
                                       "$$$/IDS_JS_READ_ONLY_PROPERTY=The property @0 is currently read-only.", CString(call.name)));
    return false;
}

bool SetName(ScriptCall& call, CSketchDoc* doc, CLibraryItem* item, JS::HandleValue value)
{
    CString newName;
    if (value.isSymbol() || !JSUtility::JSValToCString(call.cx, value, newName)) {
        JS_ClearPendingException(call.cx);
        return ReportBadValue(call);
    }
    CString current;
    item->GetNameForLibrary(current);
    if (newName == current)
        return true;
    CLibraryController* controller = doc->GetLibraryController();
    if (!controller)
        return false;
    // A change of letter case alone needs no check.
    if (!TVectorOfLibraryItems::NamesMatch(newName, current)) {
        const TVectorOfLibraryItems items = controller->GetItems();
        if (!TVectorOfLibraryItems::NewNameIsOK(newName, item->GetParentID(), items, true, nullptr))
            return ReportBadValue(call);
    }
    {
        TransactionBlock block(doc->GetUndoContext());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(EDIT_TYPE(kEditRename)));
        try {
            SaveItemUndo(doc, item);
            item->SetLibraryItemName(newName);
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    }
    doc->SetModifiedFlag(true, true);
    controller->ItemChanged(item, true, true);
    return true;
}

// ----- Linkage (writing).

const char kNoIdentifier[] = "$$$/IDS_LINKAGE_NO_ID=You must specify a unique identifier to export or import this symbol.";
const char kNoExportURL[] = "$$$/IDS_LINKAGE_NO_URL=You must specify the URL to export for run-time sharing.^n^nThe URL "
                            "should be the http:// path to this movie's SWF file.";
const char kNoImportURL[] = "$$$/IDS_LINKAGE_NO_URL2=You must specify the URL to import for run-time sharing.^n^nThe URL "
                            "should be the http:// path to the SWF file that contains the symbol to import.";
constexpr int kEditLinkage = 215;  // "Linkage Properties"

// The document's script language version: its profile's, else by the
// version of the file it was opened from.
int ActionScriptVersion(CSketchDoc* doc)
{
    signed char found = 0;
    const int version = doc->GetPublishProfileInt(u"Vector", u"ActionScriptVersion", 0, &found);
    if (found)
        return version;
    const int opened = doc->GetKsaVersionOpened();
    return opened < 7 ? 1 : opened <= 8 ? 2 : 3;
}

// The identifier an item gets when it is exported without one.
CString DefaultIdentifier(CSketchDoc* doc, CLibraryItem* item, const std::vector<CLibraryItem*>& items,
                          ClassNameIndexScope::Index* index)
{
    CString name;
    item->GetNameForLibrary(name);
    // Inside an index scope the profile is read once a run.
    int version = 0;
    if (!index)
        version = ActionScriptVersion(doc);
    else if (index->scriptVersion)
        version = *index->scriptVersion;
    else
        version = index->scriptVersion.emplace(ActionScriptVersion(doc));
    if (version < 3)
        return name;
    CString id = SketchUtilities::ConvertToClassName(name);
    if (id.IsEmpty())
        id = name;
    if (AuthASC::IsValidIdentifier(id))
        return id;
    // "Class" and the first number no item's class name holds.
    for (int n = 1;; ++n) {
        const CString candidate = JSUtility::FormatText("$$$/IDS_UNTITLED_CLASS=Class@0", CString::FromUtf8(std::to_string(n)));
        bool taken = index && index->Taken(candidate, nullptr, true);
        if (!index)
            for (CLibraryItem* other : items)
                if (CLinkageProps* link = other->GetLinkageProps())
                    taken = taken || TVectorOfLibraryItems::NamesMatch(link->GetClassname(), candidate);
        if (!taken)
            return candidate;
    }
}

// A symbol whose class names changed is marked as a component of the
// component SDK, or as a subclass of the display Sprite, by where the
// compile driver finds its class (or, for a class not found, its base
// class); without a driver the marks stay. Inside an index scope the
// driver, and the class paths it read, serve the whole run.
void MarkSymbolClass(CSketchDoc* doc, CDocumentPage* page, CLinkageProps* link, ClassNameIndexScope::Index* index)
{
    constexpr int kComponentClass = 2;
    constexpr int kSpriteClass = 4;
    if (index && !index->driver)
        index->driver = AuthASC::GetInstance(doc, false, false, true);
    AuthASC* driver = index ? index->driver : AuthASC::GetInstance(doc, false, false, true);
    if (!driver)
        return;
    struct Release {
        AuthASC* driver;
        ~Release()
        {
            if (driver)
                AuthASC::ReleaseInstance(driver);
        }
    } release{index ? nullptr : driver};
    bool component = page->IsPlyxComponent();
    bool sprite = page->IsSpriteSubclass();
    const bool imported = link->GetLinkageType() == CLinkageProps::kImported;
    const auto markFrom = [&](int code) {
        component = code == kComponentClass;
        sprite = code == kSpriteClass;
    };
    CString location;
    bool inLibrary = false;
    const CString className = link->GetClassname();
    if (driver->ClassDefinitionExists(className, false, imported, true))
        markFrom(driver->GetClassDefinitionLocation(className, location, inLibrary, false, imported, nullptr));
    else if (!imported)
        markFrom(driver->GetClassDefinitionLocation(link->GetBaseClassname(), location, inLibrary, false, false,
                                                    nullptr));
    page->SetIsPlyxComponent(component);
    if (component)
        PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Plyx: Convert Symbol to Plyx Component", nullptr);
    page->SetIsSpriteSubclass(sprite);
}

bool SetLinkage(ScriptCall& call, CSketchDoc* doc, CLibraryItem* item, int id, JS::HandleValue value)
{
    if (!item->HasLinkage())
        return false;
    CLinkageProps* link = item->GetLinkageProps();
    if (!link)
        return false;
    ClassNameIndexScope::Index* index = IndexFor(doc);
    if (!link->GetDocument()) {
        link->SetDocument(item->GetDocModel());
        if (index)
            index->Refile(item);
    }
    // The snapshot, then what the assignment changes.
    const bool allowAS = item->AllowASExport();
    const unsigned flags = link->GetExportType();
    const bool exported = link->IsExported();
    const bool imported = !exported && link->IsImported();
    bool exportAS = (flags & CLinkageProps::kExportForAS) != 0;
    bool exportRS = (flags & CLinkageProps::kExportShared) != 0;
    bool firstFrame = (flags & CLinkageProps::kExportInFirstFrame) != 0;
    CString identifier = link->GetIdentifier();
    CString className = link->GetClassname();
    CString baseClass = link->GetBaseClassname();
    CString url = imported ? link->StoredURL() : link->GetURL();
    bool kindChanged = false, flagsChanged = false, checkIdentifier = false, importWanted = false;
    bool classChanged = false, baseChanged = false, urlChanged = false;
    const bool exportedAny = exported && (flags & (CLinkageProps::kExportForAS | CLinkageProps::kExportShared)) != 0;
    const auto readText = [&](CString& out) {
        if (value.isSymbol() || !JSUtility::JSValToCString(call.cx, value, out)) {
            JS_ClearPendingException(call.cx);
            return ReportBadValue(call);
        }
        return true;
    };
    const bool b = JS::ToBoolean(value);
    switch (id) {
    case kExportForAS:
    case kExportForRS:
        if (imported)
            return ReportReadOnly(call);
        if (id == kExportForAS && !allowAS)
            break;
        if ((id == kExportForAS ? exportAS : exportRS) != b) {
            (id == kExportForAS ? exportAS : exportRS) = b;
            kindChanged = flagsChanged = checkIdentifier = true;
        }
        break;
    case kImportForRS:
        if (exported)
            return ReportReadOnly(call);
        if (imported ? !b : b) {
            importWanted = b;
            kindChanged = checkIdentifier = true;
        }
        break;
    case kExportInFirstFrame:
        if (!exported)
            return ReportReadOnly(call);
        if (exportedAny && firstFrame != b) {
            firstFrame = b;
            flagsChanged = true;
        }
        break;
    case kIdentifier:
    case kClassName:
    case kBaseClass:
    case kURL: {
        if (!exported && !imported)
            return ReportReadOnly(call);
        const bool applies = imported || (id == kURL ? (flags & CLinkageProps::kExportShared) != 0 : exportedAny);
        if (!applies)
            break;
        CString text;
        if (!readText(text))
            return false;
        CString& field = id == kIdentifier ? identifier : id == kClassName ? className : id == kBaseClass ? baseClass : url;
        if (text != field) {
            field = text;
            (id == kIdentifier ? checkIdentifier : id == kClassName ? classChanged : id == kBaseClass ? baseChanged : urlChanged) = true;
        }
        break;
    }
    default:
        return true;
    }
    // Everything is checked before anything changes: inside a script run
    // the step joins the run's open edit, where rolling back would cancel
    // every change the script made before this one.
    int kind = link->GetLinkageType();
    if (kindChanged)
        kind = importWanted ? CLinkageProps::kImported
               : (exportAS || exportRS) ? CLinkageProps::kExported
                                        : CLinkageProps::kNoLinkage;
    unsigned flags2 = link->GetExportType();
    if (flagsChanged)
        flags2 = (exportAS ? CLinkageProps::kExportForAS : 0) | (exportRS ? CLinkageProps::kExportShared : 0) |
                 (firstFrame ? CLinkageProps::kExportInFirstFrame : 0);
    const char* refusal = nullptr;
    if (checkIdentifier) {
        // Inside an index scope the index answers what the library's lists
        // answer otherwise.
        std::vector<CLibraryItem*> items;
        if (!index)
            doc->BuildLibraryItemList(items, 1 | 2 | 4 | 8);
        if (kindChanged) {
            if (!(exportAS || exportRS || importWanted))
                identifier.Empty();
            else if (identifier.IsEmpty())
                identifier = DefaultIdentifier(doc, item, items, index);
        }
        // Scripts compare with the other items' class names, and always need
        // an identifier.
        if (index) {
            if (kind != CLinkageProps::kNoLinkage &&
                (identifier.IsEmpty() || (kind == CLinkageProps::kExported && index->Taken(identifier, item, false))))
                refusal = kNoIdentifier;
        } else {
            TVectorOfLibraryItems list;
            if (kind == CLinkageProps::kExported)
                list.assign(items.begin(), items.end());
            if (!TVectorOfLibraryItems::LinkageIdentifierAccepted(kind, identifier, &list, item, true, true))
                refusal = kNoIdentifier;
        }
    }
    if (!refusal && urlChanged) {
        if ((flags2 & CLinkageProps::kExportShared) && url.IsEmpty())
            refusal = kNoExportURL;
        else if (kind == CLinkageProps::kImported && url.IsEmpty())
            refusal = kNoImportURL;
    }
    if (refusal) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText(refusal));
        return false;
    }
    // All consequences in one step.
    bool failed = false;
    {
        TransactionBlock block(doc->GetUndoContext());
        std::optional<TransactionDescriptor> own;
        block.BeginTransaction(CDocumentPage::kTransEdit, EditDescriptor(doc, kEditLinkage, own));
        try {
            SaveItemUndo(doc, item);
            if (kindChanged) {
                if (kind == CLinkageProps::kNoLinkage)
                    if (CDocumentPage* page = SymbolPage(item)) {
                        page->SetIsPlyxComponent(false);
                        page->SetIsSpriteSubclass(false);
                    }
                link->SetLinkageType(kind);
            }
            if (flagsChanged)
                link->SetExportType(static_cast<unsigned char>(flags2));
            if (checkIdentifier)
                link->SetIdentifier(identifier);
            if (classChanged)
                link->SetClassname(className);
            if (baseChanged)
                link->SetBaseClassname(baseClass);
            if (classChanged || baseChanged)
                if (CDocumentPage* page = SymbolPage(item))
                    MarkSymbolClass(doc, page, link, index);
            if (urlChanged)
                link->SetURL(url, true);
        } catch (CException* e) {
            block.AbortTransaction(e);
            failed = true;
        } catch (CException& e) {
            block.AbortTransaction(&e);
            failed = true;
        }
        block.EndTransaction();
    }
    if (failed) {
        if (index)
            index->Refile(item);
        return false;
    }
    if (kindChanged || flagsChanged || checkIdentifier || classChanged || baseChanged || urlChanged)
        doc->SetModifiedFlag(true, true);
    // This item's names as they are now; nothing else of the library
    // changed in the meantime.
    if (index)
        index->Refile(item);
    return true;
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = DocumentOf(call);
    if (!doc)
        return ReportInvalidObject(call);
    if (doc->IsOpenedAsLibrary())
        return ReportReadOnly(call);
    CLibraryItem* item = ItemOf(call);
    if (!item)
        return ReportInvalidObject(call);
    StampSymbol(item);
    if (tinyid == kName)
        return SetName(call, doc, item, value);
    if (tinyid >= kExportForAS && tinyid <= kURL)
        return SetLinkage(call, doc, item, tinyid, value);
    return true;
}

// ----- Item data.

// The common start of the data methods: the document, the item, (unless
// `needView` is false) the document's view; false when one is missing.
struct DataTarget {
    CSketchDoc* doc = nullptr;
    CLibraryItem* item = nullptr;
};

bool DataStart(ScriptCall& call, DataTarget& target, bool needView = true)
{
    target.doc = DocumentOf(call);
    target.item = target.doc ? ItemOf(call) : nullptr;
    if (!target.item)
        return false;
    return !needView || JSUtility::GetSketchView(target.doc);
}

// The item's store; a symbol's page is read in first (its data comes with
// it). Made empty and attached when `make`, else null when it has none.
CPersistentData* Store(CLibraryItem* item, bool make)
{
    if (!item->GetPersistentData())
        if (CDocumentPage* page = SymbolPage(item)) {
            page->AddRef();
            page->Release();
        }
    if (!item->GetPersistentData() && make)
        item->SetPersistentData(new CPersistentData());
    return item->GetPersistentData();
}

// One change of the item's data as an undo step of the edit type on the
// page the view edits; a symbol's library date moves on.
template <class Change>
void DataStep(DataTarget& target, int editType, Change change)
{
    CDocumentPage* page = target.doc->GetUndoContext();
    if (CSketchView* view = JSUtility::GetSketchView(target.doc))
        if (CDocumentPage* edited = view->GetPage())
            page = edited;
    {
        TransactionBlock block(page);
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(EDIT_TYPE(editType)));
        try {
            change();
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    }
    if (CDocumentPage* symbol = SymbolPage(target.item))
        symbol->SetModDateForLibrary(CTime::GetCurrentTime());
}

bool AddData(ScriptCall& call)
{
    DataTarget target;
    if (!DataStart(call, target))
        return false;
    std::unique_ptr<CPersistentDataItem> value(
        JSPersistentData::JSToItem(call.cx, call.args.length(), call.args.array(), call.name));
    if (!value)
        return false;
    Store(target.item, true);
    DataStep(target, kEditModifyDocument, [&] { target.item->AddPersistentDataItem(value.release()); });
    return true;
}

bool RemoveData(ScriptCall& call)
{
    DataTarget target;
    if (!DataStart(call, target))
        return false;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    if (!Store(target.item, false))
        return true;
    DataStep(target, kEditRemoveData, [&] { target.item->RemovePersistentDataItem(name); });
    return true;
}

bool HasData(ScriptCall& call)
{
    DataTarget target;
    if (!DataStart(call, target, false))
        return false;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CPersistentData* store = Store(target.item, false);
    call.args.rval().setBoolean(store && store->GetDataItem(name));
    return true;
}

bool GetData(ScriptCall& call)
{
    DataTarget target;
    if (!DataStart(call, target))
        return false;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CPersistentData* store = Store(target.item, false);
    const CPersistentDataItem* value = store ? store->GetDataItem(name) : nullptr;
    if (!value) {
        call.args.rval().setInt32(0);
        return true;
    }
    return JSPersistentData::ItemToJSVal(call.cx, *value, call.args.rval());
}

bool GetDataNames(ScriptCall& call)
{
    DataTarget target;
    if (!DataStart(call, target))
        return false;
    std::vector<CString> names;
    if (CPersistentData* store = Store(target.item, false))
        for (const CPersistentDataItem* value : store->Items())
            names.push_back(value->GetName());
    JSObject* array = JSUtility::StringArrayToJSObject(call.cx, names);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

const char16_t* TypeName(int32_t code)
{
    switch (code) {
    case 0:
        return u"integer";
    case 1:
        return u"integerarray";
    case 3:
        return u"double";
    case 4:
        return u"doublearray";
    case 5:
        return u"string";
    case 7:
        return u"bytearray";
    default:
        return u"";
    }
}

bool GetDataType(ScriptCall& call)
{
    DataTarget target;
    if (!DataStart(call, target))
        return false;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CPersistentData* store = Store(target.item, false);
    if (!store)
        return true;
    const CPersistentDataItem* value = store->GetDataItem(name);
    return SetString(call, CString(value ? TypeName(value->GetType()) : u""), call.args.rval());
}

// The store's name of a format's publish flag.
CString PublishName(const CString& name, const CString& format)
{
    CString composed(u"PUB_PRST_DATA");
    composed += format;
    composed += name;
    return composed;
}

bool SetPublishData(ScriptCall& call)
{
    DataTarget target;
    if (!DataStart(call, target))
        return false;
    CString name, format;
    bool on = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S%B", name, format, on))
        return false;
    const CString composed = PublishName(name, format);
    Store(target.item, true);
    DataStep(target, kEditModifyDocument, [&] {
        if (on)
            target.item->AddPersistentDataItem(new CIntegerPersistentData(composed, 1));
        else
            target.item->RemovePersistentDataItem(composed);
    });
    return true;
}

bool GetPublishData(ScriptCall& call)
{
    DataTarget target;
    if (!DataStart(call, target))
        return false;
    CString name, format;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S", name, format))
        return false;
    CPersistentData* store = Store(target.item, false);
    const CPersistentDataItem* value = store ? store->GetDataItem(PublishName(name, format)) : nullptr;
    call.args.rval().setBoolean(value && value->GetType() == 0 &&
                                static_cast<const CIntegerPersistentData*>(value)->GetValue() != 0);
    return true;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS_ReportErrorUTF8(cx, "%s", "This object cannot be made with new.");
    return false;
}

}  // namespace

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"itemType", kItemType, 3, "String"},
    {"name", kName, 1, "String"},
    {"linkageExportForAS", kExportForAS, 1, "Boolean"},
    {"linkageExportForRS", kExportForRS, 1, "Boolean"},
    {"linkageImportForRS", kImportForRS, 1, "Boolean"},
    {"linkageExportInFirstFrame", kExportInFirstFrame, 1, "Boolean"},
    {"linkageIdentifier", kIdentifier, 1, "String"},
    {"linkageClassName", kClassName, 1, "String"},
    {"linkageBaseClass", kBaseClass, 1, "String"},
    {"linkageURL", kURL, 1, "String"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"addData", AddData, 3, "void", "name:String type:String value:Object"},
    {"removeData", RemoveData, 1, "void", "name:String"},
    {"hasData", HasData, 1, "Boolean", "name:String"},
    {"getData", GetData, 1, "Object", "name:String"},
    {"getDataNames", GetDataNames, 0, "Array", ""},
    {"getDataType", GetDataType, 1, "String", "name:String"},
    {"setPublishData", SetPublishData, 3, "void", "name:String format:String value:Boolean"},
    {"getPublishData", GetPublishData, 2, "Boolean", "name:String format:String"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty, nullptr, Accepts};
    return spec;
}

const JSClass* Class()
{
    return &s_class;
}

bool IsItemClass(const JSClass* cls)
{
    return cls == &s_class || Accepts(cls);
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* item)
{
    return jsbinding::NewInstance(cx, window, "LibraryItem", &s_class, item);
}

}  // namespace JSObjLibItem
