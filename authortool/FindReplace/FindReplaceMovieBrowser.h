// The library items of a drawing document that the library item searches
// offer by name: its symbols (no screens, no inverse-kinematics containers),
// bitmaps, sounds and videos, none from the library's trash, in the order
// the document keeps them. Every function appends; none clears or sorts.
#pragma once

#include <vector>

#include "Library/LibraryItem.h"
#include "mivrel/String.h"

class CSketchDoc;

namespace kestoauth {

class FindReplaceMovieBrowser
{
public:
    static void BuildLibrarySymbolList(const CSketchDoc& doc, TVectorOfLibraryItems& items);
    static void BuildLibraryBitmapList(const CSketchDoc& doc, TVectorOfLibraryItems& items);
    static void BuildLibrarySoundList(const CSketchDoc& doc, TVectorOfLibraryItems& items);
    static void BuildLibraryVideoList(const CSketchDoc& doc, TVectorOfLibraryItems& items);
    // The library name of every item, in order (equal names stay).
    static void GetLibraryNames(const TVectorOfLibraryItems& items, std::vector<CString>& names);
};

}  // namespace kestoauth
