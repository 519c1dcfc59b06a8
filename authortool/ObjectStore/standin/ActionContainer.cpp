/*
 * Moves a script's text and breakpoints through the binary archive and writes the text, as UTF-8,
 * into the document folder's XML. One method handles both archive directions, so a field added to
 * the storing branch needs its match at the same place in the loading branch. Forms that cannot be
 * converted end in an archive exception with cause 3.
 */
#include "ObjectStore/standin/ActionContainer.h"

#include "ObjectStore/KsaVersion.h"
#include "Utility/MultiByteText.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "wadrel/QELTError.h"

namespace {

// Each pair is a record schema and the document version it came with; version 7 has three, and a
// store for it uses the highest, 4.
constexpr KsaSchemaVersion kActionSchemas[] = {{0, 5}, {1, 6}, {2, 7}, {3, 7}, {4, 7}, {5, 9}};
constexpr int kUnicodeSchema = 4;
// The frame's actions in the document folder.
constexpr int kXKSPropertyActionscript = 5;

} // namespace

void CActionContainer::SerializeActions(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int32_t schema = CKsaVersion::SchemaForStore(kActionSchemas, ar);
        ar << schema << int32_t{1};
        if (schema >= 1) {
            ar << int32_t{0} << static_cast<int32_t>(m_breakpoints.size());
            for (int32_t line : m_breakpoints)
                ar << line;
        }
        if (schema >= 5)
            ar << int32_t{0};
        if (schema >= kUnicodeSchema)
            ar << m_text;
        else
            ar << MBCString(m_text);
        return;
    }
    int32_t schema = 0;
    ar >> schema;
    // Checked before anything else is read, since the schema decides which fields follow.
    if (schema < 0 || schema > CKsaVersion::NewestSchema(kActionSchemas))
        AfxThrowArchiveException(3, nullptr);
    int32_t kind = 0;
    ar >> kind;
    // Stored statement lists belong to the script subsystem's reader.
    if (kind != 1)
        AfxThrowArchiveException(3, nullptr);
    m_breakpoints.clear();
    if (schema >= 1) {
        int32_t id = 0;
        int32_t count = 0;
        ar >> id >> count;
        for (int32_t i = 0; i < count; ++i) {
            int32_t line = 0;
            ar >> line;
            m_breakpoints.push_back(line);
        }
    }
    // The offsets are read and dropped, simply to bring the archive to the text behind them.
    if (schema == 5) {
        int32_t count = 0;
        ar >> count;
        for (int32_t i = 0; i < count; ++i) {
            int32_t offset = 0;
            ar >> offset;
        }
    }
    if (schema >= kUnicodeSchema) {
        ar >> m_text;
    } else {
        MBCString text;
        ar >> text;
        text.getCString(m_text);
    }
}

void CActionContainer::SerializePicActions(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t{0};
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (count > 0)
        AfxThrowArchiveException(3, nullptr);
}

void CActionContainer::SerializeOldAction(CArchive& ar)
{
    if (ar.IsStoring())
        return;
    // The oldest action form is converted by the script subsystem.
    AfxThrowArchiveException(3, nullptr);
}

bool CActionContainer::WriteXKSActionscript(wadr::IXKSHandler* handler, wadr::CXKSFile*)
{
    // An empty script writes no property at all and counts as success.
    if (m_text.IsEmpty())
        return true;
    const std::string text = m_text.ToUtf8();
    const auto property = static_cast<wadr::CXKSPropertyType>(kXKSPropertyActionscript);
    if (xqelt::PrintWriterResult(handler->startProperty(property)))
        return false;
    // The length is in UTF-8 bytes, not characters, so a script of one "é" passes 2.
    if (xqelt::PrintWriterResult(handler->appendCDATASection(text.c_str(), static_cast<int>(text.size()))))
        return false;
    return !xqelt::PrintWriterResult(handler->endProperty(property));
}
