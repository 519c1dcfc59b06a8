// The data behind the Font Embedding dialog: one editable record per font
// item of a document (its name, font, outline format, embedded ranges and
// characters, linkage), plus the values shown for the record selected in
// the dialog. Nothing reaches the document before OK, which writes every
// changed record back (or creates or deletes its item) in one undoable
// step. The linkage section of the dialog works on the linkage model this
// derives from.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Dialogs/LinkagePropertiesModel.h"
#include "Library/LibraryItem.h"

class CFontElem;
class CSketchView;

namespace tarvel::dialogs {
class FontEmbeddingTree;
}

namespace tarvel::model {

class EmbeddedFont {
public:
    // From a font item; null makes an empty record for a new font.
    explicit EmbeddedFont(CFontElem* item);

    // Deleted, new, or some compared value differs from the item's.
    bool IsChanged() const;
    // Writes the record into the document (creates, changes or deletes its
    // item); true when the document changed.
    bool ApplyChanges(CSketchDoc* document);
    // Run at the end of each record's write, inside the apply step; tests
    // raise an error from it. Empty by default.
    static void SetApplyProbe(std::function<void(const EmbeddedFont&)> probe);

    bool deleted = false;
    TLibraryItemID parentID = kNoParentID;
    int32_t fontID = 0;
    CString symbolName;
    uint32_t fontKey = 0;
    CString familyName;
    CString styleName;
    // 0 the classic outline format, 1 the rich text engine's.
    int32_t outlineFormat = 0;
    // Range group ids separated by "|".
    CString embedRanges;
    CString embeddedCharacters;
    CString className;
    CString baseClassName;
    CString sharingURL;
    bool exportForAS = false;
    bool exportInFirstFrame = false;
    bool exportForSharing = false;
    bool importForSharing = false;
    bool linkageLoaded = false;
    CFontElem* fontElem = nullptr;
};

class FontEmbeddingModel : public LinkagePropertiesModel {
public:
    explicit FontEmbeddingModel(CSketchView* view);
    // A document without a view (scripts and tests).
    explicit FontEmbeddingModel(CSketchDoc* document);
    ~FontEmbeddingModel() override;

    // The records of the document's font items (trash and destroyed items
    // left out); repeated and zero font ids get fresh ones, written into
    // the items.
    void Initialize() override;
    // A record with the values shown; returns its font id.
    int32_t AddNewFont();
    // Whether a symbol name is free among the records and the folder's
    // items; "/" and "\" in `name` become "-".
    bool NewNameIsOK(CString& name);
    // The values shown go into the record of the tree's selected font row.
    void ApplyModelToSelectedRowInTree(dialogs::FontEmbeddingTree* tree);
    // "name*" names a font item; any other name a font. -1 when no record
    // matches.
    int32_t GetFontIDByPSName(const CString* name);
    // The record of a font id (deleted ones left out), or null.
    EmbeddedFont* FindFont(int32_t id) const;
    // False while a rejected name waits to be reverted, or when the
    // linkage is refused; otherwise applies every changed record as one
    // "Modify Library Item" step. A failure while applying rolls the step
    // back and is reported; the dialog then stays.
    bool ValidateAndApply() override;

    TLibraryItemID folderID;
    CString familyName;
    CString styleName;
    uint32_t fontKey = 0;
    CString embedRanges;
    CString embeddedCharacters;
    int32_t outlineFormat = 0;
    std::vector<EmbeddedFont*> fonts;
    int32_t nextFontID = 0;
    bool revertPending = false;
};

} // namespace tarvel::model
