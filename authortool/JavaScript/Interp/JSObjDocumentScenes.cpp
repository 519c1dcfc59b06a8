// Document methods for scenes: the scene pages of the document's page list
// (pages in the trash are no scenes). Scene names are told apart with the
// letters A to Z taken as a to z.
#include "SketchView/SceneModel.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSObjDocumentEdits.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/SketchDocLibrary.h"

namespace JSObjDocument::edits {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// Copies of a scene stop looking for a free name here.
constexpr int kMaxCopyNumber = 999;

using kestoauth::SceneModel;

// Being out of the trash is the whole test, so a symbol's page passes too; the scene edits keep
// symbols out with ShowsSymbol. The page must not be null.
bool IsScene(CDocumentPage* page)
{
    return !CSketchDocLibrary::IsInTrash(page);
}

// A scene (or, with `trashToo`, any page) already named `name`.
bool NameTaken(CSketchDoc* doc, const CString& name, bool trashToo)
{
    if (!trashToo)
        return kestoauth::SceneModel::FindDocPage(doc, name) != nullptr;
    // This walk takes in trashed pages and the page on view itself. RenameScene uses it, so giving
    // a scene the name it already has, even in other letter case, returns false.
    for (CDocumentPage* page = doc->GetFirstPage(); page; page = page->GetNextPage())
        if (SceneModel::SameSceneName(page->GetName(), name))
            return true;
    return false;
}

// The scene edits of the Scene panel, on the script's view.
kestoauth::SceneModel ModelOf(CSketchView* view)
{
    kestoauth::SceneModel model;
    model.SetSketchView(view);
    return model;
}

// The document behind the object, when it has scenes; a document of
// screens gets the message.
CSketchDoc* SceneDocument(ScriptCall& call)
{
    // Null comes back either without a document, with no message from here, or for a document of
    // screens, after the message. Callers treat both as a failed call.
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    if (doc && !doc->IsAnAnimationDoc()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NO_SCENEFUNCTIONS=Scene functions cannot be used "
                                                             "in a^ndocument containing screens."));
        return nullptr;
    }
    return doc;
}

// A view without a page gives false, not an error, so callers that need a page test for it
// separately.
bool ShowsSymbol(CSketchView* view)
{
    return view->GetPage() && view->GetPage()->IsSymbol();
}

// The scene edit is turned down but the call itself succeeds: the script receives false and runs
// on. Returning false from the native would instead signal a failed call.
bool Refused(ScriptCall& call)
{
    call.args.rval().setBoolean(false);
    return true;
}

// "N copy", then "N copy 1", "N copy 2" ... until no scene has it.
CString CopyName(CSketchDoc* doc, const CString& name)
{
    // The base is built once from the original name, so numbers follow "N copy" and do not pile
    // up. With "Intro" and "Intro copy" present, pass 0 finds "Intro" taken, pass 1 finds "Intro
    // copy" taken, and pass 2 stops at the free "Intro copy 1".
    const CString base = JSUtility::FormatText("$$$/IDS_COPY=@0 copy", name);
    CString candidate = name;
    for (int i = 0; i <= kMaxCopyNumber; ++i) {
        bool taken = false;
        // All pages are walked, so the name of a trashed scene counts as taken as well.
        for (CDocumentPage* page = doc->GetFirstPage(); page && !taken; page = page->GetNextPage())
            taken = SceneModel::SameSceneName(page->GetName(), candidate);
        if (!taken)
            break;
        candidate = i == 0 ? base
                           : JSUtility::FormatText("$$$/private/IDS_NAME_PLUS_NUMBER=@0 @1", base,
                                                   CString(std::to_string(i).c_str()));
    }
    return candidate;
}

int HighestScenePosition(CSketchDoc* doc)
{
    // Starting at -1 makes the result a zero-based position: three scenes give 2, none gives -1.
    int n = -1;
    for (CDocumentPage* page = kestoauth::SceneModel::FirstDocPage(doc); page;
         page = kestoauth::SceneModel::NextDocPage(page))
        ++n;
    return n;
}

}  // namespace

