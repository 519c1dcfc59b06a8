/*
 * Streams the source record of a linked library item behind one schema number, which goes to the
 * string helper for both paths and decides on loading which fields follow. Saving derives the
 * schema from the archive and the table; loading checks the number it finds against the same
 * table.
 */
#include "Library/LibraryItemSourceInfo.h"

#include "ObjectStore/KsaVersion.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

constexpr KsaSchemaVersion kSourceInfoSchemas[] = {{0, 6}, {1, 6}, {2, 7}};

void SerializeSourceString(CArchive& ar, int schema, CString& text)
{
    CKsaVersion::SerializeCString(
        ar, schema, text, kSourceInfoSchemas, CLibraryItemSourceInfo::m_UnicodeKSAVersion);
}

}  // namespace

int CLibraryItemSourceInfo::SchemaForVersion(int version)
{
    return CKsaVersion::SchemaForVersion(kSourceInfoSchemas, version);
}

void CLibraryItemSourceInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int s = CKsaVersion::SchemaForStore(kSourceInfoSchemas, ar);
        ar << int32_t(s);
        SerializeSourceString(ar, s, m_filePath);
        SerializeSourceString(ar, s, m_libraryPath);
        ar << static_cast<uint32_t>(m_modTime.GetTime());
        ar << m_autoUpdate;
        m_id.Serialize(ar);
        return;
    }
    int32_t schema = 0;
    ar >> schema;
    // A negative or newer schema is refused before any text is read.
    if (schema < 0)
        AfxThrowArchiveException(3, nullptr);
    CKsaVersion::CheckSchema(kSourceInfoSchemas, schema);
    SerializeSourceString(ar, schema, m_filePath);
    SerializeSourceString(ar, schema, m_libraryPath);
    uint32_t seconds = 0;
    ar >> seconds;
    // The seconds are widened from an unsigned value, so one with the top bit set stays a time
    // after 2038 instead of turning negative.
    m_modTime = CTime(static_cast<int64_t>(seconds));
    if (schema >= 1)
        ar >> m_autoUpdate;
    m_id.Serialize(ar);
}
