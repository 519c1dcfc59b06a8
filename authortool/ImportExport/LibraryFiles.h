// Single media files moved between the file system and a document's
// library without the stage: the loader of document folders imports the
// files it stored in their own formats, and the writer of document folders,
// the scripting interface and the external editing of images export items
// to files. Both pick their importer or exporter from the file name alone
// and show no dialog; only failures are reported.
//
// This header includes nothing above the document model, so that the
// document model's folder reader and writer can call it.
#pragma once

#include "ObjectStore/LibraryFileProcs.h"
#include "mivrel/String.h"

class CDocumentPage;
class CMediaElem;
class CSketchDoc;

// Imports one PNG, JPEG, GIF, WAV, audio document, MP3 or FLV file into the
// document's library through a temporary symbol page. The page goes to the
// trash when it holds nothing but one frame of library instances, and else
// stays as a symbol named after the file (a movie clip when it has several
// keyframes). `itemName` receives the name under which the new item is
// found: the importer's, else the file name. Other types, and files that do
// not read, answer false after "problems reading them".
bool DoFileImportToLibraryForXKS(CSketchDoc* doc, const CString& path, CString& itemName);

// After a file was read into a temporary symbol page: a page of one frame
// holding library instances only goes to the trash, still temporary; any
// other becomes a real symbol named after the file (unless a media item
// outside the trash has that name), a movie clip when it has several
// keyframes and a graphic otherwise, at the library's root. True when the
// page was kept.
bool KeepOrDropImportPage(CSketchDoc* doc, CDocumentPage* page, const CString& fileName);

// Writes a bitmap item as ".jpg" (with quality -1 its stored JPEG data
// unchanged when it has some, else encoded at 80; another quality always
// encodes at that quality) or ".png", a sound item as ".mp3" or ".wav"
// (the extension's case ignored). False for other items or extensions, or
// when the item cannot be shown or the exporter wrote nothing (a failure is
// never reported as a written file).
bool DoFileExportFromLibrary(CMediaElem* item, const CString& path, int quality);

// Installs the importers and exporters above for the object tree
// (libraryfiles::SetProcs); the drawing document does it when it is made.
void InstallLibraryFileProcs();
