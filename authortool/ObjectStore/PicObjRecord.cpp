// The binary record every node of the object tree shares. Derived classes
// call CPicObj::Serialize first and append their own fields.
//
//   schema   u8   from CPicObj::verArray and the version being saved
//   state    u8   bit 0 floater, bit 1 selected, bit 2 locked, bit 3 the
//                 secondary lock flag; bits 4-7 zero
//   children      each child as a complete archive object, then the null
//                 reference
//   point    2 x i32  the transformation point (schema 1 and above)
//   objects  u8   the object bits (schema 3 and above)
//   cache    u8   1 when the object caches itself as a bitmap (schema 4 and
//                 above)
//   uid           the connection identifier, at most 36 characters and a 0
//                 byte; a single 0 byte without an acceptor (schema 6)
//
// Schema 3 is only read (files of older programs); saving for version 8
// writes schema 4. Saving for versions before 9 also turns rectangle and
// oval primitives into drawing objects, in the document as well as in the
// file, since older readers know no primitives.
//
// Reading trusts nothing in the stream: a child must be an object whose
// record this read has just made (a reference back to an object read
// before, or to one being read, would give a node two parents or make the
// tree a cycle); the archive bounds the nesting of records.
#include "Geometry/ChangeClock.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PrimitiveConversion.h"

#include <cstring>

#include "Geometry/Spin.h"
#include "History/Undo.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "mivrel/Archive.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"

namespace {

// State byte of the record <-> state bits of the object.
constexpr struct
{
    uint8_t record;
    uint8_t object;
} kRecordStateBits[] = {
    {0x01, CPicObj::kFloater},
    {0x02, CPicObj::kSelected},
    {0x04, CPicObj::kLocked},
    {0x08, CPicObj::kSecondaryLock},
};

uint8_t RecordStateFromObject(uint8_t objectBits)
{
    uint8_t record = 0;
    for (const auto& bit : kRecordStateBits)
        if (objectBits & bit.object)
            record |= bit.record;
    return record;
}

uint8_t ObjectStateFromRecord(uint8_t objectBits, uint8_t record)
{
    uint8_t bits = objectBits & 0xF0;
    for (const auto& bit : kRecordStateBits)
        if (record & bit.record)
            bits |= bit.object;
    return bits;
}

// The longest connection identifier field, its 0 byte included.
constexpr int kRecordUIDField = ConnectionAcceptor::kUIDLength + 1;

// Which object's record started first since a child read began: the child
// a read returns is new only when it is that object (compared, never
// dereferenced, since a reference back may name a freed object).
struct FreshRecordWatch
{
    bool waiting = false;
    const CPicObj* first = nullptr;
};
FreshRecordWatch gFreshRecordWatch;

class FreshRecordScope
{
public:
    FreshRecordScope() : m_saved(gFreshRecordWatch) { gFreshRecordWatch = FreshRecordWatch{true, nullptr}; }
    ~FreshRecordScope() { gFreshRecordWatch = m_saved; }
    FreshRecordScope(const FreshRecordScope&) = delete;
    FreshRecordScope& operator=(const FreshRecordScope&) = delete;
    bool IsFresh(const CPicObj* object) const { return object && gFreshRecordWatch.first == object; }

private:
    FreshRecordWatch m_saved;
};

void NoteRecordStarted(const CPicObj* object)
{
    if (gFreshRecordWatch.waiting) {
        gFreshRecordWatch.waiting = false;
        gFreshRecordWatch.first = object;
    }
}

} // namespace

void CPicObj::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring())
        StoreObjectRecord(ar);
    else
        LoadObjectRecord(ar);
    // Long saves and loads keep the application responsive.
    Spin();
}

bool CPicObj::RecordKeepsConnectionUID(const CArchive& ar)
{
    return CKsaVersion::SchemaForStore(verArray, ar) >= 6;
}

void CPicObj::StoreObjectRecord(CArchive& ar)
{
    const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
    ar << schema << RecordStateFromObject(m_stateBits);
    StoreChildren(ar, schema);
    ar.WriteObject(nullptr);
    ar << m_center;
    if (schema >= 4) {
        ar << m_objectBits;
        const bool cache = m_effects && m_effects->GetCacheAsBitmap();
        ar << static_cast<uint8_t>(cache ? 1 : 0);
    }
    if (schema >= 6) {
        const char* uid = m_acceptor ? m_acceptor->GetUID() : "";
        const size_t length = strnlen(uid, ConnectionAcceptor::kUIDLength);
        ar.Write(uid, length);
        ar << static_cast<uint8_t>(0);
    }
}

namespace {
int g_convertedPrimitives = 0;
}  // namespace

