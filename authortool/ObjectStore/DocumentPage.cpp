/*
 * Keeps one scene or library symbol of a document: its place in the page list, its name and date,
 * its content in memory and the steps that edit it. AddRef reads the content through the model
 * when needed, and Release lets Flush write it out and free it, so callers pair the two around any
 * use of the content. An edit runs from BeginTransaction to EndTransaction or AbortTransaction,
 * with m_depth counting nested edits so that the outermost one closes the step. The open step is
 * held in CUndoTransaction::theUndo, shared by all pages, which is why one page's edit may join or
 * suspend another's. Undo and Redo apply a step inside a new transaction, whose records fill the
 * opposite list.
 */
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ksadocmodel/messaging/src/Messages.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPageUndo.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItemSourceInfo.h"
#include "ObjectStore/LibraryDocument.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"

IMPLEMENT_SERIAL(CDocumentPage, CKestoObject, 1)

bool CDocumentPage::suppressIncrementModTime = false;
// Becomes 1 when a read fails, and AddRef does not set it back after a good read. A caller that
// wants to judge one load has to clear it first.
int CDocumentPage::g_lastAddRefErr = 0;

namespace {

// Counts the UpdateHold objects alive, so holds may nest; the held pages are worked off when the
// count returns to 0.
int updateHolds = 0;
// The pages whose steps ended under a hold, each once.
std::vector<CDocumentPage*> heldPages;

} // namespace

namespace {

// Load state shared by all pages (loading a page loads the symbols it uses).
int g_loadDepth = 0;
// Set by a failed read and cleared by the outermost AddRef. While it is set, a nested load that
// fails for another reason is not tried a second time.
int g_loadError = 0;
// A page failed in this load that the user has not been told of yet.
bool g_untoldDamage = false;

// The default text follows the equals sign within the key itself, so the key and its wording are
// edited as one string.
constexpr const char* kLoadFailedKey =
    "$$$/IDS_LOADPAGE_MEM=Could not open this scene or item, possibly due to a damaged file or not enough "
    "available memory.";

// Restores a value when the scope ends, also on exceptions.
template <class T>
class ScopedValue
{
public:
    // The old value is copied in the initializer list, before the body overwrites the variable.
    // The new value is passed by value, so an expression such as depth + 1 is worked out from the
    // old one.
    ScopedValue(T& variable, T value) : m_variable(variable), m_saved(variable) { m_variable = value; }
    ~ScopedValue() { m_variable = m_saved; }
    // A copy would restore the variable twice, the second time perhaps over a newer value, so
    // copying is ruled out.
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_variable;
    T m_saved;
};

CString Localized(const char* key)
{
    return CString(LoadLocalizedText(key));
}

// Puts the number into slot 0, which @0 in the key stands for; the other nine slots stay null.
// With number 3, "Scene @0" becomes "Scene 3". The slots hold pointers, so the text must live
// until the replacement is done.
CString NumberedName(const char* key, unsigned number)
{
    CString value;
    value.Format(u"%u", number);
    const std::u16string text = value.Str();
    const std::u16string* values[10] = {&text};
    return CString(ReplacePlaceholders(LoadLocalizedText(key), values));
}

// Makes the transaction the newest of a list. The model's head pointer is not touched here: the
// caller has to store the transaction there itself. A null head starts a new list.
void PushTransaction(CUndoTransaction* transaction, CUndoTransaction* head)
{
    transaction->m_older = head;
    transaction->m_newer = nullptr;
    if (head)
        head->m_newer = transaction;
}

// Unlinks the head of a list; returns the new head.
CUndoTransaction* Unlink(CUndoTransaction* head)
{
    CUndoTransaction* older = head->m_older;
    if (older)
        older->m_newer = nullptr;
    // Both links are cleared, so the step can be applied, pushed elsewhere or deleted without
    // reaching back into the list it left.
    head->m_older = nullptr;
    head->m_newer = nullptr;
    return older;
}

} // namespace

CDocumentPage::CDocumentPage(CDocumentModel* doc) : m_modTime(std::time(nullptr))
{
    InstallUndoPageProcs();
    SetDocument(doc);
    SyncLibraryKind();
    // This symbol object has the page itself as its library item. Its fields carry the page's
    // class name and component data, which ReloadClassPropertiesAS3 and the library kind and icon
    // read.
    m_propertySymbol.SetLibraryItem(this, this, nullptr);
}

// Has the component compiler describe the page's class as XML and stores the result. With no
// compiler, a refusal, an empty result or an exception it returns false and the properties held
// before stay in place.
bool CDocumentPage::ReloadClassPropertiesAS3()
{
    IComponentCompiler* compiler = GetComponentCompiler();
    if (!compiler)
        return false;
    std::string xml;
    try {
        if (!compiler->GenerateClassXML(GetSketchDoc(), m_propertySymbol.m_actionScriptClass, xml) || xml.empty())
            return false;
    } catch (...) {
        return false;
    }
    m_propertySymbol.m_xmlProps = CString::FromUtf8(xml);
    return true;
}

// Derives the library's view of the page from its number and type: number 0 means a scene, and a
// page that is not a symbol gets type -1. It has to run again after each change of m_pageType, as
// SetSymbolType and the undo record do.
void CDocumentPage::SyncLibraryKind()
{
    m_isScene = m_symbolNumber == 0;
    SetLibrarySymbolType(IsSymbol() ? m_pageType : -1);
}

// Gives an empty path when the item has no source info, so the caller need not clear its string
// first.
void CDocumentPage::GetSourceFilePath(CString& path) const
{
    const CLibraryItemSourceInfo* info = m_linkage.GetSourceInfo();
    path = info ? info->GetFilePath() : CString();
}

// Takes the page out of its list but leaves it attached to its document, so that it can be linked
// in again elsewhere, as the undo record does to restore the scene order.
void CDocumentPage::Orphan()
{
    if (m_model) {
        // The document's first-page and first-symbol pointers move on while m_nextPage is still
        // valid; after the links are cleared the rest of the list could not be found from here.
        if (m_model->GetFirstPage() == this)
            m_model->SetFirstPage(m_nextPage);
        if (m_model->GetFirstSymbol() == this)
            m_model->SetFirstSymbol(m_nextPage);
    }
    if (m_prevPage)
        m_prevPage->m_nextPage = m_nextPage;
    if (m_nextPage)
        m_nextPage->m_prevPage = m_prevPage;
    m_prevPage = nullptr;
    m_nextPage = nullptr;
}

void CDocumentPage::Delete()
{
    if (CDocumentModel* doc = m_model) {
        // Listeners are told while the page is still linked and has its content. The first page
        // sent along may therefore be this very page.
        doc->GetPageDeletedBroadcaster().BroadcastMessage(DocumentPageDeletedMessage{this, doc->GetFirstPage()});
        if (doc->GetCurrentPage() == this)
            doc->SetCurrentPage(nullptr);
        if (IsSymbol())
            doc->UpdateSymbols();
        else
            doc->UpdatePages();
    }
    CLibraryItem::Delete();
}

// Ends the page's life: the content goes first, then the list links, then the document, and last
// the object. The page must have been made with new, and no member may be touched after the call.
// A temporary page goes without marking the document modified or telling the listeners.
void CDocumentPage::Destroy()
{
    CDocumentModel* doc = m_model;
    // Copied now because SetDocument(nullptr) and the deletion below end the page's tie to its
    // application document.
    CSketchDoc* const application = m_doc;
    if (doc && !m_temporary)
        doc->SetModifiedFlag(true, true);
    DeleteContent();
    Orphan();
    if (doc && !m_temporary) {
        if (IsSymbol())
            doc->UpdateSymbols();
        else
            doc->UpdatePages();
        ksadocmodel::messaging::GetDocPageDeletedMessageBroadcaster().BroadcastMessage({application});
    }
    SetDocument(nullptr);
    delete this;
}

