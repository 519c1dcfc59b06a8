// The part the media item record targets share: the first byte says whether
// the archive belongs to a document, the rest is read as the item's record;
// what was read is written back for each version given. Damaged data must end
// in the class library's archive exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/tests/HeldDocument.h"

// `io(item, ar)` reads or writes the record; `after(item)` runs once the
// record was read and written back.
template <class Item, class IO, class After>
int FuzzMediaRecord(const uint8_t* data, size_t size, std::initializer_list<int> versions, IO io, After after)
{
    static const bool initialised = (ObjectStoreClassInit(), true);
    (void)initialised;
    if (size < 1)
        return 0;
    const bool withDocument = data[0] & 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const HeldDocument held = MakeHeldDocument();
    CSketchDoc& doc = *held;
    Item item;
    bool read = false;
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        if (withDocument)
            ar.SetDocument(HeldModel(doc)->GetArchiveDocument());
        try {
            io(item, ar);
            read = true;
        } catch (const CArchiveException&) {
        } catch (const CMemoryException&) {
        }
    }
    if (read) {
        for (int version : versions) {
            HeldModel(doc)->SetKsaVersionForSaveAs(version);
            CMemFile out;
            CArchive ar(&out, CArchive::store);
            ar.SetDocument(HeldModel(doc)->GetArchiveDocument());
            io(item, ar);
            ar.Close();
        }
        after(item);
    }
    item.SetDocument(nullptr);
    ForgetMediaDocument(HeldModel(doc));
    return 0;
}
