// Reads compiled clip item records (the media item record, the component
// definition record, then the item's own fields with its package item tree
// and package record) from untrusted bytes, for a document or without one,
// and writes what was read back for the versions that change the form.
// Damaged data must end in the class library's archive exception.
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/fuzz/MediaRecordHarness.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_swfpage_record_fuzzer)(const uint8_t* data, size_t size)
{
    return FuzzMediaRecord<CSwfPage>(
        data, size, {7, 8, 9, 130}, [](CSwfPage& item, CArchive& ar) { item.Serialize(ar); }, [](CSwfPage&) {});
}
