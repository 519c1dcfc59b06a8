/*
 * Carries a drawing document from construction to teardown and keeps its state consistent in
 * between. The constructor installs shared hooks and enters the document in a live set;
 * OnNewDocument then makes a scratch storage and a first scene and fills the members from stored
 * preferences. Edits go through SetModifiedFlag, AddPage, AddSymbol and the publish setting
 * writers, which mark the document modified and tell listeners. Pages, symbols, media and fonts
 * are linked lists that DeleteContents empties. CPicObj::sDeleteContext and s_ReadPageDoc are
 * shared by the documents, so code that sets them puts the earlier value back. On closing, the
 * undo history goes before the storage and the contents.
 */
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/PublishConfirmations.h"
#include "AppFramework/SymbolUpdate.h"
#include "Library/LibraryItemSourceInfo.h"
#include "ObjectStore/FontElem.h"
#include "Components/SwcCache.h"
#include "AppFramework/EncoderPreset.h"
#include "FontManagement/FontMap.h"
#include "ObjectStore/PicText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

#include "AppFramework/DocumentServices.h"
#include "AppFramework/FileKinds.h"
#include "AppFramework/LibraryDocument.h"
#include "AppFramework/MediaDocument.h"
#include "ObjectStore/PageClipboard.h"
#include "AppFramework/SketchDocKSA.h"
#include "AppFramework/SymDependCache.h"
#include "ColorManagement/ColorList.h"
#include "Geometry/ShapeXKS.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/ClipContext.h"
#include "History/Undo.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/XKSBindingInstall.h"
#include "Preferences/KSPreferences.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/KSAStorage.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "XKSBinding/KestoXKSOpen.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

// The runtime class data made here is what DYNAMIC_DOWNCAST in the constructor's archive hook
// reads to tell a drawing document from another CDocument.
IMPLEMENT_DYNAMIC(CDocument, CObject)
IMPLEMENT_DYNAMIC(CSketchDoc, CDocument)

using kestoprocore::KSPreferences;
namespace dm = ksadocmodel::messaging;

namespace {

// Holds the addresses of the documents between the end of their construction and their
// destruction. The set is a local static, so it is made on first use, whatever the order in which
// other statics are set up.
std::set<const CSketchDoc*>& LiveDocuments()
{
    static std::set<const CSketchDoc*> live;
    return live;
}

// Mode of a document's scratch compound storage: read-write, exclusive,
// create, transacted, deleted on release.
constexpr uint32_t kTempStorageMode = 0x04011012;

// A path without a file counts as writable, so a document whose file has gone is not reported as
// read-only.
bool FileIsReadOnly(const CString& path)
{
    return SketchUtilities::FileExists(path) && SketchUtilities::IsFileLocked(path);
}

// Where the grid's and guides' snapping defaults of new documents are kept:
// the stage's snapping switches and the Grid, Guides and Snap Align
// dialogs write "Snap Grid" and "Snap Guides". An earlier edition kept
// them under "Grid Snap" and "Guides Snap" alone; those are read once, the
// first time after it, into the keys of now.
constexpr char16_t kSnapKeysMoved[] = u"Snap Keys Moved";

void MoveOldSnapKeys()
{
    if (KSPreferences::GetProfileInt(u"GridGuide", kSnapKeysMoved, 0) != 0)
        return;
    for (const auto& [from, to] : {std::pair{u"Grid Snap", u"Snap Grid"}, std::pair{u"Guides Snap", u"Snap Guides"}}) {
        // The fallback -1 separates a missing key from a stored 0. An old value of 5 becomes 1
        // under the new key and an old 0 stays 0, while a missing one leaves the new key
        // untouched.
        const int old = KSPreferences::GetProfileInt(u"GridGuide", from, -1);
        if (old >= 0)
            KSPreferences::WriteProfileInt(u"GridGuide", to, old != 0 ? 1 : 0);
    }
    // Written even when no old key was found. Without the marker, the next call would copy the old
    // value over whatever the user has since stored under the new key.
    KSPreferences::WriteProfileInt(u"GridGuide", kSnapKeysMoved, 1);
}

}  // namespace

// Compares the address with the live set and does not look inside the object, so a pointer kept
// after its document was deleted can still be asked about. Null gives false.
bool IsLiveSketchDoc(const CSketchDoc* doc)
{
    return doc && LiveDocuments().count(doc) != 0;
}

// This and the functions below convert a document to one of its bases. With several bases the
// conversion may shift the address, which needs the complete class; code that knows the types by
// name alone gets the right address here.
CSketchDocStage& StageOf(CSketchDoc& doc)
{
    return doc;
}

const CSketchDocStage& StageOf(const CSketchDoc& doc)
{
    return doc;
}

CSketchDocBroadcasters& BroadcastersOf(CSketchDoc& doc)
{
    return doc;
}

// The pointer forms accept null and give null back; the reference forms need a real document.
CDocumentModel* ModelOf(CSketchDoc* doc)
{
    return doc;
}

const CDocumentModel* ModelOf(const CSketchDoc* doc)
{
    return doc;
}

CSketchDocPlayers& PlayersOf(CSketchDoc& doc)
{
    return doc;
}

const CSketchDocPlayers& PlayersOf(const CSketchDoc& doc)
{
    return doc;
}

CSketchDocPages& PagesOf(CSketchDoc& doc)
{
    return doc;
}

const CSketchDocPages& PagesOf(const CSketchDoc& doc)
{
    return doc;
}

CSketchDocHistory& HistoryOf(CSketchDoc& doc)
{
    return doc;
}

const CSketchDocHistory& HistoryOf(const CSketchDoc& doc)
{
    return doc;
}

CSketchDocAccessibility& AccessibilityOf(CSketchDoc& doc)
{
    return doc;
}

CSketchDocSwatches& SwatchesOf(CSketchDoc& doc)
{
    return doc;
}

const CSketchDocSwatches& SwatchesOf(const CSketchDoc& doc)
{
    return doc;
}

CDocument& DocumentOf(CSketchDoc& doc)
{
    return doc;
}

CSketchDocVersions& VersionsOf(CSketchDoc& doc)
{
    return doc;
}

const CSketchDocVersions& VersionsOf(const CSketchDoc& doc)
{
    return doc;
}

CPublishProfilesDocument& PublishProfilesOf(CSketchDoc& doc)
{
    return doc;
}

CSketchDocLibrary& LibraryOf(CSketchDoc& doc)
{
    return doc;
}

const CSketchDocLibrary& LibraryOf(const CSketchDoc& doc)
{
    return doc;
}

// ---------------------------------------------------------------------------
// CDocument

void CDocument::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCDocument(this);
}

void CDocument::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCDocument(this);
}

void CDocument::SetPathName(const char16_t* path, bool)
{
    m_strPathName = path ? CString(path) : CString();
}

// ---------------------------------------------------------------------------
// Construction and destruction

