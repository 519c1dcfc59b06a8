// The Document's publish-setting properties: the profiles, the player and
// script versions, the script 3 compiler switches, SWC export, the class
// and library paths and the JPEG quality of the current publish profile.
#include <vector>

#include <js/Array.h>
#include <js/Conversions.h>

#include "ASCompiler/paths/ClassPathLists.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "TestMovie/PlayerManager.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace JSObjDocument {

namespace {

enum PublishPropertyId {
    kPublishProfiles = 19, kCurrentPublishProfile = 20, kPlayerVersion = 22, kASVersion = 23, kDocClass = 25,
    kAS3WarningsMode = 26, kAS3StrictMode = 27, kAS3AutoDeclare = 28, kAS3Dialect = 29, kAS3ExportFrame = 30,
    kExportSWC = 32, kSourcePath = 33, kLibraryPath = 34, kExternalLibraryPath = 35, kPlayerTarget = 36,
    kSWFJPEGQuality = 40,
};

// The section of the publish profile under which this file reads and writes its keys.
constexpr char16_t kVector[] = u"Vector";
constexpr char16_t kAS3Flags[] = u"AS3Flags";
constexpr char16_t kPackagePaths[] = u"AS3 Package Paths";
constexpr char16_t kExternalPaths[] = u"AS3 External Library Paths";

// The four switches: key, bit of "AS3Flags".
struct Switch {
    int id;
    const char16_t* key;
    int bit;
};
// Each switch is stored twice, as a value under its own key and as a bit of "AS3Flags". Reading
// uses the key alone; SetPublishProperty brings the bit into line after writing the key.
constexpr Switch kSwitches[] = {
    {kAS3WarningsMode, u"AS3Coach", 0x4},
    {kAS3StrictMode, u"AS3Strict", 0x2},
    {kAS3AutoDeclare, u"AS3AutoDeclare", 0x1000},
    {kAS3Dialect, u"UseAS3Namespace", 0x40},
};

// Null means that the id is not one of the switches. The getter, the setter and WritesTheProfile
// all use it as that test.
const Switch* SwitchOf(int id)
{
    for (const Switch& s : kSwitches)
        if (s.id == id)
            return &s;
    return nullptr;
}

bool SetText(JSContext* cx, JS::MutableHandleValue value, const CString& text)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

// The value as text; else "Invalid value for property name." and false.
bool TextOf(ScriptCall& call, JS::HandleValue value, CString& text)
{
    if (JSUtility::JSValToCString(call.cx, value, text))
        return true;
    // A failed conversion can leave its own exception pending, for example from a toString that
    // throws. It is cleared so that the message about the property is what the script sees.
    JS_ClearPendingException(call.cx);
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_BAD_PROPERTY_VALUE=Invalid value for property @0.",
                                                         CString(call.name)));
    return false;
}

void AnnounceTargetChange(CSketchDoc* doc)
{
    ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster().BroadcastMessage({doc});
}

bool HasKey(CSketchDoc* doc, const char16_t* key)
{
    // The found flag is needed because the text alone cannot tell a key stored as empty from one
    // that does not exist: both give an empty string.
    signed char found = 0;
    doc->GetPublishProfileString(kVector, key, u"", &found);
    return found != 0;
}

// The entries of the list without `linkTypes` kept (in order) and the
// others freed; the survivors, relinked.
std::vector<LibraryPathInfo*> Entries(LibraryPathInfo* list)
{
    // Collects the nodes of the whole list in order, whatever their link type, and frees none.
    // After this the vector is what holds them together, so the caller has to delete or relink
    // each one.
    std::vector<LibraryPathInfo*> out;
    for (LibraryPathInfo* e = list; e; e = e->next)
        out.push_back(e);
    // A separate pass, because clearing next during the walk above would end it after the first
    // node.
    for (LibraryPathInfo* e : out)
        e->prev = e->next = nullptr;
    return out;
}

