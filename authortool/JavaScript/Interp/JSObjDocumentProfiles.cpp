// The Document's publish profile methods: adding, deleting, renaming and
// duplicating profiles, importing and exporting them as files and as text,
// the movie the current profile publishes, the publish document flags kept
// among the document's persistent data, and the keyword answers of
// assVersion.
#include <filesystem>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocumentFile.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/URI.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// The document behind the script object the method was called on. The methods below test the
// result for null and then return false, which tells the script engine that the call failed.
CSketchDoc* ProfileDocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

// The result is false so that a caller can report and fail in one statement. The position passed
// on is 1 because the methods using this helper take a single argument.
bool ReportArgumentOne(ScriptCall& call)
{
    JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
    return false;
}

bool ReportInvalidURI(ScriptCall& call, const CString& text)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", text));
    return false;
}

// Send this after the profile has its final name, so that a listener asking the document for its
// current profile sees the finished change.
void AnnounceProfileChange(CSketchDoc* doc)
{
    ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster().BroadcastMessage({doc});
}

bool Taken(const std::vector<CString>& names, const CString& name)
{
    for (const CString& existing : names)
        if (existing == name)
            return true;
    return false;
}

// Decides how a name is generated when the script gives none: New counts up from "Profile 1", Copy
// builds on the current profile's name. Renaming uses New as well, so a rename without a name also
// gives "Profile n".
enum class NameKind { New, Copy };

// The name a new, renamed or copied profile gets: the script's, or a free
// generated one. False (reported) when it is taken or breaks the name rule.
bool ChooseProfileName(ScriptCall& call, CSketchDoc* doc, CString& name, NameKind kind)
{
    std::vector<CString> names;
    doc->GetProfileNames(names);
    // An empty name stands for "none given" and is replaced rather than refused. A given name is
    // never altered to make it free: if it is taken, the call fails.
    if (name.IsEmpty()) {
        if (kind == NameKind::New) {
            // Takes the lowest free number. With "Profile 1" and "Profile 3" present the loop
            // stops at n = 2 and the name is "Profile 2".
            for (int n = 1;; ++n) {
                name = JSUtility::FormatText("$$$/IDS_PROFILE_NEW_DFLT_NAME=Profile @0", CString::FromUtf8(std::to_string(n)));
                if (!Taken(names, name))
                    break;
            }
        } else {
            CString current;
            doc->GetCurrentProfileName(current);
            const CString base = JSUtility::FormatText("$$$/IDS_COPY=@0 copy", current);
            name = base;
            // The first copy carries no number, so counting starts at 2. Copying "Web" gives "Web
            // copy", and when that is taken, "Web copy 2", then "Web copy 3".
            for (int n = 2; Taken(names, name); ++n)
                name = JSUtility::FormatText("$$$/private/IDS_NAME_PLUS_NUMBER=@0 @1", base,
                                             CString::FromUtf8(std::to_string(n)));
        }
    } else if (Taken(names, name)) {
        JSUtility::ReportText(call.cx,
                              JSUtility::FormatText("$$$/IDS_ACC_SETNAME_ALREADYUSED=A set with that name already exists."));
        return false;
    }
    // Generated names pass through this check too, since a copy's name contains the current
    // profile's name and the patterns are localizable text.
    if (!SketchUtilities::IsValidFilename(name)) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_PROFILE_NAME_WARN=Invalid name for profile (either "
                                                             "blank or illegal characters)"));
        return false;
    }
    return true;
}

// The optional name argument; a reader failure adds the argument message.
bool ReadOptionalName(ScriptCall& call, CString& name)
{
    // An empty name is a valid outcome here. ChooseProfileName answers it with a generated name,
    // and ExportPublishProfileString takes it to mean the current profile.
    if (ReadArgs(call.cx, call.args, call.name, u"%*S", opt(name)))
        return true;
    return ReportArgumentOne(call);
}

// The local path of a file URI argument; the URI message when it is none.
bool ProfileLocalPath(ScriptCall& call, const CString& text, CString& path)
{
    // The URI is checked before it is converted, so path is set only on success. The path can
    // still come out empty, which is why both callers test for that before they use it.
    CURI uri(text);
    if (!uri.IsValidURI())
        return ReportInvalidURI(call, text);
    path = uri.ToLocalPath();
    return true;
}

// Replaces a profile of the imported name, then adds the imported one; its
// index.
template <class Load>
int ReplaceProfile(CSketchDoc* doc, const CString& name, Load load)
{
    // The old profile has to go before the load, because the load adds a profile under the same
    // name. A negative index means that no profile has the name, and then there is nothing to
    // delete.
    if (doc->GetProfileIndex(name) >= 0)
        doc->DeleteProfile(name);
    load();
    // Looked up after the load, since both the deletion and the addition can change positions. The
    // loaders passed in return nothing, so this lookup is the source of the script's answer.
    return doc->GetProfileIndex(name);
}

// Profile files beyond this are no profile files (profiles are a few KiB).
constexpr std::uintmax_t kMaxProfileFileBytes = 4 * 1024 * 1024;