CSketchDoc::CSketchDoc(int type)
    : m_type(type),
      m_library(std::make_unique<CLibraryDocumentState>()),
      m_media(std::make_unique<CMediaDocumentState>())
{
    // The object tree's classes and media hooks are ready before the first
    // document reads or makes anything.
    ObjectStoreClassInit();
    // The archive hands over a plain CDocument, so the runtime class is checked here; a document
    // of another kind gives null instead of a wrongly typed pointer.
    SetArchiveModelProc(+[](CDocument* document) -> CDocumentModel* {
        return DYNAMIC_DOWNCAST(CSketchDoc, static_cast<CObject*>(document));
    });
    SetModelOfDocumentProc(+[](CSketchDoc* doc) -> CDocumentModel* { return doc; });
    InstallXKSMediaHooks();
    InstallFolderBindingProcs();
    // A pair to make and to discard a document for temporary use. The destructor frees contents
    // only when m_ownsContents is set, so the discarding side deletes them explicitly first. It
    // closes without the unlock step, which the destructor carries out anyway.
    SetScratchDocumentProcs(
        +[]() -> CDocumentModel* { return new CSketchDoc(CSketchDoc::kActionScript3); },
        +[](CDocumentModel* doc) {
            CSketchDoc* scratch = SketchDocOf(doc);
            scratch->DeleteContents();
            scratch->OnCloseDocument(false);
            delete scratch;
        });
    // The media importers, the script parser, a movie's output path and the
    // publish profile class, from the areas above the document.
    if (const auto install = documentservices::GetProcs().installTreeProcs)
        install();
    // This document is the reading document while the rest of the constructor runs. The earlier
    // one is put back at the end, so making a document in the middle of another's reading does not
    // redirect that reading.
    CDocumentModel* previousReadDoc = s_ReadPageDoc;
    s_ReadPageDoc = this;
    LiveDocuments().insert(this);
    MarkLive(true);

    // Starting colours. LoadDefaults passes the members' present values as fallbacks, so these
    // stay in force where no preference is stored.
    m_backgroundColor.all = 0xFFFFFFFF;
    m_gridColor.all = 0xFF949494;
    m_guidesColor.all = 0xFF58FFFF;
    m_vanishingPoint = SPOINT{(m_paperBounds.xmin + m_paperBounds.xmax) / 2, (m_paperBounds.ymin + m_paperBounds.ymax) / 2};

    m_snapToObjects = KSPreferences::GetProfileBool(u"GridGuide", u"Snap Objects", true);
    m_gridOver = KSPreferences::GetProfileBool(u"GridGuide", u"Grid Over", false);
    // Several settings share this byte. Bit 0 is the timeline's visibility, the bit of value 4 is
    // the work area (see LoadDefaults), and the upper four bits are what GetPlayOptions returns.
    // With the timeline visible the byte starts as 0x8D, whose play options are 8.
    m_displayFlags = static_cast<uint8_t>(
        (KSPreferences::GetProfileBool(u"Frame Settings", u"Timeline Visiblity", true) ? 1 : 0) | 0x8C);

    m_libraryController = std::make_unique<CLibraryController>();
    m_libraryController->SetDocument(this);
    m_libraryFilter.Empty();

    // A seed still at 1 is replaced by some bits of the clock, at most 0x6FFF (28671). A tick
    // count of 100000 is 0x186A0, which the mask turns into 0x6A0: this document gets 1696 and the
    // next one 1697.
    if (s_DocumentIdSeed == 1) {
        const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        s_DocumentIdSeed = static_cast<int>(ticks & 0x6FFF);
    }
    m_documentId = s_DocumentIdSeed++;

    m_symDependCache = std::make_unique<CSymDependCache>();
    // Fill matrices of shapes go through the document's remembered numbers.
    ShapeSetXKSCacheProc([](CSketchDoc* doc) -> IXKSFixedDoubleCache* { return doc; });

    // The document listens through two Listener bases that share their method names, so each call
    // has to name its base. The destructor must undo both.
    orrin::messaging::Listener<const dm::FontsChangedMessage&>::ListenTo(dm::GetFontsChangedMessageBroadcaster());
    orrin::messaging::Listener<const dm::DocPageDeletedMessage&>::ListenTo(dm::GetDocPageDeletedMessageBroadcaster());
    s_ReadPageDoc = previousReadDoc;
}

CSketchDoc::~CSketchDoc()
{
    // Sent before anything is taken apart, so listeners can still ask the document for its
    // contents.
    GetDocumentModelEndingBroadcaster().BroadcastMessage(DocumentModelEndingMessage{this});
    kestopro::ForgetPublishConfirmations(this);
    // Both subscriptions end before the pages are deleted, so a message sent during the teardown
    // does not call back into a half-destroyed document.
    orrin::messaging::Listener<const dm::FontsChangedMessage&>::StopListeningTo(dm::GetFontsChangedMessageBroadcaster());
    orrin::messaging::Listener<const dm::DocPageDeletedMessage&>::StopListeningTo(dm::GetDocPageDeletedMessageBroadcaster());
    // The open transaction is global and may belong to another document, so it is dropped only
    // when it is this one's. Left in place, it would still point to a document that is gone.
    if (CUndoTransaction::theUndo && CUndoTransaction::theUndo->GetDocument() == this)
        CUndoTransaction::theUndo = nullptr;
    // The history and the objects waiting for deletion go first, while the pages and the library
    // still exist.
    FreeTransactions(0);
    if (m_ownsContents)
        DeleteContents();
    // When DeleteContents has run, these pointers are already null and the deletes do nothing.
    // When the document does not own its contents, DeleteContents is skipped and the data and the
    // lists are freed here.
    delete m_persistentData;
    m_persistentData = nullptr;
    delete m_colorList;
    delete m_specialFillList;
    delete m_bitmapFillList;
    UnlockXKSFile();
    ReleaseRootStorage();
    if (!m_xksTempFolder.IsEmpty())
        DeleteFolderSafely(m_xksTempFolder);
    if (m_pActiveDocForXKS == this)
        m_pActiveDocForXKS = nullptr;
    if (s_ReadPageDoc == this)
        s_ReadPageDoc = nullptr;
    // Up to this point IsLiveSketchDoc still answers true, so code called back during the deletion
    // of the contents treats the document as alive.
    LiveDocuments().erase(this);
    MarkLive(false);
    // The controller goes while the document is no longer alive, so it does
    // not reach back into the library state being destroyed.
    m_libraryController.reset();
}

// Overriding Accept is what makes a visitor receive the document as a CSketchDoc; the inherited
// version would present it as a plain CDocument.
void CSketchDoc::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCSketchDoc(this);
}

void CSketchDoc::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCSketchDoc(this);
}

// ---------------------------------------------------------------------------
// Kinds, titles and paths

void CSketchDoc::GetProfileBoundsEntry(int type, const char16_t*& widthKey, const char16_t*& heightKey)
{
    // Gives the preference keys under which the default stage size of a document type is stored.
    // The texts are part of the stored format: changing one loses the size a user has saved under
    // it. A type without a case of its own shares the plain "Width" and "Height".
    switch (type) {
    case kActionScript2:
        widthKey = u"Width (ActionScript 2.0)";
        heightKey = u"Height (ActionScript 2.0)";
        return;
    case kActionScript3:
        widthKey = u"Width (ActionScript 3.0)";
        heightKey = u"Height (ActionScript 3.0)";
        return;
    case kDesktopApp:
        widthKey = u"Width (Vaylo)";
        heightKey = u"Height (Vaylo)";
        return;
    case kMobile:
        widthKey = u"Width (Kesto Mobile)";
        heightKey = u"Height (Kesto Mobile)";
        return;
    case kAppIOS:
        widthKey = u"Width (Vaylo for iOS)";
        heightKey = u"Height (Vaylo for iOS)";
        return;
    case kAppAndroid:
        widthKey = u"Width (Vaylo for Android)";
        heightKey = u"Height (Vaylo for Android)";
        return;
    default:
        widthKey = u"Width";
        heightKey = u"Height";
        return;
    }
}

// The built-in stage sizes in twips, of which there are 20 to a point: 4800 by 6400 is 240 by 320
// points, and the default 11000 by 8000 is 550 by 400. GetStoredDefaultBounds falls back to these.
void CSketchDoc::GetDefaultProfileBounds(int type, int32_t& width, int32_t& height)
{
    switch (type) {
    case kMobile:
        width = 4800;
        height = 6400;
        return;
    case kAppIOS:
        width = 12800;
        height = 19200;
        return;
    case kAppAndroid:
        width = 9600;
        height = 16000;
        return;
    default:
        width = 11000;
        height = 8000;
        return;
    }
}

// Fills the counter into the localised pattern, so a count of 3 gives "Untitled-3" in the built-in
// text. Each call uses up a number, whether or not the caller keeps the title.
CString CSketchDoc::GetNextDefaultTitle()
{
    const std::u16string pattern = LoadLocalizedText("$$$/kestopro/document/Untitled_0=Untitled-@0");
    const std::u16string number = CString::FromUtf8(std::to_string(s_untitledCount++)).Str();
    const std::u16string* values[10] = {&number};
    return CString(ReplacePlaceholders(pattern, values));
}

