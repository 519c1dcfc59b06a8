// A symbol made into a compiled clip: the symbol packaged alone, the package
// imported as a compiled clip item, or an item made from movie bytes.
#include "SWFExport/SymbolExport.h"

#include <memory>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Components/SwcCache.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "SwcImport/SwcImporter.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryUndo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/SwfPage.h"
#include "SwfReader/SwfReader.h"
#include "SWFExport/VectorExport.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/DialogHandler.h"
#include "Utility/FileOperations.h"
#include "mivrel/Exceptions.h"

namespace {

// Describes the undo transaction that ConvertSymbolToSWF opens.
constexpr int kEditConvertToCompiledClip = 248;

// "Ball SWF" for n 1, "Ball SWF n" after.
CString SymbolConvertCandidate(const CString& base, int n)
{
    CString name = base + CString(u" SWF");
    if (n > 1)
        name += CString::FromUtf8(" " + std::to_string(n));
    return name;
}

// The candidate as the library would take it, when it is free there.
bool SymbolConvertNameFree(CString& name, const TLibraryItemID& folder, const TVectorOfLibraryItems& items)
{
    return TVectorOfLibraryItems::NewNameIsOK(name, folder, items, false, nullptr);
}

// The first free numbered candidate, from 2 on.
CString SymbolConvertNumberedName(const CString& base, const TLibraryItemID& folder,
                                  const TVectorOfLibraryItems& items)
{
    // Each round builds the name from the base again, so a change made by the check is not carried
    // into the next try. With "Ball SWF" and "Ball SWF 2" taken, the loop returns "Ball SWF 3".
    for (int n = 2;; ++n) {
        CString name = SymbolConvertCandidate(base, n);
        if (SymbolConvertNameFree(name, folder, items))
            return name;
    }
}

// Letters A to Z compared without case, everything else exactly.
bool SymbolConvertSameName(const CString& a, const CString& b)
{
    const std::u16string& x = a.Str();
    const std::u16string& y = b.Str();
    // Equal lengths are needed before the loop, which indexes both strings with one counter.
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        char16_t p = x[i], q = y[i];
        // Both characters are raised to capitals, so "ball swf" matches "Ball SWF", while an
        // accented letter matches only its own case.
        if (p >= u'a' && p <= u'z')
            p = static_cast<char16_t>(p - u'a' + u'A');
        if (q >= u'a' && q <= u'z')
            q = static_cast<char16_t>(q - u'a' + u'A');
        if (p != q)
            return false;
    }
    return true;
}

// Removes imported items that are not kept; they were made with no edit
// recording them.
void SymbolConvertDiscard(TVectorOfLibraryItems& items)
{
    // The list is emptied afterwards so that the caller keeps no pointers to destroyed items.
    for (CLibraryItem* item : items)
        item->Destroy();
    items.clear();
}

} // namespace