// Put before the script's name for a flag, so that these items stay apart from other persistent
// data. The name "Foo" is stored as "PUB_PRST_DATAFoo". The setter and the getter must use the
// same prefix.
constexpr char16_t kPublishDataPrefix[] = u"PUB_PRST_DATA";
constexpr EDIT_TYPE kEditPublishDataOn = 278;
constexpr EDIT_TYPE kEditPublishDataOff = 279;

}  // namespace

// The name is settled before anything is added, so a taken or invalid name leaves the document's
// profiles as they were.
bool AddNewPublishProfile(ScriptCall& call)
{
    CString name;
    if (!ReadOptionalName(call, name))
        return false;
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc || !ChooseProfileName(call, doc, name, NameKind::New))
        return false;
    // Without a readable default profile file the new profile starts empty
    // (every setting at its default) rather than renaming the current one.
    if (!CPublishProfile::LoadFromDisk(doc, nullptr))
        doc->AddProfile(name);
    // This renames whichever profile is current, so it relies on the new profile being current by
    // now, whether it was loaded or added empty.
    doc->SetCurrentProfileName(name);
    // Must follow the renaming, because the lookup uses the new name.
    const int index = doc->GetProfileIndex(name);
    AnnounceProfileChange(doc);
    call.args.rval().setInt32(index);
    return true;
}

bool DeletePublishProfile(ScriptCall& call)
{
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc)
        return false;
    CString current;
    doc->GetCurrentProfileName(current);
    int index = doc->GetProfileIndex(current);
    // The last profile is not deleted. With a single profile the script gets that profile's
    // present index and no error; with two or more it gets whatever index DeleteProfile returns.
    if (doc->GetTotalProfiles() >= 2)
        index = doc->DeleteProfile(current);
    call.args.rval().setInt32(index);
    return true;
}

// Changes the name of the current profile; the script cannot choose another one here. Unlike
// adding and duplicating, it answers true instead of an index.
bool RenamePublishProfile(ScriptCall& call)
{
    CString name;
    if (!ReadOptionalName(call, name))
        return false;
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc || !ChooseProfileName(call, doc, name, NameKind::New))
        return false;
    doc->SetCurrentProfileName(name);
    AnnounceProfileChange(doc);
    call.args.rval().setBoolean(true);
    return true;
}

bool DuplicatePublishProfile(ScriptCall& call)
{
    CString name;
    if (!ReadOptionalName(call, name))
        return false;
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc || !ChooseProfileName(call, doc, name, NameKind::Copy))
        return false;
    // The copy is made of the current profile, under a name already known to be free and valid.
    // The index for the script comes from this call, not from a lookup by name as in
    // AddNewPublishProfile.
    const int index = doc->DupeProfile(name);
    doc->SetCurrentProfileName(name);
    AnnounceProfileChange(doc);
    call.args.rval().setInt32(index);
    return true;
}

// Failures come in two kinds. A bad URI or a path that is no regular file is reported as a script
// error and ends the call with false. A file that exists but holds no usable profile shows a
// message box and returns -1, and the script goes on.
bool ImportPublishProfile(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return ReportArgumentOne(call);
    CString path;
    if (!ProfileLocalPath(call, text, path))
        return false;
    // With an error code passed in, the filesystem calls give a failure back as a value instead of
    // throwing through the script engine.
    std::error_code error;
    if (path.IsEmpty() || !std::filesystem::is_regular_file(std::filesystem::path(path.Str()), error))
        return ReportArgumentOne(call);
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc)
        return false;
    CString name;
    // The size is tested first, so an oversized file never reaches the XML reader; exactly 4194304
    // bytes still passes. On failure file_size returns the largest possible value and sets error,
    // so an unreadable size is refused too. Reading the name before the load tells ReplaceProfile
    // which profile to replace.
    if (std::filesystem::file_size(std::filesystem::path(path.Str()), error) > kMaxProfileFileBytes || error ||
        !CPublishProfile::GetProfileNameFromXML(doc, path.GetString(), name)) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_PUBLISH_IMPORT_FAILED=Import failed: invalid profile file.", 0, false);
        call.args.rval().setInt32(-1);
        return true;
    }
    call.args.rval().setInt32(ReplaceProfile(doc, name, [&] { CPublishProfile::LoadFromDisk(doc, &path); }));
    return true;
}

bool ImportPublishProfileString(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return ReportArgumentOne(call);
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc)
        return false;
    // Find gives 0 only if the text begins with the declaration. Otherwise one is put in front, so
    // a script may pass the bare profile element.
    if (text.Find(u"<?xml version") != 0)
        text = CString(u"<?xml version=\"1.0\"?>") + text;
    CString name;
    // The length is measured after the declaration was added, so its 21 characters count toward
    // the limit. Unlike the file import, a refusal here shows no message box; the script just gets
    // -1.
    if (text.GetLength() > static_cast<int>(kMaxSettingsXmlUnits) ||
        !CPublishProfile::GetProfileNameFromXMLString(doc, text, name)) {
        call.args.rval().setInt32(-1);
        return true;
    }
    call.args.rval().setInt32(ReplaceProfile(doc, name, [&] { CPublishProfile::LoadFromXMLString(doc, text); }));
    return true;
}

