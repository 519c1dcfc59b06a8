/*
 * Moves library items from a source document or a clipboard archive into a destination document
 * and settles clashes on the way. The pre-flight lists the pasted items as references, indexes the
 * destination by path and by identifier, plans where items go and fixes one conflict mode for the
 * whole paste. MergeFolders then brings the folders in, and ReadMedia, ReadSymbol and ReadFont
 * reuse, replace or duplicate single items under that mode, recording the outcome under the source
 * identifier. PostFlightPaste comes last: it compares the library with the snapshot the pre-flight
 * took, settles names and records undo. The running paste is published in theClipContext, which
 * the record functions at the end consult.
 */
#include "ObjectStore/ClipContext.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemRef.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/SwfPage.h"
#include "Utility/CStringZ.h"
#include "Utility/DialogHandler.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "ksadocmodel/messaging/src/Messages.h"

// The cycle error is a CArchiveException by type, so a handler for archive errors around a paste
// catches it too.
IMPLEMENT_SERIAL(CArchiveCycleException, CArchiveException, 0xFFFF)

namespace {

// The bits of the plain library list. Screens and trash have bits of their own, so the widest list
// asked for here is 0x0F | 0x10 | 0x40 = 0x5F.
constexpr int kAllItems = 1 | 2 | 4 | 8;
// Further kinds of the library list: screens, symbols in the trash.
constexpr int kScreensToo = 0x10;
constexpr int kTrashToo = 0x40;
constexpr int kModifyLibrary = 249;
constexpr int kScreenSymbolType = 4;
constexpr char kCycleMessage[] = "$$$/IDS_SYMBOL_PASTE_CYCLE=You cannot place a symbol inside itself.";
constexpr char kDuplicateFolderKey[] = "$$$/Clipboard/DuplicateItemsFolderName/Backup=Duplicate Items Folder";

// A null item gives an empty path, which is also what callers use for the top of the library; they
// test for empty before adding a slash.
CString PathOf(const CLibraryItem* item)
{
    CString path;
    if (item)
        item->GetLibraryPath(path);
    return path;
}

// The list is a copy, so callers may add, move or remove library items while they loop over it. A
// null document gives an empty list.
std::vector<CLibraryItem*> ItemsOf(CDocumentModel* doc, int kinds = kAllItems)
{
    std::vector<CLibraryItem*> items;
    if (doc)
        doc->BuildLibraryItemList(items, kinds);
    return items;
}

// Library paths are equal with A-Z folded only (NamesMatch compares the
// UTF-16 lengths first).
bool SamePath(const CString& a, const CString& b)
{
    return TVectorOfLibraryItems::NamesMatch(a, b);
}

// Makes the key of the path index. The folding has to agree with SamePath: a key that kept A-Z
// apart would hide matches, so "Art/BALL" and "art/ball" share one key, while letters outside A-Z
// keep their case.
std::u16string Folded(const CString& path)
{
    std::u16string text = path.Str();
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// A symbol page whose content still lies in the document file is loaded
// once before its time or usage is read.
void TouchStoredPage(CLibraryItem* item)
{
    if (!item || !item->IsLibraryDocumentPage())
        return;
    auto* page = static_cast<CDocumentPage*>(item);
    if (page->GetSymbolNumber() && !page->GetStreamName().IsEmpty() && !page->GetContent()) {
        // Taking and dropping a reference is what brings the content in; the count ends where it
        // began.
        page->AddRef();
        page->Release();
    }
}

// Destination items have their date read through here, because the dates decide whether two items
// count as the same version.
CTime TimeOf(CLibraryItem* item)
{
    TouchStoredPage(item);
    return item->GetModDateForLibrary();
}

// Reads the number at the start of the usage text. Text that does not begin with a number, or is
// empty, counts as 0.
int UsageOf(CLibraryItem* item)
{
    TouchStoredPage(item);
    CString usage;
    item->GetUsageStringForLibrary(usage);
    return std::atoi(usage.ToUtf8().c_str());
}

// The linkage class of a compiled clip of script version 3 exported for
// script; empty for every other item.
CString CompiledClassOf(CLibraryItem* item)
{
    if (!item || !item->IsCompiledClip())
        return CString();
    auto* clip = dynamic_cast<CSwfPage*>(item);
    CLinkageProps* linkage = item->GetLinkageProps();
    // Script versions up to 2 drop out here, and so does a clip that reports no version (0 or
    // less). An empty answer means "no class to compare", so callers must test for it before
    // matching two items.
    if (!clip || clip->GetActionScriptVersion() <= 2 || !linkage || !linkage->IsExportedForAS())
        return CString();
    return linkage->GetClassname();
}

// Whether `page` holds `inside` somewhere in its timeline (or is it).
bool Holds(CDocumentPage* page, CDocumentPage* inside)
{
    if (!page || !inside)
        return false;
    if (page == inside)
        return true;
    // The reference keeps the page's content in memory while its timeline is searched; a page
    // without content holds nothing.
    page->AddRef();
    const bool holds = page->GetContent() && page->GetContent()->CheckCycle(inside);
    page->Release();
    return holds;
}

TLibraryItemID FreshID()
{
    TLibraryItemID id;
    id.GenerateUniqueID();
    return id;
}

// The highest versions a component demands of the destination: the hook
// through which the paste reads a component definition's demands.
void ComponentDemands(const CPropertySymbol& component, int& minPlayer, int& minScript)
{
    minPlayer = component.GetMinPlayerVersion();
    minScript = component.GetMinActionScriptVersion();
}

// The default script version for a player version.
int DefaultScriptVersion(int player)
{
    // For example, player 6 gives script 1, players 7 and 8 give 2, and 9 or higher gives 3.
    return player < 7 ? 1 : player <= 8 ? 2 : 3;
}

// The destination's own player version (its profile's, uncapped), read
// with the default player `fallback`.
int ProfilePlayerVersion(CDocumentModel* doc, int fallback)
{
    return doc->GetPublishProfileInt(u"Vector", u"Version", fallback);
}

// The refusal of content whose demands the destination cannot meet, naming
// the script version.
void ShowVersionRefusal(int scriptVersion)
{
    CStringZ text;
    text.ReplaceInString("$$$/IDS_AS2_COMPONENTS_NOT_SUPPORTED=The selected component requires Actionscript version "
                         "@0. This component can not be used in this version of Kesto.",
                         scriptVersion);
    SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
}

} // namespace

void ShowCycleMessage()
{
    SketchUtilities::DisplayMessageBox(kCycleMessage, 0, false);
}

// A null object cannot close a cycle, so it answers false.
bool CheckCycle(CPicObj* object, CDocumentPage* page)
{
    return object && object->CheckCycle(page);
}

void ThrowCycleException()
{
    throw CArchiveCycleException();
}

// Sets the running paste aside for a nested piece of work. The context is cleared, so record
// functions called meanwhile behave as if no paste were on; the two undo globals are only
// remembered here, not changed.
SavedPasteState::SavedPasteState()
    : m_context(theClipContext), m_undo(CUndoTransaction::theUndo), m_disabled(CUndoTransaction::m_undoDisabled)
{
    theClipContext = nullptr;
}

// Puts all three globals back whatever happened in between, an exception included. Objects of this
// type must therefore nest strictly: the one made last has to go first.
SavedPasteState::~SavedPasteState()
{
    theClipContext = m_context;
    CUndoTransaction::theUndo = m_undo;
    CUndoTransaction::m_undoDisabled = m_disabled;
}

CClipContext::CClipContext() = default;

// Prepares a paste from another document and publishes itself as the running one. The context that
// was published before is not remembered here; SavedPasteState is the means to get it back.
CClipContext::CClipContext(CDocumentModel* destDoc, CDocumentPage* destPage)
    : m_pDestDoc(SketchDocOf(destDoc)),
      m_pDestModel(destDoc),
      m_pDestPage(destPage),
      m_sourceRefs(std::make_unique<TVectorOfLibraryItemRefs>())
{
    if (destDoc) {
        // Preset 0 leaves the question to the dialog and 1 to 3 fix the answer in advance. Any
        // other value only marks the answer as given, so the conflict mode stays as it was
        // initialised.
        switch (destDoc->GetPasteConflictPreset()) {
        case 0:
            break;
        case 1:
            SetAnswer(kReplaceExisting);
            break;
        case 2:
            SetAnswer(kKeepExisting);
            break;
        case 3:
            SetAnswer(kDuplicateToFolder);
            break;
        default:
            m_bAnswerPreset = true;
            break;
        }
    }
    theClipContext = this;
}

// The archive names the destination document. No conflict preset is read on this path, so the user
// is asked unless ShowConflictDialog says otherwise.
CClipContext::CClipContext(CArchive& archive, CDocumentPage* destPage)
    : m_pDestModel(DocumentModelOf(archive)),
      m_pDestPage(destPage),
      m_sourceRefs(std::make_unique<TVectorOfLibraryItemRefs>())
{
    theClipContext = this;
}

CClipContext::~CClipContext()
{
    // Undo comes back first, so a paste abandoned half way does not leave recording switched off.
    RestoreSavedUndoState();
    if (m_sourceRefs) {
        // The context owns the references; the vector holds plain pointers and does not delete
        // them.
        for (CLibraryItemRef* ref : *m_sourceRefs)
            delete ref;
        m_sourceRefs->clear();
    }
    // Another context may have been published since, and that one must stay in place.
    if (theClipContext == this)
        theClipContext = nullptr;
}

// Turns an identifier into an ordered pair, so that it can serve as a key in the maps and sets of
// this class.
CClipContext::Key CClipContext::KeyOf(const TLibraryItemID& id)
{
    return {id.GetTimePart(), id.GetCounterPart()};
}

CClipContext::Key CClipContext::KeyOf(const CLibraryItem* item)
{
    return KeyOf(item->GetID());
}

TLibraryItemID CClipContext::DestParent() const
{
    return TLibraryItemID(static_cast<unsigned>(m_destParentID.first), m_destParentID.second);
}

void CClipContext::SetDestParent(const TLibraryItemID& id)
{
    m_destParentID = KeyOf(id);
}

// Switches undo recording off and remembers how it stood. Calls do not nest: one
// RestoreSavedUndoState ends the suspension however many calls came before it.
void CClipContext::SaveAndDisableUndoState()
{
    // A second save would store the already disabled state as the one to return to, and undo would
    // stay off after the restore.
    if (m_bUndoSaved)
        return;
    m_bUndoSaved = true;
    m_bSavedUndoDisabled = CUndoTransaction::m_undoDisabled;
    m_pSavedUndo = CUndoTransaction::theUndo;
    CUndoTransaction::m_undoDisabled = true;
    CUndoTransaction::theUndo = nullptr;
}

// Does nothing unless a save is pending, so the destructor may call it after an ordinary restore.
void CClipContext::RestoreSavedUndoState()
{
    if (!m_bUndoSaved)
        return;
    m_bUndoSaved = false;
    CUndoTransaction::m_undoDisabled = m_bSavedUndoDisabled;
    CUndoTransaction::theUndo = m_pSavedUndo;
    m_pSavedUndo = nullptr;
}

// Shows nothing itself. With `ask` false the pre-flight skips its question and the mode set here
// stands; with `ask` true a pre-flight that runs to its end overwrites the mode.
void CClipContext::ShowConflictDialog(bool ask, bool replace)
{
    m_bAnswerPreset = !ask;
    m_conflictMode = replace ? kReplaceExisting : kKeepExisting;
}

// True when either version is too low: player 10 with script 2 answers true, player 10 with script
// 3 answers false. A null document answers false.
bool CClipContext::VeldsparVersionCheck(CDocumentModel* doc, bool)
{
    if (!doc)
        return false;
    return doc->GetPlayerVersion() < 10 || doc->GetASVersion() < 3;
}

// Builds what the rest of the pre-flight works on: the snapshot, the index, the references and the
// component demands. On the early return the three results stay untouched, so the caller has to
// initialise them.
void CClipContext::SetupContext(CDocumentModel* source, int& minPlayerVersion, int& minScriptVersion,
                                bool& hasScript2Components)
{
    if (!source || !m_pDestModel || !m_sourceRefs)
        return;
    // Must be taken before the paste adds anything; PostFlightPaste treats items missing from this
    // list as new.
    m_itemsBefore = ItemsOf(m_pDestModel);
    IndexDestination();
    for (CLibraryItemRef* ref : *m_sourceRefs)
        delete ref;
    m_sourceRefs->clear();
    minPlayerVersion = 0;
    minScriptVersion = 0;
    hasScript2Components = false;
    for (CLibraryItem* item : ItemsOf(source)) {
        if (item->GetParentID() == kTrashFolderID)
            continue;
        m_sourceRefs->push_back(new CLibraryItemRef(*item));
        int player = 0;
        int script = 0;
        if (item->IsLibraryDocumentPage()) {
            ComponentDemands(static_cast<CDocumentPage*>(item)->GetPropertySymbol(), player, script);
            minPlayerVersion = std::max(minPlayerVersion, player);
            // A demand for script 3 raises the minimum, while 1 or 2 also sets the flag.
            // Components asking for 2 and then 3 leave the minimum at 3 with the flag set, a mix
            // ComponentVersionCheck refuses.
            if (script == 3) {
                minScriptVersion = 3;
            } else {
                minScriptVersion = std::max(minScriptVersion, script);
                hasScript2Components = hasScript2Components || script == 1 || script == 2;
            }
        } else if (auto* clip = item->IsCompiledClip() ? dynamic_cast<CSwfPage*>(item) : nullptr) {
            ComponentDemands(*clip, player, script);
            minPlayerVersion = std::max(minPlayerVersion, player);
            // A clip whose script version is not known demands none.
            const int version = clip->GetActionScriptVersion();
            if (version > 0) {
                minScriptVersion = version > 2 ? 3 : 2;
                hasScript2Components = hasScript2Components || version <= 2;
            }
        }
    }
}

// Answers whether the destination's publish profile meets the demands SetupContext gathered, and
// tells the user when it does not.
bool CClipContext::ComponentVersionCheck(int minPlayerVersion, int minScriptVersion, bool hasScript2Components)
{
    // Without demands the destination is not looked at, so this passes even when there is no
    // destination.
    if (minPlayerVersion == 0 && minScriptVersion == 0)
        return true;
    if (!m_pDestModel)
        return false;
    // The defaults are those of a document of the current format.
    const int fallback = CKsaVersion::LookupPlayerVersion(CKsaVersion::kCurrentVersion);
    const int player = ProfilePlayerVersion(m_pDestModel, fallback);
    const int script = m_pDestModel->GetPublishProfileInt(u"Vector", u"ActionScriptVersion",
                                                          DefaultScriptVersion(fallback));
    // A component of script 1 or 2 rules the paste out at once, whatever script version the
    // destination has. The branches below then narrow the choice by the minimum: 3 is met by 3
    // alone.
    bool fits = player >= minPlayerVersion && !hasScript2Components;
    if (minScriptVersion == 3)
        fits = fits && script == 3;
    else if (minScriptVersion == 1 || minScriptVersion == 2)
        fits = fits && script >= minScriptVersion && script <= 2;
    if (fits)
        return true;
    ShowVersionRefusal(hasScript2Components ? 2 : minScriptVersion);
    return false;
}

// The path prefix of the folder pasted into, with its slash, ready to put before a source path.
// Folder "Buttons" gives "Buttons/", so the source item "Red/Ok" is planned at "Buttons/Red/Ok".
// The top of the library, a folder that cannot be found and an item that cannot be a parent give
// an empty prefix.
CString CClipContext::BasePath() const
{
    const TLibraryItemID parent = DestParent();
    if (!m_pDestModel || parent == kNoParentID)
        return CString();
    CLibraryController* controller = m_pDestModel->GetLibraryController();
    CLibraryItem* folder = controller ? controller->FindByID(parent) : nullptr;
    if (!folder || !folder->CanBeParent())
        return CString();
    CString path = PathOf(folder);
    if (!path.IsEmpty())
        path += CString(u"/");
    return path;
}

// Handles a folder pasted into itself. Its copy would carry the identifier of the folder that is
// to hold it, so the reference and those of its direct content move to a fresh identifier.
// DestParent keeps naming the original, and MergeFolders needs m_renumberedParentID to give the
// pasted folder objects the same new identifier.
void CClipContext::RenumberPasteFolder()
{
    TVectorOfLibraryItemRefs& refs = *m_sourceRefs;
    if (m_bComponentMode || !refs.ContainsItemWithID(DestParent()))
        return;
    const TLibraryItemID destParent = DestParent();
    const TLibraryItemID fresh = FreshID();
    m_renumberedParentID = KeyOf(fresh);
    for (CLibraryItemRef* ref : refs) {
        if (ref->m_parentId == destParent)
            ref->m_parentId = fresh;
        if (ref->m_id == destParent)
            ref->m_id = fresh;
    }
}

// Plans the path, and where needed the parent, of one pasted item. `same` is the destination's own
// version of it, or null; `base` comes from BasePath.
void CClipContext::SetDestination(CLibraryItemRef* ref, CLibraryItem* same, const CString& base)
{
    TVectorOfLibraryItemRefs& refs = *m_sourceRefs;
    CString sourcePath;
    refs.GetPath(ref, sourcePath);
    if (!m_pDestPage) {
        ref->SetDestinationPath(base + sourcePath);
        // A parent that is pasted along is kept, so the item stays in its folder. Otherwise the
        // item was at the top of the selection and goes directly under the destination folder.
        if (!refs.ContainsItemWithID(ref->m_parentId))
            ref->m_parentId = DestParent();
        return;
    }
    CLibraryController* controller = m_pDestModel->GetLibraryController();
    // When pasting onto a page, the item goes where the destination already has it, or else into
    // the folder that still bears the source parent's identifier. The base path is used only if no
    // such folder exists.
    const TLibraryItemID folderID = same ? same->GetParentID() : ref->m_parentId;
    CLibraryItem* folder = folderID == kNoParentID || !controller ? nullptr : controller->FindByID(folderID);
    if (folderID == kNoParentID || (folder && folder->CanBeParent())) {
        CString path = folder ? PathOf(folder) : CString();
        if (!path.IsEmpty())
            path += CString(u"/");
        ref->SetDestinationPath(path + ref->m_name);
        if (same)
            ref->m_parentId = same->GetParentID();
    } else {
        ref->SetDestinationPath(base + sourcePath);
    }
}

// Decides whether a paste from another document may go ahead, and under which conflict mode. False
// means refused by version, cycle or user. The reading methods depend on the references, index and
// mode left here, so it has to run before them.
bool CClipContext::PreFlightPaste(CDocumentModel* source)
{
    if (m_clipboardVersion < kKestoCurrentClipboardVersion || !source || !m_pDestModel || !m_sourceRefs)
        return false;
    int minPlayer = 0;
    int minScript = 0;
    bool script2 = false;
    SetupContext(source, minPlayer, minScript, script2);
    if (!ComponentVersionCheck(minPlayer, minScript, script2))
        return false;
    const CString base = BasePath();
    TVectorOfLibraryItemRefs& refs = *m_sourceRefs;

    // Has to follow SetupContext, which fills the references, and precede the loop, which builds
    // paths and parents from their identifiers.
    RenumberPasteFolder();

    bool conflict = false;
    bool cycle = false;
    int usage = 0;
    CString conflictPath;
    for (CLibraryItemRef* ref : refs) {
        if (!ref->m_kind)
            continue;
        // The page being edited is itself among the pasted items, so placing it would put a symbol
        // inside itself. Screen pages are exempt.
        if (m_pDestPage && m_pDestPage->GetSymbolType() != kScreenSymbolType && m_pDestPage->GetID() == ref->m_id) {
            cycle = true;
            break;
        }
        CString sourcePath;
        refs.GetPath(ref, sourcePath);
        // The same item: same identifier at the same path.
        CLibraryItem* same = nullptr;
        for (CLibraryItem* item : WithID(ref->m_id))
            if (!item->CanBeParent() && SamePath(PathOf(item), base + sourcePath)) {
                same = item;
                // Equal modification dates mean the same version, which needs no question.
                if (TimeOf(item) != ref->m_modified) {
                    conflict = true;
                    conflictPath = PathOf(item);
                }
                break;
            }
        SetDestination(ref, same, base);
        // A different item at the same path (or of the same class).
        std::vector<CLibraryItem*> matches = WithPath(ref->GetDestinationPath());
        // Two compiled clips exporting the same script class clash even at different paths, so
        // such a clip joins the matches. The search keeps a clip already matched by path from
        // appearing twice.
        if (!ref->m_className.IsEmpty())
            for (CLibraryItem* item : m_itemsBefore)
                if (item->IsCompiledClip() && CompiledClassOf(item) == ref->m_className &&
                    std::find(matches.begin(), matches.end(), item) == matches.end())
                    matches.push_back(item);
        for (CLibraryItem* item : matches) {
            // One conflict is enough for the single question asked, but the outer loop goes on
            // because later references still need their destination and the cycle test.
            if (conflict || cycle)
                break;
            if (item->GetParentID() == kTrashFolderID)
                continue;
            usage = UsageOf(item);
            if (!item->CanBeParent()) {
                if (m_pDestPage && item->GetID() == m_pDestPage->GetID())
                    cycle = true;
                else if (TimeOf(item) != ref->m_modified)
                    conflict = true;
            } else if (ref->m_copied && !m_pDestPage) {
                conflict = true;
            }
            if (conflict)
                conflictPath = PathOf(item);
        }
        if (cycle)
            break;
    }

    // With the answer given in advance, nothing is asked and the mode stays as it is. ReadSymbol
    // makes its own cycle check when the symbol is taken over.
    if (m_bAnswerPreset)
        return true;
    int mode = kKeepExisting;
    bool refused = false;
    if (conflict && !cycle) {
        bool keep = true;
        bool replace = false;
        bool toFolder = false;
        kestoprocore::ui::KestoDialogHandler* handler = kestoprocore::ui::GetMasterKestoDialogHandler();
        const int answer = handler->DoResolveLibraryConflictAlert(keep, replace, toFolder, m_bComponentMode, usage, 3);
        // An answer of 1 confirms, and anything else refuses the paste. Replace is tested first
        // because `keep` starts out true; if the dialog leaves no choice set, the existing items
        // are kept.
        if (answer == 1)
            mode = replace ? kReplaceExisting : keep ? kKeepExisting : toFolder ? kDuplicateToFolder : kKeepExisting;
        else
            refused = true;
        // Without a user the answer is given on standard error.
        if (!handler->ShowsQuestions())
            std::fprintf(stderr, "The library already holds \"%s\": %s.\n", conflictPath.ToUtf8().c_str(),
                         refused                        ? "paste refused"
                         : mode == kReplaceExisting     ? "the pasted items replace the existing ones"
                         : mode == kDuplicateToFolder   ? "the pasted items go into the duplicate items folder"
                                                        : "the existing items are kept");
    }
    if (cycle) {
        ShowCycleMessage();
        return false;
    }
    if (refused)
        return false;
    // Stored only once the paste is going ahead; from here ReadMedia, ReadSymbol and ReadFont
    // follow it.
    m_conflictMode = mode;
    return true;
}

// The same decision for clipboard data. The archive is read strictly in order: minimum player,
// minimum script, then the references. A value may only be read if the clipboard version contains
// it, or the fields after it would be misread.
bool CClipContext::PreFlightPaste(CArchive& archive)
{
    CDocumentModel* doc = m_pDestModel;
    if (!doc || !m_sourceRefs)
        return false;
    // The defaults are those of the format the document was opened from.
    // A format of no known player (a new document) stands for the current one.
    const int opened = CKsaVersion::LookupPlayerVersion(doc->GetKsaVersionOpened());
    const int fallback = opened > 0 ? opened : CKsaVersion::LookupPlayerVersion(CKsaVersion::kCurrentVersion);
    const int player = ProfilePlayerVersion(doc, fallback);
    const auto refuseVersion = [](int named) {
        ShowVersionRefusal(named);
        return false;
    };
    // Version 8 data carries the player demand alone, version 9 and later carry both, and version
    // 7 and earlier go straight to the references.
    if (m_clipboardVersion > 7) {
        int32_t minPlayer = 0;
        archive >> minPlayer;
        if (player < minPlayer)
            return refuseVersion(2);
    }
    if (m_clipboardVersion > 8) {
        int32_t minScript = 0;
        archive >> minScript;
        const int script =
            doc->GetPublishProfileInt(u"Vector", u"ActionScriptVersion", DefaultScriptVersion(fallback));
        // A demand of 3 is met by 3 only. A demand of 1 or 2 needs a version from there up to 2:
        // demand 1 passes with script 2 and is refused with script 3.
        if ((minScript == 3 && script != 3) || ((minScript == 1 || minScript == 2) && (script < minScript || script > 2)))
            return refuseVersion(minScript);
    }
    // Screens and symbols in the trash are met too.
    m_indexKinds = kAllItems | kScreensToo | kTrashToo;
    m_itemsBefore = ItemsOf(doc, m_indexKinds);
    IndexDestination();
    const CString base = BasePath();
    TVectorOfLibraryItemRefs& refs = *m_sourceRefs;
    // References from an earlier pre-flight are freed before new ones are read in, since the
    // vector does not own them.
    for (CLibraryItemRef* ref : refs)
        delete ref;
    refs.clear();
    refs.Serialize(archive);
    RenumberPasteFolder();

    bool conflict = false;
    bool cycle = false;
    bool screen = false;
    int usage = 0;
    CString comparedPath;
    CString handledPath;
    const auto isScreen = [](CLibraryItem* item) {
        return item->IsLibraryDocumentPage() &&
               static_cast<CDocumentPage*>(item)->GetSymbolType() == kScreenSymbolType;
    };
    for (CLibraryItemRef* ref : refs) {
        if (!ref->m_kind)
            continue;
        if (m_pDestPage && m_pDestPage->GetSymbolType() != kScreenSymbolType && m_pDestPage->GetID() == ref->m_id) {
            cycle = true;
            break;
        }
        // The same item: the same identifier, wherever it is.
        CLibraryItem* same = nullptr;
        // Unlike a paste from a document, the path plays no part here: an item moved to another
        // folder still counts as the same. Folders are passed over, as MergeFolders deals with
        // them.
        for (CLibraryItem* item : WithID(ref->m_id)) {
            if (item->CanBeParent())
                continue;
            same = item;
            if (TimeOf(item) != ref->m_modified) {
                conflict = true;
                screen = isScreen(item);
                comparedPath = PathOf(item);
            }
            break;
        }
        SetDestination(ref, same, base);
        handledPath = ref->GetDestinationPath();
        // No further conflict has to be found, but the loop continues so that the remaining
        // references still get their destination and the cycle test.
        if (conflict)
            continue;
        for (CLibraryItem* item : WithPath(ref->GetDestinationPath())) {
            comparedPath = PathOf(item);
            screen = isScreen(item);
            usage = UsageOf(item);
            if (!item->CanBeParent()) {
                if (m_pDestPage && item->GetID() == m_pDestPage->GetID()) {
                    cycle = true;
                    break;
                }
                if (TimeOf(item) != ref->m_modified)
                    conflict = true;
            } else if (ref->m_copied && !m_pDestPage) {
                conflict = true;
            }
            if (conflict)
                break;
        }
        if (cycle)
            break;
    }

    // A clash with a screen cannot be settled by replacing or keeping, so the paste is refused in
    // any case; a preset answer only silences the message.
    if (screen && conflict) {
        if (!m_bAnswerPreset) {
            CStringZ text;
            text.ReplaceInString("$$$/IDS_SCREEN_CONFLICT=A screen with the name ^Q@0^Q already exists.  Please "
                                 "rename the screen before using ^Q@1^Q.",
                                 comparedPath, handledPath);
            SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
        }
        return false;
    }
    bool refused = false;
    int mode = m_bAnswerPreset ? m_conflictMode : kKeepExisting;
    if (!m_bAnswerPreset && conflict && !cycle) {
        bool keep = true;
        bool replace = false;
        bool toFolder = false;
        kestoprocore::ui::KestoDialogHandler* handler = kestoprocore::ui::GetMasterKestoDialogHandler();
        const int answer = handler->DoResolveLibraryConflictAlert(keep, replace, toFolder, m_bComponentMode, usage, 2);
        refused = answer != 1;
        // Only replacing is told apart on this path; any other confirmed answer keeps the existing
        // items.
        mode = !refused && replace ? kReplaceExisting : kKeepExisting;
    }
    m_conflictMode = mode;
    // This test comes after the preset has been considered, so a cycle refuses the paste even when
    // no question was to be asked.
    if (cycle) {
        ShowCycleMessage();
        return false;
    }
    return !refused;
}

// Merges the folders of a source document, then empties its folder list. MergeFolders has to
// finish first: it reads names, paths and identifiers from the source folders, which are destroyed
// below.
void CClipContext::ReadFolders(CDocumentModel* source)
{
    if (!source || !m_pDestModel || !m_sourceRefs)
        return;
    CLibraryController* sourceController = source->GetLibraryController();
    TVectorOfLibraryItems* sourceList = sourceController ? sourceController->GetFolders() : nullptr;
    if (!sourceList)
        return;
    TVectorOfLibraryFolders sourceFolders;
    for (CLibraryItem* item : *sourceList)
        if (item->IsLibraryFolder())
            sourceFolders.push_back(static_cast<CLibraryFolder*>(item));
    MergeFolders(sourceFolders);
    // The source's folder list is consumed.
    while (!sourceList->empty()) {
        CLibraryItem* item = sourceList->front();
        sourceList->erase(sourceList->begin());
        // The controller gives the folder up before it is destroyed, so it keeps no pointer to a
        // dead one.
        sourceController->Remove(item);
        item->Destroy();
    }
}

void CClipContext::ReadFolders(CArchive& archive)
{
    TVectorOfLibraryFolders folders;
    // Destroys the folders read from the archive on every way out, also when Serialize or the
    // merge throws. It is declared after the vector and so runs while the vector still exists. The
    // merge makes new folder objects of its own, so none of these are needed later.
    struct Owned
    {
        TVectorOfLibraryFolders& folders;
        ~Owned()
        {
            for (CLibraryFolder* folder : folders)
                folder->Destroy();
        }
    } owned{folders};
    // Read even when there is nothing to merge into, so the archive stands at the right place for
    // what follows.
    folders.Serialize(archive);
    if (m_pDestModel && m_sourceRefs)
        MergeFolders(folders);
}

// Works in passes whose order matters: renumber, match against the destination, find or create,
// register, then repair parents. It edits the references as it goes, because items read later take
// their parent from them. It needs the references of a pre-flight.
void CClipContext::MergeFolders(TVectorOfLibraryFolders& sourceFolders)
{
    CLibraryController* controller = m_pDestModel ? m_pDestModel->GetLibraryController() : nullptr;
    TVectorOfLibraryItems* destList = controller ? controller->GetFolders() : nullptr;
    if (!destList || !m_sourceRefs)
        return;
    TVectorOfLibraryItemRefs& refs = *m_sourceRefs;
    const TLibraryItemID destParent = DestParent();
    const TLibraryItemID renumbered(static_cast<unsigned>(m_renumberedParentID.first), m_renumberedParentID.second);
    const CString base = BasePath();

    // A folder pasted into itself follows the identifier the pre-flight gave it.
    if (sourceFolders.FindFolderWithId(destParent) && renumbered != kNullItemID) {
        for (CLibraryFolder* folder : sourceFolders)
            if (folder->GetParentID() == destParent)
                folder->SetParentIDDirect(renumbered);
        for (CLibraryFolder* folder : sourceFolders)
            if (folder->GetID() == destParent)
                folder->SetID(renumbered);
    }

    // Matching: a folder of the same path is used instead of the pasted one.
    std::vector<CLibraryItem*> destFolders;
    // Copied before any folder is made, so pasted folders are compared with the destination's
    // earlier ones and not with each other. Folders in the trash cannot be matched.
    for (CLibraryItem* folder : *destList)
        if (folder->GetParentID() != kTrashFolderID)
            destFolders.push_back(folder);
    for (CLibraryFolder* folder : sourceFolders) {
        const TLibraryItemID id = folder->GetID();
        CLibraryItemRef* ref = refs.GetItemWithID(id);
        if (!ref)
            continue;
        CString path;
        sourceFolders.GetPath(folder, path);
        const CString target = base + path;
        bool matched = false;
        for (CLibraryItem* existing : destFolders) {
            // The destination already has this folder. Only the reference changes its identifier:
            // the creation pass then finds no reference for the folder and makes no second one,
            // while the content still names the existing folder as its parent.
            if (m_pDestPage && existing->GetID() == id) {
                ref->m_id = FreshID();
                break;
            }
            if (matched && m_pDestPage)
                continue;
            // The content moves to the existing folder by having its parent changed. The folder's
            // own reference takes a fresh identifier, which makes the creation pass skip it.
            if (SamePath(target, PathOf(existing))) {
                const TLibraryItemID fresh = FreshID();
                for (CLibraryItemRef* other : refs) {
                    if (other->m_parentId == id)
                        other->m_parentId = existing->GetID();
                    if (other->m_id == id)
                        other->m_id = fresh;
                }
                matched = true;
            } else if (existing->GetID() == id) {
                // The same identifier at another path: the pasted folder
                // and its content come under a fresh one.
                const TLibraryItemID fresh = FreshID();
                // Folder and reference must change together, since the creation pass finds one
                // through the other. The content follows, or it would end up in the unrelated
                // folder that owns the old identifier.
                folder->SetID(fresh);
                ref->m_id = fresh;
                for (CLibraryItemRef* other : refs)
                    if (other != ref && other->m_parentId == id)
                        other->m_parentId = fresh;
                if (!refs.ContainsItemWithID(ref->m_parentId)) {
                    folder->SetParentIDDirect(destParent);
                    ref->m_parentId = destParent;
                }
            }
        }
    }

    // Creation: the destination's folder of that identifier, or a new one.
    std::vector<CLibraryFolder*> made;
    std::vector<CLibraryFolder*> taken;
    // The source folder objects are not inserted themselves; a new folder takes over name and
    // identifier, and its parent comes from the reference. `taken` gathers found and new folders
    // alike, `made` only the new ones.
    for (CLibraryFolder* folder : sourceFolders) {
        CLibraryItemRef* ref = refs.GetItemWithID(folder->GetID());
        if (!ref)
            continue;
        CLibraryItem* existing = controller->FindByID(folder->GetID());
        if (existing && existing->IsLibraryFolder()) {
            taken.push_back(static_cast<CLibraryFolder*>(existing));
        } else {
            CString name;
            folder->GetNameForLibrary(name);
            auto* fresh = new CLibraryFolder(name);
            fresh->SetSketchDoc(m_pDestModel);
            fresh->SetID(folder->GetID());
            fresh->SetParentIDDirect(ref->m_parentId);
            taken.push_back(fresh);
            made.push_back(fresh);
        }
    }

    // Registration of the new folders, with their parents from the references.
    for (CLibraryFolder* folder : taken) {
        if (folder->GetParentID() == kTrashFolderID)
            continue;
        if (CLibraryItemRef* ref = refs.GetItemWithID(folder->GetID()))
            folder->SetParentIDDirect(ref->m_parentId);
        // Only new folders are added, recorded for undo and indexed. Those found are in the
        // library already and would be listed twice.
        if (std::find(made.begin(), made.end(), folder) != made.end()) {
            destList->push_back(folder);
            folder->SaveUndo(1);
            controller->Add(folder);
            IndexItem(folder);
        }
    }
    // A folder whose parent is nowhere (a damaged loop included) goes under
    // the paste's folder.
    for (CLibraryFolder* folder : taken) {
        if (folder->GetParentID() == kTrashFolderID)
            continue;
        if (!m_pDestModel->ContainsItemWithID(folder->GetParentID()) && folder->GetParentID() != kNoParentID)
            folder->SetParentIDDirect(destParent);
        // Climbs from the folder to the top and stops at the first identifier met twice. If A lies
        // in B and B in A, the climb from A sees A, B, A, and A is hung under the destination
        // folder. When A is that folder itself it goes to the top, as it cannot be its own parent.
        std::set<Key> seen;
        for (CLibraryItem* up = folder; up && up->GetParentID() != kNoParentID;
             up = controller->FindByID(up->GetParentID())) {
            if (!seen.insert(KeyOf(up)).second) {
                folder->SetParentIDDirect(destParent == folder->GetID() ? kNoParentID : destParent);
                break;
            }
        }
    }
    // Items read later get their parent from these references, so a parent that is no container in
    // the destination is replaced now by the paste's folder.
    for (CLibraryItemRef* ref : refs) {
        if (ref->m_parentId == kNoParentID)
            continue;
        const std::vector<CLibraryItem*> withID = WithID(ref->m_parentId);
        if (std::none_of(withID.begin(), withID.end(), [](CLibraryItem* item) { return item->CanBeParent(); }))
            ref->m_parentId = destParent;
    }
}

// Finishes the paste: gives the new items names that do not clash, records them for undo and
// refreshes the library window. New means present now but absent from the pre-flight's snapshot.
bool CClipContext::PostFlightPaste()
{
    if (!m_pDestModel)
        return true;
    std::vector<CLibraryItem*> all = ItemsOf(m_pDestModel);
    std::vector<CLibraryItem*> added;
    const std::set<CLibraryItem*> before(m_itemsBefore.begin(), m_itemsBefore.end());
    for (CLibraryItem* item : all)
        if (!before.count(item))
            added.push_back(item);
    // Names are checked against the whole library, including the other new items, and not just
    // against what was there before.
    TVectorOfLibraryItems complete;
    for (CLibraryItem* item : all)
        complete.push_back(item);
    for (CLibraryItem* item : added)
        complete.ResolveNameConflict(item);
    if (!added.empty()) {
        CDocumentPage* context = m_pDestModel->GetUndoContext();
        // Nothing is recorded without a page to hang the step on or while recording is off. One
        // transaction covers all new items, so a single undo takes them back together.
        if (context && !CUndoTransaction::m_undoDisabled) {
            TransactionBlock block(context);
            block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kModifyLibrary));
            for (CLibraryItem* item : added)
                if (item->CanBeParent())
                    item->SaveUndo(1);
            for (CLibraryItem* item : added)
                if (!item->CanBeParent())
                    item->SaveUndo(1);
            block.EndTransaction();
        }
        m_pDestModel->RefreshLibraryWindoid();
    }
    // With the snapshot renewed, a second call finds nothing new and records nothing twice.
    m_itemsBefore = ItemsOf(m_pDestModel);
    return true;
}

