#include "ObjectStore/standin/ComponentDefinition.h"

#include "ObjectStore/KsaVersion.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

constexpr KsaSchemaVersion kMovieSchemas[] = {{0, 6}, {1, 6}, {2, 6}, {3, 7}};
constexpr KsaSchemaVersion kUserPropsSchemas[] = {{0, 5}, {1, 5}, {2, 6}};
constexpr KsaSchemaVersion kPropertySymbolSchemas[] = {{0, 6}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7},
                                                       {6, 8}, {7, 9}, {8, 11}};

} // namespace

void CSmartClipMovie::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(kMovieSchemas, ar);
        ar << schema;
        CKsaVersion::SerializeCString(ar, schema, m_fileName, kMovieSchemas, 3);
        ar << static_cast<uint32_t>(m_bytes.size());
        ar.Write(m_bytes.data(), m_bytes.size());
        ar << int32_t{0};
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    m_fileName.Empty();
    m_bytes.clear();
    CKsaVersion::CheckSchema(kMovieSchemas, schema);
    if (schema >= 1) {
        CKsaVersion::SerializeCString(ar, schema, m_fileName, kMovieSchemas, 3);
        const CString lower = [&] {
            CString l = m_fileName;
            l.MakeLower();
            return l;
        }();
        if (lower.Find(u"http://") == 0 || lower.Find(u"https://") == 0)
            m_fileName.Empty();
        uint32_t count = 0;
        ar >> count;
        // In pieces: a damaged count ends at the end of the data.
        while (count > 0) {
            uint8_t chunk[4096];
            const size_t n = count < sizeof chunk ? count : sizeof chunk;
            ar.ReadExact(chunk, n);
            m_bytes.insert(m_bytes.end(), chunk, chunk + n);
            count -= static_cast<uint32_t>(n);
        }
    }
    if (schema >= 2) {
        int32_t reserved = 0;
        ar >> reserved;
    }
}

void CUserProps::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(kUserPropsSchemas, ar);
        ar << schema << int32_t{0};
        if (schema >= 2)
            ar << m_listFlag;
        return;
    }
    uint8_t schema = 0;
    int32_t count = 0;
    ar >> schema >> count;
    if (count != 0)
        AfxThrowArchiveException(3, nullptr);
    m_listFlag = 0;
    if (schema >= 2)
        ar >> m_listFlag;
    CKsaVersion::CheckSchema(kUserPropsSchemas, schema);
}

void CPropertySymbol::Serialize(CArchive& ar)
{
    auto text = [&](int schema, CString& s) { CKsaVersion::SerializeCString(ar, schema, s, kPropertySymbolSchemas, 3); };
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(kPropertySymbolSchemas, ar);
        if (m_customIconID >= 36)
            m_customIconID = 0;
        ar << schema << m_visibleAsComponent;
        text(schema, m_componentToolTip);
        ar << m_customIconID << m_parametersLocked << m_displayOption;
        text(schema, m_actionScriptClass);
        m_compiledClipMovie.Serialize(ar);
        m_livePreviewMovie.Serialize(ar);
        m_customUIMovie.Serialize(ar);
        if (schema >= 5) {
            text(schema, m_auxiliaryText);
            m_userProps.Serialize(ar);
            text(schema, m_xmlProps);
            ar << static_cast<int32_t>(m_tasks.size());
            for (auto& [a, b] : m_tasks) {
                text(schema, a);
                text(schema, b);
            }
            ar << int32_t{0};
        }
        if (schema >= 6)
            ar << int32_t{0};
        if (schema >= 7) {
            ar << m_editFrame;
            text(schema, m_minPlayerVersionName);
            ar << m_minPlayerVersion << m_minActionScriptVersion;
        }
        if (schema >= 8)
            m_linkedLivePreviewMovie.Serialize(ar);
        return;
    }
    uint8_t schema = 0;
    ar >> schema >> m_visibleAsComponent;
    text(schema, m_componentToolTip);
    ar >> m_customIconID >> m_parametersLocked >> m_displayOption;
    text(schema, m_actionScriptClass);
    m_compiledClipMovie.Serialize(ar);
    m_livePreviewMovie.Serialize(ar);
    m_customUIMovie.Serialize(ar);
    CKsaVersion::CheckSchema(kPropertySymbolSchemas, schema);
    if (schema >= 1) {
        text(schema, m_auxiliaryText);
        m_userProps.Serialize(ar);
    }
    if (schema >= 2)
        text(schema, m_xmlProps);
    if (schema >= 4) {
        int32_t count = 0;
        ar >> count;
        m_tasks.clear();
        for (int32_t i = 0; i < count; ++i) {
            CString a;
            CString b;
            text(schema, a);
            text(schema, b);
            m_tasks.emplace_back(a, b);
        }
    }
    if (schema >= 5) {
        int32_t icon = 0;
        ar >> icon;
        if (icon != 0)
            AfxThrowArchiveException(3, nullptr);
    }
    if (schema >= 6) {
        int32_t reserved = 0;
        ar >> reserved;
    }
    if (schema >= 7) {
        ar >> m_editFrame;
        text(schema, m_minPlayerVersionName);
        ar >> m_minPlayerVersion >> m_minActionScriptVersion;
    }
    if (schema >= 8)
        m_linkedLivePreviewMovie.Serialize(ar);
}
