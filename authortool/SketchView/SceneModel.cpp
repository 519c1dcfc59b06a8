/*
 * Treats a document's linked chain of pages as a list of scenes, leaving out the pages in the
 * trash. FirstDocPage and NextDocPage do the filtering; counting, numbering, the search by scene
 * name and the choice of a copy's name loop over them, so they agree on what a scene is. Renaming
 * and moving run through RunSceneStep, which makes the change one undo step. Adding, duplicating
 * and deleting are handed on to the view, the page class or the document.
 */
#include "SketchView/SceneModel.h"

#include <cstdlib>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/DocumentPage.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "nubraui/ui/Input.h"

namespace kestoauth {

namespace {

constexpr int kRenameSceneEditType = 264;
constexpr int kMoveSceneEditType = 266;

bool IsScene(const CDocumentPage* page)
{
    return !CSketchDoc::IsInTrash(page);
}

char16_t FoldAsciiLetter(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool NamesMatch(const std::u16string& x, const std::u16string& y)
{
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (FoldAsciiLetter(x[i]) != FoldAsciiLetter(y[i]))
            return false;
    return true;
}

std::u16string Format(const char* key, const std::u16string& a, const std::u16string* b = nullptr)
{
    // Slot 0 serves @0 and slot 1 serves @1; the other slots stay null, as does slot 1 when no
    // second value is given. The slots point at the caller's strings, which must live until the
    // replacing is done.
    const std::u16string* values[10] = {&a, b};
    return ReplacePlaceholders(LoadLocalizedText(key), values);
}

// The text read as the C library reads a decimal number: leading blanks,
// an optional sign, the digits up to the first other character.
int LeadingNumber(const std::u16string& text)
{
    std::string narrow;
    // A character beyond ASCII becomes 0x7f, which ends the number. Cut to its low byte instead,
    // U+0131 would turn into 0x31 and be read as the digit 1.
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
    // Text that does not start with a number gives 0, which FindUniqueName relies on for a label
    // without one.
    return std::atoi(narrow.c_str());
}

// Runs `edit` as one step of `editType` on `page`. An exception of the class
// library rolls the step back and is dropped; any other passes on.
template <class Edit>
void RunSceneStep(CDocumentPage* page, const TransactionDescriptor& descriptor, Edit&& edit)
{
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        edit();
    } catch (CException* e) {
        block.AbortTransaction(e);
        block.EndTransaction();
        // An exception thrown by pointer belongs to whoever catches it, so it is deleted here,
        // after the abort has used it. The handler below catches by reference and has nothing to
        // free.
        delete e;
        return;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        block.EndTransaction();
        return;
    } catch (...) {
        block.AbortTransaction(nullptr);
        throw;
    }
    block.EndTransaction();
}

}  // namespace

CSketchDoc* SceneModel::GetSketchDoc() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

int SceneModel::NumScenes() const
{
    int n = 0;
    for (CDocumentPage* page = FirstDocPage(GetSketchDoc()); page; page = NextDocPage(page))
        ++n;
    return n;
}

int SceneModel::GetSceneNumber(CDocumentPage* page) const
{
    return m_view ? GetDocPageNumber(GetSketchDoc(), page) : -1;
}

int SceneModel::GetDocPageNumber(CSketchDoc* doc, CDocumentPage* page)
{
    if (!page)
        return -1;
    int n = 0;
    // Trashed pages take no number: in a chain of A, a trashed B and C, C is number 1. A trashed
    // page, or one of another document, runs the loop out and gives -1.
    for (CDocumentPage* scene = FirstDocPage(doc); scene; scene = NextDocPage(scene), ++n)
        if (scene == page)
            return n;
    return -1;
}

CDocumentPage* SceneModel::FirstDocPage(CSketchDoc* doc)
{
    if (!doc)
        return nullptr;
    CDocumentPage* page = doc->GetFirstPage();
    while (page && !IsScene(page))
        page = page->GetNextPage();
    return page;
}

CDocumentPage* SceneModel::NextDocPage(CDocumentPage* page)
{
    if (!page)
        return nullptr;
    page = page->GetNextPage();
    while (page && !IsScene(page))
        page = page->GetNextPage();
    return page;
}

CDocumentPage* SceneModel::PrevDocPage(CSketchDoc* doc, CDocumentPage* page)
{
    if (!doc)
        return nullptr;
    // A null page stands for the place after the last scene. MoveScene depends on this when it is
    // asked to move a scene to the end.
    if (!page) {
        CDocumentPage* last = nullptr;
        for (CDocumentPage* scene = FirstDocPage(doc); scene; scene = NextDocPage(scene))
            last = scene;
        return last;
    }
    page = page->GetPrevPage();
    while (page && !IsScene(page))
        page = page->GetPrevPage();
    return page;
}

bool SceneModel::SameSceneName(const CString& a, const CString& b)
{
    return NamesMatch(a.Str(), b.Str());
}

CDocumentPage* SceneModel::FindDocPage(CSketchDoc* doc, const CString& name)
{
    for (CDocumentPage* scene = FirstDocPage(doc); scene; scene = NextDocPage(scene))
        if (NamesMatch(scene->GetName().Str(), name.Str()))
            return scene;
    return nullptr;
}

// Storage names are compared exactly, case included. As `start` also comes back when nothing
// matches, a caller that must know has to compare the name of the result itself.
CDocumentPage* SceneModel::FindPageByName(const CString& text, CDocumentPage* start)
{
    for (CDocumentPage* page = start; page; page = page->GetNextPage())
        if (page->GetStreamName().Str() == text.Str())
            return page;
    return start;
}

void SceneModel::FindUniqueName(CString& name) const
{
    const std::u16string original = name.Str();
    // Digits go first, then blanks, so that a copy of a copy is recognised: "Scene 1 copy 2"
    // becomes "Scene 1 copy", whose base is "Scene 1". Plain "Scene 1" is cut to "Scene", which
    // does not end in the copy text, so the untouched original serves as the base and keeps its
    // number.
    std::u16string work = original;
    while (!work.empty() && work.back() >= u'0' && work.back() <= u'9')
        work.pop_back();
    while (!work.empty() && work.back() == u' ')
        work.pop_back();
    const std::u16string copyText = LoadLocalizedText("$$$/IDS_COPY1= copy");

    std::u16string base, prefix;
    if (work.size() >= copyText.size() && work.compare(work.size() - copyText.size(), copyText.size(), copyText) == 0) {
        base = work.substr(0, work.size() - copyText.size());
        prefix = work;
    } else {
        base = original;
        prefix = original + copyText;
    }

    const CString prefixText(prefix);
    // k is the number the new copy will carry, and 1 means that no label starts with the prefix
    // yet. With "Scene 1 copy" and "Scene 1 copy 2" present, the first raises k to 2 and the
    // second to 3, giving "Scene 1 copy 3". Gaps are not filled: "Scene 1 copy 5" alone leads to
    // 6.
    int k = 1;
    for (CDocumentPage* scene = FirstDocPage(GetSketchDoc()); scene; scene = NextDocPage(scene)) {
        const CString& label = scene->GetName();
        if (label.Left(static_cast<int>(prefix.size())).CompareNoCase(prefixText.Str().c_str()) != 0)
            continue;
        if (k == 1)
            k = 2;
        // A label that is just the prefix, or goes on with other text, reads as 0 and leaves k as
        // it is.
        const int n = LeadingNumber(label.Str().size() > prefix.size() ? label.Str().substr(prefix.size()) : u"");
        if (n >= k)
            k = n + 1;
    }
    if (k == 1) {
        name = CString(Format("$$$/IDS_COPY2=@0 copy", base));
    } else {
        const std::u16string number = CString(std::to_string(k).c_str()).Str();
        name = CString(Format("$$$/IDS_COPY3=@0 copy @1", base, &number));
    }
}

bool SceneModel::SelectScene(CDocumentPage* page)
{
    if (!m_view || !page)
        return false;
    if (m_view->GetPage() != page)
        m_view->ChangePage(page, 0);
    return true;
}

void SceneModel::AddScene()
{
    if (m_view)
        m_view->OnPageAddpage();
}

CDocumentPage* SceneModel::DuplicateScene(CDocumentPage* page)
{
    CSketchDoc* doc = GetSketchDoc();
    if (!doc || !page)
        return page;
    CString name = page->GetName();
    FindUniqueName(name);
    CDocumentPage* copy = CDocumentPage::MakeDuplicate(page, name, doc, -1);
    // When no copy was made the original comes back, so the caller still has a page to select.
    return copy ? copy : page;
}

bool SceneModel::RenameScene(CDocumentPage* page, const CString& name)
{
    // This comparison is exact, so a change of case alone goes on to be carried out. FindDocPage
    // then finds the page itself under the new name, which is why a holder equal to the page is no
    // clash.
    if (!page || name.IsEmpty() || page->GetName().Str() == name.Str())
        return true;
    CSketchDoc* doc = GetSketchDoc();
    if (!doc)
        return true;
    CDocumentPage* holder = FindDocPage(doc, name);
    if (holder && holder != page) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_DUPLICATE_PAGE_NAME=That name is already being used. Please enter a unique name.", 0, false);
        return false;
    }
    TransactionDescriptor descriptor(kRenameSceneEditType);
    descriptor.SetArguments(1, name);
    RunSceneStep(doc->GetFirstPage(), descriptor, [&] {
        // Both undo records must be taken before SetLabel, while the page still has its old name.
        page->SaveUndo();
        // The library record of the page keeps the name undo brings back.
        page->SaveUndo(CLibraryUndoItem::kChanged);
        page->SetLabel(name.Str().c_str());
    });
    return true;
}