void CSketchDoc::SetPathName(const char16_t* path, bool)
{
    // Without a path both copies are cleared, but the title stays as it was and nothing is
    // broadcast.
    if (!path) {
        m_strPathName.Empty();
        m_library->documentPath.Empty();
        return;
    }
    m_strPathName = path;
    // The library and the media items find the document's files by it.
    m_library->documentPath = m_strPathName;
    CString title = m_strPathName;
    GetBaseFileName(title);
    // A new name (Save As) is a new title wherever the document is named.
    const bool renamed = m_strTitle != title;
    m_strTitle = title;
    if (renamed)
        m_titleChanged.BroadcastMessage(DocumentTitleChangedMessage{m_bModified});
}

// The two messages follow different rules. Listeners to m_modifiedB hear of each call that sets
// the flag, even on a document already modified, while the title message goes out only when the
// flag changes. The second parameter is ignored.
void CSketchDoc::SetModifiedFlag(bool modified, bool)
{
    if (modified)
        m_modifiedB.BroadcastMessage(DocumentModifiedMessage{this});
    // Compared before the assignment below; afterwards the two would be equal and no title message
    // would go out.
    const bool changed = m_bModified != modified;
    m_bModified = modified;
    if (changed)
        m_titleChanged.BroadcastMessage(DocumentTitleChangedMessage{modified});
}

// An uncompressed document is a folder with an .xks file inside, and its root is that folder:
// "/work/Film/Film.xks" gives "/work/Film". Otherwise the root is the document file itself.
CString CSketchDoc::GetRootPathName() const
{
    if (m_uncompressed && SketchUtilities::DoesFileHaveExt(m_strPathName, CString(u".xks"))) {
        CString folder = m_strPathName;
        GetPathFromFileName(folder);
        // Trailing slashes are cut, but a path that is just "/" is kept rather than emptied.
        while (folder.GetLength() > 1 && folder.Str().back() == u'/')
            folder = folder.Left(folder.GetLength() - 1);
        return folder;
    }
    return m_strPathName;
}

// A document opened as a library is read-only whatever its file allows. One without a path is
// writable, as there is no file to ask about.
bool CSketchDoc::IsReadOnly() const
{
    return m_openedAsLibrary || (!m_strPathName.IsEmpty() && FileIsReadOnly(m_strPathName));
}

// Reverting needs a file to go back to and a change to give up, so a document that was not saved
// yet, one whose file is missing or locked, and an unmodified one all answer false.
bool CSketchDoc::CanBeReverted() const
{
    return !m_strPathName.IsEmpty() && SketchUtilities::FileExists(m_strPathName) &&
           !SketchUtilities::IsFileLocked(m_strPathName) && IsModified();
}

// ---------------------------------------------------------------------------
// Life cycle

void CSketchDoc::ReleaseRootStorage()
{
    // The current storage may be the root itself, as OnNewDocument sets it, and then there is one
    // reference for both pointers. It is released here only when it is a different storage, so the
    // root is not released twice. With both pointers null a second call does nothing.
    if (m_currentStorage && m_currentStorage != m_rootStorage)
        m_currentStorage->Release();
    m_currentStorage = nullptr;
    if (m_rootStorage) {
        m_rootStorage->Release();
        if (m_currentStorage == m_rootStorage)
            m_currentStorage = nullptr;
        m_rootStorage = nullptr;
    }
}

// The scratch storage is made first because it is the one step whose failure ends the call. On
// false the document has no storage and has received neither a title nor a scene.
bool CSketchDoc::OnNewDocument()
{
    ReleaseRootStorage();
    KSA_IStorage* storage = nullptr;
    if (BexwStgCreateTempDocfile(nullptr, kTempStorageMode, 0, &storage) != 0 || !storage)
        return false;
    m_rootStorage = storage;
    m_ownsContents = true;

    SetTitle(GetNextDefaultTitle());

    // The scene is put in place directly instead of through AddPage, which would mark the new
    // document modified and send a page message.
    auto* scene = new CDocumentPage(this);
    scene->Create(this, false);
    m_firstPage = scene;
    m_currentPage = scene;

    LoadDefaults();
    LoadDefaultPublishProfile();
    if (const auto update = documentservices::GetProcs().updatePlayerTarget)
        update(this);

    // From here both pointers share one reference, which is the case ReleaseRootStorage looks for.
    m_currentStorage = m_rootStorage;
    // Comes after the defaults, since loading the publish profile can write settings and so set
    // the flag. The base method is named to pass by the broadcasts of this class's override.
    CDocument::SetModifiedFlag(false);
    // ClearDefaultPublishProfile acts only while this is set.
    m_newDocument = true;
    return true;
}

// Reads one stage side from the preferences and accepts it only within limits; a value outside
// them gives the fallback and is not clamped. Even without the stage limits the value must fit an
// int32_t, because converting a larger double is undefined. Fractions are cut off: 11000.7 gives
// 11000.
int32_t CSketchDoc::StoredDefaultStageSide(const char16_t* key, int32_t fallback, bool withinStage)
{
    const double stored = KSPreferences::GetProfileDouble(u"Document", key, fallback);
    const double least = withinStage ? kMinStageTwips : std::numeric_limits<int32_t>::min();
    const double most = withinStage ? kMaxStageTwips : std::numeric_limits<int32_t>::max();
    // Written as a negated test so that a NaN, which fails both comparisons, also ends in the
    // fallback.
    if (!(stored >= least && stored <= most))  // also no number
        return fallback;
    return static_cast<int32_t>(stored);
}

// The built-in size is filled in first and serves as the fallback. Each side is checked by itself,
// so an unusable stored width does not cost the user a good stored height.
void CSketchDoc::GetStoredDefaultBounds(int type, int32_t& width, int32_t& height)
{
    const char16_t* widthKey = nullptr;
    const char16_t* heightKey = nullptr;
    GetProfileBoundsEntry(type, widthKey, heightKey);
    GetDefaultProfileBounds(type, width, height);
    width = StoredDefaultStageSide(widthKey, width);
    height = StoredDefaultStageSide(heightKey, height);
}