bool ExportPublishProfile(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return ReportArgumentOne(call);
    CString path;
    if (!ProfileLocalPath(call, text, path))
        return false;
    std::error_code error;
    // Only the folder has to exist, since the file itself may be new or about to be replaced. The
    // form with an error code answers false instead of throwing when the folder cannot be
    // examined.
    if (path.IsEmpty() || !std::filesystem::is_directory(std::filesystem::path(path.Str()).parent_path(), error))
        return ReportArgumentOne(call);
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc)
        return false;
    // The profile file is written beside its place and renamed over it: a
    // write that fails leaves the old file (or none) and stops the script.
    if (!CPublishProfile::SaveCurrentProfileXMLToDisk(doc, path)) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_CANT_WRITE_FILE=Cannot write file @0.", path));
        return false;
    }
    return true;
}

// The XML writer works on the current profile, so exporting another one means making it current
// for a moment. The change is undone before the method returns and is not announced.
bool ExportPublishProfileString(ScriptCall& call)
{
    CString name;
    if (!ReadOptionalName(call, name))
        return false;
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc)
        return false;
    CString current;
    doc->GetCurrentProfileName(current);
    if (!name.IsEmpty())
        doc->SetCurrentProfile(name);
    const CString xml = CPublishProfile::GetXMLStringForCurrentProfile(doc, false);
    // Restored before the script string is made, so that a failure in NewString cannot leave the
    // document on the exported profile.
    doc->SetCurrentProfile(current);
    JSString* str = JSUtility::NewString(call.cx, xml);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

bool GetSWFPathFromProfile(ScriptCall& call)
{
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc)
        return false;
    const CString path = PublishedMoviePath(doc);
    // A profile that yields no movie path is not an error: the call succeeds without producing a
    // string.
    if (path.IsEmpty())
        return true;
    CURI uri;
    uri.LocalPathToURI(path);
    JSString* str = JSUtility::NewString(call.cx, uri.ToString());
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

// Requires a view with a page, because the edit is recorded as a transaction on that page. The
// getter needs just the document.
bool SetPublishDocumentData(ScriptCall& call)
{
    CSketchDoc* doc = ProfileDocumentOf(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    if (!view || !view->GetPage())
        return false;
    CString name;
    bool value = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%B", name, value))
        return false;
    const CString item = CString(kPublishDataPrefix) + name;
    // The container is created on demand, before the transaction begins, even when the flag is
    // being turned off.
    if (!doc->GetPersistentData())
        doc->SetPersistentData(new CPersistentData);
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(CDocumentPage::kTransEdit,
                           TransactionDescriptor(value ? kEditPublishDataOn : kEditPublishDataOff));
    // The two handlers cover an exception thrown by pointer and one thrown by value;
    // AbortTransaction takes a pointer in both cases.
    try {
        // Turning a flag off removes its item instead of storing 0. GetPublishDocumentData reads
        // an absent item as false, so the two forms mean the same to a script.
        if (value)
            doc->AddPersistentDataItem(new CIntegerPersistentData(item, 1));
        else
            doc->RemovePersistentDataItem(item);
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
    return true;
}

bool GetPublishDocumentData(ScriptCall& call)
{
    CSketchDoc* doc = ProfileDocumentOf(call);
    if (!doc)
        return false;
    // False is set first, as the answer for a document that has no persistent data. In that case
    // the argument is not read at all.
    call.args.rval().setBoolean(false);
    if (!doc->GetPersistentData())
        return true;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    const CPersistentDataItem* item = doc->GetPersistentData()->GetDataItem(CString(kPublishDataPrefix) + name);
    // The cast gives null for an absent item as well as for one of another type, and both read as
    // false. The null test must stay ahead of GetValue.
    const auto* integer = dynamic_cast<const CIntegerPersistentData*>(item);
    call.args.rval().setBoolean(integer && integer->GetValue() != 0);
    return true;
}

bool AssVersion(ScriptCall& call)
{
    static constexpr struct {
        const char16_t* keyword;
        const char16_t* text;
    } kTable[] = {
        {u"tight", u"(!)"},       {u"fat", u"(__!__)"},   {u"flat", u"(_._)"},      {u"sore", u"(_*_)"},
        {u"dumb", u"(_?_)"},      {u"tired", u"(_zzz_)"}, {u"smart", u"(E=mc^2)"}, {u"costy", u"(_$_)"},
    };
    CString keyword;
    if (!ReadArgs(call.cx, call.args, u"kind", u"%S", keyword))
        return false;
    // Set before the search, so an unknown keyword gives undefined and no error.
    call.args.rval().setUndefined();
    for (const auto& row : kTable)
        if (keyword == CString(row.keyword)) {
            JSString* str = JSUtility::NewString(call.cx, CString(row.text));
            if (!str)
                return false;
            call.args.rval().setString(str);
            break;
        }
    return true;
}

}  // namespace JSObjDocument
