// The pre-scan of a document: one pass over its XML, building nothing, that
// answers whether the document holds rich text, armatures, or text in a
// font that is missing (not installed, or a font item the library lacks).
// The pass descends into the symbol files the reader left for later and
// stops as soon as every question asked is answered yes.
#pragma once

#include "XKS/XKSNullHandler.h"

#include <cstdint>

class CDocumentModel;
class CSketchDoc;

class CXKSScan {
public:
    enum : int32_t { kRichText = 1, kArmature = 2, kMissingFonts = 4 };

    CXKSScan(CDocumentModel* doc, int32_t requested) : m_doc(doc), m_requested(requested) {}

    // A new scan (owned by the caller), run when there is a file and a
    // question.
    static CXKSScan* RunScan(wadr::CXKSFile* file, CDocumentModel* doc, int32_t requested);
    // The pass over the main file; whether it ran to its end.
    bool ScanXKS(wadr::CXKSFile* file);

    // On (the default), opening a document runs no scan when its read went
    // to the end without meeting any event the scan answers from: the scan
    // would find nothing. Off, every opening that asks a question scans.
    static void SetSkipAfterAQuietRead(bool on) { s_skipAfterAQuietRead = on; }
    static bool SkipsAfterAQuietRead() { return s_skipAfterAQuietRead; }

    CDocumentModel* m_doc;
    int32_t m_requested;
    uint8_t m_completed = 0;
    uint8_t m_foundRichText = 0;
    uint8_t m_foundArmature = 0;
    uint8_t m_foundMissingFont = 0;

private:
    static inline bool s_skipAfterAQuietRead = true;
};

class CScanXKSHandler : public wadr::CXKSNullHandler {
public:
    CScanXKSHandler(CXKSScan* scan, wadr::CXKSFile* file) : m_scan(scan), m_file(file) {}

    static xqelt::QELTError sQELTError;

    QELTErrorPtr handleError(xqelt::QELTError_type, xqelt::QELTError* error) override;
    QELTErrorPtr startDOMVeldsparText(const wadr::CXKElementAttrs&, int, int, int, int, wadr::CKSBlendMode,
                                      const wadr::CKSMatrix3D*, const wadr::CKSReal&, const wadr::CKSReal&,
                                      const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                      const wadr::CKSReal&, CStr, CStr) override;
    QELTErrorPtr startDOMVeldsparText2(const wadr::CXKElementAttrs&, int, int, int, int, wadr::CKSBlendMode,
                                       const wadr::CKSMatrix3D*, const wadr::CKSReal&, const wadr::CKSReal&,
                                       const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                       const wadr::CKSReal&, CStr, CStr, bool, bool) override;
    QELTErrorPtr endIKTree() override;
    QELTErrorPtr addDOMTextAttrs(bool, wadr::CWDTextAlign, bool, bool, wadr::CXKDOMTextCharPosition, CStr face,
                                 const wadr::CKSColor&, const wadr::CKSReal&, const wadr::CKSReal&, bool,
                                 const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                 const wadr::CKSReal&, const wadr::CKSReal&, int, CStr, CStr, bool, bool) override;
    QELTErrorPtr addInclude(CStr href, int, bool loadNow, CStr, unsigned) override;

private:
    QELTErrorPtr StopTest();

    CXKSScan* m_scan;
    wadr::CXKSFile* m_file;
};
