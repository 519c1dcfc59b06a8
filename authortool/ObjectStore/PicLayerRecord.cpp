// The layer's binary record.
//
// After the node's record (S the schema written):
//   schema u8; name (multibyte below 11, UTF-16 from 11); current, hidden,
//   locked (u8 each); height i32; colour u32 (red in the lowest byte);
//   outline view i32; height multiplier i32; kind u8; parent (object
//   reference or null); at S = 8 the parent when it is a mask and the mask
//   flag u8; from S = 10 open u8 and auto-named u8; from S = 13 the
//   animation type u8 and, for a pose layer, the pose count i32 and poses.
//
// Version 5 knows no folders and keeps guided and masked layers apart:
// folders are written as guides, a guided layer as kind 2 with its guide as
// the parent, a masked layer with the mask reference and flag. Schema 12
// kept the animation type in the kind (5 tween, 6 pose).
//
// Layers are written bottom row first and a parent lies above its
// children, so a child's record holds the first copy of its parent; the
// page then meets the parent as a reference back (TakeParentReference).
// Links are checked once the page is read (CheckParentsAfterRead).
#include <unordered_set>

#include "Geometry/ChangeClock.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/Colors.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

constexpr KsaSchemaTable kLayerSchemas = ksaschemas::kPicLayer;
constexpr uint8_t kKindGuided = 2;

// Layers a record named as parent that have no place yet.
std::unordered_set<const CPicObj*>& ParentReferences()
{
    static std::unordered_set<const CPicObj*> references;
    return references;
}

CPicLayer* AsLayerPtr(CPicObj* object)
{
    return object ? object->GetCPicLayerPtr() : nullptr;
}

} // namespace

bool CPicLayer::TakeParentReference(const CPicObj* candidate)
{
    auto& references = ParentReferences();
    auto found = references.find(candidate);
    if (found == references.end())
        return false;
    if (candidate->GetParent() != nullptr)
        return false;
    references.erase(found);
    return true;
}

void CPicLayer::ForgetParentReference(const CPicObj* layer)
{
    ParentReferences().erase(layer);
}

void CPicLayer::SerializeCString(CArchive& ar, int schema, CString& text)
{
    CKsaVersion::SerializeCString(ar, schema, text, kLayerSchemas, ksaschemas::kPicLayerUnicode);
}

void CPicLayer::Serialize(CArchive& ar)
{
    CPicObj::Serialize(ar);
    if (ar.IsStoring())
        StoreRecord(ar);
    else
        LoadRecord(ar);
}

void CPicLayer::StoreRecord(CArchive& ar)
{
    const uint8_t schema = CKsaVersion::SchemaForStore(kLayerSchemas, ar);
    ar << schema;
    SerializeCString(ar, schema, m_name);
    ar << static_cast<uint8_t>(m_current) << static_cast<uint8_t>(m_hidden) << static_cast<uint8_t>(m_locked)
       << m_height;
    SRGB color;
    color.all = m_layerColor;
    SketchUtilities::SerializeColor(ar, color);
    ar << m_outlineView << m_heightMultiplier;

    CPicLayer* parent = m_parentLayer;
    auto kind = static_cast<uint8_t>(m_layerType);
    if (schema <= 8) {
        if (m_layerType == folderType)
            kind = guideType;
        else if (m_layerType == normalType && parent && parent->IsGuide())
            kind = kKindGuided;
        ar << kind;
        ar.WriteObject(parent && parent->IsGuide() ? parent : nullptr);
        const bool masked = parent && parent->IsClipper();
        ar.WriteObject(masked ? parent : nullptr);
        ar << static_cast<uint8_t>(m_layerType == maskType ? 1 : 0);
    } else {
        ar << kind;
        ar.WriteObject(parent);
    }
    if (schema >= 10)
        ar << static_cast<uint8_t>(m_open) << static_cast<uint8_t>(m_autoNamed);
    if (schema >= 13) {
        ar << static_cast<uint8_t>(m_animationType);
        if (m_animationType == 2) {
            ar << static_cast<int32_t>(m_poseList.size());
            for (int32_t pose : m_poseList)
                ar << pose;
        }
    }
}