// Takes the settings of a new document from the preferences. Most reads pass the member's present
// value as the fallback, so a key that is not stored leaves the constructor's value standing.
void CSketchDoc::LoadDefaults()
{
    int32_t width = 0, height = 0;
    GetStoredDefaultBounds(m_type, width, height);
    // Only the far corner is set, and xmin and ymin keep their values. The vanishing point is the
    // middle of the bounds, so it has to be worked out again afterwards.
    m_paperBounds.xmax = width;
    m_paperBounds.ymax = height;
    m_vanishingPoint = SPOINT{(m_paperBounds.xmin + m_paperBounds.xmax) / 2, (m_paperBounds.ymin + m_paperBounds.ymax) / 2};

    m_gridSpacingX = KSPreferences::GetProfileInt(u"GridGuide", u"Grid Space X", m_gridSpacingX);
    m_gridSpacingY = KSPreferences::GetProfileInt(u"GridGuide", u"Grid Space Y", m_gridSpacingY);
    // The stored number is taken as a yes or no, where yes is 3: bit 0 makes SnapToGrid handle x
    // and bit 1 makes it handle y.
    m_paperType = KSPreferences::GetProfileInt(u"GridGuide", u"Grid", m_paperType) ? 3 : 0;
    m_rulerUnits = KSPreferences::GetProfileInt(u"Document", u"Units", m_rulerUnits);
    // Colours are stored as signed integers. The casts keep the bits, so 0xFFFFFFFF goes out as -1
    // and comes back unchanged.
    m_backgroundColor.all =
        static_cast<uint32_t>(KSPreferences::GetProfileInt(u"Document", u"Back Color", static_cast<int>(m_backgroundColor.all)));
    m_gridColor.all =
        static_cast<uint32_t>(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Color", static_cast<int>(m_gridColor.all)));
    // Has to run before "Snap Grid" and "Snap Guides" are read below, or the first document made
    // after the keys moved would miss the user's old choice.
    MoveOldSnapKeys();
    m_snapToGrid = KSPreferences::GetProfileInt(u"GridGuide", u"Snap Grid", m_snapToGrid) != 0;
    m_gridOver = KSPreferences::GetProfileBool(u"GridGuide", u"Grid Over", false);
    // Written back at once, so the key exists from now on even if the value came from the
    // fallback.
    KSPreferences::WriteProfileBool(u"GridGuide", u"Grid Over", m_gridOver);
    // The key holds the accuracy plus one; a stored 0 (or less) gives 1.
    const int storedAccuracy = KSPreferences::GetProfileInt(u"GridGuide", u"Grid Snap Accuracy", 2);
    // A stored 3 gives 2. A missing key is read as 2 and gives 1, the same result as a stored 0.
    m_gridSnapAccuracy = storedAccuracy > 0 ? storedAccuracy - 1 : 1;
    m_guidesColor.all = static_cast<uint32_t>(
        KSPreferences::GetProfileInt(u"GridGuide", u"Guides Color", static_cast<int>(m_guidesColor.all)));
    m_guidesVisible = KSPreferences::GetProfileInt(u"GridGuide", u"Guides Visible", m_guidesVisible) != 0;
    m_guidesLocked = KSPreferences::GetProfileInt(u"GridGuide", u"Guides Locked", m_guidesLocked) != 0;
    m_snapToGuides = KSPreferences::GetProfileInt(u"GridGuide", u"Snap Guides", m_snapToGuides) != 0;
    // Unlike the grid's accuracy, this one is stored as it is, without the added one.
    m_guidesSnapAccuracy = KSPreferences::GetProfileInt(u"GridGuide", u"Guides Snap Accuracy", m_guidesSnapAccuracy);
    m_snapToObjects = KSPreferences::GetProfileBool(u"GridGuide", u"Snap Objects", m_snapToObjects);
    KSPreferences::WriteProfileBool(u"GridGuide", u"Snap Objects", m_snapToObjects);
    m_snapToPixels = KSPreferences::GetProfileInt(u"GridGuide", u"Snap Pixel", m_snapToPixels);
    m_snapAlign = KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align", m_snapAlign) != 0;
    m_snapAlignVCenter = KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Vertical Center", m_snapAlignVCenter) != 0;
    m_snapAlignHCenter =
        KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Horizontal Center", m_snapAlignHCenter) != 0;
    m_snapAlignBorder = KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Border On", m_snapAlignBorder) != 0;
    SetSnapAlignSpacings(
        KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Horizontal Spacing", m_snapAlignHSpacing),
        KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Vertical Spacing", m_snapAlignVSpacing),
        KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Border Spacing", m_snapAlignBorderSpacing));
    m_frameRate = KSPreferences::GetProfileInt(u"Document", u"Frame Rate", m_frameRate);
    const bool workArea = KSPreferences::GetProfileInt(u"Document", u"Show Work Area", (m_displayFlags & 4) != 0) != 0;
    // Changes the work area bit alone; the timeline bit and the play options share the byte and
    // must survive.
    m_displayFlags = static_cast<uint8_t>(workArea ? (m_displayFlags | 4) : (m_displayFlags & ~4));
    m_drawMode = static_cast<uint8_t>(KSPreferences::GetProfileInt(u"Document", u"DrawMode", m_drawMode));

    InitColorList();
}

// Empties the document but leaves the object usable: the lists end up empty, the counters are back
// at their first numbers and the owned pointers are null, so it can be filled again or destroyed.
void CSketchDoc::DeleteContents()
{
    // Names this document as the one whose objects are being deleted. The guard below puts the
    // earlier context back on each way out, an exception included, so a deletion running for
    // another document goes on with its own.
    CDocumentModel* previousContext = CPicObj::sDeleteContext;
    CPicObj::sDeleteContext = this;
    struct Restore
    {
        CDocumentModel* previous;
        ~Restore() { CPicObj::sDeleteContext = previous; }
    } restore{previousContext};

    while (CDocumentPage* page = m_firstPage) {
        // The head moves on before the page is deleted, so the list does not start with a freed
        // page while the destructor runs. The symbol and media loops below do the same.
        m_firstPage = page->GetNextPage();
        delete page;
    }
    m_currentPage = nullptr;
    m_nextScene = 1;
    m_secondPageCounter = 1;
    while (CDocumentPage* page = m_firstSymbol) {
        m_firstSymbol = page->GetNextPage();
        delete page;
    }
    m_nextSymbol = 1;
    m_storedCounter = 1;
    while (CMediaElem* item = m_media->firstMedia) {
        m_media->firstMedia = item->nextMedia;
        delete item;
    }
    // This loop does not advance by itself. It ends because the font's destructor takes the font
    // out of the list and so changes m_firstFont.
    while (CFontElem* item = m_firstFont)
        delete item;  // unlinks itself
    m_nextFontNumber = 1;
    dm::GetDocumentMediaListChangeMessageBroadcaster().BroadcastMessage({});

    delete m_colorList;
    // The nulls matter: InitColorList makes a list only where there is none, and the destructor
    // deletes these pointers again.
    m_colorList = nullptr;
    delete m_specialFillList;
    m_specialFillList = nullptr;
    delete m_bitmapFillList;
    m_bitmapFillList = nullptr;

    if (CLibraryController* controller = GetLibraryController())
        controller->DeleteAllFolders();
    RefreshLibraryWindoid();

    delete m_persistentData;
    m_persistentData = nullptr;

    if (!m_xksTempFolder.IsEmpty() && SketchUtilities::IsFolder(m_xksTempFolder))
        DeleteFolderSafely(m_xksTempFolder);
}

void CSketchDoc::OnCloseDocument(bool unlock)
{
    FreeTransactions(0);
    // The native extension packages of the library path leave the run's
    // unpack folder.
    const documentservices::Procs& services = documentservices::GetProcs();
    // Goes through the library path of the current profile. The service functions may not be
    // installed, so both are tested before use.
    for (LibraryPathInfo* entry = GetPublishProfileLibraryPathInfo(); entry; entry = entry->next)
        if (services.isExtensionPackageEntry && services.isExtensionPackageEntry(entry) &&
            services.removeExtensionFromDocument)
            services.removeExtensionFromDocument(this, entry);
    // The discarding hook in the constructor passes false here; the destructor then releases the
    // lock.
    if (unlock)
        UnlockXKSFile();
    // A document opened from a temporary file of the configuration folder:
    // a binary file, or a folder document whose folder is such a file.
    CString temporary;
    bool folderDocument = false;
    if (!m_openedFromPath.IsEmpty()) {
        const bool xks = GetFileExtension(m_openedFromPath).CompareNoCase(CString(u"xks")) == 0;
        CString folder = m_openedFromPath;
        GetPathFromFileName(folder);
        // Trailing slashes would leave no name to compare below, so they are cut, except for a
        // lone "/".
        while (folder.GetLength() > 1 && folder.Str().back() == u'/')
            folder = folder.Left(folder.GetLength() - 1);
        CString folderName = folder;
        GetBaseFileName(folderName);
        CString documentName = m_openedFromPath;
        GetBaseFileName(documentName);
        // A folder document has the same name as its folder. For "/x/tmpA/tmpA.xks" the names
        // agree, and if "/x/tmpA" is a temporary name the whole folder is marked for deletion. If
        // the names differ, at most the file itself is deleted, which keeps unrelated files in
        // that folder.
        if (xks && RemoveFileExtension(documentName) == folderName && SketchUtilities::IsTemporaryFilename(folder)) {
            temporary = folder;
            folderDocument = true;
        } else if (SketchUtilities::IsTemporaryFilename(m_openedFromPath)) {
            temporary = m_openedFromPath;
        }
    }
    // The storage is let go before the temporary file is deleted below, so the document no longer
    // holds it at that moment.
    ReleaseRootStorage();
    if (temporary.IsEmpty())
        return;
    // Only the folder named after its document file, never a link or a
    // folder holding the home or the configuration folder.
    if (folderDocument)
        DeleteFolderSafely(temporary);
    else
        SketchUtilities::FileDelete(temporary, false);
}

void CSketchDoc::ReportSaveLoadException(const char16_t* path, CException* e, bool, unsigned)
{
    // A user exception ends the call without a message box.
    if (e && dynamic_cast<CUserException*>(e))
        return;
    std::u16string text;
    auto* fileError = dynamic_cast<CFileException*>(e);
    // Archive errors are kept apart from file errors and get the general text, as does a null
    // exception, for which both casts give null.
    if (fileError && !dynamic_cast<CArchiveException*>(e)) {
        // Fills in the path on the exception itself when it has none, so that the message built
        // from it next can name the file. A name already there is kept.
        if (fileError->m_strFileName.IsEmpty() && path)
            fileError->m_strFileName = path;
        text = fileError->GetErrorMessage().Str().substr(0, 256);
    } else {
        text = u"Save load exception loading file ";
        if (path)
            text += path;
    }
    SketchUtilities::DisplayMessageBox(text.c_str(), alertstyle::kIconWarning, false);
}

// ---------------------------------------------------------------------------
// Versions

int CSketchDoc::GetKsaVersionOpened() const
{
    return KsaVersionOfChar(m_openedVersionChar);
}

// Versions are compared as whole hundredths, so noise in the float does not make equal versions
// differ: 2.951 and 2.953 both become 295 and give 0, while 2.95 against 2.96 is 295 against 296
// and gives -1. Adding 0.5 and cutting rounds to nearest for versions that are not negative.
int CSketchDoc::CompareXksVersions(float a, float b)
{
    // The hundredths in single precision, widened before rounding.
    const float fa = a * 100.0f;
    const float fb = b * 100.0f;
    const int x = static_cast<int>(static_cast<double>(fa) + 0.5);
    const int y = static_cast<int>(static_cast<double>(fb) + 0.5);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Undo

void CSketchDoc::FreeTransactions(int count)
{
    {
        // The count applies to the undo list; the redo list is passed 0 whatever the caller asked
        // for. The context is set for objects that are deleted along with their records.
        CDocumentModel* previous = CPicObj::sDeleteContext;
        CPicObj::sDeleteContext = this;
        DeleteTransactions(m_undo, count);
        DeleteTransactions(m_redo, 0);
        CPicObj::sDeleteContext = previous;
    }
    // With a transaction open, a partial trim stops here and leaves the waiting objects queued. A
    // count of 0 goes on even then, as closing and destroying the document need.
    if (CUndoTransaction::theUndo && count != 0)
        return;
    DeletePendingObjects();
    std::vector<CLibraryItem*> items;
    // The list is moved out first, so an item that changes m_pendingItemDeletions while being
    // destroyed does not disturb the loop.
    items.swap(m_pendingItemDeletions);
    for (CLibraryItem* item : items)
        item->Destroy();
    // The library items whose deletion records left the history with them.
    DestroyAwaitingLibraryItems(this);
}

void CSketchDoc::DeletePendingObjects()
{
    CDocumentModel* previous = CPicObj::sDeleteContext;
    CPicObj::sDeleteContext = this;
    // An object deleted with an ancestor leaves the list by itself, so the
    // list is taken one object at a time.
    while (!m_pendingDeletions.empty()) {
        CPicObj* object = m_pendingDeletions.front();
        // Taken off the list before the delete. The destructor may remove further entries, so
        // neither an iterator nor an index is kept across it.
        m_pendingDeletions.erase(m_pendingDeletions.begin());
        delete object;
    }
    CPicObj::sDeleteContext = previous;
}

// Gives the page of the open transaction if that belongs to this document, otherwise the first
// scene. The result is null when the document has no scene.
CDocumentPage* CSketchDoc::GetUndoContext() const
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (open && open->GetDocument() == this && open->GetPage())
        return open->GetPage();
    return m_firstPage;
}

// ---------------------------------------------------------------------------
// Pages

// ReadPage and WritePage: SketchDocKSA.cpp.

void CSketchDoc::FlushPages()
{
    for (CDocumentPage* page = m_firstPage; page; page = page->GetNextPage())
        page->Flush();
}

// The keep-loaded flag is off just for the loop and then gets its earlier value back, so the
// symbols are flushed without changing the document's setting. FlushPages leaves the flag alone.
void CSketchDoc::FlushSymbols()
{
    const bool keep = m_keepLoaded;
    m_keepLoaded = false;
    for (CDocumentPage* page = m_firstSymbol; page; page = page->GetNextPage())
        page->Flush();
    m_keepLoaded = keep;
}

void CSketchDoc::FlushMedia()
{
    MediaDocument::FlushMedia(this);
}

// Links the page behind `after`, or at the front when that is null. The page must not be in a list
// yet, since its own links are overwritten. With A and B in the list, adding X after A gives A, X,
// B.
void CSketchDoc::AddPage(CDocumentPage* page, CDocumentPage* after)
{
    if (!page)
        return;
    if (!after) {
        page->SetPrevPage(nullptr);
        page->SetNextPage(m_firstPage);
        if (m_firstPage)
            m_firstPage->SetPrevPage(page);
        m_firstPage = page;
    } else {
        page->SetPrevPage(after);
        // Reads the follower of `after` before that link is replaced below; in the other order the
        // rest of the list would be lost.
        page->SetNextPage(after->GetNextPage());
        if (after->GetNextPage())
            after->GetNextPage()->SetPrevPage(page);
        after->SetNextPage(page);
    }
    RefreshLibraryWindoid();
    SetModifiedFlag(true);
    dm::GetPageChangedMessageBroadcaster().BroadcastMessage({});
}

// Links a symbol as AddPage links a scene and also enters it in the library. A caller adding many
// can pass false for `notify` and finish with one UpdateSymbols, which sends the same notices.
void CSketchDoc::AddSymbol(CDocumentPage* page, CDocumentPage* after, bool notify)
{
    if (!page)
        return;
    if (!after) {
        page->SetPrevPage(nullptr);
        page->SetNextPage(m_firstSymbol);
        if (m_firstSymbol)
            m_firstSymbol->SetPrevPage(page);
        m_firstSymbol = page;
    } else {
        page->SetPrevPage(after);
        page->SetNextPage(after->GetNextPage());
        if (after->GetNextPage())
            after->GetNextPage()->SetPrevPage(page);
        after->SetNextPage(page);
    }
    if (CLibraryController* controller = GetLibraryController())
        controller->Add(page);
    if (notify) {
        RefreshLibraryWindoid();
        SetModifiedFlag(true);
        dm::GetPageChangedMessageBroadcaster().BroadcastMessage({});
    }
}

void CSketchDoc::UpdatePages()
{
    SetModifiedFlag(true);
    dm::GetPageChangedMessageBroadcaster().BroadcastMessage({});
}

// Differs from UpdatePages in also refreshing the library panel, which lists symbols but not
// scenes.
void CSketchDoc::UpdateSymbols()
{
    SetModifiedFlag(true);
    dm::GetPageChangedMessageBroadcaster().BroadcastMessage({});
    RefreshLibraryWindoid();
}

// ---------------------------------------------------------------------------
// Library

CLibraryController* CSketchDoc::GetLibraryController() const
{
    // Read from the library state and not from m_libraryController, which owns the controller. It
    // can be null, so callers test it.
    return m_library->controller;
}

// An invisible document ignores the request altogether. While refreshing is switched off, requests
// are folded into one pending mark, however many arrive.
void CSketchDoc::RefreshLibraryWindoid()
{
    if (m_invisible)
        return;
    if (!m_libraryRefreshEnabled) {
        m_libraryRefreshPending = true;
        return;
    }
    if (CLibraryController* controller = GetLibraryController())
        controller->InvalidateItemList(false);
}

void CSketchDoc::EnableLibraryRefresh(bool on)
{
    // Set before the pending refresh is carried out; otherwise RefreshLibraryWindoid would just
    // mark it as pending again.
    m_libraryRefreshEnabled = on;
    if (on && m_libraryRefreshPending) {
        m_libraryRefreshPending = false;
        RefreshLibraryWindoid();
        UpdateMedia();
    }
    // Switching off also clears the mark, so requests are counted from that moment. The switch is
    // a plain flag: nested pairs of off and on do not add up, and the first "on" takes effect.
    m_libraryRefreshPending = false;
}

void CSketchDoc::ClearLibraryFilter(bool flag)
{
    m_libraryFilter.Empty();
    m_libraryFilterB.BroadcastMessage(LibraryFilterChangedMessage{flag});
}

// Appends to the list without clearing it. In `flags`, 1 asks for folders, 2 for symbols, 4 for
// media and 8 for fonts. With symbols, 0x10 adds those of type 4 and 0x40 those in the trash; type
// 5 is left out in any case. So 0x42 gives the symbols including trashed ones, but none of type 4
// or 5. Media and fonts in the trash are skipped whatever the flags.
void CSketchDoc::BuildLibraryItemList(std::vector<CLibraryItem*>& list, int flags) const
{
    if ((flags & 1) && GetLibraryController()) {
        TVectorOfLibraryItems folders;
        GetLibraryController()->BuildFolderList(folders);
        list.insert(list.end(), folders.begin(), folders.end());
    }
    if (flags & 2) {
        for (CDocumentPage* page = m_firstSymbol; page; page = page->GetNextPage()) {
            const int kind = page->GetSymbolType();
            if (kind == 5 || (kind == 4 && !(flags & 0x10)) || (IsInTrash(page) && !(flags & 0x40)))
                continue;
            list.push_back(page);
        }
    }
    if (flags & 4) {
        for (CMediaElem* item = m_media->firstMedia; item; item = item->nextMedia)
            if (!IsInTrash(item))
                list.push_back(item);
    }
    if (flags & 8) {
        for (CFontElem* item = m_firstFont; item; item = item->GetNextFont())
            if (!IsInTrash(item))
                list.push_back(item);
    }
}

bool CSketchDoc::UpdateAutoUpdateSymbols()
{
    // The symbols to update and their source files, gathered first: an
    // update puts a new page in the old one's place.
    std::vector<std::pair<CDocumentPage*, CString>> linked;
    const CString& own = GetPathName();
    for (CDocumentPage* page = m_firstSymbol; page; page = page->GetNextPage()) {
        const CLinkageProps* linkage = IsInTrash(page) ? nullptr : page->GetLinkageProps();
        const CLibraryItemSourceInfo* source = linkage ? linkage->GetSourceInfo() : nullptr;
        // A symbol takes part only if it is outside the trash, has linkage with a source, asks for
        // automatic updates and names a file.
        if (!source || !source->GetAutoUpdate() || source->GetFilePath().IsEmpty())
            continue;
        CString relative = source->GetFilePath();
        // Stored source paths may carry backslashes, which do not separate folders here. The path
        // is then completed relative to this document's own file.
        relative.Replace(u"\\", u"/");
        CString full;
        CreateFullPath(&full, own, relative);
        linked.emplace_back(page, full);
    }
    // Leaves before a transaction is opened, so a document without linked symbols gets no empty
    // step in its undo history.
    if (linked.empty())
        return true;
    // One step for every symbol updated ("Replace Library Item"), which
    // Undo takes back whole.
    constexpr int kEditReplaceLibraryItem = 203;
    bool updated = false;
    {
        TransactionBlock block(GetUndoContext());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditReplaceLibraryItem));
        for (const auto& [page, file] : linked) {
            // A symbol an earlier update replaced is not updated again.
            if (!IsInTrash(page) && UpdateSymbol(file, page))
                updated = true;
        }
        block.EndTransaction();
    }
    // The document counts as modified only if a symbol was in fact replaced. Updates that fail are
    // not reported: the result is true either way.
    if (updated) {
        SetModifiedFlag(true, true);
        RefreshLibraryWindoid();
    }
    return true;
}

