/*
 * Walks a document's XML and records in the scan object whether rich text, an armature or a
 * missing font was met, building no objects. RunScan makes the scan and starts ScanXKS on the main
 * file; the event handlers set a flag and ask StopTest whether to go on. Stopping works by
 * returning an error record, the static sQELTError that the main and nested handlers share.
 * Included symbol files are parsed by a nested handler that writes to the same scan.
 */
#include "XKSBinding/ScanXKSHandler.h"

#include "ObjectStore/TextStyle.h"
#include "ObjectStore/FontElem.h"
#include "XKS/WadrelClient.h"
#include "mivrel/String.h"
#include "wadrel/WadrelNames.h"

#include <cstdio>
#include <string>

// Shared by the handlers at every nesting depth, so it is reset before each parse. An error
// severity left over from earlier would make addInclude stop the outer file.
xqelt::QELTError CScanXKSHandler::sQELTError;

namespace {

// Nested symbol files deeper than this are not scanned (files that include
// each other would otherwise never end).
constexpr int kMaxScanDepth = 32;
// Counts the included files open at the moment. The main file stands at 0, so 32 nested files may
// be open and a 33rd is passed over.
int gScanDepth = 0;

// Reports a record as the library's callers do; true for an error that
// stops the scan.
bool ReportScanRecord(const xqelt::QELTError* e)
{
    const char* message = e->m_message ? e->m_message : "";
    if (e->m_severity == xqelt::kQELTSeverityError) {
        std::printf("XKS Writer - Error - %s\n\n", message);
        return true;
    }
    if (e->m_severity == xqelt::kQELTSeverityNonFatal)
        std::printf("XKS Writer - Non-Fatal Error - %s\n\n", message);
    else
        std::printf("XKS Writer - Warning - %s\n\n", message);
    return false;
}

}  // namespace

CXKSScan* CXKSScan::RunScan(wadr::CXKSFile* file, CDocumentModel* doc, int32_t requested)
{
    auto* scan = new CXKSScan(doc, requested);
    // Seven is the sum of the question bits 1, 2 and 4. Without a file or a question the scan
    // comes back unrun, with m_completed still 0.
    if (file && (requested & 7) != 0) {
        try {
            scan->ScanXKS(file);
        } catch (...) {
            delete scan;
            throw;
        }
    }
    return scan;
}

bool CXKSScan::ScanXKS(wadr::CXKSFile* file)
{
    // Taken as complete until an error shows otherwise. A stop from StopTest is an error record
    // too, so m_completed becomes 0 when the parser returns one.
    m_completed = 1;
    CScanXKSHandler handler(this, file);
    CScanXKSHandler::sQELTError.reset();
    xqelt::QELTError* e = nullptr;
    try {
        e = file->parseXMLFile(&handler, nullptr);
    } catch (...) {
        m_completed = 0;
        return false;
    }
    if (e && ReportScanRecord(e))
        m_completed = 0;
    return m_completed != 0;
}

wadr::QELTErrorPtr CScanXKSHandler::handleError(xqelt::QELTError_type, xqelt::QELTError* error)
{
    return error && error->m_severity != 0 ? error : nullptr;
}

wadr::QELTErrorPtr CScanXKSHandler::StopTest()
{
    const CXKSScan& s = *m_scan;
    // Null, meaning go on, while a question asked is still open. With m_requested at 3, rich text
    // alone keeps the parse going; once an armature is met too, the error record is returned.
    if (((s.m_requested & CXKSScan::kRichText) && !s.m_foundRichText) ||
        ((s.m_requested & CXKSScan::kArmature) && !s.m_foundArmature) ||
        ((s.m_requested & CXKSScan::kMissingFonts) && !s.m_foundMissingFont))
        return nullptr;
    sQELTError.m_severity = xqelt::kQELTSeverityError;
    return &sQELTError;
}

wadr::QELTErrorPtr CScanXKSHandler::startDOMVeldsparText(const wadr::CXKElementAttrs&, int, int, int, int,
                                                         wadr::CKSBlendMode, const wadr::CKSMatrix3D*,
                                                         const wadr::CKSReal&, const wadr::CKSReal&,
                                                         const wadr::CKSReal&, const wadr::CKSReal&,
                                                         const wadr::CKSReal&, const wadr::CKSReal&, CStr, CStr)
{
    m_scan->m_foundRichText = 1;
    return StopTest();
}

wadr::QELTErrorPtr CScanXKSHandler::startDOMVeldsparText2(const wadr::CXKElementAttrs&, int, int, int, int,
                                                          wadr::CKSBlendMode, const wadr::CKSMatrix3D*,
                                                          const wadr::CKSReal&, const wadr::CKSReal&,
                                                          const wadr::CKSReal&, const wadr::CKSReal&,
                                                          const wadr::CKSReal&, const wadr::CKSReal&, CStr, CStr,
                                                          bool, bool)
{
    m_scan->m_foundRichText = 1;
    return StopTest();
}

wadr::QELTErrorPtr CScanXKSHandler::endIKTree()
{
    m_scan->m_foundArmature = 1;
    return StopTest();
}

wadr::QELTErrorPtr CScanXKSHandler::addDOMTextAttrs(bool, wadr::CWDTextAlign, bool, bool,
                                                    wadr::CXKDOMTextCharPosition, CStr face, const wadr::CKSColor&,
                                                    const wadr::CKSReal&, const wadr::CKSReal&, bool,
                                                    const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                                    const wadr::CKSReal&, const wadr::CKSReal&, int, CStr, CStr, bool,
                                                    bool)
{
    if (!(m_scan->m_requested & CXKSScan::kMissingFonts) || m_scan->m_foundMissingFont || !face)
        return nullptr;
    const CString name = CString::FromUtf8(face);
    CTextStyle style;
    style.StyleSetFont(name);
    bool missing = !style.missingFontName.IsEmpty();
    // A trailing asterisk marks the name of a font item, as in "Body*". Such a name also counts as
    // missing when the document has no font item for it, even if the style reported nothing.
    if (!missing && !name.IsEmpty() && name.GetAt(name.GetLength() - 1) == u'*' &&
        !CFontElem::FindFontElem(m_scan->m_doc, name))
        missing = true;
    if (!missing)
        return nullptr;
    m_scan->m_foundMissingFont = 1;
    return StopTest();
}

wadr::QELTErrorPtr CScanXKSHandler::addInclude(CStr href, int, bool loadNow, CStr, unsigned)
{
    if (loadNow || !href || !m_file || gScanDepth >= kMaxScanDepth)
        return nullptr;
    ++gScanDepth;
    CScanXKSHandler nested(m_scan, m_file);
    sQELTError.reset();
    const std::string path = std::string(wadrel::names::kLibraryRoot) + href;
    // A failure inside one symbol file is reported or swallowed here, so that the outer scan goes
    // on and the depth count is taken down again.
    try {
        if (xqelt::QELTError* e = m_file->parseXMLFile(&nested, path.c_str()))
            ReportScanRecord(e);
    } catch (...) {
    }
    --gScanDepth;
    return sQELTError.m_severity == xqelt::kQELTSeverityError ? &sQELTError : nullptr;
}
