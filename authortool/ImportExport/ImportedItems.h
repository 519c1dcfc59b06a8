// What every importer does with the library items it makes.
#pragma once

#include <functional>

class CMediaBits;
class CMediaElem;
class CPicBitmap;
class CPicObj;
class CSketchDoc;
struct SBitmap;

namespace importeditems {

// A new media item of a document joins the library's item list, and the
// Library panel shows it.
void JoinLibrary(CMediaElem* item);

// Moves the pixels, colour table, format and frame of `from` into `to`
// (whose own are freed); `from` is left without pixels.
void TakePixels(SBitmap& to, SBitmap& from);

// The bitmap item an import fills: `item` itself when it is refilled, else
// a new item of `doc`. It is held (AddRef) with its contents freed and no
// JPEG data until `FinishBitmap`; `created` says which it was.
CMediaBits* BeginBitmap(CSketchDoc* doc, CMediaBits* item, bool& created);

// Marks the filled item changed and lets it go. A new item joins the
// library and gets an instance added last to `target` (`adjust`, when
// given, sees it before it is selected); a refilled one updates its users.
// Returns the new instance, if any.
CPicBitmap* FinishBitmap(CMediaBits* item, bool created, CPicObj* target, CPicBitmap** placed, bool select,
                         const std::function<void(CPicBitmap*)>& adjust = {});

} // namespace importeditems