// Builds the clip item straight from movie bytes, with no package in between, and leaves it in
// m_converted. False means no document or no bytes; bytes the reader cannot parse still give an
// item and true.
bool CSymbolExport::ConvertToSWF(const CString& rootSymbolId, unsigned char* swf, int length, const CString& name)
{
    m_converted = nullptr;
    CSketchDoc* document = m_symbol ? m_symbol->GetSketchDoc() : nullptr;
    if (!document || !swf || length <= 0)
        return false;
    // Taken before the new item exists, so the name checks do not run into the item itself.
    const TVectorOfLibraryItems items = document->LibraryItemList(31);
    const TLibraryItemID folder = m_symbol->GetParentID();
    CString chosen = name;
    // A given name wins when it is free. Otherwise the symbol "Ball" tries "Ball SWF" and then the
    // numbered names.
    if (chosen.IsEmpty() || !SymbolConvertNameFree(chosen, folder, items)) {
        chosen = SymbolConvertCandidate(m_symbol->GetName(), 1);
        if (!SymbolConvertNameFree(chosen, folder, items))
            chosen = SymbolConvertNumberedName(m_symbol->GetName(), folder, items);
    }
    auto* item = new CSwfPage;
    item->SetLabel(chosen.GetString());
    item->Create(document, true);
    if (CLibraryController* controller = document->GetLibraryController())
        controller->Add(item);
    item->SetRootSymbolID(rootSymbolId);
    CSwfReader reader;
    // The parsed movie serves only to get the frame rectangle and is dropped at the end of this
    // statement. When parsing fails, the item keeps the rectangle it was created with.
    if (std::unique_ptr<CSwf> movie = reader.Read(swf, static_cast<size_t>(length), true))
        item->SetMovieRect(movie->m_frameRect);
    item->SetSourceSymbol(m_symbol);
    item->m_compiledClipMovie.SetSwfData(const_cast<unsigned char*>(swf), static_cast<unsigned>(length), true);
    item->m_livePreviewMovie.SetSwfData(const_cast<unsigned char*>(swf), static_cast<unsigned>(length), true);
    item->m_livePreviewMovie.SetFileName(SketchUtilities::GetTemporaryFilename(CString(u".swf")));
    m_converted = item;
    return true;
}

