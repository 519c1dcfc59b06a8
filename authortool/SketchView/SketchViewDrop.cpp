// Content dropped on the stage: the rectangle a drop lands in, the dropped
// selection centred there, dropped clipboard-like data placed as one step,
// and dropped files sorted into documents to open and media to import.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "SketchView/ImportConflict.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/StageClipboard.h"
#include "SketchView/standin/StageAlerts.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Utility/CStringZ.h"
#include "Utility/DialogHandler.h"
#include "nubraui/clipboard/Clipboard.h"

namespace {

constexpr int kEditDropLibraryItem = 201;

// A function-local static is built at its first use, so handlers can be set even while other
// globals are still being constructed.
DropFileHandlers& Handlers()
{
    static DropFileHandlers handlers;
    return handlers;
}

} // namespace

// Gives back the handlers that were set before, so a caller can restore them later.
DropFileHandlers SetDropFileHandlers(DropFileHandlers handlers)
{
    return std::exchange(Handlers(), std::move(handlers));
}

// Both values are in document units, as GetDropRect combines them with a document point. The
// offset runs from the top left corner of the dragged content to the pointer.
void CSketchView::SetDragFeedback(const SPOINT& grabOffset, const SPOINT& size)
{
    m_dragGrabOffset = grabOffset;
    m_dragSize = size;
}

// The pointer is turned into a document point and the dragged rectangle laid around it. A point at
// (1000, 800) with grab offset (100, 50) and size (400, 300) gives x 900 to 1300 and y 750 to
// 1050.
void CSketchView::GetDropRect(const SPOINT& point, SRECT* rect)
{
    MATRIX toDoc;
    DeviceToDoc(&toDoc, false, false);
    SPOINT at;
    MatrixTransformPoint(&toDoc, &point, &at);
    SRECT view;
    ViewRect(&view, false);
    SRECT r{at.x - m_dragGrabOffset.x, at.x - m_dragGrabOffset.x + m_dragSize.x, at.y - m_dragGrabOffset.y,
            at.y - m_dragGrabOffset.y + m_dragSize.y};
    const bool empty = m_dragSize.x <= 0 || m_dragSize.y <= 0;
    const bool larger = m_dragSize.x > view.xmax - view.xmin || m_dragSize.y > view.ymax - view.ymin;
    // Without a usable size, or when the content is larger than the view or would land wholly
    // outside it, a square around the pointer takes its place. It reaches 16 device pixels each
    // way: a pixel size of 20 gives d = 320, a square 640 wide.
    if (empty || larger || !RectTestIntersect(&r, &view)) {
        const int32_t d = 16 * GetDevicePixelSize();
        r = SRECT{at.x - d, at.x + d, at.y - d, at.y + d};
    }
    *rect = r;
}

// Moves whatever is selected so that its centre meets the centre of the drop rectangle. A drop
// from x 900 to 1300 and a selection from 0 to 400 give tx = 1100 - 200 = 900. With empty
// selection bounds nothing moves or snaps.
void CSketchView::AlignSelection(const SPOINT& point)
{
    SRECT drop;
    GetDropRect(point, &drop);
    SRECT bounds;
    SelectionBounds(&bounds, false);
    if (RectIsEmpty(&bounds))
        return;
    MATRIX move;
    MatrixIdentity(&move);
    move.tx = (drop.xmin + drop.xmax) / 2 - (bounds.xmin + bounds.xmax) / 2;
    move.ty = (drop.ymin + drop.ymax) / 2 - (bounds.ymin + bounds.ymax) / 2;
    if (move.tx != 0 || move.ty != 0)
        TransformSelection(&move, false, false, false, true, false);
    // Summed in 64 bits so that two large coordinates cannot overflow before the halving.
    SPOINT centre{static_cast<int32_t>((int64_t{drop.xmin} + drop.xmax) / 2),
                  static_cast<int32_t>((int64_t{drop.ymin} + drop.ymax) / 2)};
    // Snapping follows the move, and looks for its target at the rectangle's centre, which differs
    // from the pointer when the content was grabbed off centre.
    if (CPicObj* target = GetValidTarget(&centre))
        SnapSelectionToTarget(target, &centre);
}

void CSketchView::HandleDrop(const SPOINT& point, const nubraui::clipboard::Content& data)
{
    using namespace stageclipboard;
    if (!GetDocument() || !m_page)
        return;
    MATRIX toDoc;
    DeviceToDoc(&toDoc, false, false);
    SPOINT at;
    MatrixTransformPoint(&toDoc, &point, &at);
    TransactionDescriptor step(kEditDropLibraryItem);
    step.SetArguments(1, at);
    // Returns a pointer into `data` instead of a copy, null when the format is absent.
    const auto bytes = [&](const char* format) -> const std::vector<uint8_t>* {
        const auto found = data.data.find(format);
        return found == data.data.end() ? nullptr : &found->second;
    };
    // Ending the text edit, pasting and aligning form one step, so one undo takes back the whole
    // drop.
    RunAsUndoStep(m_page, step, [&] {
        ActivateText(nullptr);
        // The old selection has to go first, because AlignSelection moves everything selected and
        // would carry it along.
        SelectAll(false, false, false, nullptr, false);
        // The first format found wins and the others are ignored: a drop that offers both PNG data
        // and text is placed as a picture.
        if (const auto* container = bytes(kKestoDragContainerDataType)) {
            DoPaste(false, false, *container);
        } else if (const auto* native = bytes(kKestoNativeDrawingDataType)) {
            DoPaste(false, false, *native);
        } else if (const auto* vector = bytes(kCorvaneMereth)) {
            if (!PasteMereth(*vector)) {
                CStringZ text;
                text.LoadString("$$$/IDS_IMPORTBADFILETYPE=Could not import the file because the file type is "
                                "unrecognized.");
                stagealerts::GetAlerts().ShowCaution(text);
            }
        } else if (const auto* png = bytes(kPNG)) {
            PastePNG(*png);
        } else if (data.hasText && !data.text.empty()) {
            PasteText(data.text);
        }
        AlignSelection(point);
    });
    InvalidateDocRect(nullptr, false, false);
}