const CString& CSketchDoc::GetExportURL() const
{
    return m_library->sharedLibURL;
}

void CSketchDoc::SetSharedLibURL(const CString& url)
{
    // Stored before the controller is looked up, so the URL is kept even when there is no
    // controller to pass it on.
    m_library->sharedLibURL = url;
    CLibraryController* controller = GetLibraryController();
    if (!controller)
        return;
    // Items exported for runtime sharing take the URL; a copy of the list,
    // as the items may tell the library of the change.
    const std::vector<CLibraryItem*> items(controller->GetItems().begin(), controller->GetItems().end());
    for (CLibraryItem* item : items) {
        CLinkageProps* linkage = item ? item->GetLinkageProps() : nullptr;
        if (linkage && linkage->IsExportedAndShared())
            linkage->SetURL(url, false);
    }
}

void CSketchDoc::AddSymbolReferenceToSymDependCache(CLibraryItem* item)
{
    if (m_symDependCache)
        m_symDependCache->AddSymbolReference(item);
}

// Returns a reference into the cache and so needs the cache to exist; the constructor makes it.
// The neighbouring methods test for null.
const std::vector<CLibraryItem*>& CSketchDoc::GetSymDependCache() const
{
    return m_symDependCache->CurrentReferences();
}

void CSketchDoc::SetCurrentDocPageForSymDependCache(CLibraryItem* item)
{
    if (m_symDependCache)
        m_symDependCache->SetCurrentDocPage(item);
}