bool CClipContext::PostFlightPaste(CArchive& archive)
{
    if (!m_pDestModel)
        m_pDestModel = DocumentModelOf(archive);
    return PostFlightPaste();
}

// Turns a parent identifier that means nothing in the destination into one that does. If a live
// folder there already has it, it stays. Otherwise the folder's path is looked up in the source,
// then in the references, and rebuilt in the destination. Without a path the identifier is left as
// it came.
void CClipContext::CorrectDestinationParentID(TLibraryItemID& parentID, CDocumentModel* source)
{
    if (parentID == kNullItemID || parentID == kNoParentID || !source || !m_pDestModel)
        return;
    CLibraryController* controller = m_pDestModel->GetLibraryController();
    if (!controller)
        return;
    for (CLibraryItem* folder : WithID(parentID))
        if (folder->CanBeParent() && folder->GetParentID() != kTrashFolderID)
            return;
    CString path;
    if (CLibraryController* sourceController = source->GetLibraryController())
        if (CLibraryItem* folder = sourceController->FindByID(parentID); folder && folder->CanBeParent())
            path = PathOf(folder);
    if (path.IsEmpty() && m_sourceRefs)
        if (CLibraryItemRef* ref = m_sourceRefs->GetItemWithID(parentID))
            m_sourceRefs->GetPath(ref, path);
    if (path.IsEmpty())
        return;
    if (CLibraryFolder* folder = controller->BuildFolders(path, true)) {
        parentID = folder->GetID();
        IndexItem(folder);
    }
}

