/*
 * Holds one table of function pointers for the whole program and forwards calls to it. Each
 * forwarder tests its own entry for null before calling, so a table that is filled in part still
 * works for the entries it has. Nothing here takes a lock, so SetProcs must not run while another
 * thread may be using the table.
 */
#include "ObjectStore/FolderBindingProcs.h"

namespace folderbinding {

namespace {

// A static inside the function is built on the first call, so start-up code in other source files
// can use the table before this file's globals would be ready.
Procs& Installed()
{
    static Procs procs;
    return procs;
}

}  // namespace

void SetProcs(const Procs& procs)
{
    // Replaces the whole table: an entry left null in procs switches off one installed earlier.
    Installed() = procs;
}

const Procs& GetProcs()
{
    // The reference is to the live table, so a later SetProcs shows through it. readSymbolFile has
    // no forwarder here; its callers take it from this table and must test it for null.
    return Installed();
}

bool CopyObjectsToClipboard(CDocumentModel* doc, const TVectorOfPicObj& objects, const char*& bytes,
                            uint64_t& count)
{
    // With no entry, bytes and count are left as the caller had them, so they mean nothing after
    // false.
    return Installed().copyObjectsToClipboard && Installed().copyObjectsToClipboard(doc, objects, bytes, count);
}

bool ReadObjectsFromClipboard(CDocumentModel* doc, CDocumentPage* page, const TLibraryItemID& folder,
                              const std::vector<unsigned char>& bytes, TVectorOfPicObj& objects,
                              bool fromComponentsPanel)
{
    return Installed().readObjectsFromClipboard &&
           Installed().readObjectsFromClipboard(doc, page, folder, bytes, objects, fromComponentsPanel);
}

void GetLayersFromClipboardDoc(CDocumentModel* clipboard, CClipContext* context, std::vector<CPicLayer*>& layers)
{
    if (Installed().getLayersFromClipboardDoc)
        Installed().getLayersFromClipboardDoc(clipboard, context, layers);
}

void GetFramesFromLayer(CDocumentModel* clipboard, CClipContext* context, CPicLayer* layer,
                        std::vector<CPicFrame*>& frames)
{
    if (Installed().getFramesFromLayer)
        Installed().getFramesFromLayer(clipboard, context, layer, frames);
}

void GetFrameItemReferences(CDocumentModel* clipboard, CClipContext* context, CPicFrame* frame)
{
    if (Installed().getFrameItemReferences)
        Installed().getFrameItemReferences(clipboard, context, frame);
}

void CollectLibraryContent(CDocumentModel* doc, const std::vector<CPicObj*>& objects,
                           std::vector<CLibraryItem*>& folders, std::vector<CLibraryItem*>& items)
{
    if (Installed().collectLibraryContent)
        Installed().collectLibraryContent(doc, objects, folders, items);
}

}  // namespace folderbinding
