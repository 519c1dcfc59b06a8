// Opens another drawing document file for a moment, without showing it, so
// that a command can read or change it, and closes it again: changes are
// saved unless the wrapper is read-only or the file is.
#pragma once

#include <cstdint>
#include <memory>

#include "mivrel/String.h"

class CSketchDoc;

// Opens `path` as an invisible document (no views, no auto-recovery, no
// library refreshes); null when it cannot be read.
std::unique_ptr<CSketchDoc> OpenInvisibleDoc(const CString& path);

class CSketchDocViewWrapper
{
public:
    // The second argument has no effect. A document that opened is held
    // with its wrapper option byte cleared.
    CSketchDocViewWrapper(const CString& path, int option, bool readOnly);
    // Works on a document the caller owns (never closed by the wrapper).
    CSketchDocViewWrapper(CSketchDoc* borrowed, bool readOnly);
    ~CSketchDocViewWrapper();
    CSketchDocViewWrapper(const CSketchDocViewWrapper&) = delete;
    CSketchDocViewWrapper& operator=(const CSketchDocViewWrapper&) = delete;

    CSketchDoc* GetDocument() const { return m_doc; }
    bool IsReadOnly() const { return m_readOnly; }

    // The document's file exists and is read-only: says so and answers
    // true. False for a null document.
    static bool fileIsLocked(CSketchDoc* doc);
    // Saves a modified document (unless read-only, or its file is), then
    // closes and deletes a document the wrapper opened. Runs once.
    void closeTempDoc();

private:
    CSketchDoc* m_doc = nullptr;
    std::unique_ptr<CSketchDoc> m_temporary;
    uint8_t m_savedOption = 0;
    bool m_readOnly = false;
};
