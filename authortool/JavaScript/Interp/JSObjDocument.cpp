/*
 * Binds the script object Document to a CSketchDoc. The tables near the end pair script names with
 * functions, and a call resolves its document or view anew from call.obj. GetProperty and
 * SetProperty handle the stage basics themselves and pass other ids to a view helper and then to a
 * publish helper. Methods are template wrappers round menu commands, functions of this namespace,
 * or those of the drawing and edits namespaces. Stage settings change through ChangeStageSetting
 * as undoable steps, while saveAsCopy writes into a scratch folder and renames. This code keeps
 * one thing on the object, the Library in reserved slot 2.
 */
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocumentDrawing.h"
#include "JavaScript/Interp/JSObjDocumentEdits.h"
#include "JavaScript/Interp/JSObjDocument_p.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <vector>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <js/Array.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSMenuCaller.h"
#include "JavaScript/Interp/JSObjLibrary.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/SketchDocLibrary.h"
#include "ObjectStore/SketchDocMessages.h"
#include "Preferences/KSPreferences.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"
#include "Utility/URI.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// Slot 2 keeps the Library object of the first `library` read.
constexpr uint32_t kLibrarySlot = 2;

// The slot count has to stay above kLibrarySlot: index 2 is the third slot, and with fewer slots
// the library read in GetProperty would reach past the end. The garbage collector traces reserved
// slots, which keeps the stored Library alive as long as its Document object.
const JSClass s_class = {"Document", JSCLASS_HAS_RESERVED_SLOTS(3) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// Looked up on each call, because a script variable can outlive the document it stands for.
// Callers test for null before any use.
CSketchDoc* DocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

CSketchView* ViewOf(ScriptCall& call)
{
    return JSUtility::GetSketchView(call.cx, call.obj);
}

bool ReportNoSelection(ScriptCall& call)
{
    // Returns false so that a method can report and leave in one statement. The method name
    // replaces @0, so for convertToSymbol the text reads: 'convertToSymbol' requires a selection.
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NO_SELECTION='@0' requires a selection.", CString(call.name)));
    return false;
}

// ----- Menu commands.

// The command names of the menu-command methods.
constexpr char16_t kModifyBreakApart[] = u"Modify.BreakApart";
// The names are arrays with static storage because RunMenuCommand and AskMenuCommand take them as
// template arguments, where a string literal is not allowed. A further menu method needs one
// constant here and one row in s_methods_extra.
constexpr char16_t kShapeConvertLinesToFills[] = u"Shape.ConvertLinesToFills";
constexpr char16_t kModifyGroup[] = u"Modify.Group";
constexpr char16_t kModifyUngroup[] = u"Modify.Ungroup";
constexpr char16_t kTimelineDistributeToLayers[] = u"Timeline.DistributeToLayers";
constexpr char16_t kTimelineDistributeToKeyFrames[] = u"Timeline.DistributeToKeyFrames";
constexpr char16_t kArrangeUnlockAll[] = u"Arrange.UnlockAll";
constexpr char16_t kEditClear[] = u"Edit.Clear";
constexpr char16_t kEditEditSymbols[] = u"Edit.EditSymbols";
constexpr char16_t kEditCut[] = u"Edit.Cut";
constexpr char16_t kEditCopy[] = u"Edit.Copy";
constexpr char16_t kFileRevert[] = u"File.Revert";
constexpr char16_t kFilePublish[] = u"File.Publish";
constexpr char16_t kTestMovieTest[] = u"TestMovie.Test";
constexpr char16_t kControlTestScene[] = u"Control.TestScene";
constexpr char16_t kCombineObjectsDeleteEnvelope[] = u"CombineObjects.DeleteEnvelope";
constexpr char16_t kCombineObjectsUnion[] = u"CombineObjects.Union";
constexpr char16_t kCombineObjectsIntersect[] = u"CombineObjects.Intersect";
constexpr char16_t kCombineObjectsPunch[] = u"CombineObjects.Punch";
constexpr char16_t kCombineObjectsCrop[] = u"CombineObjects.Crop";

// A method that runs its command: undefined after the run, the
// unavailable-function message when the command is not enabled.
template <const char16_t* Command>
bool RunMenuCommand(ScriptCall& call)
{
    // The command is fixed at compile time, so each instantiation has the plain ScriptCall
    // signature that the method table stores. A zero from CallMenuHandler becomes false, which the
    // engine takes as a failed call.
    return jsmenucaller::CallMenuHandler(call.cx, call.obj, call.name, Command) != 0;
}

// A method that asks whether its command is enabled.
template <const char16_t* Command>
bool AskMenuCommand(ScriptCall& call)
{
    // A disabled command is an answer, not an error: the script gets false and goes on. Pairs such
    // as breakApart and canBreakApart share one constant, so the question and the action cannot
    // drift apart.
    call.args.rval().setBoolean(jsmenucaller::AskMenuHandlerIfEnabled(Command, call.obj) != 0);
    return true;
}

// ----- Selection.

bool SelectAll(ScriptCall& call)
{
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    view->SelectAll(true, false, true, nullptr, false);
    return true;
}

// The Timeline of the page the stage view edits.
bool GetTimeline(ScriptCall& call)
{
    // A null at any step carries through to timeline, so the one test below covers a missing
    // document, view, page or script object. The page comes from the view, whereas the
    // currentTimeline property asks the document, so the two need not name the same page.
    CSketchDoc* doc = DocumentOf(call);
    CSketchView* view = doc ? ViewOf(call) : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    JSObject* timeline = page ? JSInterp::DocumentPageToJSObject(page, doc) : nullptr;
    if (!timeline)
        return false;
    call.args.rval().setObject(*timeline);
    return true;
}

bool AllowScreens(ScriptCall& call)
{
    // The answer is false whatever the document holds; the notice carries the method's name.
    JSUtility::NotifyDeprecated(call.cx, CString(call.name));
    call.args.rval().setBoolean(false);
    return true;
}

// All checks run before DoConvertToSymbol, so a refused call converts nothing. Their order decides
// which message a script sees: a missing selection comes before a bad type (argument 1), and that
// before a bad registration point (argument 3). The symbol name, argument 2, is passed on
// unchecked.
bool ConvertToSymbol(ScriptCall& call)
{
    CString typeName, name, regPointName;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S, %S, %S", typeName, name, regPointName))
        return false;
    CSketchView* view = ViewOf(call);
    CSketchDoc* doc = DocumentOf(call);
    if (!view || !doc)
        return false;
    if (view->CountSelectedObjects() == 0)
        return ReportNoSelection(call);
    int type = 0;
    if (typeName.IsEmpty() || !TransactionDescriptor::StringToSymbolType(typeName, &type)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    int regPoint = 0;
    if (!TransactionDescriptor::StringToSymbolRegPoint(regPointName, &regPoint)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 3);
        return false;
    }
    CDocumentPage* page = view->DoConvertToSymbol(type, name, regPoint, kNoParentID, false, nullptr);
    // No page means that no symbol came out of the conversion. The call still succeeds but sets no
    // return value, so a script has to test the result before using it as a library item.
    if (!page)
        return true;
    if (JSObject* item = JSInterp::LibItemToJSObject(page, DocumentOf(call)))
        call.args.rval().setObject(*item);
    return true;
}

// ----- Saving.

bool InvalidFirstArgument(ScriptCall& call, const CString& more = CString())
{
    // Gives, for example, "saveAsCopy: Argument number 1 is invalid."; when `more` is set it
    // follows after a space. Like ReportNoSelection it returns false, to be used directly in a
    // return statement.
    CString text = JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.", CString(call.name),
                                         CString(u"1"));
    if (!more.IsEmpty())
        text += u" " + more;
    JSUtility::ReportText(call.cx, text);
    return false;
}

