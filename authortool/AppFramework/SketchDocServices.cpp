// The drawing document's services for the document layer: auto-recovery
// copies, document-level undo, player and script versions, SWF history,
// encoder presets and small document records.
#include "AppFramework/SketchDoc.h"
#include "Preferences/PemblyHelper.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include "AppFramework/EncoderPreset.h"
#include "FontManagement/FontManagerBase.h"
#include "ObjectStore/MediaDocument.h"
#include "Utility/DetachedWork.h"
#include "AppFramework/SketchDocUndo.h"
#include "ObjectStore/KsaVersion.h"
#include "Utility/Localizer.h"
#include "History/EditType.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "AppFramework/DocumentServices.h"
#include "ksacompiler/messaging/CompilerMessages.h"

// Writes recovery copies of a document, steps through its undo history and keeps its player
// version, display flags, SWF history and encoder presets. StartAutoRecoverCopy runs DoAutoRecover
// in a detached copy, which goes through the normal save with the document's write state swapped
// out and put back afterwards. Undo and Redo work on the m_undo and m_redo lists, linked through
// m_older, and the descriptor queries read the same lists. The player functions share the
// "Version" and "External Player" values of the "Vector" publish profile, where a non-empty
// external player takes precedence over the number in IDs and names.
bool CSketchDoc::DoAutoRecover(const char16_t* path)
{
    const int purpose = m_writePurpose;
    const bool realSave = m_realSave;
    const bool copy = m_copyWriting;
    m_writePurpose = 1;
    m_realSave = false;
    m_copyWriting = true;
    // The document keeps its lock on its own file while a copy is written
    // elsewhere (the writer lets go of it for a save of the file itself).
    const int lock = std::exchange(m_xksLock, -1);
    // The former value is kept rather than assumed false, so a nested call leaves the flag as its
    // caller had it.
    const bool writing = std::exchange(m_autoRecoverWriting, true);
    bool saved = false;
    try {
        // An exception counts as a failed save. It must not leave this function, or the lock and
        // the write flags below would stay at their temporary values.
        saved = OnSaveDocument(path);
    } catch (...) {
        saved = false;
    }
    m_autoRecoverWriting = writing;
    // UnlockXKSFile runs while m_xksLock does not yet hold the saved number, so the document's own
    // lock is not the one let go. Putting the number back first would release it.
    if (lock >= 0) {
        UnlockXKSFile();
        m_xksLock = lock;
    }
    m_writePurpose = purpose;
    m_realSave = realSave;
    m_copyWriting = copy;
    return saved;
}

// Returns null when no copy was started: for a null or empty path, while fonts are still being
// read, or when the font lock is taken. The caller can simply try again later.
std::unique_ptr<utility::DetachedWork> CSketchDoc::StartAutoRecoverCopy(const char16_t* pathArg,
                                                                    std::function<void()> written)
{
    if (!pathArg || !*pathArg)
        return nullptr;
    // The writer asks the font manager about fonts: in the copy a manager
    // still reading the installed fonts would never finish, nor would the
    // lock of a font menu fill ever be let go. The lock is held while the
    // copy is made, which then has it free.
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance();
    if (fonts && !fonts->IsInstalled())
        return nullptr;
    // Only tries the lock, so the caller never waits behind a font menu fill. This unique_lock
    // frees the caller's side on return.
    std::unique_lock<std::mutex> fontLock(FontaroFontManagerBase::frfm_mutex_main, std::try_to_lock);
    if (!fontLock.owns_lock())
        return nullptr;
    const CString path(pathArg);
    return utility::DetachedWork::Start([this, path, written] {
        // The copy unlocks the mutex directly because the unique_lock belongs to the caller's
        // stack and is not captured. This has to come before the save, which needs the font
        // manager.
        FontaroFontManagerBase::frfm_mutex_main.unlock();
        // The lock on the document's file is the program's (the copy shares
        // it): the copy only forgets it.
        m_xksLock = -1;
        // The copy must have working files of its own before it writes; if it cannot get them it
        // stops here, and the written callback is not run.
        if (!MediaDocument::TakeWorkingFilesOfItsOwn(this))
            return false;
        const bool done = DoAutoRecover(path.GetString());
        std::error_code ec;
        // The error_code overload keeps a folder that cannot be removed from throwing, and the
        // result of the save stands whatever happens here.
        std::filesystem::remove_all(MediaDocument::WorkingFolderOfCopy(static_cast<long>(getpid())), ec);
        // Runs inside the copy, only after a successful save and after the working folder has been
        // dealt with.
        if (done && written)
            written();
        return done;
    });
}

