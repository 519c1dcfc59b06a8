// Reads the shared parts of binary records from untrusted bytes: a schema
// byte, a string by the schema's rule, a matrix, a point and a rectangle.
// Damaged data must end in the archive exception, never in a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/KsaVersion.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "mivrel/String.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_record_fuzzer)(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    try {
        uint8_t schema = 0;
        ar >> schema;
        CString text;
        CKsaVersion::SerializeCString(
            ar, schema, text, ksaschemas::kDocumentPage, ksaschemas::kDocumentPageUnicode);
        MATRIX matrix;
        SPOINT point;
        SRECT rect;
        ar >> matrix >> point >> rect;
    } catch (CArchiveException&) {
    }
    return 0;
}