// Moves a finished copy to its place; never over something that is there.
bool MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // RENAME_NOREPLACE makes the kernel test and rename in one step, so a file that appears at the
    // last moment is not overwritten, as it could be with a separate check. A rename works only
    // within one file system, which is why SaveAsCopy writes its scratch folder beside the target.
    // File systems without support for the flag make this return false.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Moves what a finished folder copy holds into a folder that is already
// there, the document file last; nothing there is replaced. When any entry
// cannot go, those already moved go back and the copy stays whole where it
// was written. The entry in the way, in `taken`, when that was the cause.
bool MoveIntoFolder(const std::filesystem::path& from, const std::filesystem::path& folder,
                    const std::filesystem::path& documentFile, std::filesystem::path& taken)
{
    // The names are gathered before anything moves, because renaming entries out of a directory
    // while iterating over it may skip or repeat some. A read error gives up here, with both
    // folders untouched.
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() != documentFile)
            entries.push_back(it->path().filename());
    if (error)
        return false;
    // With the document file last, it appears in the folder only after the entries it belongs with
    // have arrived.
    entries.push_back(documentFile);
    for (const std::filesystem::path& name : entries)
        if (std::filesystem::exists(std::filesystem::symlink_status(folder / name, error))) {
            // This first pass finds a clash before anything has moved, so the usual refusal needs
            // no rollback. symlink_status does not follow links, so a link pointing nowhere also
            // counts as taken.
            taken = folder / name;
            return false;
        }
    std::vector<std::filesystem::path> moved;
    for (const std::filesystem::path& name : entries) {
        if (!MoveIntoPlace(from / name, folder / name)) {
            // The entry was free in the first pass, so one found here came in between. When
            // nothing is there the rename failed for another reason, and `taken` stays empty to
            // tell the caller so.
            if (std::filesystem::exists(std::filesystem::symlink_status(folder / name, error)))
                taken = folder / name;
            // Undone in reverse, newest first. With a, b and the document file, a failure on the
            // document file moves b back and then a.
            for (auto back = moved.rbegin(); back != moved.rend(); ++back)
                MoveIntoPlace(folder / *back, from / *back);
            return false;
        }
        moved.push_back(name);
    }
    // Removes the emptied scratch folder; remove takes a folder only when it is empty, so a
    // leftover entry would not be deleted. A failure here does not undo the success.
    std::filesystem::remove(from, error);
    return true;
}