CDocumentPage::~CDocumentPage()
{
    // A page may be destroyed while an update hold is alive; the hold would otherwise visit a
    // freed page when it ends.
    std::erase(heldPages, this);
    GraphicEffectInstance::DeleteBitmapObject(m_bitmapObject, m_model);
    m_bitmapObject = nullptr;
    DeleteContent();
    // Instances placed in pages that outlive this one (a document deletes its
    // pages in list order, a symbol before the symbols placing it) let go of
    // it here, so that none keeps, and later unlists itself from, a freed
    // page.
    for (CPicSymbol* instance = m_firstInstance; instance;) {
        // The next instance is read before the links are cleared, since clearing them cuts the
        // chain being walked.
        CPicSymbol* next = instance->m_nextInstance;
        instance->m_nextInstance = nullptr;
        instance->m_prevInstance = nullptr;
        // An instance that already refers to another page keeps that link; the link is dropped
        // where it still names this page.
        if (instance->GetLibraryPage() == this)
            instance->SetLibraryPageLink(nullptr);
        instance = next;
    }
    m_firstInstance = nullptr;
    ksadocmodel::messaging::GetDocPageDestructedMessageBroadcaster().BroadcastMessage({m_doc});
}

void CDocumentPage::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCDocumentPage(this);
}

void CDocumentPage::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCDocumentPage(this);
}

// Attaches the content and makes the page its owner. Content held before is not freed here, so a
// caller replacing it has to run DeleteContent first. Null is allowed and just empties the
// pointer.
void CDocumentPage::SetContent(CPicPage* content)
{
    m_content = content;
    if (content)
        content->SetOwner(this);
}

// ---------------------------------------------------------------------------
// Names and kinds

void CDocumentPage::SetLabel(const char16_t* name)
{
    // Giving the same name again leaves the date, the modified flags and the referring symbols
    // alone.
    if (m_name.Compare(name) == 0)
        return;
    if (m_model) {
        // The cache and the symbols that refer by path are handled while m_name still holds the
        // old name; the assignment below must stay after them.
        if (CLibraryController* controller = GetLibraryController(m_model))
            controller->RenameInCache(this, CString(name));
        // Symbols that refer to this one by its path are written again.
        if (IsSymbol())
            m_model->DirtySymbolReferencesFromSymDependCache(this);
    }
    m_name = name;
    AssumeNewIdentity();
    if (m_model) {
        if (IsSymbol())
            m_model->UpdateSymbols();
        else
            m_model->UpdatePages();
    }
    SetModDateForLibrary(CTime(std::time(nullptr)));
}

// Changes the type with the library's view of it, the lists and the date. No undo record is made
// here: a caller that wants the change undone has to call SaveUndo first, while the old type is
// still in place.
void CDocumentPage::SetSymbolType(int type)
{
    if (type == m_pageType)
        return;
    m_pageType = static_cast<uint8_t>(type);
    SyncLibraryKind();
    if (m_model) {
        if (IsSymbol())
            m_model->UpdateSymbols();
        else
            m_model->UpdatePages();
    }
    SetModDateForLibrary(CTime(std::time(nullptr)));
}

// Names the page's kind for the library. The order of the tests decides for a movie clip with
// several traits: component comes before Plyx component, that before sprite, and a plain movie
// clip is what remains.
void CDocumentPage::GetKindForLibrary(CString& kind, bool plain)
{
    const char* key = nullptr;
    if (m_pageType == kScreen)
        key = "$$$/IDS_SCREEN=Screen";
    else if (m_pageType == kMovieClip && m_propertySymbol.IsSmart())
        key = "$$$/IDS_COMPONENT_INFO=Component";
    else if (m_pageType == kMovieClip && m_plyxComponent)
        key = "$$$/IDS_PLYX_COMPONENT_INFO=Plyx Component";
    else if (m_pageType == kMovieClip && m_spriteSubclass)
        key = "$$$/IDS_SPRITE_SYMBOL_INFO=Sprite";
    else if (m_pageType == kMovieClip)
        key = "$$$/IDS_ANIMATION_INFO=Movie Clip";
    else if (m_pageType == kButton)
        key = "$$$/IDS_BUTTON_INFO_WIN=Button";
    else
        key = "$$$/IDS_GRAPHIC_INFO=Graphic";
    if (plain) {
        // Takes the untranslated text from the key itself: "$$$/IDS_SCREEN=Screen" gives "Screen".
        // Each key above must therefore contain an equals sign, or the search returns null.
        const char* text = std::strchr(key, '=');
        kind = CString(text + 1);
    } else {
        kind = Localized(key);
    }
}

// Picks the library icon with the same precedence among movie clips as GetKindForLibrary; the two
// have to be changed together. A component's own icons start at 16, so a custom icon id of 2 gives
// 18.
int CDocumentPage::GetBitmapIndexForLibrary()
{
    switch (m_pageType) {
    case kButton:
        return 3;
    case kMovieClip:
        if (m_propertySymbol.IsSmart())
            return m_propertySymbol.m_customIconID + 16;
        if (m_plyxComponent)
            return 14;
        if (m_spriteSubclass)
            return 15;
        return 4;
    default:
        return 1;
    }
}

// Judges by content in memory: a page that is not loaded counts as not playable, so a caller that
// needs the true answer holds a reference first.
bool CDocumentPage::IsPlayable()
{
    return m_pageType <= kMovieClip && m_content && m_content->GetNumFrames(true) > 1;
}

CTime CDocumentPage::GetModDateForLibrary()
{
    if (m_modDatePending) {
        // Cleared before the load, so that a request for the date made during the load does not
        // start another one, and the load is tried once however it ends.
        m_modDatePending = false;
        AddRef();
        // Read between AddRef and Release, because loading the page may set the stored date.
        const time_t time = m_modTime;
        Release();
        return CTime(time);
    }
    return CTime(m_modTime);
}

// Besides the date this marks both the page and its document as modified, so it is for edits and
// not for filling in a date while reading.
void CDocumentPage::SetModDateForLibrary(const CTime& time)
{
    m_modTime = static_cast<time_t>(time.GetTime());
    m_modified = true;
    BroadcastUsageChange();
    if (m_model)
        m_model->SetModifiedFlag(true, true);
}

// Finds the marks kept for a view, or starts an entry for a view not seen before. The entry found
// moves to the front, so the view used last is found first.
CDocumentPage::ViewMarks& CDocumentPage::Marks(CSketchView* view)
{
    for (auto it = m_marks.begin(); it != m_marks.end(); ++it) {
        if (it->view == view) {
            // Splicing relinks the list node without copying it, so references to entries handed
            // out earlier stay valid.
            m_marks.splice(m_marks.begin(), m_marks, it);
            return m_marks.front();
        }
    }
    m_marks.push_front(ViewMarks{view});
    return m_marks.front();
}

// ---------------------------------------------------------------------------
// Content queries

