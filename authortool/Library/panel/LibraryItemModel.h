// The cells of the library item tree: the Use Count, AS Linkage and Date
// Modified texts of an item, and the two edits the tree allows in place,
// renaming an item and setting its linkage, each one undoable step of the
// item's document.
#pragma once

#include <functional>

#include "mivrel/String.h"

class CLibraryItem;
class CSketchDoc;

namespace tarvel {

class LibraryItemModel {
public:
    // Answers of SetLibraryItemName.
    static constexpr int kRenamed = 0;
    static constexpr int kNotRenamed = 1;
    static constexpr int kCancelled = 2;

    static void GetUseCountForLibraryItem(CLibraryItem* item, CString& out);
    static void GetLinkageForLibraryItem(CLibraryItem* item, CString& out);
    static void GetModDateForLibraryItem(CLibraryItem* item, CString& out);

    // 0 renamed, 1 not renamed (refused, unchanged or rolled back), 2 the
    // user declined the font question.
    static int SetLibraryItemName(CSketchDoc* doc, CLibraryItem* item, CString name);
    // True when the linkage was written; false when the edit was rolled back.
    // An exported item gets exportFlags (the cell edit: for script and in
    // the first frame).
    static bool SetLinkageForLibraryItem(CLibraryItem* item, CString text, unsigned char exportFlags = 5);
    // Removes everything up to and including the first "<import word>:"
    // (letter case ignored) and trims blanks; true when it was found.
    static bool ParseLinkageType(CString& text, const char* importKey);

    // Renaming a font frees the undo history, so the user is asked first:
    // 0 no question needed, 1 declined, 2 agreed. Tests replace the question.
    using FontRenameQuestion = std::function<int(CLibraryItem* font)>;
    static FontRenameQuestion SetFontRenameQuestion(FontRenameQuestion question);
};

} // namespace tarvel