// ---------------------------------------------------------------------------
// Document-level undo

CSketchDocUndoItem::CSketchDocUndoItem(CSketchDoc* doc)
    : m_doc(doc),
      m_frameRate(doc->GetFrameRate()),
      m_background(doc->GetBackgroundColor()),
      m_bounds(doc->PaperBounds()),
      m_metadata(doc->GetMetadataXML()),
      m_viewAngle(doc->GetViewAngle3D()),
      m_vanishingPoint(doc->GetVanishingPoint()),
      m_keepFocalLength(doc->GetKeepFocalLength())
{
}

// Swaps the stored settings with the present ones. A new item, whose constructor reads the
// document's current values, is added before anything is set, so applying that item later reverses
// this step.
void CSketchDocUndoItem::Apply()
{
    if (CUndoTransaction::theUndo)
        CUndoTransaction::theUndo->AddItem(new CSketchDocUndoItem(m_doc));
    m_doc->SetFrameRate(m_frameRate);
    m_doc->SetBackgroundColor(m_background);
    m_doc->SetPaperBounds(m_bounds);
    m_doc->SetMetadataXML(m_metadata);
    // Read after SetPaperBounds on purpose: with the focal length kept, that call has already
    // changed the angle and told the players. Comparing with the angle as it is now decides
    // whether the player needs the stored one. The stored angle must also be set after the bounds,
    // or the width change would alter it again.
    const double angle = m_doc->GetViewAngle3D();
    const SPOINT point = m_doc->GetVanishingPoint();
    m_doc->SetViewAngle3D(m_viewAngle);
    m_doc->SetVanishingPoint(m_vanishingPoint);
    const bool angleChanged = !(angle == m_viewAngle);
    const bool pointChanged = point.x != m_vanishingPoint.x || point.y != m_vanishingPoint.y;
    if (angleChanged || pointChanged) {
        if (IStagePlayer* player = m_doc->GetStagePlayerManager().GetPlayer(false)) {
            if (angleChanged)
                player->SetStageFieldView(m_viewAngle);
            if (pointChanged)
                player->SetStageVanishPoint(m_vanishingPoint);
        }
    }
    m_doc->SetKeepFocalLength(m_keepFocalLength);
}

// Call this before changing a setting, since the item captures the values at the moment it is
// built. Outside a transaction nothing is recorded.
void CSketchDoc::SaveUndo()
{
    if (CUndoTransaction::theUndo)
        CUndoTransaction::theUndo->AddItem(new CSketchDocUndoItem(this));
}

void CSketchDoc::SetPaperBounds(const SRECT& bounds)
{
    // Equal bounds leave the document unmodified and send nothing to players or views.
    if (RectEqual(&m_paperBounds, &bounds))
        return;
    const int32_t newWidth = bounds.xmax - bounds.xmin;
    if (m_keepFocalLength) {
        // The stage keeps its focal length: the angle follows the width.
        const double pi = static_cast<double>(3.1415927410125732f);
        const double oldWidth = m_paperBounds.xmax - m_paperBounds.xmin;
        const double t = std::tan(m_viewAngle3D * pi / 180.0 * 0.5);
        // With t the tangent of half the old angle, oldWidth / (2t) is the focal length, and the
        // new half angle is the arctangent of newWidth over twice that length. For example, width
        // 11000 at 55 degrees gives t of about 0.5206 and a focal length of about 10565; widening
        // to 22000 gives an angle of about 92.3 degrees.
        m_viewAngle3D = 2.0 * std::atan2(static_cast<double>(newWidth), oldWidth / (2.0 * t) * 2.0) * 180.0 / pi;
        m_stagePlayerManager.SetStageFieldView(m_viewAngle3D);
    }
    m_stagePlayerManager.SetMovieBounds(newWidth, bounds.ymax - bounds.ymin);
    // Stored only now because the angle calculation above still needs the old width.
    m_paperBounds = bounds;
    SetModifiedFlag(true);
    if (m_notifyViewsOfStageSize)
        m_invalidateView.BroadcastMessage(InvalidateViewMessage{});
    m_stageChanged = 0;
}