bool CDocumentPage::IsEmpty() const
{
    // Content that is not loaded is reported as empty as well; the answer says something about the
    // stored page only while a reference is held.
    if (!m_content)
        return true;
    for (CPicObj* row = m_content->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        // Children of the content that are not layers are passed over. One object in any frame of
        // any layer is enough to end the search.
        if (!layer)
            continue;
        for (CPicObj* f = layer->FindFrame(0); f; f = f->GetNext())
            if (f->GetFirstChild())
                return false;
    }
    return true;
}

// Looks for a second frame object on some layer instead of asking for a frame count as IsPlayable
// does. Content that is not loaded gives false.
bool CDocumentPage::IsMultiFrame() const
{
    if (!m_content)
        return false;
    for (CPicObj* row = m_content->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        CPicFrame* first = layer ? layer->FindFrame(0) : nullptr;
        if (first && first->GetNext())
            return true;
    }
    return false;
}

// Returns how often a preview is to be halved; 0 means full size, which holds for empty bounds and
// for up to 19999 units each way. The height counts for that limit, and the level itself follows
// from the width.
int CDocumentPage::PreviewReductionLevel(const SRECT& bounds)
{
    if (RectIsEmpty(&bounds))
        return 0;
    // Widened to 64 bits before subtracting, since the difference of two 32-bit edges may not fit
    // in 32 bits.
    const int64_t width = int64_t{bounds.xmax} - bounds.xmin;
    const int64_t height = int64_t{bounds.ymax} - bounds.ymin;
    if (width <= 19999 && height <= 19999)
        return 0;
    int level = 0;
    int64_t pixels = width / 20;
    for (;;) {
        ++level;
        // Tested before the halving, so the pass that finds 2001 or less still counts. A width of
        // 100000 starts at 5000 and goes to 2500, then 1250, which ends the loop at level 3; a
        // width of 40000 starts at 2000 and gives level 1.
        const bool last = pixels <= 2001;
        pixels /= 2;
        if (last)
            break;
    }
    return level;
}

// ---------------------------------------------------------------------------
// Creation and content lifetime

void CDocumentPage::CreateEmpty(CDocumentModel* doc, bool symbol)
{
    SetSketchDoc(doc);
    const auto seconds = static_cast<unsigned>(std::time(nullptr));
    if (doc) {
        // A reference into the document, so the increment below also advances the document's own
        // counter. Scenes and symbols are numbered apart, and numbers are not taken back when a
        // page goes.
        uint16_t& counter = symbol ? doc->NextSymbolNumber() : doc->NextSceneNumber();
        const unsigned number = counter++;
        if (symbol) {
            SetSymbolNumber(number);
            // The stream name joins the number with the second of creation, and its first letter
            // keeps symbols and scenes apart. The display name can change later without affecting
            // it.
            m_streamName.Format(u"S %u %u", number, seconds);
            m_name = NumberedName("$$$/IDS_DOC_SYMBOL_S55=Symbol @0", number);
        } else {
            m_streamName.Format(u"P %u %u", number, seconds);
            m_name = NumberedName("$$$/IDS_DOC_PAGE=Scene @0", number);
        }
    }
    // The new page starts out referenced, so Flush leaves it alone until its creator calls
    // Release. Without a document the page still gets this reference but no number, name or
    // stream.
    ++m_refCount;
    m_modified = true;
}

void CDocumentPage::Create(CDocumentModel* doc, bool symbol)
{
    CreateEmpty(doc, symbol);
    // Building the first layer is part of making the page and not an edit: with no step open,
    // nothing done here is recorded into a step the caller may have running.
    ScopedValue<CUndoTransaction*> noUndo(CUndoTransaction::theUndo, nullptr);
    auto* content = new CPicPage;
    SetContent(content);
    auto* layer = new CPicLayer;
    CString name;
    // Uses the content's own layer counter and advances it, so the next layer made gets a fresh
    // number.
    name.Format(u"%s %d", Localized("$$$/IDS_LAYER=Layer"), content->NextLayerID()++);
    layer->SetName(name, true);
    content->AddChild(layer);
    layer->Create();
    layer->SetCurrent();
}

void CDocumentPage::ReportLoadFailure()
{
    g_loadError = 1;
    g_lastAddRefErr = 1;
    // Each page raises the message once: the exchange marks it as told and yields whether it was
    // already. A later successful read resets the mark, so a new failure of that page is reported
    // again.
    if (!std::exchange(m_damageTold, true))
        g_untoldDamage = true;
}

// Prefers a symbol's library path, which tells apart symbols of the same name in different
// folders, and falls back to the plain name.
CString CDocumentPage::GetNameForMessages() const
{
    if (IsSymbol()) {
        CString path;
        GetLibraryPath(path);
        if (!path.IsEmpty())
            return path;
    }
    return m_name;
}

// Shows the message and nothing more; giving up the save is left to the caller.
void CDocumentPage::ReportDamagedContentSave() const
{
    const std::u16string text = GetNameForMessages().Str();
    const std::u16string* values[10] = {&text};
    const std::u16string message = ReplacePlaceholders(
        LoadLocalizedText("$$$/IDS_SAVE_DAMAGED_PAGE=The document was not saved: the scene or item ^Q@0^Q could not "
                          "be read when the document was opened, and saving would replace it with what is shown "
                          "now.^n^nThe file on disk was left as it was."),
        values);
    SketchUtilities::DisplayMessageBox(message.c_str(), alertstyle::kIconWarning, false);
}

// Takes a reference and makes sure the content is in memory, reading it if necessary. The count
// rises even when the read fails, so each call needs its Release. After a failure the page has no
// content and m_contentDamaged is set, so callers still have to test m_content.
void CDocumentPage::AddRef()
{
    ++m_refCount;
    // Content in memory is enough, unless the page is marked for delayed loading from an include
    // file; then it is read again even though content is present.
    if (m_content && (!m_delayLoad || m_includeHref.IsEmpty())) {
        if (m_needsUpdate && (!m_model || m_model->WantsImmediateUpdates())) {
            // Cleared before the recompute, so that an AddRef coming from within it does not start
            // it again.
            m_needsUpdate = false;
            m_content->Resolve();
            m_content->CalcUpdate(nullptr);
        }
        return;
    }
    if (!m_model)
        return;

    // Reading builds objects just as editing does. With no open step and no current page, none of
    // that is recorded into the user's step, and both values come back when the scope ends.
    ScopedValue<CUndoTransaction*> noUndo(CUndoTransaction::theUndo, nullptr);
    ScopedValue<CDocumentPage*> noPage(CUndoTransaction::theCurrentPage, nullptr);
    // Tells nested loads from the outermost one: a page that loads its symbols reaches 2 or more,
    // and the message is left to the level at 1.
    ScopedValue<int> depth(g_loadDepth, g_loadDepth + 1);
    // The reason a failed read leaves (a read tried again after a failure
    // keeps the first one's); what the exception says when the reader left
    // none.
    auto damaged = [this](const CException& e) {
        MarkStoredContentUnread(e.GetErrorMessage());
        ReportLoadFailure();
    };
    // The inner block turns a failed read into state on the page. The outer one lets a
    // CUserException through to the caller and absorbs any other CException that escapes the
    // handling itself.
    try {
        try {
            m_model->ReadPage(this);
            m_contentDamaged = false;
            m_damageReason.Empty();
            m_damageTold = false;
        } catch (const CArchiveException& e) {
            // The stored page could not be read. It must not look like an
            // empty page that a save would write over the stored one.
            damaged(e);
        } catch (const CFileException& e) {
            damaged(e);
        } catch (const CUserException&) {
            throw;
        } catch (const CException&) {
            if (!g_loadError) {
                // Any other failure, such as a lack of memory, gets one more try after pages,
                // symbols and media that are not in use are flushed. This page holds the reference
                // taken above, so its own Flush would do nothing.
                m_model->FlushPages();
                m_model->FlushSymbols();
                m_model->FlushMedia();
                try {
                    m_model->ReadPage(this);
                    m_contentDamaged = false;
                    m_damageReason.Empty();
                    m_damageTold = false;
                } catch (const CException& e) {
                    damaged(e);
                }
            } else {
                // A read further down has already failed in this load, so flushing again is
                // skipped. The half-read content goes, and the flag keeps Flush from writing an
                // empty page over the stored one.
                DeleteContent();
                m_contentDamaged = true;
            }
        }
        // Once for a page that cannot be read, however often it is asked
        // for (every redraw of a view or preview that shows it asks).
        if (g_loadDepth == 1 && g_loadError) {
            // Cleared before the message box is shown, as redraws behind the box may load pages
            // and must start with no error pending.
            g_loadError = 0;
            if (std::exchange(g_untoldDamage, false))
                SketchUtilities::DisplayMessageBox(kLoadFailedKey, alertstyle::kOk, false);
        }
    } catch (const CUserException&) {
        // A cancelled load is not damage: the shared error state is reset for the next load and
        // the exception goes on to the caller.
        g_loadError = 0;
        g_untoldDamage = false;
        throw;
    } catch (const CException&) {
        g_loadError = 0;
        g_untoldDamage = false;
    }
}

