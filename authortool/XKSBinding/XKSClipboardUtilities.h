// The clipboard's copying utilities: stage objects or library items turned
// into the bytes of a clipboard document (a small document in the folder
// format holding the objects and the library folders and items they use),
// such bytes turned back into objects ready to be placed in a target
// document, the layers, frames and library references taken out of a
// clipboard document that was read, and three small object helpers.
//
// Clipboard bytes may come from another process: they are only ever read
// as a package in memory, or as the path of the configuration folder's own
// temporary clipboard package (nothing else is opened); a damaged document
// pastes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CClipContext;
class CDocumentModel;
class CFile;
class CDocumentPage;
class CLibraryItem;
class CPicFrame;
class CPicLayer;
class CPicObj;
class CPicShape;
class TLibraryItemID;
class TVectorOfLibraryItems;
class TVectorOfPicObj;

namespace XKSClipboardUtilities {

// Writes the objects with the library folders and items they use as a
// clipboard document in memory. True when it was written; `bytes` (a new[]
// array the caller frees) and `count` are set only then. An empty list or
// a document without library gives false and leaves both untouched.
bool CopyObjectsToClipboard(CDocumentModel* document, const TVectorOfPicObj& objects, const char*& bytes,
                            uint64_t& count);
// The library items (as instances of them) with everything they use; when
// the in-memory document cannot be written (too large), the configuration
// folder's temporary package is written and its path is the result. With
// `mark`, the references of the listed items are marked as copied.
bool CopyLibraryItemsToClipboard(CDocumentModel* document, const TVectorOfLibraryItems& items, bool mark,
                                 const char*& bytes, uint64_t& count);
// Reads a clipboard document and fills `objects` with its objects, now
// using the target's library items (the pasted items and folders are
// added to the target's library, as one undoable step). The objects
// belong to the caller; inside an open edit their creation is recorded in
// it, so the caller places them in that edit (or aborts it). True when the
// list is not empty.
bool ReadObjectsFromClipboard(CDocumentModel* document, CDocumentPage* page, const TLibraryItemID& folder,
                              const std::vector<unsigned char>& bytes, TVectorOfPicObj& objects,
                              bool fromComponentsPanel);
// Takes the objects of the clipboard document's first keyframe out of it,
// each swapped over to the paste's library items (rich text is left out
// where the target cannot hold it).
bool FindAndProcessClipboardObjects(CDocumentModel* clipboard, CDocumentModel* target, TVectorOfPicObj& objects);

// The layers of a clipboard document that was read: every layer of its
// first timeline, top row first, appended to `layers`; nothing when the
// first page lies in the library's trash or has no timeline. The layers
// stay where they are.
void GetLayersFromClipboardDoc(CDocumentModel* clipboard, CClipContext* context, std::vector<CPicLayer*>& layers);
// Appends the layer's keyframes in order and takes them out of the layer.
void GetFramesFromLayer(CDocumentModel* clipboard, CClipContext* context, CPicLayer* layer,
                        std::vector<CPicFrame*>& frames);
// Makes the keyframe's objects use the library items of the paste instead
// of the clipboard document's.
void GetFrameItemReferences(CDocumentModel* clipboard, CClipContext* context, CPicFrame* frame);

// A deep copy of the object (null for null), made by the object cloner.
// A stage object the cloner does not copy (a script or rich-text container,
// a sound or font placement) is copied through its binary record instead,
// the clipboard's form, so that a keyframe's copy loses none of its
// objects: such a copy keeps the source's connection identifier and
// registers it, and the links it reads, with the page being read
// (CPicPage::s_currentlySerializingPicPage), as every read object does.
// The caller owns the copy.
CPicObj* CopyPicObj(CPicObj* object);

// Merges the keyframe's drawing into the shape's and appends a copy of each
// of the keyframe's objects, in order. The frame number is not used.
void AddFrameToShape(CPicFrame* frame, CPicShape* destination, int frameNumber);

// A placed movie clip whose symbol is a component.
bool IsComponent(CPicObj* object);

// The library folders and the references to every library item the
// objects use (symbols with what they use in turn, media, fonts), each
// once. The references are new; the caller frees them.
void CollectLibraryContent(CDocumentModel* document, const std::vector<CPicObj*>& objects,
                           std::vector<CLibraryItem*>& folders, std::vector<CLibraryItem*>& items);

// The private format clipboard documents travel under on the system
// clipboard.
constexpr char kClipboardDocumentFormat[] = "Kesto11Picture";
// Copies the objects to the system clipboard as a clipboard document; false
// (the clipboard unchanged) when nothing could be written.
bool CopyObjectsToSystemClipboard(CDocumentModel* document, const TVectorOfPicObj& objects);
// The objects of the clipboard document on the system clipboard, read as
// ReadObjectsFromClipboard does; false when it holds none.
bool PasteObjectsFromSystemClipboard(CDocumentModel* document, CDocumentPage* page, const TLibraryItemID& folder,
                                     TVectorOfPicObj& objects);

// Brings the symbol `target` up to date from the symbol it was made from in
// the open document `source` (its source data name its library path there,
// or its identifier): the source symbol, with what it uses, replaces the
// target and the items of the target's document that stand for them. The
// result is the target's document's symbol page that carries the source
// identifier afterwards (with the target's former name), or null: no such
// symbol in the source (the trash does not count), the source is the
// target's own document, or the paste was refused. A symbol whose content
// holds the target (a symbol of it lands on the target by path or
// identifier) is refused with the cycle message. `refused`, when given,
// tells a refusal from a source without the symbol. The current paste
// context is the same afterwards.
CDocumentPage* UpdateSymbolFromDoc(CDocumentModel* source, CDocumentPage* target, bool* refused = nullptr);

// The transfer data of a symbol update, in the class library's archive
// encoding: the player and script versions the content demands (none), the
// references of the symbol, of what it uses and of their folders, a zero
// byte, those folders, and an instance of the symbol as the only object
// (a paste context is current while it is written, so the instance carries
// no page). False when the symbol gives no instance.
bool WriteSymbolTransfer(CDocumentModel* source, CDocumentPage* symbol, CFile& file);
// Reads transfer data into `doc` with a paste context whose answer is
// "replace" and whose folder is `parent`: the pre-flight, then `check`
// (when given) on the context's references, the folder merge (recorded as
// one "Modify Library" step), the objects, which are discarded. False when
// the pre-flight or the check refused, or the data are damaged (nothing
// of the document changed before the folder merge).
bool ReadSymbolTransfer(CFile& file, CDocumentModel* doc, const TLibraryItemID& parent,
                        const std::function<bool(const CClipContext&)>& check = {});

// Installs the folder-format writer and reader of clipboard documents for
// the timeline's frame and layer clipboards and scene duplication, and the
// library's symbol duplication.
void InstallClipboardDocumentServices();

} // namespace XKSClipboardUtilities
