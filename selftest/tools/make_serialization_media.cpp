// make_serialization_media IN OUT VERSION: opens the document IN and saves
// it as OUT through the document's own Save As to the binary format of
// that version (8, 9 or 10), answering its questions with their defaults.
// scripts/make-selftest-media makes the older documents of the suite
// "oldKSA" with it.
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ObjectStoreInit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IN OUT VERSION\n", argv[0]);
        return 2;
    }
    const int version = std::atoi(argv[3]);
    if (version < 8 || version > 10) {
        std::fprintf(stderr, "%s: the version is 8, 9 or 10\n", argv[0]);
        return 2;
    }
    ObjectStoreClassInit();
    CSketchDoc doc(0);
    if (!doc.OnOpenDocument(CString::FromUtf8(argv[1]).GetString())) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    if (doc.DoFileSaveAs(CString::FromUtf8(argv[2]).GetString(), version, false) == nullptr) {
        std::fprintf(stderr, "%s: cannot save %s\n", argv[0], argv[2]);
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return 0;
}