// Runs in three stages: check the target, write the copy to a scratch folder, rename it into
// place. A bad target or a name that is taken raises a script error, while a failed write or
// rename returns false to the script. The document's own path is not changed by this function.
bool SaveAsCopy(ScriptCall& call)
{
    call.args.rval().setBoolean(false);
    CSketchDoc* doc = DocumentOf(call);
    if (!doc || !ViewOf(call))
        return false;
    CString uriText;
    bool selectionOnly = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B", uriText, opt(selectionOnly)))
        return false;
    CURI uri(uriText);
    if (!uri.IsValidURI()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", uriText));
        return false;
    }
    // A URI of another scheme gives an empty path and is refused as argument 1, since the code
    // below works on local paths alone.
    const CString local = uri.GetScheme() == CString(u"file") ? uri.ToLocalPath() : CString();
    if (local.IsEmpty())
        return InvalidFirstArgument(call);
    std::filesystem::path path(local.Str());
    std::error_code error;
    // The parent folder has to exist already; no missing folders are made, and a failed look-up
    // counts as missing.
    if (!std::filesystem::is_directory(path.parent_path(), error))
        return InvalidFirstArgument(call);
    const std::u16string extension = path.extension().u16string();
    // The comparison is exact and in lower case. "movie" and "movie.txt" both become "movie.ksa",
    // while "movie.xks" is kept and selects the folder form. This has to come before the existence
    // test, which must see the final name.
    if (extension != u".ksa" && extension != u".xks")
        path.replace_extension(".ksa");
    const bool folderForm = extension == u".xks";
    if (folderForm)
        path = std::filesystem::path(CSketchDoc::FixExplodedXksFilepath(CString(path.u16string()), false).Str());
    const auto alreadyThere = [&](const std::filesystem::path& taken) {
        return InvalidFirstArgument(call, JSUtility::FormatText("$$$/IDS_ERROR_FILEALREADYEXISTS=A file already exists with "
                                                                "the same name '@0'.^nPlease try saving with a different "
                                                                "filename.",
                                                                CString(taken.u16string())));
    };
    // Tests the final path without following links, so a dangling link also blocks the name. The
    // rename later refuses an existing target as well; testing here spares the writing and gives
    // the script a message with the path.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return alreadyThere(path);
    // A folder document goes in as its folder, or into a folder of its name
    // that is there already.
    const std::filesystem::path placed = folderForm ? path.parent_path() : path;
    // A link to a folder is not followed and does not count as a folder here, so the copy then
    // takes the plain rename, which fails on the existing name.
    const bool intoFolder = folderForm && std::filesystem::is_directory(std::filesystem::symlink_status(placed, error));
    // Looking at and writing the selection lifts selected drawing parts into
    // objects of their own: no change the user made.
    const bool wasModified = doc->IsModified();
    if (selectionOnly) {
        std::vector<CPicObj*> selected;
        GetSelectedPicObjs(call.cx, call.obj, selected);
        // Restored here as well as after the writing, because the return below for an empty
        // selection would otherwise leave the document marked as changed.
        doc->SetModifiedFlag(wasModified, false);
        if (selected.empty())
            return ReportNoSelection(call);
    }
    // The copy is written beside its place, in a scratch folder of its own,
    // under its own name (a package names its main file after itself), and
    // moved there when it is whole: no half-written copy is ever left in place.
    const std::filesystem::path scratch =
        placed.parent_path() / (u"." + placed.stem().u16string() + u".writing-" +
                                CString::FromUtf8(std::to_string(::getpid())).Str() + placed.extension().u16string());
    // Clears what an earlier run with the same process id may have left. For out/movie.ksa and
    // process 4321 the scratch folder is out/.movie.writing-4321.ksa and the copy inside it is
    // movie.ksa. The process id keeps two running programs out of each other's folder.
    std::filesystem::remove_all(scratch, error);
    bool ok = false;
    std::filesystem::path taken;
    try {
        const auto write = [&](const std::filesystem::path& file) {
            // Both writers take the full path of the file. The view was checked at the top, before
            // the arguments were read.
            return selectionOnly ? ViewOf(call)->WriteXKSForLaunchEdit(file.u16string().c_str())
                                 : doc->WriteXKSForSaveAsCopy(file.u16string().c_str());
        };
        std::filesystem::create_directory(scratch, error);
        // The write is tried only when the scratch folder could be made.
        ok = !error && write(scratch / path.filename());
        // Three ways into place. An existing folder receives the entries one by one through
        // MoveIntoFolder. A new folder document is the scratch folder itself, renamed as a whole.
        // For a single file the file alone is moved and its scratch folder stays behind for the
        // clean-up below.
        if (ok && intoFolder)
            ok = MoveIntoFolder(scratch, placed, path.filename(), taken);
        else if (folderForm)
            ok = ok && MoveIntoPlace(scratch, placed);
        else
            ok = ok && MoveIntoPlace(scratch / path.filename(), placed);
    } catch (...) {
        // An exception of whatever type counts as a failed write; none may pass through the script
        // engine, and the clean-up below still has to run.
        ok = false;
    }
    if (selectionOnly)
        doc->SetModifiedFlag(wasModified, false);
    // After a successful folder copy there is nothing to delete: the scratch folder has become the
    // target or was removed by MoveIntoFolder. A failed copy of either form, and a single file's
    // empty scratch folder, are deleted here.
    if (!ok || !folderForm)
        std::filesystem::remove_all(scratch, error);
    // Something of the same name came first inside the folder.
    if (!taken.empty())
        return alreadyThere(taken);
    // False here means that the writing or a rename failed without a name clash; the script gets
    // it as a value, not as an error.
    call.args.rval().setBoolean(ok);
    return true;
}

// ----- Properties.

enum PropertyId {
    // The numbers must match the id column of s_props_extra, which is what arrives as tinyid. 5 is
    // livePreview, which has no case here and goes to the helpers in the default branch, like the
    // ids from 10 on.
    kName = 0, kPath = 1, kTimelines = 2, kCurrentTimeline = 3, kLibrary = 4, kWidth = 6, kHeight = 7,
    kBackgroundColor = 8, kFrameRate = 9,
};

// Edit type of a stage setting changed by a script ("Document Properties").
constexpr int kEditDocumentProperties = 274;