namespace {

// The player an undo or redo step holds and refreshes: the document's stage
// player, else the one the manager has now (its views draw with it), else the
// one it gives the document without a view.
IStagePlayer* StepPlayer(CSketchDoc& doc)
{
    if (IStagePlayer* player = doc.GetStagePlayer())
        return player;
    if (IStagePlayer* player = doc.GetStagePlayerManager().CurrentPlayer())
        return player;
    return doc.GetStagePlayerManager().GetPlayer(false);
}

// Runs an undo or redo step with the player's refreshes held. The step may
// let the player go (its views released, a reload after an abort): only the
// player there after it is resumed and refreshed.
template <class Step>
void StepWithPlayerHeld(CSketchDoc& doc, Step step)
{
    IStagePlayer* player = StepPlayer(doc);
    if (player)
        player->AllowRefresh(false, false, false);
    step();
    if (IStagePlayer* now = StepPlayer(doc)) {
        // A player that first appeared during the step was never held, so it is refreshed but not
        // resumed. The old pointer is only compared, never followed, because that player may be
        // gone.
        if (now == player)
            now->AllowRefresh(true, false, false);
        now->RefreshChangedObjects(true, nullptr, false);
    }
}

}  // namespace

// Undoes the newest step through its page, then the phantom steps that come up behind it. With A,
// p1, p2, B in the list, newest first and p1 and p2 phantom, one call undoes A, p1 and p2 and
// stops at B. m_undo is read again after each step because the page's Undo is what moves the list
// on.
void CSketchDoc::Undo()
{
    StepWithPlayerHeld(*this, [this] {
        m_undoRunning = true;
        CUndoTransaction* step = m_undo;
        if (step && step->GetPage()) {
            step->GetPage()->Undo();
            // The phantom steps recorded before it go with it.
            for (step = m_undo; step && step->m_descriptor.IsPhantomEdit(); step = m_undo) {
                if (!step->GetPage())
                    break;
                step->GetPage()->Undo();
            }
        }
        m_undoRunning = false;
    });
}

// The counterpart of Undo: phantom steps are redone until one real step has been redone too. With
// p2, p1, A at the head of m_redo, one call redoes all three.
void CSketchDoc::Redo()
{
    StepWithPlayerHeld(*this, [this] {
        m_undoRunning = true;
        for (;;) {
            CUndoTransaction* step = m_redo;
            if (!step || !step->GetPage())
                break;
            // Read before the page's Redo, so the step is not touched once it has been run.
            const bool phantom = step->m_descriptor.IsPhantomEdit();
            step->GetPage()->Redo();
            if (!phantom)
                break;
        }
        m_undoRunning = false;
    });
}

namespace {

// The non-phantom steps of a list, newest first.
std::vector<CUndoTransaction*> RealSteps(CUndoTransaction* head)
{
    // The pointers are borrowed from the list and hold good only while its steps exist.
    std::vector<CUndoTransaction*> steps;
    for (CUndoTransaction* t = head; t; t = t->m_older) {
        if (!t->m_descriptor.IsPhantomEdit())
            steps.push_back(t);
    }
    return steps;
}

}  // namespace