bool AddNewScene(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(name)))
        return false;
    CSketchDoc* doc = SceneDocument(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view || !doc->GetFirstPage() || !view->GetPage())
        return false;
    if (ShowsSymbol(view))
        return Refused(call);
    // An empty name counts as no name given: it skips this test and the labelling below. The test
    // runs before AddScene, so a refused name leaves the document as it was.
    if (!name.IsEmpty() && NameTaken(doc, name, false))
        return Refused(call);
    // AddScene's result is not used here; the new scene is found as the page that follows this
    // one. The pointer is therefore taken before the call and not read from the view afterwards.
    CDocumentPage* current = view->GetPage();
    ModelOf(view).AddScene();
    CDocumentPage* added = current->GetNextPage();
    if (!added || added == current)
        return Refused(call);
    if (!name.IsEmpty())
        added->SetLabel(name.Str().c_str());
    call.args.rval().setBoolean(true);
    return true;
}

bool DeleteScene(ScriptCall& call)
{
    CSketchDoc* doc = SceneDocument(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view || !doc->GetFirstPage())
        return false;
    if (ShowsSymbol(view))
        return Refused(call);
    CDocumentPage* current = view->GetPage();
    if (!current)
        return false;
    // The scene to fall back on: without one this is the last scene.
    CDocumentPage* fallback = current->GetNextPage() ? current->GetNextPage() : current->GetPrevPage();
    // A neighbour in the trash cannot serve, so the search starts over from the first page and
    // takes the first scene other than the current one. For pages A, current, trashed T, the
    // neighbour T is dropped and A is found; without A the walk runs off the end and the call is
    // refused. Just the existence of a fallback matters, as it is not handed to the model.
    if (fallback && !IsScene(fallback))
        fallback = doc->GetFirstPage();
    while (fallback && (fallback == current || !IsScene(fallback)))
        fallback = fallback->GetNextPage();
    if (!fallback)
        return Refused(call);
    ModelOf(view).DeleteScene(current);
    // The answer is read from the page itself: true means it is now in the trash. The pointer must
    // thus still be valid after the model's DeleteScene.
    call.args.rval().setBoolean(!IsScene(current));
    return true;
}

bool DuplicateScene(ScriptCall& call)
{
    CSketchDoc* doc = SceneDocument(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view || !doc->GetFirstPage() || !view->GetPage())
        return false;
    if (ShowsSymbol(view))
        return Refused(call);
    CDocumentPage* current = view->GetPage();
    CDocumentPage* copy = CDocumentPage::MakeDuplicate(current, CopyName(doc, current->GetName()), doc, -1);
    // The view moves to the copy when there is one; otherwise it stays on its page and the script
    // gets false.
    if (copy)
        view->SetPage(copy, 0, 0, -1);
    call.args.rval().setBoolean(copy != nullptr);
    return true;
}

bool EditScene(ScriptCall& call)
{
    // The document is looked up before the argument is read, so on a document of screens the
    // script hears the scene message whatever index it passed.
    CSketchDoc* doc = SceneDocument(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    int index = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d", index))
        return false;
    CDocumentPage* scene = doc->GetPageFromIndex(index);
    if (!scene) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    view->ChangePage(scene, 0);
    return true;
}

bool RenameScene(ScriptCall& call)
{
    CSketchDoc* doc = SceneDocument(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CDocumentPage* current = view->GetPage();
    if (!doc->GetFirstPage() || !current)
        return false;
    if (ShowsSymbol(view) || NameTaken(doc, name, true))
        return Refused(call);
    current->SetLabel(name.Str().c_str());
    call.args.rval().setBoolean(true);
    return true;
}

bool ReorderScene(ScriptCall& call)
{
    int move = 0, before = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d%d", move, before))
        return false;
    CSketchDoc* doc = SceneDocument(call);
    if (!doc || !doc->GetPageFromIndex(0))
        return false;
    // The highest valid position, not the number of scenes. With no scenes it is -1 and every
    // value of the first argument is refused.
    const int n = HighestScenePosition(doc);
    // Both positions are checked before anything moves.
    if (move < 0 || move > n) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    if (before < -1 || before > n) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    // -1 means "to the end". One past the last position makes the lookup below, at before - 1,
    // land on the last scene.
    if (before == -1)
        before = n + 1;
    // MovePage takes the page to follow, not the one to precede, hence the step back by one; null
    // stands for the front. With scenes A B C D, moving 0 before 3 puts A after C and gives B C A
    // D. Both pages are looked up before the move, while the positions still hold.
    CDocumentPage* after = before <= 0 ? nullptr : doc->GetPageFromIndex(before - 1);
    CDocumentPage* scene = doc->GetPageFromIndex(move);
    // The scene equals the page to follow when it already stands right before the target, as with
    // move 1 and before 2. It cannot follow itself, so nothing moves.
    if (scene && scene != after)
        doc->MovePage(scene, after);
    return true;
}

}  // namespace JSObjDocument::edits