void CClipContext::GetDuplicateItemsFolderName(CDocumentModel*, CString& name)
{
    name = CString(LoadLocalizedText(kDuplicateFolderKey).c_str());
}

// Returns the null identifier when there is no library or the folder cannot be had; callers then
// leave the item under its planned parent.
TLibraryItemID CClipContext::GetDuplicateItemsFolderID()
{
    CLibraryController* controller = m_pDestModel ? m_pDestModel->GetLibraryController() : nullptr;
    if (!controller)
        return kNullItemID;
    CString name;
    GetDuplicateItemsFolderName(m_pDestModel, name);
    CLibraryFolder* folder = controller->BuildFolders(name, false);
    return folder ? folder->GetID() : kNullItemID;
}

void CClipContext::IndexDestination()
{
    m_byPath.clear();
    m_byID.clear();
    for (CLibraryItem* item : ItemsOf(m_pDestModel, m_indexKinds))
        IndexItem(item);
}

// Keys come from the item's path and identifier at this moment, so call it once both are final.
// Later changes do not move the entry, which is why the lookups test their hits again.
void CClipContext::IndexItem(CLibraryItem* item)
{
    m_byPath.emplace(Folded(PathOf(item)), item);
    m_byID.emplace(KeyOf(item), item);
}

// Finds the destination's items at a path through the index, which is built on first use if no
// pre-flight did so.
std::vector<CLibraryItem*> CClipContext::WithPath(const CString& path)
{
    if (m_byID.empty())
        IndexDestination();
    std::vector<CLibraryItem*> items;
    const auto [first, last] = m_byPath.equal_range(Folded(path));
    for (auto at = first; at != last; ++at)
        if (at->second->GetDocModel() == m_pDestModel && SamePath(PathOf(at->second), path))
            items.push_back(at->second);
    return items;
}

