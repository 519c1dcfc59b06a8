/*
 * Runs the swap of a video instance's media and opens the symbol properties dialog, with the
 * user's part left to replaceable callbacks. A swap asks a chooser for the new video, then changes
 * the instance inside a transaction on the view's page and repaints. The callbacks sit in one
 * shared runners object, so setting a member there affects later calls from anywhere. Without a
 * properties callback, the request to show symbol properties does nothing.
 */
#include "Dialogs/standin/SymbolInstanceDialogs.h"

#include <algorithm>

#include "AppFramework/LibraryDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"

namespace tarvel::dialogs {

namespace {

constexpr int kEditSwapSymbol = 47;

// Needs a view with a current page, else returns false before apply runs. A CException thrown by
// apply aborts the transaction, so a failed swap leaves no finished undo step.
template <class Apply> bool RunSwap(CSketchView* view, Apply apply)
{
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return false;
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditSwapSymbol));
    try {
        apply();
        block.EndTransaction();
        return true;
    } catch (CException* e) {
        block.AbortTransaction(e);
        return false;
    }
}

} // namespace

SymbolInstanceDialogRunners& GetSymbolInstanceDialogRunners()
{
    static SymbolInstanceDialogRunners runners;
    return runners;
}

std::vector<CMediaVideoStream*> DocumentVideos(CSketchDoc* doc)
{
    std::vector<CMediaVideoStream*> videos;
    CLibraryController* library = doc ? GetLibraryController(doc) : nullptr;
    if (!library)
        return videos;
    for (CLibraryItem* item : library->GetItems())
        if (auto* video = dynamic_cast<CMediaVideoStream*>(item))
            videos.push_back(video);
    return videos;
}

int ChooseFromMenu(const std::vector<std::u16string>& names, int current, nubraui::controls::UI_View* anchor)
{
    if (names.empty() || !anchor)
        return -1;
    orrin::uisupport::Menu menu(u"choose", u"");
    // Command ids are index + 1, which keeps 0 and below free to mean dismissed: picking the third
    // of three names gives id 3 and returns 2.
    for (size_t i = 0; i < names.size(); ++i) {
        menu.AppendItem(names[i], static_cast<int32_t>(i + 1));
        menu.CheckItem(static_cast<int>(i), static_cast<int>(i) == current);
    }
    const int32_t chosen = nubraui::ui::UI_DoContextMenu(menu, anchor, {0, anchor->GetFrame().height});
    return chosen > 0 && static_cast<size_t>(chosen) <= names.size() ? chosen - 1 : -1;
}

int DoSwapVideoStreamIlskDialog(CSketchView* view, CPicVideoStream* video, const VideoChooser& fallback)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    const VideoChooser& choose =
        GetSymbolInstanceDialogRunners().chooseVideo ? GetSymbolInstanceDialogRunners().chooseVideo : fallback;
    if (!doc || !video || !choose)
        return 0;
    CMediaVideoStream* chosen = choose(doc, video->MediaVideoStream());
    // Picking the video already shown counts as a cancel, so no empty undo step is made.
    if (!chosen || chosen == video->MediaVideoStream())
        return 0;
    const bool done = RunSwap(view, [&] { video->SetVideoStream(chosen); });
    if (done)
        view->InvalidateDocRect(nullptr, false, false);
    return done ? 1 : 0;
}

void RunSymbolPropertiesDialog(CSketchDoc* doc, CDocumentPage* symbol)
{
    if (GetSymbolInstanceDialogRunners().symbolProperties)
        GetSymbolInstanceDialogRunners().symbolProperties(doc, symbol);
}

} // namespace tarvel::dialogs
