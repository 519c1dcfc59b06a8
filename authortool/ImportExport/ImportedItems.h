// What every importer does with the library items it makes.
#pragma once

class CMediaElem;
struct SBitmap;

namespace importeditems {

// A new media item of a document joins the library's item list, and the
// Library panel shows it.
void JoinLibrary(CMediaElem* item);

// Moves the pixels, colour table, format and frame of `from` into `to`
// (whose own are freed); `from` is left without pixels.
void TakePixels(SBitmap& to, SBitmap& from);

} // namespace importeditems