// Finds items by identifier. An item that has since been given another one is filtered out here,
// so after a replaced item gives its identifier up the old value counts as free at once.
std::vector<CLibraryItem*> CClipContext::WithID(const TLibraryItemID& id)
{
    if (m_byID.empty())
        IndexDestination();
    std::vector<CLibraryItem*> items;
    const auto [first, last] = m_byID.equal_range(KeyOf(id));
    for (auto at = first; at != last; ++at)
        if (at->second->GetDocModel() == m_pDestModel && at->second->GetID() == id)
            items.push_back(at->second);
    return items;
}

// Answers what an earlier read in this paste made of a source item, or null if it has not been
// read yet.
CLibraryItem* CClipContext::GetItem(const TLibraryItemID& sourceID) const
{
    const auto found = m_itemMap.find(KeyOf(sourceID));
    return found == m_itemMap.end() ? nullptr : found->second;
}

// Hands out what the pre-flight planned for an item. Without a reference the path is empty and
// parent and date are the item's own; that parent is an identifier of the source and may not exist
// in the destination.
void CClipContext::DestinationOf(CLibraryItem* item, CString& path, TLibraryItemID& parent, CTime& time) const
{
    if (CLibraryItemRef* ref = m_sourceRefs ? m_sourceRefs->GetItemWithID(item->GetID()) : nullptr) {
        path = ref->GetDestinationPath();
        parent = ref->m_parentId;
        time = ref->m_modified;
        return;
    }
    path = CString();
    parent = item->GetParentID();
    time = item->GetModDateForLibrary();
}

