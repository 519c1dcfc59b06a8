// A reference to a document model that does not keep it alive: it reads as
// null from the moment its document stops being alive (MarkLive, the
// destructor), and stays null when another document is later made at the
// same address. Records that are plain values but remember a document
// (a text style's document for its font look-ups) hold one, since they are
// copied into other documents, tools and clipboards and may outlive the
// document they were filled from.
#pragma once

#include <cstdint>

class CDocumentModel;

class DocumentModelRef {
public:
    DocumentModelRef() = default;
    DocumentModelRef(CDocumentModel* doc) { *this = doc; }  // NOLINT(google-explicit-constructor)
    // Remembers `doc`; a document that is not alive reads as null.
    DocumentModelRef& operator=(CDocumentModel* doc);

    // The document while it is still the one remembered, else null.
    CDocumentModel* get() const;
    operator CDocumentModel*() const { return get(); }  // NOLINT(google-explicit-constructor)
    CDocumentModel* operator->() const { return get(); }

private:
    CDocumentModel* m_doc = nullptr;
    // The life of the document the reference was given (MarkLive numbers
    // each one); 0 for none.
    uint64_t m_life = 0;
};
