// Swap Symbol, Swap Bitmap and Swap Video on the stage: the gates of the
// three commands and the swaps their dialogs run on OK, each an undoable
// step of the timeline the view shows. Also Edit With, which opens the
// selected bitmap in another application.
#include <filesystem>
#include <memory>
#include <vector>

#include "SketchView/SketchView.h"
#include "SketchView/LaunchAndEditLibraryItem.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"

namespace {

constexpr int kEditSwapSymbol = 47;
// Also wraps a swap of several bitmaps, not just of symbols.
constexpr int kEditSwapMultipleSymbols = 48;

// The step of one swap, named by the new item's library path.
TransactionDescriptor SwapDescriptor(const CLibraryItem& item)
{
    CString path;
    item.GetLibraryPath(path);
    TransactionDescriptor descriptor(kEditSwapSymbol);
    descriptor.SetArguments(1, path);
    return descriptor;
}

} // namespace

// The selection arrives in two lists, which are joined with the 3D objects last. The colour is
// there only because the call asks for it, and its value is dropped.
std::vector<CPicObj*> CSketchView::GetSelectedObjects()
{
    std::vector<CPicObj*> objects, objects3D;
    SRGB highlight{};
    GetSelectedObjectList(objects, objects3D, highlight, false);
    objects.insert(objects.end(), objects3D.begin(), objects3D.end());
    return objects;
}

bool CSketchView::CanSwapSymbol()
{
    if (!GetDocument())
        return false;
    const std::vector<CPicObj*> objects = GetSelectedObjects();
    // An empty selection needs its own refusal, since the loop below would find nothing to object
    // to and the answer would be true.
    if (objects.empty())
        return false;
    // One unsuitable object blocks the command for the whole selection: two symbol instances and a
    // shape give false. Screen objects are refused even when they are symbols.
    for (CPicObj* object : objects)
        if (!object->GetCPicSymbolPtr() || object->IsScreenObj())
            return false;
    return true;
}

bool CSketchView::CanSwapBitmap()
{
    if (!GetDocument())
        return false;
    const std::vector<CPicObj*> objects = GetSelectedObjects();
    if (objects.empty())
        return false;
    // As with symbols, a single object of another kind is enough to refuse. SwapBitmapInstances is
    // more lenient and passes over such objects in the list it is given.
    for (CPicObj* object : objects)
        if (!object->IsPicBitmap())
            return false;
    return true;
}

// Unlike CanSwapBitmap, this accepts exactly one selected object. CanEditWith relies on it before
// casting that object to a bitmap.
bool CSketchView::SelectContainsBitmap()
{
    CPicObj* object = GetDocument() ? GetSingleSelectedObject(true) : nullptr;
    return object && object->IsPicBitmap();
}

bool CSketchView::CanSwapVideo()
{
    CPicObj* object = GetDocument() ? GetSingleSelectedObject(true) : nullptr;
    return object && object->IsPicVideoStream();
}

bool CSketchView::SwapSymbolInstances(const std::vector<CPicObj*>& instances, CDocumentPage* symbol)
{
    CDocumentPage* page = GetPage();
    if (!GetDocument() || !page || !symbol)
        return false;
    // A symbol may take an instance's place unless it is the timeline shown
    // here or holds it somewhere inside.
    auto safeFor = [&](CPicSymbol* instance) {
        // An instance that already shows this symbol adds no new nesting, so it passes without the
        // cycle check, and swap then leaves it alone.
        if (instance->GetLibraryPage() == symbol)
            return true;
        // If the view shows A and symbol B contains A, placing B here would nest A within itself,
        // so B is refused. A symbol without content can't contain anything and passes this part of
        // the test.
        CPicPage* content = symbol->GetContent();
        return symbol != page && !(content && content->CheckCycle(page));
    };
    auto swap = [&](CPicSymbol* instance) {
        // Returning before the step opens keeps a swap that changes nothing from recording a step
        // of its own.
        if (instance->GetLibraryPage() == symbol)
            return;
        RunAsUndoStep(page, SwapDescriptor(*symbol), [&] {
            // The instance lets go of its old symbol before it takes the new one, and both happen
            // inside the step so that undo covers the pair.
            instance->Detach();
            instance->Attach(symbol);
        });
    };
    // Null entries and objects that are not symbols are dropped here, so the choice between one
    // and several below counts only real instances.
    std::vector<CPicSymbol*> symbols;
    for (CPicObj* object : instances)
        if (CPicSymbol* instance = object ? object->GetCPicSymbolPtr() : nullptr)
            symbols.push_back(instance);
    if (symbols.empty())
        return false;
    bool safe = false;
    // A single swap gets just its own step, named by the symbol's path. Several swaps run inside
    // one outer step, each still opening its own within it, and an instance that fails the test is
    // left as it was while the loop goes on.
    if (symbols.size() == 1) {
        safe = safeFor(symbols.front());
        if (safe)
            swap(symbols.front());
    } else {
        RunAsUndoStep(page, TransactionDescriptor(kEditSwapMultipleSymbols), [&] {
            for (CPicSymbol* instance : symbols) {
                safe = safeFor(instance);
                if (safe)
                    swap(instance);
            }
        });
    }
    InvalidateDocRect(nullptr, false, false);
    return safe;
}