// Points the uses of one item at another and deletes the first. `replaced` must not be used
// afterwards, so anything wanted from it has to be read before the call.
void CClipContext::Replace(CLibraryItem* replaced, CLibraryItem* by)
{
    // The replacement is part of the paste's undo step; taking items over
    // is not.
    const bool wasSaved = m_bUndoSaved;
    RestoreSavedUndoState();
    const bool suppressed = CDocumentPage::suppressIncrementModTime;
    // Equal dates mean the same version comes in, so pages using it are not marked as changed
    // later. The previous setting is put back straight after.
    if (TimeOf(replaced) == by->GetModDateForLibrary())
        CDocumentPage::suppressIncrementModTime = true;
    replaced->ReplaceInstances(by);
    CDocumentPage::suppressIncrementModTime = suppressed;
    // Read before the deletion, so that the link's update setting survives on the replacement.
    const signed char autoUpdate = pastelinks::GetAutoUpdate(replaced);
    replaced->Delete();
    pastelinks::SetAutoUpdate(by, autoUpdate);
    if (wasSaved)
        SaveAndDisableUndoState();
}

CMediaElem* CClipContext::GetItem(CMediaElem* media)
{
    if (!media)
        return nullptr;
    CLibraryItem* item = GetItem(media->GetID());
    return item && item->IsLibraryMediaElem() ? static_cast<CMediaElem*>(item) : nullptr;
}