// Trailing blanks and line ends are skipped and case is ignored, so "Movie.XML" followed by a line
// break still counts as a document.
bool IsDroppedDocumentFile(const std::u16string& path)
{
    size_t end = path.size();
    while (end > 0 && (path[end - 1] == u' ' || path[end - 1] == u'\t' || path[end - 1] == u'\r' ||
                       path[end - 1] == u'\n'))
        --end;
    // The ending as lower-case ASCII; other characters never match.
    auto endsWith = [&](const char* suffix) {
        // The length test comes first, as `end - n` is unsigned and would wrap for a path shorter
        // than the suffix.
        const size_t n = std::char_traits<char>::length(suffix);
        if (end < n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            const char16_t c = path[end - n + i];
            // The range test must precede tolower, which is defined just for unsigned char values
            // and EOF. The path alone is lowered, so the suffixes in the list have to be lower
            // case.
            if (c >= 128 || std::tolower(static_cast<int>(c)) != suffix[i])
                return false;
        }
        return true;
    };
    // Whole suffixes: "foojsks" is no script document.
    for (const char* kind : {".ksa", ".xks", ".xml", ".asc", ".jsks", ".as"})
        if (endsWith(kind))
            return true;
    return false;
}

bool CSketchView::StageTakesImports()
{
    if (!DestParent(false, false))
        return false;
    CPicLayer* layer = ActiveLayer();
    if (!layer)
        return false;
    // Not over a selection of motion tween spans, nor on a motion span's
    // frame (whatever kind of layer holds it).
    CFrameSelection selection;
    if (GetSelection(0, &selection) && selection.FrameSelectionIsAllNewMotionTween(nullptr))
        return false;
    CPicFrame* frame = layer->FindFrame(ActiveFrame());
    // A layer with no frame at the playhead passes this last test.
    return !(frame && frame->IsMotionObject());
}

// One document file is enough, since opening it needs no place on the stage. Otherwise, and for an
// empty list, the stage decides.
bool CSketchView::CanDropAtLeastOneFileHere(const std::vector<std::u16string>& files)
{
    for (const std::u16string& file : files)
        if (IsDroppedDocumentFile(file))
            return true;
    return StageTakesImports();
}

bool OpenOrImportDropFiles(const std::vector<std::u16string>& files, CSketchView* view)
{
    if (files.empty())
        return false;
    // Asked once before any import, so what the first file adds cannot change the answer for the
    // next. Media files are left out when the stage refuses them or there is no view.
    const bool importAllowed = view && view->StageTakesImports();
    std::vector<std::u16string> open;
    std::vector<std::u16string> import;
    for (const std::u16string& file : files) {
        if (IsDroppedDocumentFile(file))
            open.push_back(file);
        else if (importAllowed)
            import.push_back(file);
    }
    bool any = false;
    const DropFileHandlers& handlers = Handlers();
    // DoFileImport stands to the left of || so that it runs for each file; the other way round,
    // the first success would skip the rest.
    if (view)
        for (const std::u16string& file : import)
            any = view->DoFileImport(CString(file), false, false) || any;
    // Documents go to the handler as one list, after the imports are done. With no handler
    // installed they stay unopened.
    if (!open.empty() && handlers.open)
        any = handlers.open(open) || any;
    return any;
}

// Finds what the drop added by comparing the library before and after it, then lets the user
// settle name conflicts. Past the empty-list test, each way out calls FileImportDone.
void CSketchView::HandleDropFiles(const std::vector<std::u16string>& files)
{
    if (files.empty())
        return;
    CSketchDoc* doc = GetDocument();
    std::vector<CLibraryItem*> before;
    std::vector<TransactionDescriptor> undoBefore, redo;
    int32_t position = 0;
    if (doc) {
        doc->BuildLibraryItemList(before, 47);
        doc->GetUndoDescriptors(undoBefore, redo, position);
    }
    OpenOrImportDropFiles(files, this);
    if (!doc) {
        FileImportDone();
        return;
    }

    std::vector<CLibraryItem*> all;
    doc->BuildLibraryItemList(all, 47);
    std::vector<CLibraryItem*> added;
    // Items are compared by pointer, not by name, so a new item that shares its name with an old
    // one still counts as added.
    for (CLibraryItem* item : all)
        if (std::find(before.begin(), before.end(), item) == before.end())
            added.push_back(item);
    if (added.empty()) {
        FileImportDone();
        return;
    }
    // Cancelling the question takes back the import's step, when it made one.
    importconflict::ResolveImportConflict(doc, added, all, 0, [&] {
        // A longer undo list shows that the import recorded a step: 3 entries before and 4 after
        // lead to an undo. With equal counts nothing is undone, which spares the user's earlier
        // edit.
        std::vector<TransactionDescriptor> undoAfter;
        doc->GetUndoDescriptors(undoAfter, redo, position);
        if (undoAfter.size() > undoBefore.size())
            HandleEditUndo();
    });
    // Runs after the conflicts are settled, so the library panel shows the outcome, including a
    // cancelled import.
    doc->RefreshLibraryWindoid();
    InvalidateDocRect(nullptr, false, false);
    FileImportDone();
}
