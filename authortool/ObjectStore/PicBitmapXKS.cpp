// The bitmap instance's element in the document folder and its media in a
// paste.
#include <cstring>
#include <string>

#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentModel.h"
#include "Utility/PathUtilities.h"
#include "XKS/XKSHandler.h"

void CPicBitmap::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index)
{
    WriteXKSInstance(handler, file, index);
}

// Emits the start call, the matrix, the transformation point, persistent data if there is any, and
// the end call, in that order. A missing library path or failed persistent data throws 1, which
// the catch-all turns into false. An instance without an item writes nothing and still counts as
// success.
bool CPicBitmap::WriteXKSInstance(wadr::IXKSHandler* handler, wadr::CXKSFile*, int)
{
    CMediaBits* item = GetBits();
    if (!item)
        return true;
    try {
        CString path;
        if (!item->GetLibraryPath(path))
            throw 1;
        // Held in a local, like uid below, so that the c_str pointer given to the handler stays
        // valid during the call.
        const std::string name = path.ToUtf8();
        CDocumentModel* doc = OwnerModel();
        if (!doc)
            doc = item->GetDocModel();
        // The dependency is recorded only outside a paste, in the owner's model or, failing that,
        // the item's.
        if (!theClipContext && doc)
            doc->AddSymbolReferenceToSymDependCache(item);
        wadr::CXKElementAttrs attrs;
        attrs.m_name = "";
        WriteXKSFlags(attrs);
        const std::string uid = GetUID();
        attrs.m_uniqueId = uid.c_str();
        CheckXKSResult(handler->startDOMBitmapInstance(name.c_str(), attrs));
        CheckXKSResult(WriteXKSMatrix(handler));
        CheckXKSResult(WriteXKSTransformationPoint(handler));
        if (m_persistentData && !m_persistentData->WriteXKS(handler))
            throw 1;
        CheckXKSResult(handler->endDOMBitmapInstance());
    } catch (...) {
        return false;
    }
    return true;
}

bool CPicBitmap::ReadXKS(bool objectFlagBit1, bool selected, bool objectFlagBit2, bool, const char* uid)
{
    wadr::CXKElementAttrs attrs;
    attrs.m_locked = objectFlagBit1;
    attrs.m_selected = selected;
    attrs.m_secondLock = objectFlagBit2;
    ReadXKSFlags(attrs);
    // A null uid or one of another length is ignored, so the instance keeps the UID it had.
    if (uid && std::strlen(uid) == static_cast<size_t>(kUIDLength)) {
        SetUID(uid);
        if (*uid && CPicPage::s_currentlySerializingPicPage)
            CPicPage::s_currentlySerializingPicPage->AddUIDForConnectionAcceptor(this, 0);
    }
    return true;
}

bool CPicBitmap::SwapMedia(CDocumentModel* doc, bool flag)
{
    CMediaBits* item = GetBits();
    if (!doc || !theClipContext || !item)
        return CPicObj::SwapMedia(doc, flag);
    if (CMediaElem* known = theClipContext->GetItem(item)) {
        // A counterpart of another kind is not bound; the instance then keeps its current item.
        if (known->IsMediaBits())
            SetBits(static_cast<CMediaBits*>(known));
        return CPicObj::SwapMedia(doc, flag);
    }
    CMediaElem* taken = theClipContext->ReadMedia(item);
    if (taken && taken->IsMediaBits())
        SetBits(static_cast<CMediaBits*>(taken));
    // Here item still names the media bound before SetBits, so the source path comes from the
    // original, while the cached file and both modified marks go to the taken one.
    if (taken && !item->GetSourcePath().IsEmpty()) {
        taken->CacheSourceFileForXKS(item->GetAbsPathName());
        taken->contentModified = true;
        taken->xksContentModified = true;
    }
    return CPicObj::SwapMedia(doc, flag);
}