// Returns the destination's item that stands for a source sound, bitmap or other media, taking it
// over if needed. The search ends in one of three ways: `use` keeps an existing item, `target` is
// replaced, and `duplicate` sends the pasted one to the duplicates folder. Null means there is
// nothing to paste.
CMediaElem* CClipContext::ReadMedia(CMediaElem* media)
{
    if (!media || !m_pDestModel || m_clipboardVersion < kKestoCurrentClipboardVersion ||
        media->GetParentID() == kTrashFolderID)
        return nullptr;
    const TLibraryItemID sourceID = media->GetID();
    if (sourceID != kNullItemID)
        if (CMediaElem* known = GetItem(media))
            return known;
    CDocumentModel* source = media->GetDocModel();
    // Taken before the identifier can change below, so later requests made with the source's
    // identifier still find the result.
    const Key sourceKey = KeyOf(media);
    if (source == m_pDestModel) {
        m_itemMap[sourceKey] = media;
        return media;
    }
    CString path;
    TLibraryItemID parent;
    CTime time;
    DestinationOf(media, path, parent, time);
    if (path.IsEmpty())
        path = PathOf(media);

    CLibraryItem* use = nullptr;
    CLibraryItem* target = nullptr;
    bool duplicate = false;
    bool foundByID = false;
    const auto isMedia = [](CLibraryItem* item) {
        return item->IsLibraryMediaElem() && item->GetParentID() != kTrashFolderID;
    };
    if (m_pDestPage)
        for (CLibraryItem* item : WithID(sourceID)) {
            if (!isMedia(item))
                continue;
            foundByID = true;
            // An item with the same date is the same version and is used under any mode.
            if (TimeOf(item) == media->GetModDateForLibrary() || m_conflictMode == kKeepExisting) {
                use = item;
                time = TimeOf(item);
            } else if (m_conflictMode == kReplaceExisting) {
                target = item;
            } else {
                duplicate = true;
            }
            break;
        }
    bool freshID = false;
    // A paste into the library matches by path; one onto a page does so only when the identifier
    // was not found.
    if (!m_pDestPage || !foundByID) {
        std::vector<CLibraryItem*> matches;
        for (CLibraryItem* item : WithPath(path))
            if (isMedia(item))
                matches.push_back(item);
        const CString className = CompiledClassOf(media);
        // A compiled clip that has no match by path can still clash through its script class, so
        // the library is searched for that too.
        if (matches.empty() && !className.IsEmpty())
            for (CLibraryItem* item : ItemsOf(m_pDestModel, 4))
                if (CompiledClassOf(item) == className) {
                    matches.push_back(item);
                    break;
                }
        if (!matches.empty()) {
            CLibraryItem* match = matches.front();
            if (m_conflictMode == kReplaceExisting)
                target = match;
            else if (m_conflictMode == kKeepExisting)
                use = match;
            else
                duplicate = true;
        }
        // Some other item already owns the source's identifier, so the pasted one will need a new
        // one.
        for (CLibraryItem* item : WithID(sourceID))
            if (item != (matches.empty() ? nullptr : matches.front()))
                freshID = true;
        // The item replaced gives up its identifier.
        if (target)
            target->SetID(FreshID());
    }
    if (use) {
        m_itemMap[sourceKey] = use;
        return static_cast<CMediaElem*>(use);
    }
    // Taken over: the content comes along in memory, the source's working
    // files go with the source document.
    try {
        // Has to run while the media still belongs to its source. A failed read does not stop the
        // paste.
        if (source)
            MediaDocument::ReadMedia(source, media, false);
    } catch (...) {
    }
    if (source)
        if (CLibraryController* controller = source->GetLibraryController())
            controller->Remove(media);
    media->Orphan();
    if (CLinkageProps* linkage = media->GetLinkageProps(); linkage && (linkage->GetExportType() & 2))
        linkage->SetLinkageType(2);
    // An item about to be replaced does not count as holding the identifier, since Replace deletes
    // it; the pasted item can then keep its own.
    if (freshID || (!target && !WithID(sourceID).empty()))
        media->SetID(FreshID());
    media->SetDocument(m_pDestModel);
    media->SetParentIDDirect(parent);
    media->SetCachedXksMediaFilename(CString());
    media->cachedSourceFile = CString();
    media->contentModified = true;
    media->xksContentModified = true;
    // Remembering the last item saves walking the whole list for each pasted one. It is trusted
    // only while it belongs to this document, and the loop still moves on to the true end.
    CMediaElem* last = m_pLastMedia && m_pLastMedia->GetDocModel() == m_pDestModel
                           ? m_pLastMedia
                           : MediaDocument::GetFirstMedia(m_pDestModel);
    while (last && last->nextMedia)
        last = last->nextMedia;
    MediaDocument::AddMedia(m_pDestModel, media, last);
    m_pLastMedia = media;
    media->mediaNumber = MediaDocument::TakeMediaNumber(m_pDestModel);
    // The stream name brought from the source names the item's working file
    // and its data in the document folder: one another item of this document
    // already uses would share them, and the content of either overwrite or
    // delete the other's.
    if (media->StreamNameTaken(m_pDestModel, media->streamName))
        media->TakeFreeStreamName(m_pDestModel);
    if (CLibraryController* controller = m_pDestModel->GetLibraryController())
        controller->Add(media);
    // Comes after the media is registered in the destination, so existing uses are pointed at an
    // item that is already part of the library.
    if (target && m_conflictMode == kReplaceExisting)
        Replace(target, media);
    if (duplicate && m_conflictMode == kDuplicateToFolder) {
        const TLibraryItemID folder = GetDuplicateItemsFolderID();
        if (folder != kNullItemID)
            media->SetParentIDDirect(folder);
        // The existing item keeps the identifier, so the duplicate gets one of its own even when
        // the folder could not be made.
        media->SetID(FreshID());
    }
    IndexItem(media);
    m_itemMap[sourceKey] = media;
    return media;
}