void SceneModel::DeleteScene(CDocumentPage* page)
{
    if (CSketchDoc* doc = GetSketchDoc())
        doc->DeletePage(page);
}

bool SceneModel::DeleteScenePrompted(CDocumentPage* page)
{
    CSketchDoc* doc = GetSketchDoc();
    if (!doc || !page)
        return false;
    if (!nubraui::ui::IsCommandKeyDown()) {
        // The key held to bypass it is Ctrl on this platform.
        const int answer = SketchUtilities::DisplayMessageBox(
            "$$$/IDS_DELETE_SCENE=Are you sure you want to delete the selected scene? ^n(Press Ctrl when "
            "clicking the Delete button to bypass this alert.)",
            alertstyle::kOkCancel | alertstyle::kIconWarning, false);
        if (answer != alertstyle::kAnswerOk)
            return false;
    }
    doc->DeletePage(page);
    return true;
}

void SceneModel::MoveScene(CDocumentPage* page, CDocumentPage* before)
{
    CSketchDoc* doc = GetSketchDoc();
    if (!doc || !page)
        return;
    // MovePage takes the page to stand behind, so `before` is turned into the scene preceding it.
    // With scenes A, B and C, moving C before B gives A. Null means the front, and getting the
    // page itself back means it already stands right.
    CDocumentPage* after = PrevDocPage(doc, before);
    if (after == page)
        return;
    TransactionDescriptor descriptor(kMoveSceneEditType);
    // The numbers are read before the move and so describe the old order: moving C before B in A,
    // B, C records 2 and 0, and a move to the front has -1 as its second argument.
    descriptor.SetArguments(2, GetSceneNumber(page), after ? GetSceneNumber(after) : -1);
    RunSceneStep(page, descriptor, [&] { doc->MovePage(page, after); });
}

}  // namespace kestoauth