// Rebuilds the chain in vector order, overwriting both pointers of each node, so stale links do no
// harm. An empty vector gives null.
LibraryPathInfo* Link(const std::vector<LibraryPathInfo*>& entries)
{
    LibraryPathInfo* head = nullptr;
    LibraryPathInfo* tail = nullptr;
    for (LibraryPathInfo* e : entries) {
        e->prev = tail;
        e->next = nullptr;
        if (tail)
            tail->next = e;
        else
            head = e;
        tail = e;
    }
    return head;
}

void CopyURLs(LibraryPathInfo* to, const RSLPathInfo& from)
{
    // The policy list may be shorter than the URL list. With two URLs and one policy file, the
    // second URL is added with an empty policy.
    for (size_t i = 0; i < from.rslURLs.size(); ++i)
        to->AddURLs(from.rslURLs[i].GetString(),
                    i < from.policyFileURLs.size() ? from.policyFileURLs[i].GetString() : u"");
}

// Replaces the library path (external == false: link type 0) or the
// external library path (link types 1 and 2) by the paths of `text`.
void WriteLibraryPaths(CSketchDoc* doc, const CString& text, bool external)
{
    // The link type that new entries may take over as the profile's default; it is compared with 0
    // for the library path and with 2 for the external path below.
    const int defaultLink = LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(
        doc->GetPublishProfileInt(kVector, u"DefaultLibraryLinkage", 0));
    // This takes the profile's own list apart, so from here to the end every old node must be
    // either deleted or linked in again.
    std::vector<LibraryPathInfo*> old = Entries(doc->GetPublishProfileLibraryPathInfo());
    // New entries start as link type 1 for the external path and 0 for the library path. An
    // external one can still become type 2 below.
    std::vector<LibraryPathInfo*> fresh = Entries(LibraryPathInfo::CreateListFromPathString(text, external ? 1 : 0, false, nullptr));
    std::vector<LibraryPathInfo*> made;
    GlobalRSLPathInfoList* globals = GlobalRSLPathInfoList::GetSingleton();
    for (LibraryPathInfo* e : fresh) {
        // Paths are compared without regard to case, so retyping a path in other capitals keeps
        // its settings.
        auto match = std::find_if(old.begin(), old.end(), [&](LibraryPathInfo* o) {
            return o && o->swcPath.CompareNoCase(e->swcPath) == 0;
        });
        if (match != old.end()) {
            // A known path hands its settings to the new node. The two directions differ: naming
            // an external entry in the library path moves it there, since the old node is replaced
            // by one of type 0, but naming a library entry in the external path drops the new node
            // and leaves the old one alone.
            LibraryPathInfo* o = *match;
            if (external && o->linkType == 0) {
                // Already on the library path: it stays there only.
                delete e;
                continue;
            }
            // Keeps the choice between types 1 and 2, which the path text does not carry.
            if (external)
                e->linkType = o->linkType;
            // The default linkage mark survives if the entry stays on its own list. An entry
            // moving from the external path to the library path loses it.
            if (o->usesDefaultLinkage && (external || o->linkType == 0))
                e->usesDefaultLinkage = true;
            CopyURLs(e, *o);
            delete o;
            // Taken out right after the delete, so that neither later searches nor the clean-up
            // loop touch freed memory.
            old.erase(match);
        } else if (const GlobalRSLPathInfo* global =
                       globals ? globals->GetRSLPathInfoForSWCPath(e->swcPath.GetString(), true, nullptr) : nullptr) {
            // For a path new to the profile but known globally. It is marked as following the
            // default when the default is the type it gets anyway, or, for the external path, when
            // the default is 2 and the type is raised to match.
            if (!external && defaultLink == 0)
                e->usesDefaultLinkage = true;
            if (external && defaultLink == 2) {
                e->linkType = 2;
                e->usesDefaultLinkage = true;
            }
            CopyURLs(e, *global);
        }
        made.push_back(e);
    }
    std::vector<LibraryPathInfo*> kept;
    for (LibraryPathInfo* o : old) {
        // What is left in old was not named in the text. Entries of the kind being written are
        // removed, and the other kind is kept. If a and b are library entries and c is external,
        // writing a library path that names just a deletes b and leaves a, c.
        const bool replaced = external ? o->linkType != 0 : o->linkType == 0;
        if (replaced)
            delete o;
        else
            kept.push_back(o);
    }
    // Link type 0 first, then the external entries.
    std::vector<LibraryPathInfo*> all = external ? kept : made;
    // The order of the two groups does not depend on which was written: the kept library entries
    // precede new external ones, and new library entries precede kept external ones.
    all.insert(all.end(), external ? made.begin() : kept.begin(), external ? made.end() : kept.end());
    doc->SetPublishProfileLibraryPathInfo(Link(all));
}

}  // namespace