// Brings the caller's two lists up to date in place and returns whether an entry was replaced,
// added or dropped. Phantom steps are left out. The undo list runs oldest first, the redo list in
// the order of m_redo, so its first entry is the next real step to redo.
bool CSketchDoc::GetUndoDescriptors(std::vector<TransactionDescriptor>& undo, std::vector<TransactionDescriptor>& redo,
                                    int32_t& out) const
{
    bool changed = false;
    std::vector<CUndoTransaction*> undoSteps = RealSteps(m_undo);
    std::reverse(undoSteps.begin(), undoSteps.end());  // oldest first
    const size_t n = undo.size();
    for (size_t i = 0; i < undoSteps.size(); ++i) {
        TransactionDescriptor d = undoSteps[i]->m_descriptor;
        if (i < n) {
            if (!(undo[i] == d)) {
                undo[i] = d;
                changed = true;
            }
            const bool more = i + 1 < undoSteps.size();
            // Marks the entry where the end of the list has moved. With 3 old entries and 4 steps,
            // index 2 is marked because a new entry follows it; with 5 old entries and 3 steps,
            // index 2 is marked because it is now the last. When the length stays the same, no
            // entry is marked here. The mark alone does not count as a change.
            if ((i + 1 == n && more) || (i + 1 < n && !more))
                undo[i].SetRedrawState(2);
        } else {
            // Works on the copy d, so the step's own descriptor keeps its redraw state.
            if (d.GetEditType() == edittype::kRedo)
                d.SetRedrawState(0);
            undo.push_back(d);
            changed = true;
        }
    }
    if (undo.size() > undoSteps.size()) {
        undo.resize(undoSteps.size());
        changed = true;
    }
    const std::vector<CUndoTransaction*> redoSteps = RealSteps(m_redo);
    const size_t m = redo.size();
    for (size_t j = 0; j < redoSteps.size(); ++j) {
        const TransactionDescriptor& d = redoSteps[j]->m_descriptor;
        if (j < m) {
            if (!(redo[j] == d)) {
                redo[j] = d;
                changed = true;
            }
            // The first redo entry is marked whenever the caller's list and the redo steps both
            // have at least one entry, even if nothing differs.
            redo[0].SetRedrawState(2);
        } else {
            redo.push_back(d);
            changed = true;
        }
    }
    if (redo.size() > redoSteps.size()) {
        redo.resize(redoSteps.size());
        changed = true;
    }
    out = 0;
    return changed;
}

// Gives the newest step that is not phantom. When there is none it returns false and leaves the
// descriptor as it was.
bool CSketchDoc::GetNextUndoDescriptor(TransactionDescriptor& descriptor) const
{
    for (CUndoTransaction* t = m_undo; t; t = t->m_older) {
        if (!t->m_descriptor.IsPhantomEdit()) {
            descriptor = t->m_descriptor;
            return true;
        }
    }
    return false;
}

bool CSketchDoc::GetNextRedoDescriptor(TransactionDescriptor& descriptor) const
{
    for (CUndoTransaction* t = m_redo; t; t = t->m_older) {
        if (!t->m_descriptor.IsPhantomEdit()) {
            descriptor = t->m_descriptor;
            return true;
        }
    }
    return false;
}

// Searches past steps that cannot be repeated, so the result may be older than the step
// GetNextUndoDescriptor gives.
bool CSketchDoc::GetNextRepeatDescriptor(TransactionDescriptor& descriptor) const
{
    for (CUndoTransaction* t = m_undo; t; t = t->m_older) {
        if (!t->m_descriptor.IsPhantomEdit() && t->m_descriptor.IsRepeatable()) {
            descriptor = t->m_descriptor;
            return true;
        }
    }
    return false;
}