// Drops a reference and offers the content for freeing. Flush itself checks that the count is 0,
// so a Release with other holders left frees nothing.
void CDocumentPage::Release()
{
    --m_refCount;
    if (!m_model || !m_model->KeepPagesLoaded())
        Flush();
}

// Records that the stored page is still there but could not be read. Flush refuses to write such a
// page, and BeginDocTransaction refuses to edit it.
void CDocumentPage::MarkStoredContentUnread(const CString& reason)
{
    DeleteContent();
    m_contentDamaged = true;
    // The first reason is the one worth keeping; a later attempt may fail merely as a consequence.
    // AddRef empties it after a successful read.
    if (m_damageReason.IsEmpty())
        m_damageReason = reason;
}

void CDocumentPage::DeleteContent()
{
    if (!m_content)
        return;
    CPicPage* content = m_content;
    // The pointer is cleared and the owner detached before the deletion, so that code run by the
    // content's destructors finds a page without content and cannot reach half-deleted objects
    // through it.
    m_content = nullptr;
    content->SetOwner(nullptr);
    CDocumentModel* const previous = CPicObj::sDeleteContext;
    // Deleted objects find their document through this shared value. The previous one is put back
    // because a deletion may run inside another.
    CPicObj::sDeleteContext = m_model;
    delete content;
    CPicObj::sDeleteContext = previous;
    if (!m_includeHref.IsEmpty())
        m_delayLoad = true;
}

// Frees the content of an unreferenced page, writing it first if it was modified. Where writing is
// impossible the content stays, since memory then holds the one copy of the edits.
void CDocumentPage::Flush()
{
    if (m_refCount != 0 || !m_content)
        return;
    const bool folderFormat = m_model && m_model->IsFolderFormat();
    // In the folder format scenes stay in memory. A symbol goes only if it is unmodified and has
    // an include file to be read from again, which the tests below check.
    if (folderFormat && !IsSymbol())
        return;
    if (m_modified) {
        if (folderFormat || !m_model || m_model->IsReadOnly())
            return;
        // A page whose stored content could not be read keeps its content in
        // memory rather than replace the stored page.
        if (m_contentDamaged)
            return;
        m_model->WritePage(this);
        DeleteContent();
        return;
    }
    if (folderFormat && m_includeHref.IsEmpty())
        return;
    DeleteContent();
}

// Unlike Flush, this asks neither for the reference count nor for the modified flag: unsaved
// changes in the content are lost, so the caller must have settled both.
void CDocumentPage::FreeContents()
{
    DeleteContent();
}

// Loads the page for the side effect of loading the symbols placed on it. The page's own content
// may be freed again at once if the document does not keep pages loaded.
void CDocumentPage::PreLoadInstances()
{
    AddRef();
    Release();
}

// ---------------------------------------------------------------------------
// Transactions

int CDocumentPage::BeginTransaction(int type, const TransactionDescriptor& descriptor)
{
    if (m_temporary || !m_model || CUndoTransaction::m_undoDisabled)
        return -1;
    // Must come before the flags are set below: a step that turns out empty puts back the state
    // recorded here.
    if (m_depth == 0)
        RecordStateBeforeStep();
    if (descriptor.ModifiesDocument()) {
        m_modified = true;
        m_model->SetModifiedFlag(true, true);
    }
    // The stage player is kept from refreshing while the content is half changed; EndTransaction
    // and AbortTransaction allow it again.
    m_model->GetStagePlayerManager().AllowRefresh(false, false, false);
    return BeginDocTransaction(type, descriptor);
}

void CDocumentPage::EndTransaction(int)
{
    if (m_temporary || !m_model || CUndoTransaction::m_undoDisabled)
        return;
    EndDocTransaction();
    m_model->GetStagePlayerManager().AllowRefresh(true, true, true);
}

void CDocumentPage::AbortTransaction(CException* e)
{
    if (m_model)
        m_model->GetStagePlayerManager().AllowRefresh(true, true, true);
    AbortDocTransaction(e);
}

// Returns the newest record of the open step, to be handed to RollBackOpenStepTo later. Null is a
// valid mark too: it stands for a step with no records yet, and rolling back to it empties the
// step.
CUndoItem* CDocumentPage::OpenStepMark()
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    return open ? open->m_items : nullptr;
}

// Takes back part of the open step, the records made since the mark, and leaves the step open with
// the earlier ones. It returns false, with nothing changed, when no step with a page is open or
// the mark is not among its records.
bool CDocumentPage::RollBackOpenStepTo(CUndoItem* mark)
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    CDocumentPage* page = open ? open->GetPage() : nullptr;
    if (!page)
        return false;
    CUndoItem* last = nullptr;
    // The list runs from newest to oldest. With records C, B, A and mark A, the walk stops with
    // last at B; C and B are then cut off into taken, and the step keeps A.
    for (CUndoItem* item = open->m_items; item != mark; item = item->m_next) {
        if (!item)
            return false;
        last = item;
    }
    if (!last)
        return true;
    // The records since the mark leave the step and are replayed, newest
    // first, into a scratch record dropped at once (as a step's abort does).
    auto taken = std::make_unique<CUndoTransaction>(page);
    taken->m_items = open->m_items;
    last->m_next = nullptr;
    open->m_items = mark;
    ksadocmodel::messaging::PreApplyUndoRedoMessage pre{page, taken.get()};
    ksadocmodel::messaging::GetPreApplyUndoRedoMessageBroadcaster().BroadcastMessage(pre);
    {
        auto rollback = std::make_unique<CUndoTransaction>(page);
        // Applying records makes reverse records. They go into the scratch transaction, since in
        // the open step they would undo the roll-back later.
        CUndoTransaction::theUndo = rollback.get();
        try {
            taken->Apply();
        } catch (...) {
            // The shared pointer goes back to the open step before the exception destroys the
            // scratch transaction, which it would otherwise still point to.
            CUndoTransaction::theUndo = open;
            throw;
        }
        // No step is open during the recompute, so what it changes is recorded nowhere.
        CUndoTransaction::theUndo = nullptr;
        page->CollectUpdate();
        ScopedValue<CDocumentModel*> context(CPicObj::sDeleteContext, page->m_model);
        rollback.reset();
    }
    CUndoTransaction::theUndo = open;
    ksadocmodel::messaging::GetPostApplyUndoRedoMessageBroadcaster().BroadcastMessage({page, taken.get()});
    taken.reset();
    CPicObj::FreeLostList(true);
    if (page->m_model)
        page->m_model->GetPageChangedBroadcaster().BroadcastMessage({page});
    return true;
}