bool GetPublishProperty(ScriptCall& call, CSketchDoc* doc, int tinyid, JS::MutableHandleValue value, bool& handled)
{
    handled = true;
    if (const Switch* s = SwitchOf(tinyid)) {
        // A switch that was never stored reads as on.
        const bool on = doc->GetPublishProfileInt(kVector, s->key, 1) != 0;
        // The dialect is the one switch shown as text: "AS3" for on, "ES" for off.
        if (tinyid == kAS3Dialect)
            return SetText(call.cx, value, CString(on ? u"AS3" : u"ES"));
        value.setBoolean(on);
        return true;
    }
    switch (tinyid) {
    case kPublishProfiles: {
        std::vector<CString> names;
        doc->GetProfileNames(names);
        // A document without profiles reads as an empty array, not as an error.
        JSObject* array = names.empty() ? JS::NewArrayObject(call.cx, 0) : JSUtility::StringArrayToJSObject(call.cx, names);
        if (!array)
            return false;
        value.setObject(*array);
        return true;
    }
    case kCurrentPublishProfile: {
        CString name;
        doc->GetCurrentProfileName(name);
        return SetText(call.cx, value, name);
    }
    case kPlayerVersion:
        return SetText(call.cx, value, doc->GetPlayerVersionString(false));
    case kPlayerTarget:
        return SetText(call.cx, value, doc->GetPlayerVersionString(true));
    case kASVersion:
        value.setInt32(doc->GetASVersion());
        return true;
    case kDocClass:
        return SetText(call.cx, value, doc->GetPublishProfileString(kVector, u"DocumentClass", u""));
    case kAS3ExportFrame:
        // The last argument is the value reported while the profile does not hold the key: frame 1
        // here, no SWC export and quality 80 in the cases below.
        value.setInt32(doc->GetPublishProfileInt(kVector, u"AS3ExportFrame", 1));
        return true;
    case kExportSWC:
        value.setBoolean(doc->GetPublishProfileInt(kVector, u"Export Swc", 0) != 0);
        return true;
    case kSWFJPEGQuality:
        value.setInt32(doc->GetPublishProfileInt(kVector, u"Quality", 80));
        return true;
    case kSourcePath: {
        CString paths = doc->GetPublishProfileString(kVector, kPackagePaths, u"");
        // As long as the external paths key does not exist, the default class path is added to the
        // text returned. The first write of this property creates that key, and from then on the
        // stored text is returned unchanged.
        if (!HasKey(doc, kExternalPaths))
            as3paths::AddDefaultAS3Classpath(&paths, nullptr);
        return SetText(call.cx, value, paths);
    }
    case kLibraryPath:
    case kExternalLibraryPath: {
        CString libraryPaths, externalPaths;
        // Both properties come from one list, which is split into the two strings by this call;
        // the id then picks one.
        LibraryPathInfo::GetPathStringsFromList(doc->GetPublishProfileLibraryPathInfo(), libraryPaths, externalPaths);
        return SetText(call.cx, value, tinyid == kLibraryPath ? libraryPaths : externalPaths);
    }
    default:
        handled = false;
        return true;
    }
}

// The properties whose setting writes into the current publish profile.
static bool WritesTheProfile(int tinyid)
{
    // Keep this in step with SetPublishProperty: a new case that writes to the profile must be
    // listed here. The four switches are covered by the default. Choosing the current profile is
    // left out because it selects a profile and writes no setting.
    switch (tinyid) {
    case kASVersion:
    case kDocClass:
    case kAS3ExportFrame:
    case kExportSWC:
    case kSourcePath:
    case kLibraryPath:
    case kExternalLibraryPath:
        return true;
    default:
        return SwitchOf(tinyid) != nullptr;
    }
}