void CPicLayer::LoadRecord(CArchive& ar)
{
    changeclock::Tick();
    uint8_t schema = 0;
    ar >> schema;
    SerializeCString(ar, schema, m_name);

    if (schema < 4) {
        uint8_t state = 0;
        ar >> state;
        m_hidden = state == 0;
        m_locked = state == 1;
        m_current = state == 3;
    } else {
        uint8_t current = 0;
        uint8_t hidden = 0;
        uint8_t locked = 0;
        ar >> current >> hidden >> locked;
        m_current = current != 0;
        m_hidden = hidden != 0;
        m_locked = locked != 0;
        if (schema >= 5)
            ar >> m_height;
        if (schema >= 6) {
            SRGB color;
            SketchUtilities::SerializeColor(ar, color);
            m_layerColor = color.all;
            ar >> m_outlineView;
        }
        if (schema >= 8)
            ar >> m_heightMultiplier;
    }

    uint8_t kind = 0;
    ar >> kind;
    m_layerType = kind == kKindGuided ? int32_t{normalType} : int32_t{kind};
    CPicLayer* parent = AsLayerPtr(static_cast<CPicObj*>(ar.ReadObject(RUNTIME_CLASS(CPicLayer))));
    if (parent)
        ParentReferences().insert(parent);
    if (schema <= 8 && m_layerType == guideType)
        parent = nullptr;
    if (schema == 7 || schema == 8) {
        CPicLayer* mask = AsLayerPtr(static_cast<CPicObj*>(ar.ReadObject(RUNTIME_CLASS(CPicLayer))));
        if (mask) {
            ParentReferences().insert(mask);
            parent = mask;
        }
    }
    if (schema >= 2 && schema <= 5) {
        uint8_t unused = 0;
        ar >> unused;
    }
    if (schema >= 3 && schema <= 8) {
        uint8_t maskFlag = 0;
        ar >> maskFlag;
        if (maskFlag != 0) {
            m_layerType = maskType;
            parent = nullptr;
        }
    }
    // The link is taken once the page is read and it is known to be sound;
    // until then the layer has none, so that no walk meets a cycle.
    m_readParent = parent;
    m_parentLayer = nullptr;
    if (schema >= 9) {
        uint8_t open = 0;
        ar >> open;
        m_open = open != 0;
    }
    if (schema >= 10) {
        uint8_t autoNamed = 0;
        ar >> autoNamed;
        m_autoNamed = autoNamed != 0;
    }
    CKsaVersion::CheckSchema(kLayerSchemas, schema);
    if (schema == 12 && (m_layerType == 5 || m_layerType == 6)) {
        m_animationType = m_layerType == 5 ? 1 : 2;
        m_layerType = normalType;
    }
    if (schema == 13) {
        uint8_t animation = 0;
        ar >> animation;
        if (animation <= 2)
            m_animationType = animation;
    }
    if ((schema == 12 || schema == 13) && m_animationType == 2) {
        int32_t count = 0;
        ar >> count;
        m_poseList.clear();
        for (int32_t i = 0; i < count; ++i) {
            int32_t pose = 0;
            ar >> pose;
            m_poseList.push_back(pose);
        }
    }
    RepairSpans(&ar);
}

void CPicLayer::RepairSpans(CArchive* ar)
{
    if (!m_repairSpans)
        return;
    CPicObj* child = GetLastChild();
    while (child) {
        CPicObj* previous = child->GetPrev();
        CPicFrame* frame = child->GetCPicFramePtr();
        if (frame && frame->GetDuration() == 0) {
            if (ar)
                ForgetReadTree(*ar, frame);
            frame->Orphan();
            frame->Clear();
        }
        child = previous;
    }
    m_repairSpans = false;
    InvalFrames();
}

void CPicLayer::CheckParentsAfterRead(CPicPage* page)
{
    if (!page)
        return;
    // From the top row down, so that the rows above a layer are settled
    // when its own link is checked.
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer)
            continue;
        const CPicLayer* candidate = layer->m_readParent;
        layer->m_readParent = nullptr;
        if (!candidate)
            continue;
        // The parent must be a row above (found by address before anything
        // of it is used) and every row between must belong to it.
        bool found = false;
        bool enclosed = true;
        for (CPicObj* above = layer->GetNext(); above && enclosed; above = above->GetNext()) {
            if (above == candidate) {
                found = true;
                break;
            }
            const CPicLayer* between = above->GetCPicLayerPtr();
            bool inside = false;
            for (const CPicLayer* a = between ? between->m_parentLayer : nullptr; a; a = a->m_parentLayer)
                if (a == candidate) {
                    inside = true;
                    break;
                }
            enclosed = inside;
        }
        if (found && candidate->IsContainer())
            layer->m_parentLayer = const_cast<CPicLayer*>(candidate);
    }
}
