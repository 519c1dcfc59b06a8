// What every module shares: handles checked before use, the document of
// the import, the "Modify Document" step around an edit outside an
// import, and the conversions of the plug-in values.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "Library/LibraryItem.h"
#include "mivrel/Object.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"
#include "services/importersdk/context/ImportContext.h"
#include "services/importersdk/include/ZNXTypes.h"

class CDocumentPage;
class CLibraryFolder;
class CMediaBits;
class CSketchDoc;
class CSketchView;
class CPicObj;
class TransactionBlock;
union SRGB;

namespace kestoprocore::ui {
class ProgressIndicator;
}

namespace importersdk {

// The edit type of module changes ("Modify Document").
constexpr int kModifyDocumentEdit = 276;

// The document of the context's stage view; null without one.
CSketchDoc* ViewDocument();
// The document of the context's page; null without one.
CSketchDoc* PageDocument();

// A handle from a plug-in as the object it stands for: a record the
// modules handed out and still hold, or an object of the documents of the
// import (the view's and the page's: their pages, timelines, layers,
// keyframes and everything on them, and their library media). Anything
// else is null and never dereferenced.
CObject* Resolve(const void* handle);
template <class T>
T* ResolveAs(const void* handle)
{
    return DYNAMIC_DOWNCAST(T, Resolve(handle));
}
inline void* HandleOf(CObject* object)
{
    return static_cast<void*>(object);
}

// The records of the modules that live until destroyed (contour shapes):
// known to Resolve while registered.
void RegisterRecord(CObject* record);
void UnregisterRecord(CObject* record);

// Any record the modules made for plug-ins (styles, descriptions, paths):
// a pointer a plug-in hands back is used only while it is one of these.
// `kind` tells the records of one class from those of another.
bool IsLiveRecord(const void* record, int kind);
void AddLiveRecord(const void* record, int kind);
void RemoveLiveRecord(const void* record);

// A record of its definition's kind (`Definition::kKind`) that a plug-in
// hands back; null for anything else.
template <class Definition>
Definition* LiveRecord(const void* record)
{
    return IsLiveRecord(record, Definition::kKind) ? const_cast<Definition*>(static_cast<const Definition*>(record))
                                                   : nullptr;
}
// A new record handed out, known until destroyed.
template <class Definition>
Definition* MadeRecord(Definition* record)
{
    AddLiveRecord(static_cast<const void*>(record), Definition::kKind);
    return record;
}
// Only records the modules made, once, each by the operation of its kind.
template <class Definition, class Record>
void DestroyRecord(Record* record)
{
    if (!record || !IsLiveRecord(record, Definition::kKind))
        return;
    RemoveLiveRecord(record);
    delete static_cast<Definition*>(record);
}

// The keyframe or group a new object goes into: 9 for null, 5 for
// anything else.
int FrameOrGroup(const void* handle, CPicObj*& container);
// A bitmap item, or a bitmap instance standing for its item; null for
// anything else.
CMediaBits* BitmapItemOf(const void* handle);

// Runs an edit of an object of `page`: in a "Modify Document" step of its
// own unless an import runs or there is no page.
class EditWrapping {
public:
    explicit EditWrapping(CDocumentPage* page);
    ~EditWrapping();
    EditWrapping(const EditWrapping&) = delete;
    EditWrapping& operator=(const EditWrapping&) = delete;

private:
    std::unique_ptr<TransactionBlock> m_block;
};

// Plug-in values into the model's: the low 32 bits of each member.
void CopyMatrix(MATRIX& out, const ZNXMatrix& in);
void CopyMatrix(ZNXMatrix& out, const MATRIX& in);
void CopyRect(SRECT& out, const ZNXRect& in);
void CopyRect(ZNXRect& out, const SRECT& in);
void CopyPoint(SPOINT& out, const ZNXPoint& in);
void CopyColor(SRGB& out, const ZNXColor& in);
inline int32_t Low32(long value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(value)));
}

// Runs `body`, answering 4 for any exception it raises.
template <class Body>
int Guarded(Body&& body)
{
    try {
        return body();
    } catch (...) {
        return kZNXFailed;
    }
}

// UTF-16 text from a plug-in (null: empty).
CString TextOf(const char16_t* text);

// Hands a progress dialog to the innermost closer open around an import
// (empty: the closer lets go of the one it holds); false when none is
// open. The application installs it.
using ProgressCloserHandover = std::function<bool(std::shared_ptr<kestoprocore::ui::ProgressIndicator>)>;
void SetProgressCloserHandover(ProgressCloserHandover handover);

// Installs the module objects into the version 6.0 descriptors and
// registers the records' classes; the application start and the tests run
// it. Safe to run again.
void InstallModules();

} // namespace importersdk
