/*
 * Adapts the package's binary payload functions to size_t lengths and byte vectors.
 */
#include "ObjectStore/standin/XKSUtilities.h"

#include <string>

#include "XKS/XKSIOFile.h"
#include "mivrel/String.h"

namespace XKSUtilities {

bool WriteBinaryToXKSPackage(wadr::CXKSFile* file, const CString& name, const void* bytes, size_t length)
{
    // A length beyond 32 bits is refused because the cast below would shorten it: 0x100000001
    // would become 1.
    if (!bytes || length == 0 || length > 0xFFFFFFFFu)
        return false;
    return WriteBinaryToXKSPackage(file, name, static_cast<const unsigned char*>(bytes),
                                   static_cast<unsigned>(length));
}

bool ReadBinaryFromXKSPackage(wadr::CXKSFile* file, const CString& name, std::vector<uint8_t>& bytes)
{
    unsigned char* data = nullptr;
    unsigned length = 0;
    if (!ReadBinaryFromXKSPackage(file, name.ToUtf8().c_str(), data, length))
        return false;
    // The reader hands over an array that is freed here. Success with null data means that there
    // is no such file, so bytes keeps its content.
    if (data) {
        bytes.assign(data, data + length);
        delete[] data;
    }
    return true;
}

} // namespace XKSUtilities

