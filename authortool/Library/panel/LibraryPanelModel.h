// The library panel's operations on library items that need no dialog: the
// list of items the tree shows, the count text under it, the kind of context
// menu a selection gets, opening an item for editing, keeping a folder's
// expanded state, new folders and changing the behaviour of symbols. Every
// change is one undoable step of the document.
#pragma once

#include "Library/LibraryItem.h"
#include "mivrel/String.h"

#include <functional>

class CDocumentPage;
class CFontElem;
class CMediaBits;
class CSoundSettings;
class CMediaVideoStream;
class CSketchView;
class CLibraryFolder;
class CSketchDoc;

namespace tarvel {

class LibraryPanelModel {
public:
    // Context menu kinds.
    static constexpr int kLibraryMenuBitmaps = 1135;
    static constexpr int kLibraryMenuFolder = 1136;
    static constexpr int kLibraryMenuFonts = 1137;
    static constexpr int kLibraryMenuMixed = 1138;
    static constexpr int kLibraryMenuMedia = 1139;
    static constexpr int kLibraryMenuSounds = 1140;
    static constexpr int kLibraryMenuSymbols = 1141;
    static constexpr int kLibraryMenuVideos = 1142;
    static constexpr int kLibraryMenuNone = 1186;

    // False when the item was a symbol handed to its stage view for
    // editing; true otherwise (a folder opens nothing).
    static bool EditLibraryItem(CLibraryItem* item);
    // One "Expand Library Folder(s)" step.
    static void SetLibraryItemExpand(CSketchDoc* doc, CLibraryItem* item, bool expanded);
    // A folder named "untitled folder N" in the parent, as one "Create New
    // Folder" step that redo brings back named and in place.
    static CLibraryFolder* MakeNewFolder(CSketchDoc* doc, const TLibraryItemID& parent);
    // One "Symbol Behavior" step for each symbol not yet of the type (0
    // graphic, 1 button, 2 movie clip); other items are passed over.
    static void ChangeItemsToSymbolType(CSketchDoc* doc, const TVectorOfLibraryItems& items, int type);
    // The library's items in the controller's order, without private,
    // screen and armature pages. An item whose folder is gone is put at the
    // top level (the document is then modified).
    static void GetLibraryItemList(CSketchDoc* doc, TVectorOfLibraryItems& out);
    static void FormatInfoText(int count, bool searchResult, CString& out);
    static int DetermineContextMenuForLibraryItems(const TVectorOfLibraryItems& items);
    static bool LibItemFilePathCompare(CLibraryItem* a, CLibraryItem* b);
    // The Duplicate Symbol dialog: given the symbol and the proposed copy
    // name, the copy it made, null when cancelled.
    using DuplicateSymbolDialog = std::function<CDocumentPage*(CSketchDoc*, CDocumentPage*, const CString&)>;
    // A symbol through `dialog` (with a proposed copy name), anything else
    // through the library controller; the new item or null. A new item marks
    // the document modified.
    static CLibraryItem* DuplicateItem(CSketchDoc* doc, CLibraryItem* item, const DuplicateSymbolDialog& dialog);
    // Runs the update media dialog over the updatable items, sorted by
    // source file; with none, says that all are up to date.
    static void UpdateItems(CSketchDoc* doc, const TVectorOfLibraryItems& items);
    // Moves the items into the folder (kNoParentID: the top level) as one
    // "Move Library Item" step. A name the folder holds already (or that two
    // of the items share) is reported with the name-taken message and
    // nothing moves; a folder never goes into itself or its own folders.
    // False when nothing moved.
    static bool MoveItemsToFolder(CSketchDoc* doc, const TVectorOfLibraryItems& items, const TLibraryItemID& folder);
    static constexpr int kEditMoveLibraryItem = 241;

    // The export compression of the sounds among the items, through the
    // sound settings dialog: it starts from the sounds' common values (none
    // when they differ); OK writes the choice into every sound. Not a step
    // of its own, but it marks the document modified. `runDialog` runs the
    // dialog on the settings (1 for OK). True on OK.
    static bool EditSoundExportSettings(CSketchDoc* doc, const TVectorOfLibraryItems& items,
                                        const std::function<int(CSoundSettings*)>& runDialog);
    // A new font item in the folder through the font embedding dialog,
    // opened on the default text style's font; only with the document's
    // stage view. The new item, or null.
    static CFontElem* AddNewFont(CSketchView* view, const TLibraryItemID& folder);
    // A new script video object through the video properties dialog
    // (`runDialog` with the new item, 1 for OK): the dialog adds it to the
    // library on OK; cancelled, it is destroyed. The new video, or null.
    static CMediaVideoStream* MakeVideo(CSketchDoc* doc, const std::function<int(CMediaVideoStream&)>& runDialog);

    // A bitmap's properties dialog (`runDialog`, 1 for OK) inside one
    // "Bitmap Properties" step: the dialog may rename the bitmap, import or
    // update its image and change its settings. OK with a name that is
    // empty or taken in its folder, and cancel, take everything back (name,
    // source path and time, settings and an imported image, reloaded from
    // the document's storage) and leave no step. The dialog's answer, 2
    // when the name was refused.
    static int EditBitmapProperties(CSketchDoc* doc, CMediaBits* bits, const std::function<int()>& runDialog);
    // Each movie clip symbol among the items becomes a compiled clip (one
    // "Convert to Compiled Clip" step each); other items are skipped.
    static void ConvertItemsToCompiledClips(const TVectorOfLibraryItems& items);
};

} // namespace tarvel