bool SetPublishProperty(ScriptCall& call, CSketchDoc* doc, int tinyid, JS::HandleValue value, bool& handled)
{
    handled = true;
    // A document without a publish profile (none is made for a new document
    // while no player is installed) would keep no setting and still report
    // success: the setting gets a profile of the default name first.
    if (WritesTheProfile(tinyid))
        doc->EnsurePublishProfile();
    if (const Switch* s = SwitchOf(tinyid)) {
        bool on = JS::ToBoolean(value);
        if (tinyid == kAS3Dialect) {
            CString text;
            if (!TextOf(call, value, text))
                return false;
            // Any text other than "AS3" turns the switch off, not just "ES". A value that cannot
            // be read as text has already failed, before anything was written.
            on = text == CString(u"AS3");
        }
        doc->WritePublishProfileInt(kVector, s->key, on ? 1 : 0);
        const int flags = doc->GetPublishProfileInt(kVector, kAS3Flags, 0);
        // Writes the flags only if the bit differs, and leaves the other bits alone. With flags
        // 0x6, turning strict mode off gives 0x6 & ~0x2 = 0x4.
        if (((flags & s->bit) != 0) != on)
            doc->WritePublishProfileInt(kVector, kAS3Flags, on ? (flags | s->bit) : (flags & ~s->bit));
        return true;
    }
    switch (tinyid) {
    case kCurrentPublishProfile: {
        CString name;
        if (!TextOf(call, value, name))
            return false;
        doc->SetCurrentProfile(name);
        AnnounceTargetChange(doc);
        return true;
    }
    case kASVersion: {
        int version = 0;
        if (!JSUtility::IsScriptInteger(value, version))
            return false;
        // The range check applies only if the target player's library is known. A version outside
        // its range is dropped without an error, and the old one stays.
        if (PlayerManager* players = PlayerManager::Instance())
            if (PlayerLibrary* library = players->GetPlayerLibraryByName(doc->GetPlayerVersionString(true)))
                if (version < library->GetMinASVersion() || version > library->GetASVersion())
                    return true;
        doc->SetASVersion(version);
        return true;
    }
    case kDocClass: {
        CString name;
        if (!TextOf(call, value, name))
            return false;
        doc->WritePublishProfileString(kVector, u"DocumentClass", name);
        AnnounceTargetChange(doc);
        return true;
    }
    case kAS3ExportFrame: {
        int frame = 0;
        // A value that is not an integer is ignored and the call succeeds, whereas the script
        // version above fails on one.
        if (JSUtility::IsScriptInteger(value, frame))
            doc->WritePublishProfileInt(kVector, u"AS3ExportFrame", frame);
        return true;
    }
    case kExportSWC:
        doc->WritePublishProfileInt(kVector, u"Export Swc", JS::ToBoolean(value) ? 1 : 0);
        return true;
    case kSourcePath: {
        // On the first write the previous source paths and the default class path are gathered
        // under the external paths key. This has to come before the package paths are overwritten
        // below, because it reads their old text.
        if (!HasKey(doc, kExternalPaths)) {
            CString list;
            as3paths::AddPathsToClassPath(list, doc->GetPublishProfileString(kVector, kPackagePaths, u""));
            as3paths::AddDefaultAS3Classpath(&list, nullptr);
            doc->WritePublishProfileString(kVector, kExternalPaths, list);
        }
        CString text;
        if (!TextOf(call, value, text))
            return false;
        doc->WritePublishProfileString(kVector, kPackagePaths, text);
        return true;
    }
    case kLibraryPath:
    case kExternalLibraryPath: {
        CString text;
        if (!TextOf(call, value, text))
            return false;
        WriteLibraryPaths(doc, text, tinyid == kExternalLibraryPath);
        return true;
    }
    case kPlayerTarget:
        // Assigning the player target has no effect. It counts as handled, so the script gets no
        // error and the caller looks no further.
        return true;
    default:
        handled = false;
        return true;
    }
}

}  // namespace JSObjDocument