// Unlike the searches above, this one also finds phantom steps. The pointer leads into the step
// itself, so use it before the undo list changes.
const TransactionDescriptor* CSketchDoc::GetNextRepeatDescriptorForType(int32_t editType) const
{
    for (CUndoTransaction* t = m_undo; t; t = t->m_older) {
        if (t->m_descriptor.GetEditType() == editType)
            return &t->m_descriptor;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Player and script versions, playback options

namespace {

int DefaultPlayerOfFormat(int format)
{
    return CKsaVersion::LookupPlayerVersion(format);
}

}  // namespace

// A limit of 0 or less means no limit; otherwise the lower of the limit and the opened format
// counts. A document opened at format 10 gives 3, but with a limit of 8 it gives 2; a format below
// 7 gives 1.
int CSketchDoc::GetDefaultASVersion(int limit) const
{
    int format = GetKsaVersionOpened();
    if (limit > 0 && limit < format)
        format = limit;
    if (format < 7)
        return 1;
    if (format <= 8)
        return 2;
    return 3;
}

bool CSketchDoc::IsPlayerAndASVersionAtLeast(int player, int as)
{
    // A negative cache means the value has not been read yet; once read, it answers later calls
    // without asking the profile.
    if (m_asVersionCache < 0)
        m_asVersionCache = GetPublishProfileInt(u"Vector", u"ActionScriptVersion", 1);
    if (m_playerVersionCache < 0)
        m_playerVersionCache =
            GetPublishProfileInt(u"Vector", u"Version", DefaultPlayerOfFormat(GetKsaVersionOpened()));
    // Both conditions must hold: player 11 with script version 2 fails a request for 10 and 3.
    return m_playerVersionCache >= player && m_asVersionCache >= as;
}

bool CSketchDoc::CanUseVeldsparText()
{
    const auto supported = documentservices::GetProcs().isPlayerFeatureSupported;
    // The version test comes first, so the feature procedure is only asked for documents that
    // could qualify. With no procedure installed the answer is false.
    return IsPlayerAndASVersionAtLeast(10, 3) && supported && supported(this, CString(u"veldspar"), false);
}

// The external player's ID wins; without one, the stored number is returned as text, or the
// default player of the opened format if none is stored.
CString CSketchDoc::GetPlayerVersionID() const
{
    auto* self = const_cast<CSketchDoc*>(this);
    const CString external = self->GetPublishProfileString(u"Vector", u"External Player", u"");
    if (!external.IsEmpty())
        return external;
    const int version =
        self->GetPublishProfileInt(u"Vector", u"Version", DefaultPlayerOfFormat(GetKsaVersionOpened()));
    return CString::FromUtf8(std::to_string(version));
}

// Accepts a plain version number or the ID of an installed player. Returns false, with nothing
// written or broadcast, when the ID cannot be resolved.
bool CSketchDoc::SetPlayerVersionID(const CString& id)
{
    const std::u16string text = id.Str();
    long long parsed = 0;
    size_t i = 0;
    // Reads leading digits only: "11.2" gives 11, and text without a leading digit gives 0.
    // Stopping once the value reaches 100000000 keeps it below 1000000000, so the cast to int
    // cannot overflow.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && parsed < 100000000) {
        parsed = parsed * 10 + (text[i] - u'0');
        ++i;
    }
    int version = static_cast<int>(parsed);
    CString external;
    bool resolved = false;
    // Versions 1 to 9 need no look-up and leave the external player empty. From 10 on, the
    // built-in procedure must know the version and may fill in the external name.
    if (version >= 1 && version <= 9) {
        resolved = true;
    } else if (version >= 10) {
        const auto builtIn = documentservices::GetProcs().findBuiltInPlayer;
        resolved = builtIn && builtIn(version, external);
    }
    // The whole ID is looked up here, not just its digits, and it is then stored as the external
    // player.
    if (!resolved) {
        documentservices::PlayerTarget target;
        const auto find = documentservices::GetProcs().findPlayer;
        if (!find || !find(id, target))
            return false;
        version = target.version;
        external = id;
    }
    // Both values are written even when external is empty; otherwise an earlier external player
    // would stay in the profile and keep winning over the new number. The broadcast follows the
    // writes, so listeners read the new values.
    WritePublishProfileInt(u"Vector", u"Version", version);
    WritePublishProfileString(u"Vector", u"External Player", external);
    ksadocmodel::messaging::GetDocumentPlayerChangedMessageBroadcaster().BroadcastMessage({});
    return true;
}

// An external player that can be found supplies both version and name. If it cannot be found, the
// stored number is paired with its raw ID as the name.
void CSketchDoc::GetVersionAndPlayerName(int& version, CString& name) const
{
    auto* self = const_cast<CSketchDoc*>(this);
    const CString external = self->GetPublishProfileString(u"Vector", u"External Player", u"");
    const int stored = self->GetPublishProfileInt(u"Vector", u"Version", DefaultPlayerOfFormat(GetKsaVersionOpened()));
    if (!external.IsEmpty()) {
        documentservices::PlayerTarget target;
        const auto find = documentservices::GetProcs().findPlayer;
        if (find && find(external, target)) {
            version = target.version;
            name = target.name;
            return;
        }
    }
    version = stored;
    name = external.IsEmpty() ? CString::FromUtf8("Kesto Player " + std::to_string(stored)) : external;
}

// Caps the stored version at 10, so 11 is reported as 10. With nothing stored the answer is 10 as
// well, whatever format was opened.
int CSketchDoc::GetPlayerVersion() const
{
    const int version = const_cast<CSketchDoc*>(this)->GetPublishProfileInt(u"Vector", u"Version", 10);
    return version > 10 ? 10 : version;
}

CString CSketchDoc::GetPlayerVersionString(bool withName) const
{
    auto* self = const_cast<CSketchDoc*>(this);
    const CString external = self->GetPublishProfileString(u"Vector", u"External Player", u"");
    if (!external.IsEmpty()) {
        documentservices::PlayerTarget target;
        const auto find = documentservices::GetProcs().findPlayer;
        // The external player's own name is used only when a name was asked for; otherwise the
        // number below is returned even for an external player.
        if (find && find(external, target) && withName)
            return target.name;
    }
    const int version = GetPlayerVersion();
    std::u16string text;
    if (version <= 0) {
        text = LoadLocalizedText("$$$/private/IDS_PLAYERVERSION_NULL=-");
    } else {
        const std::string key = "$$$/private/IDS_PLAYERVERSION_" + std::to_string(version) + "=" + std::to_string(version);
        text = LoadLocalizedText(key.c_str());
    }
    if (!withName)
        return CString(text);
    const std::u16string pattern = LoadLocalizedText("$$$/IDS_KESTO_PLAYER_S55=Kesto Player @0");
    // Only the slot for @0 is filled; the other nine pointers are null.
    const std::u16string* values[10] = {&text};
    return CString(ReplacePlaceholders(pattern, values));
}

bool CSketchDoc::GetSoundEnabled()
{
    GetPlayOptions();  // the ActionScript 3 rule
    return (m_displayFlags & 0x80) != 0;
}

void CSketchDoc::SetSoundEnabled(bool on)
{
    // Called for its effect on the play options, before the sound bit is written; its result is
    // not used.
    GetPlayOptions();
    // Changes bit 7 alone: 0x8D becomes 0x0D when sound is switched off and 0x8D again when it is
    // switched on.
    m_displayFlags = static_cast<uint8_t>(on ? (m_displayFlags | 0x80) : (m_displayFlags & ~0x80));
}

void CSketchDoc::SetLivePreviewEnabled(bool on)
{
    m_displayFlags = static_cast<uint8_t>(on ? (m_displayFlags | kLivePreviewFlag) : (m_displayFlags & ~kLivePreviewFlag));
}

// Only the low byte counts, so 0x103 means mode 3. Setting the present mode again writes no
// preference and logs nothing.
void CSketchDoc::SetDrawMode(int mode)
{
    const auto low = static_cast<uint8_t>(mode & 0xFF);
    if (low == m_drawMode)
        return;
    m_drawMode = low;
    kestoprocore::KSPreferences::WriteProfileInt(u"Document", u"DrawMode", low);
    static const char* const kNames[] = {"outlines", "normal", "smooth", "smooth text", "full preview"};
    // Modes of 5 and above are still stored; the test only keeps the index inside the name table.
    const char* name = low < 5 ? kNames[low] : "unknown";
    const std::u16string event = u"PreviewMode set to " + CString::FromUtf8(name).Str();
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, event.c_str(), nullptr);
}