void CDocumentPage::Undo()
{
    if (m_temporary || !m_model)
        return;
    DocUndo();
}

void CDocumentPage::Redo()
{
    if (m_temporary || !m_model)
        return;
    DocRedo();
}

namespace {

// What the recompute at a step's end resets for the next step besides the
// areas it collects: the marks by which the page's layers and keyframes
// record themselves once per step (also of those whose change drew nothing,
// a script's, which the recompute passes over).
void ForgetStepUndoMarks(CPicPage* content)
{
    for (CPicObj* row = content ? content->GetFirstChild() : nullptr; row; row = row->GetNext()) {
        if (!row->IsPicLayer())
            continue;
        auto* layer = static_cast<CPicLayer*>(row);
        layer->ClearUndoSaved();
        for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext())
            if (key->IsPicFrame()) {
                auto* frame = static_cast<CPicFrame*>(key);
                frame->ClearUndoSaved();
                frame->undoSaved = false;
            }
    }
}

} // namespace

// Brings the content's derived state up to date after a step and resets the once-per-step undo
// marks, so that the next step records layers and keyframes afresh. A page without content is
// passed over.
void CDocumentPage::CollectUpdate()
{
    if (!m_content)
        return;
    m_content->Resolve();
    CPicUpdate update;
    m_content->CalcUpdate(&update);
    ForgetStepUndoMarks(m_content);
}

// Decides which step an edit goes into: the one already open at an outer level, a step it joins,
// the newest undo step if the two may merge, or a new one. Returns that step's id, or -1 if there
// is none.
int CDocumentPage::BeginDocTransaction(int type, const TransactionDescriptor& descriptor)
{
    if (m_temporary)
        return -1;
    // An edit of content that is not loaded (or that could not be read) has
    // nothing to act on.
    if ((!m_content && m_model->GetFirstPage() != this) || m_contentDamaged) {
        if (m_depth == 0)
            m_stepStateRecorded = false;  // no step begins
        // Thrown before m_depth is raised, so no level of this page is left open by the refusal.
        AfxThrowMemoryException();
    }

    CUndoTransaction* const open = CUndoTransaction::theUndo;
    // Covers a caller that starts here and not through BeginTransaction, which has already
    // recorded the state.
    if (m_depth == 0 && !m_stepStateRecorded)
        RecordStateBeforeStep();
    // An inner edit just counts its level; its descriptor is not used, and its records go into the
    // step the outer level opened.
    if (m_depth++ > 0) {
        if (type == kTransType261)
            m_type261 = true;
        return open ? open->m_id : -1;
    }

    TransactionDescriptor desc = descriptor;
    ++m_transactionCount;
    CUndoTransaction::theCurrentPage = this;
    m_currentEditType = desc.GetEditType();
    CPicObj::FreeLostList(false);
    m_type261 = type == kTransType261;

    // The level counts and must be ended, but no new transaction is made and theUndo stays as it
    // was.
    if (type == kTransNothing)
        return open ? open->m_id : -1;

    // A step open on no page's behalf (a library step or a Replace All,
    // which files itself): this page's edit is part of it, the edits of the
    // page it was opened on too (that page has no edit open of its own).
    if (open && open->GetPage() && (open->GetPage() == this || open->GetPage()->m_depth == 0) &&
        type != kTransUndo && type != kTransRedo) {
        // Remembered so that the end or abort of this edit leaves the step to its owner.
        m_joinedStep = open;
        // The page's date moves with the edit (the step's Undo, filed by its
        // owner, does not take it back).
        if ((type & kTransEdit) && TransactionDescriptor(m_currentEditType).ModifiesDocument()) {
            if (!suppressIncrementModTime)
                m_modTime = std::time(nullptr);
            BroadcastUsageChange();
        }
        return open->m_id;
    }

    // A transaction of another page is suspended while this page records.
    if (open && open->GetPage() && open->GetPage() != this) {
        desc.SetType(edittype::kModifyDocument);
        if (!m_deferredPage) {
            CDocumentPage* other = open->GetPage();
            // The descriptor is kept before it is overwritten on the next line; EndDocTransaction
            // opens the other page's step again with this copy.
            m_deferredDescriptor = std::make_unique<TransactionDescriptor>(open->m_descriptor);
            open->m_descriptor.SetType(edittype::kModifyDocument);
            other->SaveUndo();
            other->EndTransaction();
            m_deferredPage = other;
            // Ending the other page's step has cleared the current page, so it is set a second
            // time.
            CUndoTransaction::theCurrentPage = this;
        }
    }

    // A new edit may be folded into the newest undo step, so that one Undo takes back both. That
    // needs the same kind with its low byte set, an empty redo list and descriptors that agree.
    // The merged step adds no entry to m_undoTimes, which matches its single Undo.
    CUndoTransaction* head = m_model->GetCurrentUndo();
    if ((type & 0xFF) != 0 && (type & kTransEdit) != 0 && head && !m_model->GetCurrentRedo() &&
        head->m_kind == type &&
        (desc.IsSameType(head->m_descriptor) || head->m_descriptor.IsMergeable(desc)) &&
        !desc.MergeException(head->m_descriptor)) {
        CUndoTransaction::theUndo = head;
        head->m_descriptor.Merge(desc);
        ksadocmodel::messaging::GetMergeTransactionMessageBroadcaster().BroadcastMessage({this, head});
        return head->m_id;
    }

    auto* transaction = new CUndoTransaction(this);
    CUndoTransaction::theUndo = transaction;
    transaction->m_kind = type;
    // Older steps are trimmed before the new one is linked in; 100 is the limit passed when the
    // preference is not set.
    if (type & kTransEdit)
        m_model->FreeTransactions(kestoprocore::KSPreferences::GetProfileInt(u"Application", u"Undo Items", 100));

    // What an undo records while it applies is exactly what a redo needs, so its transaction goes
    // onto the redo list. A redo's transaction goes onto the undo list like an ordinary edit.
    if (type == kTransUndo) {
        PushTransaction(transaction, m_model->GetCurrentRedo());
        m_model->SetCurrentRedo(transaction);
    } else {
        if (desc.GetEditType() == edittype::kSelectionChange)
            if (CUndoTransaction* h = m_model->GetCurrentUndo())
                h->m_descriptor.Seal();
        PushTransaction(transaction, m_model->GetCurrentUndo());
        m_model->SetCurrentUndo(transaction);
        // Undo and redo shift the saved dates between the two lists in EndHistoryStep, so a date
        // is stored here for ordinary steps alone.
        if (type != kTransRedo)
            IncrementModTime();
    }
    transaction->m_descriptor = desc;
    if (desc.GetEditType() == edittype::kRedo)
        transaction->m_descriptor.SetHasBeenUndone();
    if (desc.GetEditType() == edittype::kSelectionChange)
        transaction->m_descriptor.Seal();
    // Sent last, when the transaction is linked in and its descriptor is complete, since listeners
    // receive the transaction itself.
    ksadocmodel::messaging::GetCreateTransactionMessageBroadcaster().BroadcastMessage({this, transaction});
    return transaction->m_id;
}

