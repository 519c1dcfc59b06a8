// What the areas below the application's documents read of them
// (kestopro::BaseDocument and its kinds, AppDocuments/Documents.h), through
// readers those install as the program starts (AppDocuments/Documents.cpp).
// Before that, and in a program without them, no document is one of the
// application's and none holds a drawing.
#pragma once

#include <string>

class CSketchDoc;

namespace orrin::document {
class DocumentInterface;
}

namespace kestopro {
class BaseDocument;
}

namespace kestopro::appdocuments {

enum class Kind { kDrawing, kMovie, kActionScript, kScript };

struct Readers {
    // The application document a document of the shell is; null for any
    // other.
    BaseDocument* (*documentOf)(orrin::document::DocumentInterface* document) = nullptr;
    bool (*isKind)(const BaseDocument& document, Kind kind) = nullptr;
    // The drawing of a drawing document, else null.
    CSketchDoc* (*drawingOf)(const BaseDocument& document) = nullptr;
    // The file's name, or the untitled title.
    std::u16string (*titleOf)(const BaseDocument& document) = nullptr;
};

inline Readers& InstalledReaders()
{
    static Readers readers;
    return readers;
}

inline void SetReaders(const Readers& readers)
{
    InstalledReaders() = readers;
}

inline BaseDocument* DocumentOf(orrin::document::DocumentInterface* document)
{
    const Readers& readers = InstalledReaders();
    return document && readers.documentOf ? readers.documentOf(document) : nullptr;
}

// False for null.
inline bool Is(const BaseDocument* document, Kind kind)
{
    const Readers& readers = InstalledReaders();
    return document && readers.isKind && readers.isKind(*document, kind);
}

inline CSketchDoc* DrawingOf(const BaseDocument* document)
{
    const Readers& readers = InstalledReaders();
    return document && readers.drawingOf ? readers.drawingOf(*document) : nullptr;
}

inline std::u16string TitleOf(const BaseDocument* document)
{
    const Readers& readers = InstalledReaders();
    return document && readers.titleOf ? readers.titleOf(*document) : std::u16string();
}

}  // namespace kestopro::appdocuments
