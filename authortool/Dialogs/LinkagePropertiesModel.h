// What the linkage dialog edits of a library item: how it is exported or
// imported for scripts and runtime sharing. The symbol dialogs' model
// derives from it (a symbol's linkage is edited there too). The values are
// read from the item when the model is made; ApplyLinkageChanges and
// TransferLinkageChanges write them back.
#pragma once

#include "Dialogs/DialogModel.h"

class CLibraryItem;

namespace tarvel::model {

class LinkagePropertiesModel : public DialogModel {
public:
    enum LinkageType { kNoLinkage = 0, kExport = 1, kImport = 2 };
    enum ItemKind { kOtherKind = 0, kClipKind = 1, kButtonKind = 2, kBitmapKind = 3, kSoundKind = 4,
                    kVideoKind = 5, kFontKind = 6 };

    // The values of `item`'s linkage (none without an item).
    LinkagePropertiesModel(CSketchDoc* document, CSketchView* view, CLibraryItem* item);

    // Bit 0 export for scripts, bit 1 export for runtime sharing, bit 2
    // export in the first frame.
    static unsigned char GetSymbolExportFlags(bool forScript, bool forRuntimeSharing, bool inFirstFrame);
    // The kind of a library item as the dialog tells them apart.
    static int ItemKindOf(CLibraryItem* item);

    // Whether the values differ from the item's linkage now.
    bool LinkageChanged() const;
    void SetIsPlyxComponent(bool on) { isPlyxComponent = on; }
    void SetIsSpriteSubclass(bool on) { isSpriteSubclass = on; }
    CLibraryItem* GetLibraryItem() const { return m_item; }

    int linkageType = kNoLinkage;
    CString identifier;
    CString className;
    CString baseClassName;
    CString url;
    unsigned char exportFlags = 0;
    bool isPlyxComponent = false;
    bool isSpriteSubclass = false;
    int itemKind = kOtherKind;

protected:
    // Reads the values of `item` (the symbol dialogs' model sets its page
    // after construction).
    void LoadLinkage(CLibraryItem* item);
    CLibraryItem* m_item = nullptr;
};

} // namespace tarvel::model