CLibraryItem* CSketchDoc::GetCurrentDocPageForSymDependCache() const
{
    return m_symDependCache ? m_symDependCache->GetCurrentDocPage() : nullptr;
}

// Without a cache there is nothing to mark or delete, so this and the next method count that as
// success. Reading and writing the cache in an XKS file answer false instead.
bool CSketchDoc::DirtySymbolReferencesFromSymDependCache(CLibraryItem* item)
{
    return !m_symDependCache || m_symDependCache->DirtySymbolReferences(item);
}

bool CSketchDoc::DeleteSymbolFromSymDependCache(CLibraryItem* item)
{
    return !m_symDependCache || m_symDependCache->DeleteSymbol(item);
}

bool CSketchDoc::ReadSymDependCacheXKS(const CString& documentPath, bool folder, wadr::CXKSFile* file,
                                       const std::map<CString, CLibraryItem*>& itemsByPath)
{
    return m_symDependCache && m_symDependCache->ReadXKS(documentPath, folder, file, itemsByPath);
}

bool CSketchDoc::MustRebuildSymDependCache() const
{
    return m_symDependCache && m_symDependCache->MustRebuild();
}

void CSketchDoc::SetMustRebuildSymDependCache(bool on)
{
    if (m_symDependCache)
        m_symDependCache->SetMustRebuild(on);
}

bool CSketchDoc::WriteSymDependCacheToXKS(wadr::CXKSFile* file)
{
    return m_symDependCache && m_symDependCache->WriteXKS(file, this);
}

void CSketchDoc::ListenToMessage(const dm::FontsChangedMessage& message)
{
    if (!message.fontSetChanged)
        return;
    // The mappings are renewed before the view is invalidated, so the redraw finds the new fonts.
    UpdateFontMappings();
    m_invalidateView.BroadcastMessage(InvalidateViewMessage{});
}

namespace {

// Goes through the tree depth first, including the children of text objects. The recursion is as
// deep as the nesting, and a null parent ends it.
void UpdateTextFontMappings(CPicObj* parent, CSketchDoc* doc, CFontMap* map)
{
    for (CPicObj* child = parent ? parent->GetFirstChild() : nullptr; child; child = child->GetNext()) {
        if (child->IsPicText())
            static_cast<CPicText*>(child)->UpdateKestoObjectFontMappings(doc, map);
        UpdateTextFontMappings(child, doc, map);
    }
}

}  // namespace

void CSketchDoc::UpdateFontMappings()
{
    CFontMap* map = CFontMap::GetInstance();
    for (CDocumentPage* first : {m_firstPage, m_firstSymbol}) {
        for (CDocumentPage* page = first; page; page = page->GetNextPage()) {
            // Holds a reference to the page while its content is walked; each AddRef needs the
            // Release below.
            page->AddRef();
            UpdateTextFontMappings(page->GetContent(), this, map);
            page->Release();
        }
    }
}

void CSketchDoc::ListenToMessage(const dm::DocPageDeletedMessage& message)
{
    // The broadcaster is shared by the documents, so pages deleted from another one are ignored
    // here.
    if (message.doc == this)
        RefreshLibraryWindoid();
}

// ---------------------------------------------------------------------------
// Publish settings