int ConvertedPrimitiveCount()
{
    return g_convertedPrimitives;
}

void CPicObj::StoreChildren(CArchive& ar, int schema)
{
    CPicObj* child = m_firstChild;
    while (child) {
        CPicObj* next = child->m_next;
        CPicShape* primitive = (child->IsPicRect() || child->IsPicOval()) ? child->GetCPicShapePtr() : nullptr;
        if (schema <= 4 && primitive) {
            // Older readers know no primitives: the drawing object that
            // replaces it takes its place in the tree too, as no edit of
            // the history.
            CPicShape* drawing = nullptr;
            {
                const bool undoWasDisabled = CUndoTransaction::m_undoDisabled;
                CUndoTransaction::m_undoDisabled = true;
                try {
                    drawing = primitive->ConvertToDrawingObject();
                } catch (...) {
                    CUndoTransaction::m_undoDisabled = undoWasDisabled;
                    throw;
                }
                CUndoTransaction::m_undoDisabled = undoWasDisabled;
                ++g_convertedPrimitives;
            }
            ar.WriteObject(drawing);
            primitive->Orphan();
            primitive->Clear();
            next = drawing->m_next;
        } else if (child->AllowSerialize(ar)) {
            ar.WriteObject(child);
        }
        child = next;
    }
}

void CPicObj::LoadObjectRecord(CArchive& ar)
{
    NoteRecordStarted(this);
    // Listed first, so that a read that fails later frees this object too.
    AddToLostList();

    uint8_t schema = 0;
    uint8_t state = 0;
    ar >> schema >> state;
    m_stateBits = ObjectStateFromRecord(m_stateBits, state);
    changeclock::Tick();
    if (IsScreenObj())
        m_stateBits &= static_cast<uint8_t>(~kSelected);

    LoadChildren(ar);

    if (schema != 0)
        ar >> m_center;

    CKsaVersion::CheckSchema(verArray, schema);
    if (schema >= 3)
        ar >> m_objectBits;

    CKsaVersion::CheckSchema(verArray, schema);
    if (schema >= 4) {
        uint8_t cache = 0;
        ar >> cache;
        if (m_effects)
            m_effects->SetCacheAsBitmap(cache != 0);
    }

    CKsaVersion::CheckSchema(verArray, schema);
    if (schema == 6) {
        char uid[kRecordUIDField + 1] = {};
        for (int i = 0; i < kRecordUIDField; ++i) {
            uint8_t byte = 0;
            ar >> byte;
            if (byte == 0)
                break;
            uid[i] = static_cast<char>(byte);
        }
        uid[ConnectionAcceptor::kUIDLength] = '\0';
        if (m_acceptor) {
            m_acceptor->SetUID(uid);
            if (uid[0] != '\0' && CPicPage::s_currentlySerializingPicPage)
                CPicPage::s_currentlySerializingPicPage->AddUIDForConnectionAcceptor(m_acceptor, 0);
        }
    }
}

void CPicObj::LoadChildren(CArchive& ar)
{
    for (;;) {
        CPicObj* child = nullptr;
        {
            FreshRecordScope watch;
            child = static_cast<CPicObj*>(ar.ReadObject(RUNTIME_CLASS(CPicObj)));
            if (!child)
                return;
            // A page also takes a layer that a lower row's record named as
            // its parent and that has no place yet.
            if (!watch.IsFresh(child) && !(IsPicPage() && CPicLayer::TakeParentReference(child)))
                AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
        }
        // Obsolete objects, and symbol instances whose symbol was not found,
        // are dropped.
        const CPicSymbol* instance = child->GetCPicSymbolPtr();
        if (child->IsDeprecatedObject() || (instance && !instance->GetLibraryPage())) {
            ForgetReadTree(ar, child);
            delete child;
            continue;
        }
        AddChild(child, kLast);
        // A keyframe without frames is dropped once its layer is read.
        if (CPicFrame* frame = child->GetCPicFramePtr(); frame && frame->GetDuration() == 0)
            if (CPicLayer* layer = GetCPicLayerPtr())
                layer->SetRepairSpans();
    }
}

void CPicObj::ForgetReadTree(CArchive& ar, CPicObj* object)
{
    if (!object)
        return;
    ar.ForgetObject(object);
    if (CPicFrame* frame = object->GetCPicFramePtr(); frame && frame->GetHints()) {
        ar.ForgetObject(frame->GetHints());
        for (POSITION pos = frame->GetHints()->GetHeadPosition(); pos;)
            ar.ForgetObject(frame->GetHints()->GetNext(pos));
    }
    for (CPicObj* child = object->m_firstChild; child; child = child->m_next)
        ForgetReadTree(ar, child);
}