// Finds the destination's symbol for a source page: one read earlier in this paste, or the page
// itself when it already belongs there. Null means it has still to be read.
CDocumentPage* CClipContext::GetSymbol(CDocumentPage* page)
{
    if (!page)
        return nullptr;
    CLibraryItem* item = GetItem(page->GetID());
    if (item && item->IsLibraryDocumentPage())
        return static_cast<CDocumentPage*>(item);
    if (page->GetDocModel() == m_pDestModel)
        return page;
    return nullptr;
}

// The counterpart of ReadMedia for symbols, with the same three outcomes and a check against
// nesting. It throws the cycle exception where placing the symbol would put the edited page inside
// itself, so callers must be ready for that.
CDocumentPage* CClipContext::ReadSymbol(CDocumentPage* page)
{
    if (!page || !m_pDestModel || m_clipboardVersion < kKestoCurrentClipboardVersion ||
        page->GetParentID() == kTrashFolderID)
        return nullptr;
    if (CDocumentPage* known = GetSymbol(page))
        return known;
    // Only symbols move between libraries.
    if (!page->IsSymbol())
        return nullptr;
    const TLibraryItemID sourceID = page->GetID();
    CString path;
    TLibraryItemID parent;
    CTime time;
    DestinationOf(page, path, parent, time);
    CorrectDestinationParentID(parent, page->GetDocModel());

    CDocumentPage* use = nullptr;
    CDocumentPage* target = nullptr;
    bool duplicate = false;
    const auto pagesOf = [](const std::vector<CLibraryItem*>& items) {
        std::vector<CDocumentPage*> pages;
        for (CLibraryItem* item : items)
            if (item->IsLibraryDocumentPage() && item->GetParentID() != kTrashFolderID)
                pages.push_back(static_cast<CDocumentPage*>(item));
        return pages;
    };
    if (m_pDestPage)
        for (CDocumentPage* existing : pagesOf(WithID(sourceID))) {
            const bool sameTime = TimeOf(existing) == page->GetModDateForLibrary();
            if (m_conflictMode == kKeepExisting) {
                use = existing;
                if (!sameTime)
                    time = TimeOf(existing);
            } else if (m_conflictMode == kDuplicateToFolder) {
                duplicate = true;
            } else {
                target = existing;
                // Replacing a symbol that contains the edited page would nest that page in itself.
                // Marking it for use leads the cycle check below to refuse it.
                if (Holds(existing, m_pDestPage))
                    use = existing;
            }
            break;
        }
    if (!use && !duplicate) {
        const std::vector<CDocumentPage*> atPath = path.IsEmpty() ? std::vector<CDocumentPage*>() : pagesOf(WithPath(path));
        for (CDocumentPage* existing : atPath) {
            if (m_conflictMode == kReplaceExisting) {
                target = existing;
                // Replacing goes through all matches and ends with the last one, whereas the other
                // modes settle on the first.
                continue;
            }
            if (m_conflictMode == kKeepExisting)
                use = existing;
            else
                duplicate = true;
            break;
        }
        // Another symbol holds the identifier: the pasted one takes a new
        // one (the symbol it replaces gives its own up).
        for (CDocumentPage* existing : pagesOf(WithID(sourceID)))
            if (existing != target && std::find(atPath.begin(), atPath.end(), existing) == atPath.end())
                page->SetID(FreshID());
    }

    // A drawing object's artwork page is its own: a page whose first
    // instance is a drawing object is never shared, the pasted one comes in.
    bool drawingObjectPage = false;
    if (use && dynamic_cast<CPicShapeObj*>(use->GetFirstInstance())) {
        // The page kept its identifier: the pasted one takes a new one, so
        // no two pages of the library answer to one identifier.
        if (use->GetID() == page->GetID())
            page->SetID(FreshID());
        use = nullptr;
        drawingObjectPage = true;
    }

    // A symbol never goes inside itself: nothing is taken over.
    if (!drawingObjectPage && m_pDestPage && Holds(use ? use : page, m_pDestPage)) {
        ShowCycleMessage();
        ThrowCycleException();
    }

    CDocumentPage* result = use;
    if (!result) {
        CDocumentModel* source = page->GetDocModel();
        if (source)
            if (CLibraryController* controller = source->GetLibraryController())
                controller->Remove(page);
        // The source must let go of the page before the destination adopts it, or both documents
        // would lay claim to it.
        page->Orphan();
        page->SetSketchDoc(m_pDestModel);
        // The last symbol page is remembered across the paste.
        CDocumentPage* last = m_pLastSymbol && m_pLastSymbol->GetDocModel() == m_pDestModel ? m_pLastSymbol
                                                                                            : m_pDestModel->GetFirstSymbol();
        while (last && last->GetNextPage())
            last = last->GetNextPage();
        m_pLastSymbol = page;
        page->SetParentIDDirect(parent);
        m_pDestModel->AddSymbol(page, last, false);
        if (CLinkageProps* linkage = page->GetLinkageProps(); linkage && (linkage->GetExportType() & 2))
            linkage->SetLinkageType(2);
        pastelinks::MakeSourceFileRelative(page, m_pDestModel->GetPathName());
        // Gives the page the date planned for it. It is set before Replace, which compares dates
        // to decide whether pages using the symbol count as changed.
        page->SetModDateForLibrary(time);
        // The page takes the counter's present value and the counter moves on: at 12 the page
        // becomes 12 and the next symbol 13.
        page->SetSymbolNumber(m_pDestModel->NextSymbolNumber()++);
        result = page;
        if (target && m_conflictMode == kReplaceExisting)
            Replace(target, page);
        if (duplicate && m_conflictMode == kDuplicateToFolder) {
            const TLibraryItemID folder = GetDuplicateItemsFolderID();
            if (folder != kNullItemID)
                parent = folder;
            page->SetID(FreshID());
        }
        IndexItem(page);
    }
    // Applies to a kept symbol as well, which moves to the planned folder if it lies elsewhere. A
    // null parent leaves it where it is.
    if (parent != kNullItemID && result->GetParentID() != parent)
        result->SetParentIDDirect(parent);
    m_itemMap[KeyOf(sourceID)] = result;
    return result;
}