namespace {

std::uint64_t endedSteps = 0;
// Is 0 while no end is being told; numbers are handed out from 1, so 0 cannot be mistaken for a
// step.
std::uint64_t stepEndBeingTold = 0;

// Numbers a step's end while it tells the panels of its changes, and gives
// an end it interrupted its number back after.
class StepEndTelling {
public:
    // If end 5 is being told and a listener causes end 6, the value is 6 for that time and returns
    // to 5 afterwards. The count of ended steps does not go back.
    StepEndTelling() : m_outer(stepEndBeingTold) { stepEndBeingTold = ++endedSteps; }
    ~StepEndTelling() { stepEndBeingTold = m_outer; }
    StepEndTelling(const StepEndTelling&) = delete;
    StepEndTelling& operator=(const StepEndTelling&) = delete;

private:
    std::uint64_t m_outer;
};

} // namespace


CDocumentPage::UpdateHold::UpdateHold()
{
    ++updateHolds;
}

// The last hold to end collects the held pages, each under a new step-end number, and tells their
// listeners. Inner holds just lower the count.
CDocumentPage::UpdateHold::~UpdateHold()
{
    if (--updateHolds > 0)
        return;
    // The list is emptied before the loop, so a step that a listener ends meanwhile cannot alter
    // the vector being walked; with no hold left it is collected directly.
    const std::vector<CDocumentPage*> pages = std::exchange(heldPages, {});
    for (CDocumentPage* page : pages) {
        const StepEndTelling telling;
        page->CollectUpdate();
        if (page->m_model)
            page->m_model->GetPageChangedBroadcaster().BroadcastMessage({page});
    }
}

std::uint64_t CDocumentPage::EndedSteps()
{
    return endedSteps;
}

std::uint64_t CDocumentPage::StepEndBeingTold()
{
    return stepEndBeingTold;
}

// Closes one level, and at the outermost one collects the changes, tells the listeners and files
// or drops the step. A page suspended by this one is then started again.
void CDocumentPage::EndDocTransaction()
{
    if (m_temporary)
        return;
    // Sent while the level still counts and the step is still open, so listeners can add to it or
    // look at it.
    if (m_depth == 1)
        ksadocmodel::messaging::GetCompleteTransactionMessageBroadcaster().BroadcastMessage(
            {this, CUndoTransaction::theUndo});
    if (m_depth == 0) {
        if (m_deferredPage) {
            CDocumentPage* deferred = m_deferredPage;
            // Copied to a local and the members cleared before the other page begins, as its
            // transaction must not find a page still marked as suspended.
            const TransactionDescriptor descriptor = *m_deferredDescriptor;
            m_deferredDescriptor.reset();
            m_deferredPage = nullptr;
            deferred->BeginTransaction(kTransEdit, descriptor);
            deferred->SaveUndo();
        }
        return;
    }
    if (--m_depth > 0)
        return;

    {
        const StepEndTelling telling;
        // The first step a hold sees of a page still collects it whole:
        // what was changed before the hold (a shape's edit no step closed)
        // is closed there, as without a hold.
        const bool held = updateHolds > 0 && std::find(heldPages.begin(), heldPages.end(), this) != heldPages.end();
        if (!held) {
            CollectUpdate();
            if (updateHolds > 0)
                heldPages.push_back(this);
        } else {
            ForgetStepUndoMarks(m_content);
        }
        m_model->GetPageChangedBroadcaster().BroadcastMessage({this});
        if (m_selectionChangedPending) {
            // Cleared before the broadcast, so that a selection change caused by a listener is
            // noted for later and not wiped out.
            m_selectionChangedPending = false;
            ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster().BroadcastMessage({this, nullptr});
        }
        ksadocmodel::messaging::GetSelectionDirtyMessageBroadcaster().BroadcastMessage({this});
    }

    if (CUndoTransaction* joined = std::exchange(m_joinedStep, nullptr)) {
        // The step stays open for its owner, which files it.
        m_stepStateRecorded = false;
        if (TransactionDescriptor(m_currentEditType).ModifiesDocument()) {
            m_model->SetModifiedFlag(true, true);
            m_modified = true;
        }
        CUndoTransaction::theUndo = joined;
        CUndoTransaction::theCurrentPage = nullptr;
        CPicObj::FreeLostList(false);
        m_currentEditType = 0;
        return;
    }

    // The step is dropped only if it is the newest one and still open, of the plain edit kind,
    // without records, with nothing to redo and not on top of a phantom edit. In other cases even
    // an empty step stays in the list.
    CUndoTransaction* head = m_model->GetCurrentUndo();
    // An edit step that recorded nothing changed nothing: it is dropped, and
    // the document keeps the state it had before the step began.
    const bool dropped = head && head == CUndoTransaction::theUndo && head->m_kind == kTransEdit &&
                         head->IsEmpty() && !m_model->GetCurrentRedo() &&
                         !(head->m_older && head->m_older->m_descriptor.IsPhantomEdit());
    const bool recorded = std::exchange(m_stepStateRecorded, false);
    if (dropped && recorded) {
        // The flags go back only where they were clear before the step. If the document had been
        // modified earlier and the page had not, the page's flag is cleared and the document's
        // stays set.
        if (m_pageCleanBeforeStep)
            m_modified = false;
        if (m_documentCleanBeforeStep && m_model->IsModified())
            m_model->SetModifiedFlag(false, true);
    } else if (!dropped && TransactionDescriptor(m_currentEditType).ModifiesDocument()) {
        m_model->SetModifiedFlag(true, true);
        m_modified = true;
    }
    if (dropped) {
        m_model->SetCurrentUndo(Unlink(head));
        delete head;
        if (!m_undoTimes.empty()) {
            // Takes back the date IncrementModTime saved when the step began, so an empty edit
            // leaves the page's date as it was.
            m_modTime = m_undoTimes.back();
            m_undoTimes.pop_back();
            BroadcastUsageChange();
        }
    }

    CUndoTransaction::theCurrentPage = nullptr;
    CUndoTransaction::theUndo = nullptr;
    CPicObj::FreeLostList(false);
    m_model->SetTransactionEnded(true);
    m_currentEditType = 0;

    if (m_deferredPage) {
        // The suspended page gets a new step with its old descriptor. The end-of-transaction
        // message is not sent on this path; the resumed step sends it when it ends.
        CDocumentPage* deferred = m_deferredPage;
        const TransactionDescriptor descriptor = *m_deferredDescriptor;
        m_deferredDescriptor.reset();
        m_deferredPage = nullptr;
        deferred->BeginTransaction(kTransEdit, descriptor);
    } else {
        ksadocmodel::messaging::GetTransactionEndMessageBroadcaster().BroadcastMessage({});
        if (CLibraryController* controller = GetLibraryController(m_model))
            controller->ItemChanged(this, true, false);
    }
}

// Notes whether document and page were unmodified, before an edit sets their flags. Called at
// depth 0, so nested edits do not overwrite the note.
void CDocumentPage::RecordStateBeforeStep()
{
    m_stepStateRecorded = true;
    m_documentCleanBeforeStep = m_model && !m_model->IsModified();
    m_pageCleanBeforeStep = !m_modified;
}