// Follows the same pattern as SwapSymbolInstances, with one step for one bitmap and an outer step
// around several. The result tells whether there was something to work on: it is true even if
// every bitmap already held these bits, and false if the list had no bitmaps.
bool CSketchView::SwapBitmapInstances(const std::vector<CPicObj*>& instances, CMediaBits* bits)
{
    CDocumentPage* page = GetPage();
    std::vector<CPicBitmap*> bitmaps;
    for (CPicObj* object : instances)
        if (object && object->IsPicBitmap())
            bitmaps.push_back(static_cast<CPicBitmap*>(object));
    if (!GetDocument() || !page || !bits || bitmaps.empty())
        return false;
    auto swap = [&](CPicBitmap* bitmap) {
        if (bitmap->GetHeldBits() == bits)
            return;
        RunAsUndoStep(page, SwapDescriptor(*bits), [&] { bitmap->SetBits(bits); });
    };
    if (bitmaps.size() == 1)
        swap(bitmaps.front());
    else
        RunAsUndoStep(page, TransactionDescriptor(kEditSwapMultipleSymbols), [&] {
            for (CPicBitmap* bitmap : bitmaps)
                swap(bitmap);
        });
    InvalidateDocRect(nullptr, false, false);
    return true;
}

bool CSketchView::SwapVideoInstance(CPicVideoStream* video, CMediaVideoStream* stream)
{
    CDocumentPage* page = GetPage();
    if (!GetDocument() || !page || !video || !stream)
        return false;
    // Choosing the stream already in use records no step but still counts as success. Otherwise
    // PostInit runs once the new stream is in place and the step has ended.
    if (video->MediaVideoStream() != stream) {
        RunAsUndoStep(page, SwapDescriptor(*stream), [&] { video->SetVideoStream(stream); });
        video->PostInit(true);
    }
    InvalidateDocRect(nullptr, false, false);
    return true;
}

bool CSketchView::CanEditWith()
{
    CPicObj* object = SelectContainsBitmap() ? GetSingleSelectedObject(true) : nullptr;
    // The cast relies on SelectContainsBitmap having confirmed the object's type. The bits can
    // still be null, which the return below turns into false.
    CMediaBits* bits = object ? static_cast<CPicBitmap*>(object)->GetBits() : nullptr;
    return bits && bits->IsEditableWithExternalEditor();
}

namespace {

// The single selected bitmap's file made ready for an outside editor, in
// the item that watches it; null when the selection has none.
std::unique_ptr<CLaunchAndEditLibraryItem> SelectedBitmapForEditing(CSketchView* view)
{
    // This check also protects the next statement: once it passes, there is a single selected
    // object, it is a bitmap and its bits are not null, so the chain of calls can go without
    // tests.
    if (!view->CanEditWith())
        return nullptr;
    CMediaBits* bits = static_cast<CPicBitmap*>(view->GetSingleSelectedObject(true))->GetBits();
    // The file is extracted before the item is built, so a failed extraction leaves no item
    // behind.
    if (!bits->ExtractFileForExternalEditing())
        return nullptr;
    return std::make_unique<CLaunchAndEditLibraryItem>(view, bits);
}

} // namespace

bool CSketchView::OnEditWith()
{
    auto item = SelectedBitmapForEditing(this);
    // Until the editor has opened, the item belongs to the local pointer and is destroyed on a
    // failed return. Only after success does release hand it to the external edit list.
    if (!item || !item->OpenWithUserChosenEditor())
        return false;
    return AddToExternalEditList(item.release());
}

bool CSketchView::EditSelectedBitmapWithBexley(bool hidden)
{
    auto item = SelectedBitmapForEditing(this);
    if (!item)
        return false;
    const CString file = item->GetFilePath();
    LaunchAndEdit::EditorItem editor;
    // The order matters: GetPrimaryEditorForFile has to fill in the editor before its path is
    // tested, and the disk is consulted only once both paths are known to be non-empty.
    if (!LaunchAndEdit::GetPrimaryEditorForFile(file, editor) || file.IsEmpty() || editor.path.IsEmpty() ||
        !std::filesystem::exists(std::filesystem::path(file.ToUtf8())))
        return false;
    // A different primary editor ends the method without launching anything. The item is only lent
    // to the launch through get, so a failed launch still destroys it here.
    if (!LaunchAndEdit::ApplicationIsBexley2(editor.path) ||
        !LaunchAndEdit::OpenMediaWithBexley2(file, editor.path, item.get(), hidden))
        return false;
    return AddToExternalEditList(item.release());
}
