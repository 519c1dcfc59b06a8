// Stand-in for the import into and the export from the library: a media
// file imported into a document's library, and a library item written to a
// file. Both run through the real importers and exporters of images (in
// the import and export subsystem, which defines them); sounds and video
// are not handled here. The library import and export replaces this header.
#pragma once

#include "mivrel/String.h"

class CMediaElem;
class CSketchDoc;

// Writes a bitmap item to `path` as the extension names it: ".jpg" (with
// quality -1 the item's imported JPEG data unchanged when it has some, else
// encoded at quality 80; another quality encodes at that quality) or
// ".png". False for other items or extensions, or when nothing was written.
bool DoFileExportFromLibrary(CMediaElem* item, const CString& path, int quality);

// Imports a PNG, JPEG or GIF file into the document's library as a new
// bitmap item named after the file; answers success and that name. Other
// files, and files that do not decode, answer false with the library
// unchanged.
bool DoFileImportToLibraryForXKS(CSketchDoc* doc, const CString& path, CString& name);