// False means there is no document or the user cancelled. True does not promise a clip: an older
// script version, a failed export or import, or a caught exception also return true, so callers
// have to look at m_converted, which stays null when no clip was made.
bool CSymbolExport::ConvertSymbolToSWF()
{
    m_converted = nullptr;
    CSketchDoc* document = m_symbol ? m_symbol->GetSketchDoc() : nullptr;
    if (!document)
        return false;

    // The name, and a compiled clip of that name the user may replace.
    const CString base = m_symbol->GetName();
    const TLibraryItemID folder = m_symbol->GetParentID();
    const TVectorOfLibraryItems items = document->LibraryItemList(31);
    CString name = SymbolConvertCandidate(base, 1);
    CSwfPage* replaced = nullptr;
    if (!SymbolConvertNameFree(name, folder, items)) {
        CLibraryItem* clash = nullptr;
        for (CLibraryItem* item : items) {
            CString itemName;
            item->GetNameForLibrary(itemName);
            // Only an item in the symbol's own folder counts as the clash. If the name was refused
            // for another reason, clash stays null and a numbered name is taken without a
            // question.
            if (item->GetParentID() == folder && SymbolConvertSameName(itemName, name)) {
                clash = item;
                break;
            }
        }
        // Only a compiled clip can be replaced. The cast gives null for other kinds of item as
        // well as for no clash, and both lead to the numbered name.
        auto* clip = dynamic_cast<CSwfPage*>(clash);
        bool replace = false;
        if (clip) {
            bool keep = true, toFolder = false;
            kestoprocore::ui::KestoDialogHandler* dialogs = kestoprocore::ui::GetMasterKestoDialogHandler();
            // An answer other than 1 leaves before the transaction is opened, so nothing has
            // changed yet. With no dialog handler the answer counts as 1 and replace stays false,
            // which gives a numbered name.
            const int answer = dialogs ? dialogs->DoResolveLibraryConflictAlert(keep, replace, toFolder, false, 0, 2) : 1;
            if (answer != 1)
                return false;
        }
        if (replace)
            replaced = clip;
        else
            name = SymbolConvertNumberedName(base, folder, items);
    }

    TransactionBlock block(document->GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditConvertToCompiledClip));
    try {
        {
            // The profile is read in a scope of its own, so this exporter is gone before ExportSWC
            // sets up others.
            VectorExport profile;
            profile.Setup(CString(), document, true);
            profile.LoadProfile();
            m_actionScriptVersion = profile.actionScriptVersion;
        }
        // Tested here as well as in ExportSWC, which would show a message box; this way the
        // conversion ends quietly with an empty transaction.
        if (m_actionScriptVersion < 3) {
            block.EndTransaction();
            return true;
        }

        // The package needs the symbol exported for script in the first
        // frame; what is given for it is taken back after.
        CLinkageProps* linkage = m_symbol->GetLinkageProps();
        // Read before the first change, since the restore after the export writes exactly these
        // three values back.
        const CString savedClass = linkage ? linkage->StoredClassname() : CString();
        const int savedType = linkage ? linkage->GetLinkageType() : 0;
        const unsigned char savedFlags = linkage ? linkage->GetExportType() : 0;
        if (linkage) {
            // A symbol already exported for script keeps its class and only gains the first frame
            // flag. Others borrow the bare name of a temporary file as class name, so "/tmp/x1"
            // becomes "x1".
            if (linkage->IsExportedForAS()) {
                linkage->SetExportType(savedFlags | CLinkageProps::kExportInFirstFrame);
            } else {
                const CString temporary = SketchUtilities::GetTemporaryFilename(CString());
                const int slash = temporary.ReverseFind(u'/');
                linkage->SetClassname(slash < 0 ? temporary : temporary.Mid(slash + 1));
                linkage->SetLinkageType(CLinkageProps::kExported);
                linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
            }
        }
        // ExportSWC points m_exportPath at its component movie while it runs, so the package path
        // is kept in this local for the import and the deletion.
        const CString package = SketchUtilities::GetTemporaryFilename(CString(u"swc"));
        SetExportPath(package);
        bool exported = false;
        // Every exception is caught, so that the linkage below is put back after a failed export
        // too.
        try {
            exported = ExportSWC(true);
        } catch (...) {
            exported = false;
        }
        if (linkage) {
            linkage->SetClassname(savedClass);
            linkage->SetLinkageType(savedType);
            linkage->SetExportType(savedFlags);
        }

        if (exported) {
            // The items are recorded as one addition once kept.
            TVectorOfLibraryItems made;
            // With no current transaction the import records nothing. The pointer is put back
            // before SaveUndo, which then records the finished item once.
            CUndoTransaction* const open = std::exchange(CUndoTransaction::theUndo, nullptr);
            {
                CSwcImporter importer(document);
                importer.Import(package, made);
            }
            // Only a package that gives exactly one compiled clip is accepted; with two items, or
            // one of another kind, everything made is discarded.
            auto* item = made.size() == 1 ? dynamic_cast<CSwfPage*>(made.front()) : nullptr;
            bool loaded = false;
            if (item) {
                try {
                    loaded = item->ProcessDeferredSwcLoadAS3();
                } catch (...) {
                    loaded = false;
                }
            }
            if (loaded) {
                // A user of the document's package record of the same hash.
                if (CSwcCache* cache = document->GetSwcCacheIfAny(); cache && !item->GetSwcKey().IsEmpty())
                    if (CSwc* swc = cache->GetSwcForHash(item->GetSwcKey()))
                        swc->AddReference(item);
                // Name, folder and source are set before the item is recorded and given to the
                // controller, so both meet it in its final form.
                item->SetLabel(name.GetString());
                item->SetParentIDDirect(folder);
                item->SetSourceSymbol(m_symbol);
            } else {
                SymbolConvertDiscard(made);
                item = nullptr;
            }
            CUndoTransaction::theUndo = open;
            if (item) {
                // The qualified name calls the CLibraryItem version directly, passing by an
                // override in CSwfPage.
                item->CLibraryItem::SaveUndo(CLibraryUndoItem::kAdded);
                if (CLibraryController* controller = document->GetLibraryController())
                    controller->Add(item);
                m_symbol->ReplaceInstances(item);
                // Instances of the old clip move to the new item first; deleting it before that
                // would take the clip away while instances still used it.
                if (replaced) {
                    replaced->ReplaceInstances(item);
                    replaced->Delete();
                }
                m_converted = item;
            }
        }
        SketchUtilities::FileDelete(package, true);
    } catch (const CException&) {
        // Takes back what the transaction recorded so far; the caller still gets true.
        block.AbortTransaction(nullptr);
        return true;
    }
    block.EndTransaction();
    return true;
}
