// Component movies and definition XML from untrusted bytes. The first byte
// picks the input:
//   0  a movie record, written again for every version and read back
//   1  a definition's class description (definition XML), read into its
//      parameter list, then the definition written and read back
//   2  an external movie name as a document folder gives it
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Components/ComponentDefinition.h"
#include "Components/SmartClipMovie.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "mivrel/Exceptions.h"
#include "testing/FuzzTarget.h"

namespace {

void MovieForms(CSmartClipMovie& movie)
{
    (void)movie.GetHash();
    char* name = nullptr;
    if (movie.WriteXKSExternalClip(name) != (name != nullptr))
        std::abort();
    delete[] name;
    for (const int version : {6, 7, 130, 0}) {
        const recordtest::Bytes bytes = recordtest::Store(version, [&](CArchive& ar) { movie.Serialize(ar); });
        CSmartClipMovie back;
        if (recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }) != 0)
            std::abort();
        // The multibyte form of version 6 may not hold every letter.
        if (version != 6 && !(back == movie))
            std::abort();
    }
    CSmartClipMovie copy(movie);
    CSmartClipMovie shared;
    shared.TransferData(copy, true);
    if (shared.GetSwfLength() != movie.PeekSwfLength() || shared.GetHash() != movie.GetHash())
        std::abort();
}

} // namespace

KESTO_FUZZ_TARGET(kesto_Components_fuzz_component_movies)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t form = data[0] % 3;
    const recordtest::Bytes rest(data + 1, data + size);
    switch (form) {
    case 0: {
        CSmartClipMovie movie;
        if (recordtest::Load(rest, [&](CArchive& ar) { movie.Serialize(ar); }) == 0)
            MovieForms(movie);
        break;
    }
    case 1: {
        CPropertySymbol definition;
        definition.SetXMLProps(std::string(rest.begin(), rest.end()));
        if (!definition.IsSmart() && !definition.GetXMLProps().IsEmpty())
            std::abort();
        const int count = definition.GetUserProps().GetCount();
        const recordtest::Bytes bytes = recordtest::Store(130, [&](CArchive& ar) { definition.Serialize(ar); });
        CPropertySymbol back;
        if (recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }) != 0 ||
            back.GetUserProps().GetCount() != count)
            std::abort();
        break;
    }
    default: {
        CSmartClipMovie movie;
        const std::string text(rest.begin(), rest.end());
        (void)movie.ReadXKSExternalClip(text.c_str());
        if (!movie.GetFullPath().IsEmpty())
            std::abort(); // no owning document, no path
        break;
    }
    }
    return 0;
}