bool CSketchDoc::WritePublishProfileInt(const char16_t* section, const char16_t* key, int value)
{
    // Settings arriving from an XKS file being read are not edits and leave the modified flag
    // alone.
    if (!CKestoXKSHandler::m_processingXKSFile)
        SetModifiedFlag(true);
    CPublishProfilesDocument::WritePublishProfileInt(section, key, value);
    const std::u16string_view k(key ? key : u"");
    // Keeps the cached versions in step with what is written; without this GetASVersion would go
    // on returning the earlier number. The match is on the key alone, whatever the section.
    if (k == std::u16string_view(u"Version"))
        m_playerVersionCache = value;
    else if (k == std::u16string_view(u"ActionScriptVersion"))
        m_asVersionCache = value;
    return true;
}

bool CSketchDoc::WritePublishProfileString(const char16_t* section, const char16_t* key, const CString& value)
{
    SetModifiedFlag(true);
    return CPublishProfilesDocument::WritePublishProfileString(section, key, value);
}

bool CSketchDoc::WritePublishProfileOb(const char16_t* section, const char16_t* key, CObject* object)
{
    // A null object is refused before the document is marked modified. Otherwise the object
    // belongs to the profile from here on.
    if (!object)
        return false;
    SetModifiedFlag(true);
    return CPublishProfilesDocument::WritePublishProfileOb(section, key, object);
}

// Does nothing in a document that was not newly made, whose profiles are therefore kept.
void CSketchDoc::ClearDefaultPublishProfile()
{
    if (m_newDocument)
        CPublishProfilesDocument::ClearDefaultPublishProfile();
}

void CSketchDoc::EnsurePublishProfile()
{
    if (GetTotalProfiles() > 0)
        return;
    AddProfile(DefaultProfileName());
    // AddProfile makes an empty profile and does not store the name, so it is set in a second
    // step.
    SetCurrentProfileName(DefaultProfileName());
}

// A profile is made sure of first, because the writers store nothing without one. The base writer
// is called directly, so the document is not marked modified.
void CSketchDoc::SetInvisibleLayerSetting(int value)
{
    EnsurePublishProfile();
    CPublishProfilesDocument::WritePublishProfileInt(u"Vector", u"Invisible Layer", value);
}

bool CSketchDoc::LoadDefaultPublishProfile()
{
    if (const auto load = documentservices::GetProcs().loadProfilesFromDisk)
        load(this, nullptr);
    // Runs after the profiles were loaded, so that it overrides their value: these two document
    // types start with HTML publishing off.
    if (m_type == kDesktopApp || m_type == kAppIOS) {
        const std::u16string section = LoadLocalizedText("$$$/private/IDS_PUBLISH_FORMAT_PROPS=PublishFormatProperties");
        WritePublishProfileInt(section.c_str(), u"html", 0);
    }
    return true;
}

// A negative cache means the version is not known yet. The profile's setting wins; the default
// depends on the version character of the opened file: below '*' gives 1, '*' to '?' gives 2, '@'
// and above gives 3. The value -1 also gives 3 and has to be tested first, since it is below '*'
// as well.
int CSketchDoc::GetASVersion()
{
    if (m_asVersionCache < 0) {
        int def = 2;
        if (m_openedVersionChar == -1)
            def = 3;
        else if (m_openedVersionChar < '*')
            def = 1;
        else if (m_openedVersionChar >= '@')
            def = 3;
        m_asVersionCache = GetPublishProfileInt(u"Vector", u"ActionScriptVersion", def);
    }
    return m_asVersionCache;
}

// ---------------------------------------------------------------------------
// Stage, grid, playback

// SetPaperBounds: SketchDocServices.cpp.

void CSketchDocStage::SetFrameRate(int32_t rate)
{
    // The old rate is kept for the message, and the new one is stored before sending, so a
    // listener asking the stage gets the new value. Setting the same rate again still sends.
    const int32_t old = m_frameRate;
    m_frameRate = rate;
    dm::GetFramePerSecondChangedMessageBroadcaster().BroadcastMessage({old, rate});
}

// Samples per frame at 44100 Hz, for a rate in 16.16 fixed point, rounded to a multiple of 8. At
// 24 frames a second the rate is 1572864, q is 3676 and its half 1838; adding 4 and clearing the
// low three bits gives 1840. A rate of zero, or one so small that q needs more than 32 bits, gives
// INT32_MIN.
int32_t CSketchDocStage::GetFrameDelay44() const
{
    const int64_t r = m_frameRate;
    if (r == 0)
        return INT32_MIN;
    const uint64_t q = (uint64_t(44100) << 17) / static_cast<uint64_t>(r < 0 ? -r : r) + 1;
    if (q >= (uint64_t(1) << 32))
        return INT32_MIN;
    int64_t d = static_cast<int64_t>(q >> 1);
    if (r < 0)
        d = -d;
    return static_cast<int32_t>((d + 4) & ~int64_t(7));
}

void CSketchDoc::ToggleGrid()
{
    // A stored type other than 0 or 3 also goes to 0, so the first call hides a partly active
    // grid. Like the guide switches below, this redraws the view without marking the document
    // modified.
    m_paperType = m_paperType == 0 ? 3 : 0;
    m_invalidateView.BroadcastMessage(InvalidateViewMessage{});
}

void CSketchDoc::ToggleGuides()
{
    m_guidesVisible = !m_guidesVisible;
    m_invalidateView.BroadcastMessage(InvalidateViewMessage{});
}

void CSketchDoc::ToggleGuidesLock()
{
    m_guidesLocked = !m_guidesLocked;
    m_invalidateView.BroadcastMessage(InvalidateViewMessage{});
}

// The bit 0x40 does not go with ActionScript 3, so it is cleared for good when such a document is
// asked: 0xCD becomes 0x8D and the result is 8 instead of 12.
int CSketchDoc::GetPlayOptions()
{
    if ((m_displayFlags & 0x40) && GetASVersion() == 3)
        m_displayFlags = static_cast<uint8_t>(m_displayFlags & ~0x40);
    return m_displayFlags >> 4;
}

namespace {

// Divides into 16.16 fixed point, rounded to nearest: 300 by 200 gives 196608 after the shift and
// division, and 98304 after halving, which is 1.5. The work is done on magnitudes in 64 bits, so
// both signs round alike and INT32_MIN can be negated. Results out of range, and a zero divisor,
// give the largest or smallest int32_t.
int32_t FixedDivRounded(int32_t a, int32_t b)
{
    if (b == 0)
        return (a < 0) ? INT32_MIN : INT32_MAX;
    const bool negative = (a < 0) != (b < 0);
    const uint64_t ua = static_cast<uint64_t>(a < 0 ? -int64_t(a) : int64_t(a));
    const uint64_t ub = static_cast<uint64_t>(b < 0 ? -int64_t(b) : int64_t(b));
    const uint64_t q = (((ua << 17) / ub) + 1) >> 1;
    if (q > 0x7FFFFFFFu)
        return negative ? INT32_MIN : INT32_MAX;
    return negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

// Adding 0x8000, half of the 65536 that is shifted away, turns the cut into rounding. The product
// is formed in 64 bits, as two int32_t factors can exceed 32.
int32_t FixedMulRounded(int32_t a, int32_t b)
{
    return static_cast<int32_t>((int64_t(a) * int64_t(b) + 0x8000) >> 16);
}

}  // namespace

void CSketchDocStage::SnapToGrid(SPOINT& point) const
{
    if (m_paperType & 1)
        point.x = m_paperBounds.xmin +
                  FixedMulRounded(m_gridSpacingX, FixedDivRounded(point.x - m_paperBounds.xmin, m_gridSpacingX));
    if (m_paperType & 2)
        point.y = m_paperBounds.ymin +
                  FixedMulRounded(m_gridSpacingY, FixedDivRounded(point.y - m_paperBounds.ymin, m_gridSpacingY));
}

// ---------------------------------------------------------------------------
// Swatches

void CSketchDoc::InitColorList()
{
    CString path = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig);
    if (!path.IsEmpty()) {
        path += u"Default Swatch Colors.clr";
        CFile file;
        if (SketchUtilities::FileExists(path) && file.Open(path, CFile::modeRead)) {
            bool refused = false;
            try {
                // The archive finds the lists' classes by name: registered
                // here, since no list may have been read or written yet.
                ColorManagementRegisterClasses();
                CArchive ar(&file, CArchive::load, 4096);
                auto* colours = dynamic_cast<CColorList*>(ar.ReadObject(RUNTIME_CLASS(CColorList)));
                if (colours && !m_colorList) {
                    m_colorList = colours;
                    CColorList* fills = nullptr;
                    // A file holding just the colours is still accepted: if the second record
                    // fails to load, the colours are kept and the fills come from the built-in
                    // list.
                    try {
                        fills = dynamic_cast<CColorList*>(ar.ReadObject(RUNTIME_CLASS(CColorList)));
                    } catch (const CException&) {
                    }
                    if (fills == colours) {
                        // The second record names the first again: one list
                        // cannot serve as both, so the file is refused.
                        m_colorList = nullptr;
                        delete colours;
                        refused = true;
                    } else if (fills) {
                        delete m_specialFillList;
                        m_specialFillList = fills;
                    } else if (!m_specialFillList) {
                        m_specialFillList = new CColorList(*CColorList::DefaultSpecialFillList());
                    }
                } else {
                    // Reached when the record is not a colour list or the document already has
                    // one. The list it has is kept, and deleting null does nothing.
                    delete colours;
                }
                ar.Close();
            } catch (const CException&) {
            }
            file.Close();
            if (refused)
                SketchUtilities::DisplayMessageBox("$$$/IDS_DAMAGED_DEFAULT_SWATCHES=The default swatch file "
                                                   "\"Default Swatch Colors.clr\" is damaged; the built-in "
                                                   "swatches are used.",
                                                   alertstyle::kIconWarning, false);
            // With no file, an unreadable one or a refused one there is no colour list yet, and
            // the built-in swatches below take over.
            if (m_colorList)
                return;
        }
    }
    // Copies are made because the document deletes its lists, while the built-in ones are shared.
    if (!m_colorList)
        m_colorList = new CColorList(*CColorList::DefaultColorList());
    if (!m_specialFillList)
        m_specialFillList = new CColorList(*CColorList::DefaultSpecialFillList());
}