void CSketchDoc::SetMobileSettings(const CString& xml)
{
    // Setting the same text again must not mark the document modified.
    if (xml == m_mobileSettings)
        return;
    m_mobileSettings = xml;
    SetModifiedFlag(true);
}

// ---------------------------------------------------------------------------
// SWF history, encoder presets

void CSketchDoc::AddSWFHistoryEntry(uint32_t size, int64_t time, bool debug, bool immediate, bool pending)
{
    const int max = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"SWF History Max Log Size", 20);
    // The time is cut down to an unsigned int, and an immediate entry is never recorded as a debug
    // one.
    const SWFHistoryItem entry{{size, static_cast<unsigned>(time)}, immediate ? false : debug};
    // Only one entry can be pending: a second replaces the first. It stays out of the list, with
    // no broadcast, until AddLimboSWFHistoryEntry puts it in. Immediate takes precedence over
    // pending.
    if (!immediate && pending) {
        m_pendingSWFHistory = entry;
        return;
    }
    m_swfHistory.insert(m_swfHistory.begin(), entry);
    // The newest entry is at the front, so shortening the list drops the oldest. With a limit of
    // 20, the 21st entry pushes out the last one; 0 leaves the list empty, and a negative limit
    // means no cap.
    if (max >= 0 && m_swfHistory.size() > static_cast<size_t>(max))
        m_swfHistory.resize(static_cast<size_t>(max));
    ksacompiler::messaging::GetSwfHistoryChangedMessageBroadcaster().BroadcastMessage({this});
}

