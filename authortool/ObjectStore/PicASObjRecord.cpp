// The binary record of script-backed objects.
//
// After the base object's record: schema (u8), the box-relative matrix, the
// box, the instance name and the data (UTF-16 strings; the serialise data
// stands in for the data while present); from schema 2 the filters (a
// presence byte, then the list), the effect word (u16), the 3D matrix, the
// three rotation angles (f64) and the 3D centre; from 3 the blend mode (u8);
// from 4 the colour effect; from 5 the connections.
#include <vector>

#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/StagePlayer.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

// Schema 0 goes to version 10 documents, which do not keep these objects.
constexpr KsaSchemaVersion kASObjSchemas[] = {{0, 10}, {1, 11}, {2, 11}, {3, 11}, {4, 11}, {5, 11}};

}  // namespace

const KsaSchemaTable CPicASObj::verArray{kASObjSchemas};

bool CPicASObj::AllowSerialize(CArchive& ar)
{
    return CKsaVersion::SchemaForStore(verArray, ar) > CKsaVersion::SchemaForVersion(verArray, 10);
}

void CPicASObj::Serialize(CArchive& ar)
{
    if (ar.IsStoring() && theClipContext && theClipContext->m_bRefreshScriptObjects)
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().RefreshCPicASObj(std::vector<CPicObj*>{this});
    CPicObj::Serialize(ar);
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema << m_matrix << m_box << m_instanceName;
        ar << (m_serializeData ? *m_serializeData : m_data);
        if (schema >= 2) {
            const CObList* filters = GetFilters();
            const bool hasFilters = filters && !filters->IsEmpty();
            ar << static_cast<uint8_t>(hasFilters ? 1 : 0);
            if (hasFilters)
                SerializeGraphicEffects(ar, const_cast<CObList*>(filters));
            ar << static_cast<uint16_t>(GetBitmapMode());
            ar << m_matrix3D << m_rotation[0] << m_rotation[1] << m_rotation[2] << m_center3D;
        }
        if (schema >= 3)
            ar << GetBlendMode();
        if (schema >= 4)
            ColorEffectForReading().Serialize(ar);
        if (schema >= 5)
            SerializeXns(ar);
        return;
    }

    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(verArray, schema);
    ar >> m_matrix >> m_box >> m_instanceName >> m_data;
    KeepBoxInLimits();
    m_contentBoundsValid = false;
    if (schema < 2)
        return;
    uint8_t hasFilters = 0;
    ar >> hasFilters;
    if (hasFilters) {
        OwnedGraphicEffectList list(new CObList(10));
        SerializeGraphicEffects(ar, list.get());
        SetGraphicEffectList(list.get(), -1, -1, true, false);
    }
    uint16_t effectWord = 0;
    ar >> effectWord;
    SetBitmapMode(effectWord);
    double x = 0, y = 0, z = 0;
    ar >> m_matrix3D >> x >> y >> z >> m_center3D;
    Set3DRotationAngle(x, y, z);
    if (schema >= 3) {
        uint8_t blend = 0;
        ar >> blend;
        SetBlendMode(blend);
    }
    if (schema >= 4)
        ColorEffectForReading().Serialize(ar);
    if (schema >= 5)
        SerializeXns(ar);
}
