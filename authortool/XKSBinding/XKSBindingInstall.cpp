/*
 * Reads a symbol file through a handler of its own, and fills the table of procedures through
 * which the object tree reaches that reader and the clipboard utilities.
 */
#include "XKSBinding/XKSBindingInstall.h"

#include <string>

#include "ObjectStore/FolderBindingProcs.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "XKS/WadrelClient.h"
#include "wadrel/QELTError.h"
#include "wadrel/WadrelNames.h"

xqelt::QELTError* ReadSymbolFileWithBinding(CDocumentModel* doc, wadr::CXKSFile* file, const CString& href)
{
    if (!file)
        return nullptr;
    // The document's own reader, if one is running. It is asked first, because symbol files that
    // refer to each other would otherwise start the same file again while it is still open.
    CKestoXKSHandler* outer = CKestoXKSHandler::m_pDOMDocumentHandler;
    // Being read further up.
    if (outer && outer->IsParsingPackage(href))
        return nullptr;
    const std::string path = std::string(wadrel::names::kLibraryRoot) + href.ToUtf8();
    // The third argument is true just when no document reader is running, so this reader can tell
    // whether it works alone or inside a larger read.
    CKestoXKSHandler reader(doc, file, outer == nullptr, false, href.GetString());
    return file->parseXMLFile(&reader, path.c_str());
}

void InstallFolderBindingProcs()
{
    folderbinding::Procs procs;
    procs.readSymbolFile = &ReadSymbolFileWithBinding;
    procs.copyObjectsToClipboard = &XKSClipboardUtilities::CopyObjectsToClipboard;
    procs.readObjectsFromClipboard = &XKSClipboardUtilities::ReadObjectsFromClipboard;
    procs.getLayersFromClipboardDoc = &XKSClipboardUtilities::GetLayersFromClipboardDoc;
    procs.getFramesFromLayer = &XKSClipboardUtilities::GetFramesFromLayer;
    procs.getFrameItemReferences = &XKSClipboardUtilities::GetFrameItemReferences;
    procs.collectLibraryContent = &XKSClipboardUtilities::CollectLibraryContent;
    folderbinding::SetProcs(procs);
}