// Expects AddSWFHistoryEntry to have set a pending entry first. That entry is copied to the front
// and stays held afterwards.
void CSketchDoc::AddLimboSWFHistoryEntry()
{
    const int max = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"SWF History Max Log Size", 20);
    m_swfHistory.insert(m_swfHistory.begin(), m_pendingSWFHistory);
    if (max >= 0 && m_swfHistory.size() > static_cast<size_t>(max))
        m_swfHistory.resize(static_cast<size_t>(max));
    ksacompiler::messaging::GetSwfHistoryChangedMessageBroadcaster().BroadcastMessage({this});
}

void CSketchDoc::EraseSWFHistory()
{
    m_swfHistory.clear();
    ksacompiler::messaging::GetSwfHistoryChangedMessageBroadcaster().BroadcastMessage({this});
}

// Stores copies, so the caller keeps its own presets. Null entries are skipped, which
// GetEncoderPresetList relies on when it dereferences each stored one. The argument must not be
// m_encoderPresets itself, since that is cleared first.
void CSketchDoc::SetEncoderPresetList(const std::vector<std::unique_ptr<CEncoderPreset>>& presets)
{
    m_encoderPresets.clear();
    for (const auto& preset : presets) {
        if (preset)
            m_encoderPresets.push_back(std::make_unique<CEncoderPreset>(*preset));
    }
}

// Replaces whatever the caller's list held with copies the caller owns, and returns false when the
// document has no presets.
bool CSketchDoc::GetEncoderPresetList(std::vector<std::unique_ptr<CEncoderPreset>>& presets) const
{
    presets.clear();
    for (const auto& preset : m_encoderPresets)
        presets.push_back(std::make_unique<CEncoderPreset>(*preset));
    return !m_encoderPresets.empty();
}

// ---------------------------------------------------------------------------
// Library look-ups

void CSketchDoc::GetItemPath(const CLibraryItem* item, CString& path) const
{
    // Emptied first, so a null item or a document without a library or folders gives an empty path
    // instead of an old one.
    path.Empty();
    CLibraryController* controller = GetLibraryController();
    if (!item || !controller)
        return;
    if (TVectorOfLibraryItems* folders = controller->GetFolders())
        folders->GetPath(item, path);
}

bool CSketchDoc::ContainsItemWithID(const TLibraryItemID& id) const
{
    CLibraryController* controller = GetLibraryController();
    return controller && controller->GetItems().ContainsItemWithID(id);
}