// Ends an edit by taking it back. An inner or joined level passes the exception on, so that the
// owner of the step rolls it back; the outermost level rolls back itself, shows a message and
// returns normally. A null exception means a silent abort.
void CDocumentPage::AbortDocTransaction(CException* e)
{
    if (m_depth > 0)
        --m_depth;
    if (m_depth == 0)
        m_stepStateRecorded = false;
    // A joined step is rolled back by its owner.
    if (m_depth == 0 && m_joinedStep) {
        m_joinedStep = nullptr;
        CUndoTransaction::theCurrentPage = nullptr;
        m_currentEditType = 0;
        if (!e)
            return;
        // A bare throw needs an exception being handled, so with such an exception this function
        // has to be called from within the catch block.
        if (AfxIsCaughtByValue(e))
            throw;
        throw e;
    }
    if (m_depth > 0) {
        if (m_model)
            m_model->GetStagePlayerManager().AllowRefresh(true, true, true);
        // The outer level rolls the edit back. An exception caught by
        // reference goes on as itself: a pointer would outlive it.
        if (AfxIsCaughtByValue(e))
            throw;
        throw e;
    }
    if (CUndoTransaction* transaction = CUndoTransaction::theUndo) {
        // Closed before the recompute, so that nothing it does is added to the step about to be
        // applied.
        CUndoTransaction::theUndo = nullptr;
        CUndoTransaction::theCurrentPage = nullptr;
        CollectUpdate();
        // An aborted undo sits at the head of the redo list and other steps at the head of the
        // undo list; both are checked so that no list keeps a pointer to the deleted step.
        if (m_model && m_model->GetCurrentUndo() == transaction)
            m_model->SetCurrentUndo(Unlink(transaction));
        else if (m_model && m_model->GetCurrentRedo() == transaction)
            m_model->SetCurrentRedo(Unlink(transaction));
        ksadocmodel::messaging::PreApplyUndoRedoMessage pre{this, transaction};
        ksadocmodel::messaging::GetPreApplyUndoRedoMessageBroadcaster().BroadcastMessage(pre);
        {
            // The roll-back is recorded into a scratch transaction that is
            // dropped at once, so that objects the edit made end their life
            // with it.
            auto rollback = std::make_unique<CUndoTransaction>(this);
            CUndoTransaction::theUndo = rollback.get();
            transaction->Apply();
            CUndoTransaction::theUndo = nullptr;
            CollectUpdate();
            ScopedValue<CDocumentModel*> context(CPicObj::sDeleteContext, m_model);
            rollback.reset();
        }
        ksadocmodel::messaging::GetPostApplyUndoRedoMessageBroadcaster().BroadcastMessage({this, transaction});
        delete transaction;
    }
    CPicObj::FreeLostList(true);
    CUndoTransaction::theUndo = nullptr;
    CUndoTransaction::theCurrentPage = nullptr;
    // Also reached when no step was open, so the page is brought up to date in that case too.
    CollectUpdate();
    if (m_model)
        m_model->GetPageChangedBroadcaster().BroadcastMessage({this});
    m_currentEditType = 0;

    if (!e)
        return;
    // The memory and not-supported cases are told apart by type; the latter brings its own text,
    // and everything else gets the general message.
    if (dynamic_cast<CMemoryException*>(e))
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_TRANS_NO_MEM=There is not enough memory to complete the operation.^nTo increase available "
            "memory, close other open documents or applications.",
            alertstyle::kIconWarning, false);
    else if (dynamic_cast<CNotSupportedException*>(e))
        SketchUtilities::DisplayMessageBox(e->GetErrorMessage().GetString(), alertstyle::kIconWarning, false);
    else
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_TRANS_ERR=Could not complete operation because of an unknown error.",
            alertstyle::kIconWarning, false);
}

namespace {

// Applies an undo or redo step as a transaction of `kind` on `page`: the
// stage player (if any) knows the step is under way, the listeners are told
// before and after it applies.
void ApplyHistoryStep(CUndoTransaction* step, CDocumentPage* page, int kind, EDIT_TYPE editType, IStagePlayer* player)
{
    if (player)
        player->InUndoRedoTransaction(true);
    {
        // The step is applied inside a transaction of its own, so its reverse records land in the
        // opposite list and the action can be repeated the other way.
        TransactionBlock block(page);
        block.BeginTransaction(kind, TransactionDescriptor(editType));
        ksadocmodel::messaging::PreApplyUndoRedoMessage pre{page, step};
        ksadocmodel::messaging::GetPreApplyUndoRedoMessageBroadcaster().BroadcastMessage(pre);
        step->Apply();
        ksadocmodel::messaging::GetPostApplyUndoRedoMessageBroadcaster().BroadcastMessage({page, step});
        block.EndTransaction();
    }
    if (player)
        player->InUndoRedoTransaction(false);
}

// Ends an applied undo or redo step: the step is deleted in the document's
// context and the end of the transaction told; the page's modification time
// goes onto `kept` and the time before the step, if any, is taken back from
// `restored`.
void EndHistoryStep(CDocumentModel* doc, CUndoTransaction* step, std::vector<time_t>& kept,
                    std::vector<time_t>& restored, time_t& modTime)
{
    {
        ScopedValue<CDocumentModel*> context(CPicObj::sDeleteContext, doc);
        delete step;
    }
    ksadocmodel::messaging::GetTransactionEndMessageBroadcaster().BroadcastMessage({});
    // On an undo with the page's date at 50 and 40 saved for the step, 50 goes onto the redo times
    // and the date becomes 40. A redo passes the lists the other way round and gets 50 back.
    kept.push_back(modTime);
    if (!restored.empty()) {
        modTime = restored.back();
        restored.pop_back();
    }
}

// A library step keeps its edit type as its kind (its descriptor names
// none); the step that takes its place in the other list keeps that kind,
// so that it is known as the library's after any number of undos and redos.
void KeepLibraryStepKind(CUndoTransaction* replacement, int kind)
{
    if (replacement && kind >= edittype::kFirstLibraryEdit && kind <= edittype::kModifyLibrary)
        replacement->m_kind = kind;
}

} // namespace

// Takes the newest undo step, applies it, and leaves its reverse at the head of the redo list.
void CDocumentPage::DocUndo()
{
    CUndoTransaction* step = m_model->GetCurrentUndo();
    if (!step)
        return;
    // Unlinked before it is applied, since applying starts a new transaction and both lists must
    // already be in the state that transaction expects.
    m_model->SetCurrentUndo(Unlink(step));
    const TransactionDescriptor undone = step->m_descriptor;
    const int kind = step->m_kind;
    if (CDocumentPage* page = step->GetPage())
        ApplyHistoryStep(step, page, kTransUndo, edittype::kUndo, m_model->GetStagePlayer());
    if (CUndoTransaction* head = m_model->GetCurrentUndo())
        head->m_descriptor.SetHasBeenUndone();
    if (CUndoTransaction* redo = m_model->GetCurrentRedo()) {
        // The transaction made by applying the step is described merely as an undo. It gets the
        // description of the step it reverses, so that a later redo still knows what the edit was.
        redo->m_descriptor = undone;
        redo->m_descriptor.SetHasBeenUndone();
        KeepLibraryStepKind(redo, kind);
    }
    EndHistoryStep(m_model, step, m_redoTimes, m_undoTimes, m_modTime);
    BroadcastUsageChange();
    m_model->UpdateSymbols();
    ksadocmodel::messaging::GetUndoRedoMessageBroadcaster().BroadcastMessage(
        ksadocmodel::messaging::UndoRedoMessage{CString(u"undo")});
}