// A stage setting's change as one step on the document's undo context; a
// class-library exception aborts it, and the step is ended either way.
template <class Change>
void ChangeStageSetting(CSketchDoc* doc, Change change)
{
    // The undo state is saved before change() runs, so that the step can lead back to the old
    // setting. Exceptions are caught both as pointer and as reference, since either form may be
    // thrown, and both abort the block. EndTransaction stands after the try so that an aborted
    // step is closed too. The callback runs before this function returns, which is why callers can
    // capture their locals by reference.
    TransactionBlock block(doc->GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(EDIT_TYPE(kEditDocumentProperties)));
    try {
        doc->SaveUndo();
        doc->SetModifiedFlag(true, true);
        change();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
}

// The range of frame rates the Document Settings dialog accepts.
constexpr double kMinFramesPerSecond = 0.01;
constexpr double kMaxFramesPerSecond = 120;

// The rate in frames a second, to two decimals.
double FramesPerSecond(int32_t rate)
{
    // The rate is a 16.16 fixed-point word, so 24 frames a second is stored as 1572864. The added
    // 0.5 rounds to the nearest hundredth: the word 1964113 is about 29.969986, which times 100
    // plus 0.5 gives 2997.4986, cut to 2997, and reads as 29.97. Plain cutting would give 29.96.
    const float r = static_cast<float>(rate) * (1.0f / 65536.0f);
    return static_cast<int>(r * 100.0f + 0.5f) / 100.0;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = DocumentOf(call);
    if (!doc) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    switch (tinyid) {
    case kName: {
        // A title beyond ASCII in composed form, as the file system's
        // names may come decomposed.
        const CString title = doc->GetTitle();
        JSString* str = JSUtility::NewString(call.cx, SketchUtilities::IsPlainASCII(title.GetString())
                                                          ? title
                                                          : SketchUtilities::ToComposedChars(title));
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    case kPath: {
        // A document without a path leaves the value as the caller passed it in, and the read
        // succeeds.
        if (doc->GetPathName().IsEmpty())
            return true;
        JSString* str = JSUtility::NewString(call.cx, doc->GetPathName());
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    case kLibrary: {
        // The first read creates the Library object and later reads return the same one, so a
        // script that compares doc.library with itself gets true. The slot is filled only after
        // the creation worked, so a failed read is tried again next time.
        const JS::Value& kept = JS::GetReservedSlot(call.obj, kLibrarySlot);
        if (kept.isObject()) {
            value.set(kept);
            return true;
        }
        JS::RootedObject window(call.cx, JSUtility::WindowOfObject(call.obj));
        JSObject* library = window ? JSObjLibrary::CreateInstance(call.cx, window) : nullptr;
        if (!library)
            return false;
        JS::SetReservedSlot(call.obj, kLibrarySlot, JS::ObjectValue(*library));
        value.setObject(*library);
        return true;
    }
    case kTimelines: {
        // One Timeline a scene, each also under the scene's name.
        // The scene list is walked once (the scenes in the trash skipped):
        // an index look-up per scene would make the read quadratic.
        JS::RootedValueVector timelines(call.cx);
        // Filled in step with `timelines`: both grow once per scene outside the trash, so index i
        // means the same scene in either. The grouping below depends on that.
        std::vector<std::u16string> names;
        for (CDocumentPage* scene = doc->GetFirstPage(); scene; scene = scene->GetNextPage()) {
            if (CSketchDocLibrary::IsInTrash(scene))
                continue;
            JSObject* timeline = JSInterp::DocumentPageToJSObject(scene, doc);
            if (!timeline || !timelines.append(JS::ObjectValue(*timeline)))
                return false;
            names.push_back(scene->GetName().Str());
        }
        JS::RootedObject array(call.cx, JS::NewArrayObject(call.cx, timelines));
        if (!array)
            return false;
        // Named members: a name shared by several scenes holds an array of
        // their timelines, in scene order; empty names and names starting
        // with a digit get none. Scenes are grouped by name in one pass.
        std::map<std::u16string, std::vector<size_t>> byName;
        // Keeps the names in the order of their first scene, which the sorted map loses. The
        // pointers refer to keys inside byName; map nodes do not move on insertion, so they stay
        // valid while more names are added.
        std::vector<const std::u16string*> order;
        for (size_t i = 0; i < names.size() && i < timelines.length(); ++i) {
            const std::u16string& name = names[i];
            // A name made of digits, such as "2", would be taken as an array index and overwrite
            // the timeline stored there.
            if (name.empty() || (name[0] >= u'0' && name[0] <= u'9'))
                continue;
            auto [entry, added] = byName.try_emplace(name);
            if (added)
                order.push_back(&entry->first);
            entry->second.push_back(i);
        }
        for (const std::u16string* name : order) {
            // For scenes Intro, Menu, Intro the array holds three timelines; its member Intro is
            // an array of the timelines 0 and 2, and Menu is timeline 1 itself. The list is never
            // empty, as an index is added whenever a name is.
            const std::vector<size_t>& indexes = byName[*name];
            JS::RootedValue member(call.cx, timelines[indexes[0]]);
            if (indexes.size() > 1) {
                JS::RootedValueVector same(call.cx);
                for (size_t i : indexes)
                    if (!same.append(timelines[i]))
                        return false;
                JSObject* group = JS::NewArrayObject(call.cx, same);
                if (!group)
                    return false;
                member.setObject(*group);
            }
            if (!JS_DefineUCProperty(call.cx, array, name->data(), name->size(), member, JSPROP_ENUMERATE))
                return false;
        }
        value.setObject(*array);
        return true;
    }
    case kCurrentTimeline: {
        // The current page (the first scene when none is set) among the
        // scenes outside the trash; -1 when it is none of them.
        CDocumentPage* current = doc->GetCurrentPage() ? doc->GetCurrentPage() : doc->GetFirstPage();
        // Counts scenes outside the trash until the current one turns up. With pages A, B in the
        // trash, and C current, A counts as 0, B is skipped and C gives 1. An index below zero
        // doubles as the loop's sign to go on.
        int index = -1;
        int count = 0;
        for (CDocumentPage* scene = doc->GetFirstPage(); scene && index < 0; scene = scene->GetNextPage()) {
            if (CSketchDocLibrary::IsInTrash(scene))
                continue;
            if (scene == current)
                index = count;
            ++count;
        }
        value.setInt32(index);
        return true;
    }
    case kWidth:
        // Bounds are in twips, 20 to a pixel: a span of 11000 reads as 550. Integer division drops
        // a part pixel, so 11010 also reads as 550.
        value.setInt32((doc->PaperBounds().xmax - doc->PaperBounds().xmin) / 20);
        return true;
    case kHeight:
        value.setInt32((doc->PaperBounds().ymax - doc->PaperBounds().ymin) / 20);
        return true;
    case kBackgroundColor:
        return JSUtility::SRGBToJSVal(call.cx, doc->GetBackgroundColor(), value);
    case kFrameRate:
        value.setDouble(FramesPerSecond(doc->GetFrameRate()));
        return true;
    default: {
        bool handled = false;
        // The view helper is asked first and says through `handled` whether the id was its own;
        // its result counts only then, failure included. The remaining ids go to the publish
        // helper, whose result is final.
        const bool ok = GetViewProperty(call, doc, tinyid, value, handled);
        if (handled)
            return ok;
        return GetPublishProperty(call, doc, tinyid, value, handled);
    }
    }
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = DocumentOf(call);
    if (!doc) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    switch (tinyid) {
    case kCurrentTimeline: {
        // The stage view goes to the scene of that index, as its own undoable
        // scene change; an index naming no scene (or no integer) leaves it.
        CSketchView* view = ViewOf(call);
        // The view is needed before the value is looked at, so without one even an ignored value
        // makes the assignment fail.
        if (!view)
            return false;
        int index = -1;
        if (!JSUtility::IsScriptInteger(value, index))
            return true;
        if (CDocumentPage* scene = doc->GetPageFromIndex(index))
            view->ChangePage(scene, 0);
        return true;
    }
    case kWidth:
    case kHeight: {
        int size = 0;
        const bool whole = JSUtility::IsScriptInteger(value, size);
        ChangeStageSetting(doc, [&] {
            if (!whole)
                return;
            // Out-of-range sizes are pulled in, not refused: 0 becomes 1 and 9000 becomes 8192.
            // The left and top edges stay where they are and the far edge moves, so a width of 550
            // sets xmax to xmin plus 11000 twips.
            size = std::clamp(size, 1, 8192);
            SRECT bounds = doc->PaperBounds();
            if (tinyid == kWidth)
                bounds.xmax = bounds.xmin + size * 20;
            else
                bounds.ymax = bounds.ymin + size * 20;
            doc->SetPaperBounds(bounds);
        });
        return true;
    }
    case kBackgroundColor: {
        SRGB colour{};
        JSUtility::JSValToSRGB(call.cx, value, colour);
        ChangeStageSetting(doc, [&] { doc->SetBackgroundColor(colour); });
        // Sent after the undo step has ended, so the views that listen redraw with the colour
        // already in place.
        doc->GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
        return true;
    }
    case kFrameRate: {
        // Values of another type are ignored without an error: the string "24" is not converted
        // and leaves the rate alone.
        if (!value.isNumber())
            return true;
        double fps = value.toNumber();
        // No rate of this size (or none at all) fits the 16.16 word.
        if (!(std::fabs(fps) < 1e6))
            return true;
        // Rounds to hundredths as the getter does: 23.976 becomes 2398.1, cut to 2398, and so
        // 23.98. The size test above also turns away NaN and keeps the cast to int within range.
        // Rounding comes before the range test, so 120.004 is accepted as 120, while 0.004 becomes
        // 0 and is ignored.
        if (!value.isInt32())
            fps = static_cast<int>(fps * 100 + 0.5) / 100.0;
        // Only the rates Document Settings offers (0.01 to 120 a second).
        if (!(fps >= kMinFramesPerSecond && fps <= kMaxFramesPerSecond))
            return true;
        // Converts to the 16.16 word that FramesPerSecond reads. The cast cuts the fraction, so
        // 29.97 gives 1964113.875 and is stored as 1964113, which the getter's rounding turns back
        // into 29.97. The largest rate, 120, gives 7864320, well inside 32 bits.
        const float fixed = static_cast<float>(fps) * 65536.0f;
        ChangeStageSetting(doc, [&] { doc->SetFrameRate(static_cast<int32_t>(fixed)); });
        return true;
    }
    default: {
        bool handled = false;
        // Same order as in GetProperty, so that a given id is read and written by the same helper.
        const bool ok = SetViewProperty(call, doc, tinyid, value, handled);
        if (handled)
            return ok;
        return SetPublishProperty(call, doc, tinyid, value, handled);
    }
    }
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

// Writable is the absence of kReadOnly; there is no flag of its own for it.
constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

// Each row gives the script name, the id handed to GetProperty and SetProperty, the flags and the
// type name. The ids are not in row order (22 to 24 stand after 30), so a new row needs an id that
// is not used elsewhere in the table. screenOutline is the one row without kEnumerate. The closing
// null row takes up one of the propsNum entries.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"name", 0, kRO, "String"},
    {"path", 1, kRO, "String"},
    {"timelines", 2, kRO, "Array"},
    {"currentTimeline", 3, kRW, "int"},
    {"library", 4, kRO, "Library"},
    {"livePreview", 5, kRW, "Boolean"},
    {"width", 6, kRW, "int"},
    {"height", 7, kRW, "int"},
    {"backgroundColor", 8, kRW, "String"},
    {"frameRate", 9, kRW, "Number"},
    {"selection", 10, kRW, "Array"},
    {"screenOutline", 11, jsreflection::kReadOnly, "ScreenOutline"},
    {"viewMatrix", 12, kRO, "Object"},
    {"animatedViewRect", 13, kRW, "Boolean"},
    {"accName", 14, kRW, "String"},
    {"description", 15, kRW, "String"},
    {"silent", 16, kRW, "Boolean"},
    {"forceSimple", 17, kRW, "Boolean"},
    {"autoLabel", 18, kRW, "Boolean"},
    {"publishProfiles", 19, kRO, "Array"},
    {"currentPublishProfile", 20, kRW, "String"},
    {"legacyLineSpacing", 21, kRW, "Boolean"},
    {"docClass", 25, kRW, "String"},
    {"as3WarningsMode", 26, kRW, "Boolean"},
    {"as3StrictMode", 27, kRW, "Boolean"},
    {"as3AutoDeclare", 28, kRW, "Boolean"},
    {"as3Dialect", 29, kRW, "String"},
    {"as3ExportFrame", 30, kRW, "int"},
    {"playerVersion", 22, kRO, "String"},
    {"asVersion", 23, kRW, "int"},
    {"id", 24, kRO, "int"},
    {"zoomFactor", 31, kRW, "Number"},
    {"exportSWC", 32, kRW, "Boolean"},
    {"sourcePath", 33, kRW, "String"},
    {"libraryPath", 34, kRW, "String"},
    {"externalLibraryPath", 35, kRW, "String"},
    {"playerTarget", 36, kRW, "String"},
    {"pathURI", 37, kRO, "String"},
    {"isUncompressed", 38, kRO, "Boolean"},
    {"inTextEditMode", 39, kRO, "Boolean"},
    {"swfJPEGQuality", 40, kRO, ""},
    {nullptr, 0, 0, ""},
};

// Each row gives the script name, the function, an argument count, the result type and the
// parameters as name:Type, with a third part for a default, as in bInPlace:Boolean:false. These
// strings do not read the arguments: a function such as ConvertToSymbol does that with its own
// ReadArgs format, so a changed parameter has to be changed in both places. Rows with
// RunMenuCommand or AskMenuCommand need no function of their own. methodsNum has to count the
// closing null row.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"breakApart", RunMenuCommand<kModifyBreakApart>, 0, "void", ""},
    {"canBreakApart", AskMenuCommand<kModifyBreakApart>, 0, "Boolean", ""},
    {"convertToSymbol", ConvertToSymbol, 3, "Object", "theTypeStr:String theName:String theRegPointStr:String"},
    {"convertLinesToFills", RunMenuCommand<kShapeConvertLinesToFills>, 0, "void", ""},
    {"duplicateSelection", DuplicateSelection, 0, "void", ""},
    {"moveSelectedBezierPointsBy", MoveSelectedBezierPointsBy, 1, "void", "delta:Object"},
    {"moveSelectionBy", MoveSelectionBy, 1, "void", "jsPoint:Object"},
    {"setFillColor", drawing::SetFillColor, 1, "void", "rgbColor:String"},
    {"getElementProperty", GetElementProperty, 1, "Object", "property:String"},
    {"setElementProperty", SetElementProperty, 2, "void", "property:String value:Object"},
    {"addItem", AddItem, 2, "Boolean", "jsPoint:Object itemToAdd:Object"},
    {"allowScreens", AllowScreens, 0, "Boolean", ""},
    {"selectAll", SelectAll, 0, "void", ""},
    {"selectNone", SelectNone, 0, "void", ""},
    {"getSelectionRect", GetSelectionRect, 0, "Object", ""},
    {"setSelectionRect", SetSelectionRect, 2, "void", "jsRect:Object bReplaceCurrentSelection:Boolean:true bContactSelective:Boolean:false"},
    {"mouseClick", MouseClick, 3, "void", "jsPoint:Object  toggleSel:Boolean  shiftSel:Boolean"},
    {"mouseDblClk", MouseDblClk, 4, "void", "jsPoint:Object altDown:Boolean  shiftDown:Boolean shiftSel:Boolean"},
    {"align", edits::Align, 2, "void", "alignMode:String alignToPage:Boolean:false"},
    {"distribute", edits::Distribute, 2, "void", "distributeMode:String alignToPage:Boolean:false"},
    {"match", edits::Match, 3, "void", "bWidth:Boolean bHeight:Boolean alignToPage:Boolean:false"},
    {"space", edits::Space, 2, "void", "direction:String alignToPage:Boolean:false"},
    {"getAlignToDocument", edits::GetAlignToDocument, 0, "Boolean", ""},
    {"setAlignToDocument", edits::SetAlignToDocument, 1, "void", "alignToDocument:Boolean"},
    {"arrange", edits::Arrange, 1, "void", "arrangeMode:String"},
    {"group", RunMenuCommand<kModifyGroup>, 0, "void", ""},
    {"unGroup", RunMenuCommand<kModifyUngroup>, 0, "void", ""},
    {"distributeToLayers", RunMenuCommand<kTimelineDistributeToLayers>, 0, "void", ""},
    {"canDistributeToLayers", AskMenuCommand<kTimelineDistributeToLayers>, 0, "Boolean", ""},
    {"distributeToKeyframes", RunMenuCommand<kTimelineDistributeToKeyFrames>, 0, "void", ""},
    {"canDistributeToKeyframes", AskMenuCommand<kTimelineDistributeToKeyFrames>, 0, "Boolean", ""},
    {"optimizeCurves", edits::OptimizeCurves, 2, "void", "smoothVal:int multiPass:Boolean"},
    {"traceBitmap", edits::TraceBitmap, 4, "void", "threshold:int minPixels:int smoothingString:String cornersString:String"},
    {"unlockAllElements", RunMenuCommand<kArrangeUnlockAll>, 0, "void", ""},
    {"swapElement", edits::SwapElement, 1, "void", "name:String"},
    {"setInstanceAlpha", edits::SetInstanceAlpha, 1, "void", "fAlpha:Number"},
    {"setInstanceBrightness", edits::SetInstanceBrightness, 1, "void", "fBrightness:Number"},
    {"setInstanceTint", edits::SetInstanceTint, 2, "void", "rgbColor:String fStrength:Number"},
    {"setTextSelection", edits::SetTextSelection, 2, "Boolean", "startIndex:int endIndex:int"},
    {"setTextString", edits::SetTextString, 3, "Boolean", "textString:String startIndex:int endIndex:int"},
    {"getTextString", edits::GetTextString, 2, "String", "startIndex:int endIndex:int"},
    {"setTextRectangle", edits::SetTextRectangle, 1, "Boolean", "jsRect:Object"},
    {"getElementTextAttr", edits::GetElementTextAttr, 3, "Object", "property:String startIndex:int endIndex:int"},
    {"setElementTextAttr", edits::SetElementTextAttr, 4, "Boolean", "propertyName:String novalue:Object:null startIndex:int:0 endIndex:int:0"},
    {"setStrokeColor", drawing::SetStrokeColor, 1, "void", "rgbColor:String"},
    {"setStrokeSize", drawing::SetStrokeSize, 1, "void", "size:Number"},
    {"setStrokeStyle", drawing::SetStrokeStyle, 1, "void", "strokeType:String"},
    {"setStroke", drawing::SetStroke, 3, "void", "rgbColor:String size:Number strokeType:String"},
    {"getCustomStroke", drawing::GetCustomStroke, 1, "Object", "fromDocStr:String"},
    {"setCustomStroke", drawing::SetCustomStroke, 1, "void", "jsLineStyleObj:Object"},
    {"getCustomFill", drawing::GetCustomFill, 1, "Object", "fromDocStr:String"},
    {"setCustomFill", drawing::SetCustomFill, 1, "void", "jsFillObj:Object"},
    {"swapStrokeAndFill", drawing::SwapStrokeAndFill, 0, "void", ""},
    {"rotateSelection", drawing::RotateSelection, 3, "void", "angle:Number optArg:String: noValue:Object:null"},
    {"scaleSelection", drawing::ScaleSelection, 3, "void", "xScale:Number yScale:Number optArg:String:"},
    {"setQuadrangle", drawing::SetQuadrangle, 8, "void", "xtl:Number ytl:Number xtr:Number ytr:Number xbr:Number ybr:Number xbl:Number ybl:Number"},
    {"setSelectionBounds", drawing::SetSelectionBounds, 1, "void", "jsRect:Object bContactSelective:Boolean:false"},
    {"skewSelection", drawing::SkewSelection, 3, "void", "xAngle:Number yAngle:Number optArg:String:"},
    {"transformSelection", drawing::TransformSelection, 4, "void", "a:Number b:Number c:Number d:Number"},
    {"getTransformationPoint", drawing::GetTransformationPoint, 3, "Object", ""},
    {"setTransformationPoint", drawing::SetTransformationPoint, 3, "void", "jsPoint:Object"},
    {"resetTransformation", drawing::ResetTransformation, 0, "void", ""},
    {"translate3DCenter", drawing::Translate3DCenter, 1, "void", "jsPoint:Object"},
    {"translate3DSelection", drawing::Translate3DSelection, 2, "void", "jsPoint:Object jsGrobal:Boolean"},
    {"rotate3DSelection", drawing::Rotate3DSelection, 2, "void", "jsPoint:Object jsGrobal:Boolean"},
    {"setStageViewAngle", drawing::SetStageViewAngle, 1, "void", "jsAngle:Number"},
    {"setStageVanishPoint", drawing::SetStageVanishPoint, 1, "void", "delta:Object"},
    {"addNewLine", drawing::AddNewLine, 1, "void", "startPoint:Object endPoint:Object"},
    {"addNewOval", drawing::AddNewOval, 3, "void", "boundingRectangle:Object suppressFill:Boolean:false suppressStroke:Boolean:false"},
    {"addNewRectangle", drawing::AddNewRectangle, 2, "void", "boundingRectangle:Object rectRadius:int suppressFill:Boolean:false suppressStroke:Boolean:false"},
    {"addNewText", drawing::AddNewText, 1, "void", "jsRect:Object optArg:String:"},
    {"deleteSelection", RunMenuCommand<kEditClear>, 0, "void", ""},
    {"smoothSelectionFromMenu", drawing::SmoothSelectionFromMenu, 3, "void", "smoothVal:int maxAngle:int minAngle:int"},
    {"straightenSelectionFromMenu", drawing::StraightenSelectionFromMenu, 1, "void", "strengthVal:int"},
    {"smoothSelection", drawing::SmoothSelection, 0, "void", ""},
    {"straightenSelection", drawing::StraightenSelection, 0, "void", ""},
    {"hitTest", HitTest, 1, "Shape", "ptObj:Object"},
    {"getTimeline", GetTimeline, 0, "Timeline", ""},
    {"xmlPanel", XmlPanel, 1, "Object", "fileName:String"},
    {"setDebugForSwf", SetDebugForSwf, 2, "Boolean", "setDebug:Boolean:true dirtyTheDoc:Boolean:true"},
    {"getDebugForSwf", GetDebugForSwf, 0, "Boolean", ""},
    {"exportSWFPrivate", ExportSWFPrivate, 2, "int", "fileURI:String: currentSettings:Boolean:false"},
    {"getTelemetryForSwf", GetTelemetryForSwf, 0, "Boolean", ""},
    {"updateConnectedDevices", UpdateConnectedDevices, 2, "void", "deviceNames:String devicetype:String"},
    {"getSelectedDevice", GetSelectedDevice, 1, "String", "devicetype:String"},
    {"canEditSymbol", AskMenuCommand<kEditEditSymbols>, 0, "Boolean", ""},
    {"enterEditMode", EnterEditMode, 0, "void", "options:String:"},
    {"exitEditMode", ExitEditMode, 0, "void", ""},
    {"clipCut", RunMenuCommand<kEditCut>, 0, "void", ""},
    {"clipCopy", RunMenuCommand<kEditCopy>, 0, "void", ""},
    {"clipPaste", ClipPaste, 1, "void", "bInPlace:Boolean:false"},
    {"addNewScene", edits::AddNewScene, 1, "Boolean", "sceneName:String"},
    {"deleteScene", edits::DeleteScene, 0, "Boolean", ""},
    {"duplicateScene", edits::DuplicateScene, 0, "Boolean", ""},
    {"editScene", edits::EditScene, 1, "void", "sceneIndex:int"},
    {"renameScene", edits::RenameScene, 1, "Boolean", "newName:String"},
    {"reorderScene", edits::ReorderScene, 2, "void", "sceneToMove:int sceneToPutItBefore:int"},
    {"save", Save, 1, "Boolean", "bOkToSaveAs:Boolean:true"},
    {"saveAndCompact", SaveAndCompact, 1, "Boolean", "bOkToSaveAs:Boolean:true"},
    {"revert", Revert, 0, "void", ""},
    {"canRevert", AskMenuCommand<kFileRevert>, 0, "Boolean", ""},
    {"isModified", IsModified, 0, "Boolean", ""},
    {"close", Close, 1, "void", "promptIfNeeded:Boolean"},
    {"publish", RunMenuCommand<kFilePublish>, 0, "void", ""},
    {"canPublish", AskMenuCommand<kFilePublish>, 0, "Boolean", ""},
    {"testMovie", TestMovie, 0, "void", ""},
    {"debugMovie", DebugMovie, 0, "void", ""},
    {"canTestMovie", AskMenuCommand<kTestMovieTest>, 0, "Boolean", ""},
    {"testScene", RunMenuCommand<kControlTestScene>, 0, "void", ""},
    {"canTestScene", AskMenuCommand<kControlTestScene>, 0, "Boolean", ""},
    {"importSWF", ImportSWF, 1, "void", "fileName:String"},
    {"exportSWF", ExportSWF, 2, "Boolean", "fileURI:String: currentSettings:Boolean:false"},
    {"exportPNG", ExportPNG, 3, "Boolean", "fileURI:String: currentSettings:Boolean:false singleFrame:Boolean:false"},
    {"editWithBexley", EditWithBexley, 1, "Boolean", "bHiddenMode:Boolean:false"},
    {"importFile", ImportFile, 4, "Boolean", "fileURI:String: importToLibrary:Boolean:false showUI:Boolean:true showImporterUI:Boolean:false"},
    {"debugVayloMovie", DebugVayloMovie, 9, "int", "launcherPath:String runtimePath:String applicationXMLPath:String forDebugging:String: profileName:String: pubidName:String: securityPath:String:"},
    {"beginTransaction", BeginTransaction, 3, "void", "undoString:String transID:int:-1"},
    {"endTransaction", EndTransaction, 0, "void", ""},
    {"addDataToSelection", AddDataToSelection, 3, "void", "name:String type:String value:Object"},
    {"removeDataFromSelection", RemoveDataFromSelection, 1, "void", "name:String"},
    {"addDataToDocument", AddDataToDocument, 3, "void", "name:String type:String value:Object"},
    {"removeDataFromDocument", RemoveDataFromDocument, 1, "void", "name:String"},
    {"documentHasData", DocumentHasData, 1, "Boolean", "name:String"},
    {"getDataFromDocument", GetDataFromDocument, 1, "int", "name:String"},
    {"getDocumentDataNames", GetDocumentDataNames, 0, "Array", ""},
    {"getDocumentDataType", GetDocumentDataType, 1, "String", "name:String"},
    {"setPublishDocumentData", SetPublishDocumentData, 2, "void", "name:String value:Boolean"},
    {"getPublishDocumentData", GetPublishDocumentData, 1, "Boolean", "name:String"},
    {"assVersion", AssVersion, 1, "String", "kind:String"},
    {"addNewPublishProfile", AddNewPublishProfile, 1, "int", "profileName:String:"},
    {"deletePublishProfile", DeletePublishProfile, 0, "int", ""},
    {"renamePublishProfile", RenamePublishProfile, 1, "Boolean", "profileName:String:"},
    {"duplicatePublishProfile", DuplicatePublishProfile, 1, "int", "profileName:String:"},
    {"importPublishProfile", ImportPublishProfile, 1, "int", "fileURI:String"},
    {"exportPublishProfile", ExportPublishProfile, 1, "void", "fileURI:String"},
    {"deleteEnvelope", RunMenuCommand<kCombineObjectsDeleteEnvelope>, 0, "void", ""},
    {"union", RunMenuCommand<kCombineObjectsUnion>, 0, "void", ""},
    {"intersect", RunMenuCommand<kCombineObjectsIntersect>, 0, "void", ""},
    {"punch", RunMenuCommand<kCombineObjectsPunch>, 0, "void", ""},
    {"crop", RunMenuCommand<kCombineObjectsCrop>, 0, "void", ""},
    {"exitTextEditMode", edits::ExitTextEditMode, 0, "void", ""},
    {"enableAllFilters", edits::EnableAllFilters, 0, "void", ""},
    {"enableFilter", edits::EnableFilter, 1, "void", "effectIdx:int"},
    {"disableAllFilters", edits::DisableAllFilters, 0, "void", ""},
    {"disableFilter", edits::DisableFilter, 1, "void", "effectIdx:int"},
    {"disableOtherFilters", edits::DisableOtherFilters, 1, "void", "effectIdx:int"},
    {"addFilter", edits::AddFilter, 1, "void", "newEffectName:String"},
    {"removeAllFilters", edits::RemoveAllFilters, 0, "void", ""},
    {"removeFilter", edits::RemoveFilter, 1, "void", "effectIdx:int"},
    {"changeFilterOrder", edits::ChangeFilterOrder, 2, "void", "effectIdx:int moveToIdx:int"},
    {"setBlendMode", edits::SetBlendMode, 1, "void", "blendModeStr:String"},
    {"setFilterProperty", edits::SetFilterProperty, 3, "void", "nameStr:String index:int"},
    {"resetColorMatrix", edits::ResetColorMatrix, 1, "void", "effectIdx:int"},
    {"getBlendMode", edits::GetBlendMode, 0, "String", ""},
    {"getFilters", edits::GetFilters, 0, "Array", ""},
    {"setFilters", edits::SetFilters, 1, "Boolean", "pFilters:Object"},
    {"copyFilter", edits::CopyFilter, 1, "Boolean", "effectIdx:int"},
    {"copyAllFilters", edits::CopyAllFilters, 0, "Boolean", ""},
    {"pasteFilters", edits::PasteFilters, 0, "Boolean", ""},
    {"setStrokeCapType", drawing::SetStrokeCapType, 1, "void", "capStr:String"},
    {"setStrokeJoinType", drawing::SetStrokeJoinType, 1, "void", "joinStr:String"},
    {"setStrokeMiterLimit", drawing::SetStrokeMiterLimit, 1, "void", "miter:Number"},
    {"setStrokeScaleType", drawing::SetStrokeScaleType, 1, "void", "scaleStr:String"},
    {"setStrokePixelHint", drawing::SetStrokePixelHint, 1, "void", "pixelHint:Boolean"},
    {"resetOvalObject", drawing::ResetOvalObject, 0, "void", ""},
    {"resetRectangleObject", drawing::ResetRectangleObject, 0, "void", ""},
    {"setOvalObjectProperty", drawing::SetOvalObjectProperty, 2, "void", "nameStr:String propB:Boolean"},
    {"setRectangleObjectProperty", drawing::SetRectangleObjectProperty, 2, "void", "nameStr:String propB:Boolean"},
    {"getMetadata", GetMetadata, 0, "String", ""},
    {"setMetadata", SetMetadata, 1, "Boolean", "xml:String"},
    {"getMobileSettings", GetMobileSettings, 0, "String", ""},
    {"setMobileSettings", SetMobileSettings, 1, "Boolean", "xml:String"},
    {"getPlayerVersion", GetPlayerVersion, 0, "String", ""},
    {"setPlayerVersion", SetPlayerVersion, 1, "Boolean", "playerID:String"},
    {"getSWFPathFromProfile", GetSWFPathFromProfile, 0, "String", ""},
    {"setSwatchTavrinTheme", SetSwatchTavrinTheme, 1, "void", "xml:String"},
    {"exportPublishProfileString", ExportPublishProfileString, 1, "String", "profileName:String:"},
    {"importPublishProfileString", ImportPublishProfileString, 1, "int", "xml:String"},
    {"addNewPrimitiveOval", drawing::AddNewPrimitiveOval, 3, "void", "boundingRectangle:Object suppressFill:Boolean:false suppressStroke:Boolean:false"},
    {"addNewPrimitiveRectangle", drawing::AddNewPrimitiveRectangle, 2, "void", "boundingRectangle:Object rectRadius:int suppressFill:Boolean:false suppressStroke:Boolean:false"},
    {"setEncoderPresetList", SetEncoderPresetList, 1, "void", "presetsList:String bpresetsList:Boolean:false"},
    {"getSizeReportXML", GetSizeReportXML, 0, "String", ""},
    {"convertSelectionToBitmap", ConvertSelectionToBitmap, 0, "void", ""},
    {"exportInstanceToPNGSequence", ExportInstanceToPNGSequence, 4, "void", "fileURI:String"},
    {"exportInstanceToLibrary", ExportInstanceToLibrary, 2, "void", "fileURI:String"},
    {"exportVideo", ExportVideo, 5, "void", "fileURI:String bConvertInSedrin:Boolean:true bTransparent:Boolean:false bStopAtFrame:Boolean:true stopTime:Number:0"},
    {"saveAsCopy", SaveAsCopy, 2, "Boolean", "fileURI:String"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid. It points at the tables above and copies none of their rows.
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty, nullptr, nullptr};
    return spec;
}

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    // Takes the class record and both tables through Spec(), so a new property or method needs a
    // change in the tables and none here.
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window)
{
    // Expects the window itself, where ComponentPanel's CreateInstance takes any parent object and
    // finds the window from it.
    return jsbinding::NewInstance(cx, window, "Document", &s_class, nullptr);
}

}  // namespace JSObjDocument