// ---------------------------------------------------------------------------
// Other data

const CString& CSketchDoc::GetDefaultFontName()
{
    // A flag records that the name was taken, so the default style is asked once, even if it gives
    // an empty name.
    if (!m_defaultFontTaken) {
        m_defaultFontTaken = true;
        CTextStyle style;
        style.SetDefault(true);
        m_defaultFontName = style.GetFontName();
    }
    return m_defaultFontName;
}

// ---------------------------------------------------------------------------
// Temporary folder, fixed-double cache, deletion lists and the lock

CString CSketchDoc::GetXksTempFolder()
{
    // The folder is made on the first request and its path, ending in a slash, is remembered. If
    // it cannot be made, the empty path is returned and the next call tries again.
    if (!m_xksTempFolder.IsEmpty())
        return m_xksTempFolder;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base && *base) ? base : "/tmp";
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "tmp" + std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this))) + "XXXXXX";
    // mkdtemp writes the final name over the six X characters, so it needs a writable buffer with
    // a closing zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return m_xksTempFolder;
    m_xksTempFolder = CString::FromUtf8(std::string(buffer.data()) + "/");
    return m_xksTempFolder;
}

// Returns the double that was read for this fixed value, if one is remembered, so a number is
// written back as it came in. Reading 0.1 gives the fixed value 6553, which by division alone
// would come back as about 0.09999; the map gives 0.1.
double CSketchDoc::GetXKSDoubleForFixed(int32_t value)
{
    auto it = m_numericMap.find(value);
    if (it != m_numericMap.end())
        return it->second;
    const double d = value / 65536.0;
    m_numericMap.emplace(value, d);
    return d;
}

// Converts to 16.16 fixed point by cutting toward zero: 0.1 is 6553.6 and becomes 6553. NaN
// becomes 0 and values out of range go to the nearest limit, because converting them directly is
// undefined.
int32_t CSketchDoc::GetFixedForXKSDouble(double value)
{
    const double scaled = 65536.0 * value;
    int32_t v = 0;
    if (std::isnan(scaled))
        v = 0;
    else if (scaled >= 2147483647.0)
        v = INT32_MAX;
    else if (scaled <= -2147483648.0)
        v = INT32_MIN;
    else
        v = static_cast<int32_t>(scaled);
    // While a clip context exists the number is converted but not remembered.
    if (theClipContext)
        return v;
    // An entry already there stays, so the first double read for a fixed value wins: after 0.1,
    // reading 0.099995 also gives 6553 and leaves 0.1 in the map.
    m_numericMap.emplace(v, value);
    return v;
}

namespace {

bool SameIgnoringCase(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) == 0;
}

// Names are matched without regard to case, so "Star.png" and "star.PNG" make one entry, in the
// spelling queued first. Adding a queued name or removing an absent one changes nothing, and
// neither does a null or empty name.
void QueueOrUnqueue(std::vector<CString>& list, bool add, const char16_t* name)
{
    if (!name || !*name)
        return;
    const CString text(name);
    auto it = std::find_if(list.begin(), list.end(), [&](const CString& e) { return SameIgnoringCase(e, text); });
    if (add && it == list.end())
        list.push_back(text);
    else if (!add && it != list.end())
        list.erase(it);
}

}  // namespace

// Passing false for `add` takes a deletion back, for instance when an item returns before the
// save. The asset and the item path are handled separately, so either may be null or empty.
void CSketchDoc::DeleteXKSAssetsOnNextSave(bool add, const char16_t* assetName, const char16_t* itemPath,
                                           CLibraryItem*)
{
    QueueOrUnqueue(m_assetsToDelete, add, assetName);
    QueueOrUnqueue(m_itemsToDelete, add, itemPath);
}

bool CSketchDoc::IsXKSAssetQueuedForDeletion(const char16_t* assetName) const
{
    if (!assetName || !*assetName)
        return false;
    const CString name(assetName);
    return std::any_of(m_assetsToDelete.begin(), m_assetsToDelete.end(),
                       [&](const CString& queued) { return SameIgnoringCase(queued, name); });
}

// Keeps the folders in descending order without regard to case, which puts a folder's subfolders
// ahead of it. With "b/" and "a/" queued, adding "a/x" gives "b/", "a/x/", "a/". The closing slash
// is added first, so "a" and "a/" count as the same folder.
void CSketchDoc::DeleteXKSFolderOnNextSave(bool add, const char16_t* folderPath)
{
    if (!folderPath || !*folderPath)
        return;
    CString path(folderPath);
    if (path.Str().back() != u'/')
        path += u"/";
    for (auto it = m_foldersToDelete.begin(); it != m_foldersToDelete.end(); ++it) {
        const int order = it->CompareNoCase(path);
        // Entries that sort after the new path are passed over. The first one that does not is
        // either the same folder or the place to insert, so the search ends there.
        if (order > 0)
            continue;
        if (order == 0) {
            if (!add)
                m_foldersToDelete.erase(it);
            return;
        }
        if (add)
            m_foldersToDelete.insert(it, path);
        return;
    }
    if (add)
        m_foldersToDelete.push_back(path);
}

// The new lock is taken before the old one is given up, so a failed attempt leaves the present
// lock in place. The result then tells whether the document still holds a lock.
bool CSketchDoc::LockXKSFile(const char16_t* path)
{
    const int fd = LockDocumentFile(path ? CString(path) : CString());
    if (fd < 0)
        return m_xksLock >= 0;
    UnlockXKSFile();
    m_xksLock = fd;
    return true;
}

bool CSketchDoc::UnlockXKSFile()
{
    if (m_xksLock >= 0) {
        UnlockDocumentFile(m_xksLock);
        // The value -1 stands for no lock, so a repeated call, as from the destructor after
        // closing, does not release the descriptor again.
        m_xksLock = -1;
    }
    return true;
}

// The document takes ownership and deletes the data it replaces. Setting the same pointer again
// must not delete it, hence the test; null simply clears the data.
void CSketchDoc::SetPersistentData(CPersistentData* data)
{
    if (data != m_persistentData)
        delete m_persistentData;
    m_persistentData = data;
}