void CDocumentPage::DocRedo()
{
    CUndoTransaction* step = m_model->GetCurrentRedo();
    if (!step)
        return;
    m_model->SetCurrentRedo(Unlink(step));
    const TransactionDescriptor redone = step->m_descriptor;
    // A step that names no page is applied on behalf of the page that was asked to redo.
    CDocumentPage* target = step->GetPage() ? step->GetPage() : this;
    // A phantom edit is redone without telling the stage player.
    IStagePlayer* player = step->m_descriptor.IsPhantomEdit() ? nullptr : m_model->GetStagePlayer();
    const int kind = step->m_kind;
    ApplyHistoryStep(step, target, kTransRedo, edittype::kRedo, player);
    if (CUndoTransaction* head = m_model->GetCurrentUndo()) {
        head->m_descriptor = redone;
        KeepLibraryStepKind(head, kind);
    }
    EndHistoryStep(m_model, step, m_undoTimes, m_redoTimes, m_modTime);
    BroadcastUsageChange();
    m_model->UpdateSymbols();
    ksadocmodel::messaging::GetUndoRedoMessageBroadcaster().BroadcastMessage(
        ksadocmodel::messaging::UndoRedoMessage{CString(u"redo")});
}

void CDocumentPage::IncrementModTime()
{
    // Saved for steps that modify nothing as well, because undoing or dropping a step takes one
    // entry off whatever its type. Skipping some would give later undos the wrong dates.
    m_undoTimes.push_back(m_modTime);
    const bool modifies = TransactionDescriptor(m_currentEditType).ModifiesDocument();
    if (modifies && !suppressIncrementModTime)
        m_modTime = std::time(nullptr);
    if (modifies)
        BroadcastUsageChange();
}

// ---------------------------------------------------------------------------
// The page's own undo record

class CDocumentPageUndoItem : public CUndoItem
{
public:
    // Copies the page's state as it is now, so the record has to be made before the change it is
    // to take back.
    CDocumentPageUndoItem(CDocumentPage* page, CDocumentPage* editPage, CPicSymbol* symbol, int kind)
        : m_page(page), m_symbolType(page->m_pageType), m_previous(page->m_prevPage), m_scale9(page->m_scale9),
          m_scale9Rect(page->m_scale9Rect), m_hasXformPoint(page->m_hasXformPoint),
          m_xformPoint(page->m_xformPoint), m_plyxComponent(page->m_plyxComponent),
          m_spriteSubclass(page->m_spriteSubclass), m_editPage(editPage), m_symbol(symbol), m_kind(kind)
    {
        // The 9-slice guides live in the content but come and go with the
        // page's flag: they are restored with it.
        if (page->m_content)
            m_scale9Guides = page->m_content->GetScale9Guides();
    }

    CString m_libraryPath;
    bool m_libraryContext = false;

    void Apply() override
    {
        CDocumentPage* p = m_page;
        CDocumentModel* doc = p->m_model;
        if (!doc)
            return;
        const int inverse = CDocumentPage::InverseContextKind(m_kind);
        // The reverse record is made before anything below changes the page, so it holds the
        // present state for the next undo or redo. It keeps the variant, with a library path or
        // with a symbol, of this record.
        if (m_libraryContext)
            p->SaveLibItemUndoContext(m_editPage, m_libraryPath, inverse);
        else
            p->SaveUndoContext(m_editPage, m_symbol, inverse);
        // Kind 0 is the record of the page's own properties. The other kinds restore none of these
        // and report a change of edit context, though the scene order below is checked for each
        // kind.
        if (m_kind == 0) {
            if (p->m_pageType != m_symbolType) {
                p->m_pageType = m_symbolType;
                p->SyncLibraryKind();
                if (p->IsSymbol())
                    doc->UpdateSymbols();
                else
                    doc->UpdatePages();
                p->m_modTime = std::time(nullptr);
            }
            p->m_hasXformPoint = m_hasXformPoint;
            p->m_xformPoint = m_xformPoint;
            p->m_plyxComponent = m_plyxComponent;
            p->m_spriteSubclass = m_spriteSubclass;
            p->m_scale9 = m_scale9;
            p->m_scale9Rect = m_scale9Rect;
            if (p->m_content) {
                p->m_content->GetScale9Guides() = m_scale9Guides;
                for (CGuideLine& guide : p->m_content->GetScale9Guides())
                    guide.SetDirty(true);
            }
            ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({});
        }
        if (m_editPage)
            ksadocmodel::messaging::GetUndoChangeEditContextMessageBroadcaster().BroadcastMessage(
                {p, m_editPage, m_symbol, m_kind});
        // The scene order comes back with the page's previous scene.
        if (!p->IsSymbol() && p->m_prevPage != m_previous) {
            // With scenes A, B, C and C moved to the front, the record holds B as the previous
            // scene. C is taken out, leaving A, B, and linked in after B. A record with no
            // previous scene puts the page first.
            p->Orphan();
            if (m_previous) {
                p->m_nextPage = m_previous->m_nextPage;
                if (p->m_nextPage)
                    p->m_nextPage->m_prevPage = p;
                m_previous->m_nextPage = p;
                p->m_prevPage = m_previous;
            } else {
                p->m_nextPage = doc->GetFirstPage();
                if (p->m_nextPage)
                    p->m_nextPage->m_prevPage = p;
                doc->SetFirstPage(p);
            }
        }
    }

private:
    CDocumentPage* m_page;
    uint8_t m_symbolType;
    CDocumentPage* m_previous;
    int32_t m_scale9;
    SRECT m_scale9Rect;
    VectorOfCGuideLine m_scale9Guides;
    uint8_t m_hasXformPoint;
    SPOINT m_xformPoint;
    bool m_plyxComponent;
    bool m_spriteSubclass;
    CDocumentPage* m_editPage;
    CPicSymbol* m_symbol;
    int m_kind;
};

CDocumentPage::UndoContextCallback CDocumentPage::InverseContextKind(UndoContextCallback kind)
{
    // The table is its own inverse: 2 and 4, 3 and 5, 6 and 7, 8 and 9, 10 and 11 swap, while 0
    // and 1 stay. An undo followed by a redo thus returns to the first kind, as 2 gives 4 and 4
    // gives 2. Kinds outside 0 to 11 become 0.
    static constexpr int kInverse[] = {0, 1, 4, 5, 2, 3, 7, 6, 9, 8, 11, 10};
    return kind >= 0 && kind <= 11 ? kInverse[kind] : 0;
}

// Records the page's own properties into the open step. Call it before changing them.
void CDocumentPage::SaveUndo()
{
    SaveUndoContext(this, nullptr, 0);
}

// Without an open step, or with undo disabled, no record is made and the caller is not told; the
// change then cannot be undone.
void CDocumentPage::SaveUndoContext(CDocumentPage* editPage, CPicSymbol* symbol, UndoContextCallback kind)
{
    if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
        CUndoTransaction::theUndo->AddItem(
            new CDocumentPageUndoItem(this, editPage, symbol, kind));
}

// The same record for a library item, found by its path and not by a placed symbol. The flag set
// on it makes Apply come back here for the reverse record, so the path is handed on through each
// undo and redo.
void CDocumentPage::SaveLibItemUndoContext(CDocumentPage* editPage, const CString& libraryPath,
    UndoContextCallback kind)
{
    if (!CUndoTransaction::theUndo || CUndoTransaction::m_undoDisabled)
        return;
    auto* item = new CDocumentPageUndoItem(this, editPage, nullptr, kind);
    item->m_libraryPath = libraryPath;
    item->m_libraryContext = true;
    CUndoTransaction::theUndo->AddItem(item);
}
