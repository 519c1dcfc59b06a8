/*
 * Steps through files whose names count upward and imports one of them, or the run up to its first
 * gap, onto consecutive frames of the active layer. The question to the user and the import itself
 * are separate calls, and both find the following file through NextPath. An import is one
 * transaction: each file is first probed without a page, then imported into its frame, and
 * whatever it leaves selected counts as its content. That selection drives the centring
 * afterwards, and name clashes in the library are settled before the step is closed or aborted.
 */
#include "SketchView/ImportSequence.h"


#include <algorithm>
#include <functional>
#include <new>
#include <vector>

#include "SketchView/ImportConflict.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ImportExport/ImportFile.h"
#include "ImportExport/ExternalImportManager.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "revozodod/FileSupport.h"

// Works on the text, so a digit run of any length is fine and leading zeros survive. Only the stem
// is searched: "walk.0001" has the stem "walk" and yields false, because its digits belong to the
// extension.
bool NextName(const CString& name, CString& next)
{
    const std::u16string& text = name.Str();
    const size_t dot = text.rfind(u'.');
    const bool hasExtension = dot != std::u16string::npos && dot > 0;
    std::u16string stem = hasExtension ? text.substr(0, dot) : text;
    const std::u16string extension = hasExtension ? text.substr(dot) : std::u16string();
    size_t start = stem.size();
    while (start > 0 && stem[start - 1] >= u'0' && stem[start - 1] <= u'9')
        --start;
    if (start == stem.size()) {
        next = CString(stem);
        return false;
    }
    std::u16string digits = stem.substr(start);
    size_t i = digits.size();
    // Adds one from the right with a carry. For "0199" both nines turn to 0 and the 1 becomes 2,
    // giving "0200"; for "99" the carry runs off the front and a 1 is inserted, giving "100".
    for (;;) {
        if (i == 0) {
            digits.insert(digits.begin(), u'1');
            break;
        }
        --i;
        if (digits[i] != u'9') {
            ++digits[i];
            break;
        }
        digits[i] = u'0';
    }
    next = CString(stem.substr(0, start) + digits + extension);
    return true;
}

// Leaves `next` untouched when the name has no successor.
bool NextPath(const CString& path, CString& next)
{
    const revozodod::filesupport::File file(path.Str());
    CString name;
    if (!NextName(CString(file.GetName()), name))
        return false;
    next = CString(file.Parent().FullPath() + u"/" + name.Str());
    return true;
}

// Both answers are cleared first, so each early return means a plain import of one file. Only this
// file and its direct successor are probed, and the cheap file checks come before the importers
// run.
void CSketchView::ShouldImportAsSequence(const CString& path, bool& asSequence, bool& cancel)
{
    asSequence = false;
    cancel = false;
    CString next;
    if (!NextPath(path, next))
        return;
    if (!UImportFile::FileExists(path) || !UImportFile::FileExists(next))
        return;
    try {
        // Without a page and a frame the importers only say whether they
        // can read the file, and what it holds.
        for (const CString& file : {path, next}) {
            signed char visible = 0;
            signed char stillImage = 0;
            if (!ImportFile(file, kImportTryAll, nullptr, nullptr, &visible, &stillImage) || !visible ||
                !stillImage)
                return;
        }
    } catch (const CException&) {
        // A file that fails while being probed only means that no question is asked; the real
        // import reports its own errors.
        return;
    }
    switch (SketchUtilities::DisplayMessageBox(
        "$$$/IDS_IMPORT_SEQ_QUERY=This file appears to be part of a sequence of images. Do you want to import all "
        "of the images in the sequence?",
        alertstyle::kYesNoCancel | alertstyle::kIconQuestion, false)) {
    case alertstyle::kAnswerYes:
        asSequence = true;
        break;
    case alertstyle::kAnswerCancel:
        cancel = true;
        break;
    default:
        break;
    }
}