// The counterpart of ReadMedia for fonts. A font that already belongs to the destination is
// returned as it is, which also covers a second request for one taken over earlier.
CFontElem* CClipContext::ReadFont(CFontElem* font)
{
    if (!font || font->IsDeleted() || !m_pDestModel || m_clipboardVersion < kKestoCurrentClipboardVersion)
        return nullptr;
    // A font taken over earlier in this paste is the destination's now.
    CDocumentModel* source = font->GetDocModel();
    if (source == m_pDestModel)
        return font;
    const TLibraryItemID sourceID = font->GetID();
    CString path;
    // Without a reference the font goes to the top of the library and not into a folder known only
    // to the source.
    TLibraryItemID parent = kNoParentID;
    CTime time = font->GetModDateForLibrary();
    if (CLibraryItemRef* ref = m_sourceRefs ? m_sourceRefs->GetItemWithID(sourceID) : nullptr) {
        path = ref->GetDestinationPath();
        parent = ref->m_parentId;
    }
    if (path.IsEmpty())
        path = PathOf(font);

    CLibraryItem* use = nullptr;
    CLibraryItem* target = nullptr;
    bool duplicate = false;
    bool freshID = false;
    const auto fontsOf = [](const std::vector<CLibraryItem*>& items) {
        std::vector<CLibraryItem*> fonts;
        for (CLibraryItem* item : items)
            if (item->IsLibraryFont() && item->GetParentID() != kTrashFolderID)
                fonts.push_back(item);
        return fonts;
    };
    if (m_pDestPage) {
        for (CLibraryItem* item : fontsOf(WithID(sourceID))) {
            if (TimeOf(item) == time)
                use = item;
            else if (m_conflictMode == kReplaceExisting)
                target = item;
            else if (m_conflictMode == kDuplicateToFolder)
                duplicate = true;
            break;
        }
    } else {
        const std::vector<CLibraryItem*> sameID = fontsOf(WithID(sourceID));
        for (CLibraryItem* item : fontsOf(WithPath(path))) {
            if (m_conflictMode == kReplaceExisting)
                target = item;
            else if (m_conflictMode == kDuplicateToFolder)
                duplicate = true;
            else if (!sameID.empty())
                use = sameID.back();
        }
        if (!sameID.empty() && sameID.back() != target && m_conflictMode == kKeepExisting && !use)
            freshID = true;
    }
    if (use) {
        m_itemMap[KeyOf(sourceID)] = use;
        return static_cast<CFontElem*>(use);
    }
    if (source)
        if (CLibraryController* controller = source->GetLibraryController())
            controller->Remove(font);
    font->Orphan();
    if (CLinkageProps* linkage = font->GetLinkageProps(); linkage && (linkage->GetExportType() & 2))
        linkage->SetLinkageType(2);
    // Font ids are the destination's: the item takes the next one and goes
    // to the head of the destination's font list.
    font->CreateQuietly(m_pDestModel);
    // As with media, the font being replaced does not count as a holder of the identifier, since
    // it is deleted below.
    if (freshID || (!target && !fontsOf(WithID(sourceID)).empty()))
        font->SetID(FreshID());
    font->SetParentIDDirect(parent);
    if (CLibraryController* controller = m_pDestModel->GetLibraryController())
        controller->Add(font);
    if (target && m_conflictMode == kReplaceExisting) {
        // Read before Replace deletes the old font. The new font then takes this identifier over,
        // so whatever looks the old one up by it finds the replacement.
        const TLibraryItemID replacedID = target->GetID();
        Replace(target, font);
        font->SetID(replacedID);
        ksadocmodel::messaging::GetRedrawActiveStechViewMessageBroadcaster().BroadcastMessage(
            ksadocmodel::messaging::RedrawActiveStechViewMessage{SketchDocOf(m_pDestModel)});
    } else if (duplicate && m_conflictMode == kDuplicateToFolder) {
        const TLibraryItemID folder = GetDuplicateItemsFolderID();
        // If the duplicates folder cannot be had, the font stays under its planned parent but
        // still gets an identifier of its own.
        font->SetParentIDDirect(folder != kNullItemID ? folder : parent);
        font->SetID(FreshID());
    }
    IndexItem(font);
    m_itemMap[KeyOf(sourceID)] = font;
    return font;
}

// Writes a media reference in one of two forms: the paste context's own while a paste is on,
// otherwise a 16-bit media number with 0 for none. ReadRecordMediaReference chooses in the same
// way, so the data must be read back in the same situation it was written in.
void WriteRecordMediaReference(CArchive& ar, CMediaElem* media)
{
    if (theClipContext)
        theClipContext->WriteMediaReference(ar, media);
    else
        ar << static_cast<uint16_t>(media ? media->mediaNumber : 0);
}

// Returns the media with a reference held for the caller, who must release it, or null. `isKind`
// filters what the paste context delivers, while `find` looks a plain number up in the archive's
// document.
CMediaElem* ReadRecordMediaReference(CArchive& ar, bool (*isKind)(CMediaElem* media),
                                     CMediaElem* (*find)(CDocumentModel* doc, uint16_t number))
{
    if (theClipContext) {
        CMediaElem* media = theClipContext->ReadMediaReference(ar);
        if (media && isKind(media))
            return media;
        // An item of the wrong kind is not handed on, so the reference that came with it is given
        // back here.
        if (media)
            media->Release();
        return nullptr;
    }
    uint16_t number = 0;
    ar >> number;
    CMediaElem* item = find(DocumentModelOf(ar), number);
    // The reference is added here so that both forms leave the caller with the same duty to
    // release.
    if (item)
        item->AddRef();
    return item;
}