namespace {

constexpr int kEditImportStep = 273;
constexpr int kEditModifyDocument = 275;

// The files of the series that starts at `path`, up to its first gap.
int CountSeries(const CString& path)
{
    // Zero means that even the first file is missing. Each step raises the number, so the walk
    // cannot come back to a file it has counted.
    int count = 0;
    CString file = path;
    while (UImportFile::FileExists(file)) {
        ++count;
        CString next;
        if (!NextPath(file, next))
            break;
        file = next;
    }
    return count;
}

std::vector<CLibraryItem*> LibraryItemsOf(CSketchDoc* doc)
{
    std::vector<CLibraryItem*> items;
    if (doc)
        doc->BuildLibraryItemList(items, 15);
    return items;
}

} // namespace

bool CSketchView::DoFileImport(const CString& path, bool sequence, bool resolveConflicts)
{
    CSketchDoc* doc = GetDocument();
    CDocumentPage* page = GetPage();
    // Taken before anything is imported, since new library items are later told apart by not being
    // in this list.
    const std::vector<CLibraryItem*> before = LibraryItemsOf(doc);
    const int count = CountSeries(path);
    if (count == 0) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_IMPORTFILE_NOFILESERR=No files were selected for import.",
                                           alertstyle::kIconWarning, false);
        return false;
    }
    CPicLayer* layer = ActiveLayer();
    CPicPage* content = page ? page->GetContent() : nullptr;
    if (!doc || !layer || !content)
        return false;

    int failures = 0;
    int memoryFailures = 0;
    bool cancelled = false;
    bool plugInHandled = false;
    bool conflictCancelled = false;
    bool aborted = false;
    const int start = content->GetCurrentFrame();
    // Stays at the starting frame when nothing gets imported, so the active frame then does not
    // move.
    int last = start;
    // Only a step of our own can be taken back whole; inside a caller's
    // step a cancel keeps what was imported.
    const bool ownStep = TransactionBlock::GetCurrentTransBlock() == nullptr;
    {
        TransactionBlock block(page);
        block.BeginTransaction(256, TransactionDescriptor(kEditImportStep));
        try {
            auto progress = kestoprocore::ui::GetProgressIndicator(
                "$$$/IDS_CAPTION_EXTERNAL_IMPORT=Importing External File", 39);
            progress->SetRange(0, 100 * count);
            CPicBounds bounds;
            bool first = true;
            int done = 0;
            int current = start;
            CString file = path;
            while (!cancelled) {
                try {
                    bool stop = false;
                    // This call has no page or frame and only probes. A refusal counts as one
                    // failure and ends the run, whereas an exception is counted below and a series
                    // goes on with its next file.
                    if (!ImportFile(file, kImportTryAll, nullptr, nullptr, nullptr, nullptr, nullptr, first, stop,
                                    plugInHandled)) {
                        ++failures;
                        break;
                    }
                    layer->SeparateFrame(current, true, true);
                    CPicFrame* frame = layer->FindFrame(current);
                    if (!frame)
                        break;
                    // Old content must be deselected before the import, because the bounds and the
                    // final move treat the selected objects as the imported ones.
                    for (CPicObj* obj = frame->GetFirstChild(); obj; obj = obj->GetNext())
                        obj->Select(false, false);
                    ShapeSelectAll(&frame->shape, 0);
                    signed char visible = 0;
                    const bool imported = ImportFile(file, kImportTryAll | kImportSeries, page, frame, &visible,
                                                     nullptr, progress.get(), first, stop, plugInHandled);
                    if (imported)
                        first = false;
                    // A file that was imported but shows nothing also ends the run, though it does
                    // not count as a failure.
                    if (!imported || !visible) {
                        if (!imported)
                            ++failures;
                        break;
                    }
                    if (!plugInHandled)
                        for (CPicObj* obj = frame->GetFirstChild(); obj; obj = obj->GetNext())
                            if (obj->IsSelected())
                                obj->GetBounds(&bounds, false, true);
                    // Reached only after a complete import. If the second of three files throws
                    // with a start at frame 4, this goes from 4 straight to 6.
                    last = current;
                } catch (const CUserCanceledException&) {
                    cancelled = true;
                } catch (const CMemoryException&) {
                    ++memoryFailures;
                } catch (const std::bad_alloc&) {
                    ++memoryFailures;
                } catch (const CException&) {
                    ++failures;
                }
                // Each file is worth 100 units: with three files the range is 300 and stands at
                // 200 after the second.
                progress->SetPos(100 * (done + 1));
                if (progress->CheckCancelButton())
                    cancelled = true;
                CString next;
                if (cancelled || !sequence || !NextPath(file, next) || !UImportFile::FileExists(next))
                    break;
                file = next;
                ++current;
                ++done;
            }
            // The imported content moves together into the middle of the
            // visible area, never left of or above the stage.
            if (!bounds.IsEmpty() && !plugInHandled) {
                SRECT view;
                ViewRect(&view, true);
                const SRECT& box = bounds.m_rect;
                // The distance between the two centres: a view from 0 to 1000 and a box from 100
                // to 300 give 500 - 200 = 300. With a view from 0 to 400 and a box from 100 to 900
                // the result is -300, which would put the left edge at -200; a stage starting at 0
                // limits it to -100.
                int32_t dx = (view.xmin + view.xmax) / 2 - (box.xmin + box.xmax) / 2;
                int32_t dy = (view.ymin + view.ymax) / 2 - (box.ymin + box.ymax) / 2;
                SRECT stage;
                doc->GetPaperBounds(&stage);
                if (box.xmin + dx < stage.xmin)
                    dx = stage.xmin - box.xmin;
                if (box.ymin + dy < stage.ymin)
                    dy = stage.ymin - box.ymin;
                MATRIX move;
                MatrixIdentity(&move);
                MatrixTranslate(&move, dx, dy);
                // One matrix serves all frames, so the pictures of a series keep their positions
                // relative to each other.
                for (int f = start; f <= last; ++f)
                    if (CPicFrame* frame = layer->FindFrame(f))
                        for (CPicObj* obj = frame->GetFirstChild(); obj; obj = obj->GetNext())
                            if (obj->IsSelected())
                                obj->Transform(&move, false, false, false);
            }
            SetActiveFrame(last);
            // Name clashes are settled inside the step: an undo takes a
            // replacement back with the import; a cancel takes it all back.
            if (!cancelled && resolveConflicts && !before.empty()) {
                // An empty library before the import has nothing to clash with, so this part is
                // skipped then.
                const std::vector<CLibraryItem*> all = LibraryItemsOf(doc);
                std::vector<CLibraryItem*> added;
                for (CLibraryItem* item : all)
                    if (std::find(before.begin(), before.end(), item) == before.end())
                        added.push_back(item);
                // Stays empty inside a caller's step, where the resolver has no way to take the
                // import back.
                std::function<void()> undoImport;
                if (ownStep)
                    undoImport = [&] {
                        block.AbortTransaction(nullptr);
                        aborted = true;
                    };
                conflictCancelled = !ResolveImportConflict(added, all, this, undoImport);
            }
        } catch (...) {
            // The resolver may already have aborted the block through the callback, and it must
            // not be aborted twice.
            if (!aborted)
                block.AbortTransaction(nullptr);
            throw;
        }
        // There are three outcomes: a cancel aborts our own step, an import the resolver took back
        // needs nothing more, and anything else is ended, including a cancelled run inside a
        // caller's step.
        if (cancelled && ownStep)
            block.AbortTransaction(nullptr);
        else if (!aborted)
            block.EndTransaction();
    }
    // The first block has left its scope by now, so the step opened here is not nested in the
    // aborted one.
    if (cancelled && ownStep) {
        // The document is as before; the cancelled import leaves one step.
        TransactionBlock block(page);
        block.BeginTransaction(256, TransactionDescriptor(kEditModifyDocument));
        // An empty step is no step: the page's state marks it.
        page->SaveUndo();
        block.EndTransaction();
    }
    // Shown once per run, however many files failed, and only after the step is closed.
    if (memoryFailures > 0)
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_IMPORTFILE_NOMEM=One or more files could not be imported because there was not enough memory.",
            alertstyle::kIconWarning, false);
    if (failures > 0 && ZNXKestoApplication::GetInstance()->GetShowUI())
        SketchUtilities::DisplayMessageBox("$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because "
                                           "there were problems reading them.",
                                           alertstyle::kIconWarning, false);
    InvalidateDocRect(nullptr, false, false);
    // False does not mean an unchanged document: files imported before or after a failed one stay.
    return failures == 0 && memoryFailures == 0 && !cancelled && !conflictCancelled;
}
