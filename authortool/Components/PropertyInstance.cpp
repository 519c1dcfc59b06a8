/*
 * Keeps the parameter values of a placed clip in step with its symbol's definition, and copies,
 * compares and stores the record around them. SynchronizeParameters reaches the definition through
 * m_definition, a borrowed pointer, and aligns the instance's list with it. The archive record
 * holds the schema, the unique id and the stored text; the parameter values, the name and the
 * instance text do not pass through Serialize.
 */
#include "Components/PropertyInstance.h"

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/ComponentDefinition.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

constexpr KsaSchemaVersion kPropertyInstanceSchemas[] = {{0, 7}, {1, 7}};

}  // namespace

const KsaSchemaTable CPropertyInstance::verArray = kPropertyInstanceSchemas;
ScriptExporterFactory* CPropertyInstance::s_exporterFactory = nullptr;

// The assignment leaves both carrier pointers at their null defaults, so GetUniqueId on a copy
// gives the copied id or 0.
CPropertyInstance::CPropertyInstance(const CPropertyInstance& other)
{
    *this = other;
}

CPropertyInstance& CPropertyInstance::operator=(const CPropertyInstance& other)
{
    if (this == &other)
        return *this;
    m_instanceName = other.m_instanceName;
    m_instanceProps = other.m_instanceProps;
    // The list's assignment clears the flag; the copy keeps the other's.
    m_instanceProps.m_listFlag = other.m_instanceProps.m_listFlag;
    m_definition = other.m_definition;
    m_instanceText = other.m_instanceText;
    m_bindingInfo = other.m_bindingInfo;
    m_uniqueId = other.m_uniqueId;
    m_storedText = other.m_storedText;
    m_componentPIState = other.m_componentPIState;
    return *this;
}

bool CPropertyInstance::operator==(const CPropertyInstance& other) const
{
    return !(m_instanceProps != other.m_instanceProps) &&
           m_instanceProps.m_listFlag == other.m_instanceProps.m_listFlag &&
           m_instanceProps.m_changeVersion == other.m_instanceProps.m_changeVersion &&
           m_instanceName == other.m_instanceName && m_definition == other.m_definition &&
           m_instanceText == other.m_instanceText && m_uniqueId == other.m_uniqueId &&
           m_storedText == other.m_storedText && m_componentPIState == other.m_componentPIState;
}

CPicObj* CPropertyInstance::GetCarrier() const
{
    if (m_sprite)
        return m_sprite;
    return m_swfInstance;
}

unsigned CPropertyInstance::GetUniqueId()
{
    // Zero means that no id is held yet. A call that finds no carrier or page stores nothing, so a
    // later call can still fetch the id.
    if (m_uniqueId != 0)
        return m_uniqueId;
    const CPicObj* carrier = GetCarrier();
    if (!carrier)
        return 0;
    // The top-most object must be a page of a document page.
    CDocumentPage* page = carrier->OwnerPage();
    if (!page)
        return 0;
    m_uniqueId = page->GetUniqueId();
    return m_uniqueId;
}

void CPropertyInstance::SynchronizeParameters()
{
    if (!m_definition)
        return;
    // A set flag aligns the list whatever the definition's UI and lock say. With the flag clear,
    // either a custom UI file name or an m_parametersLocked of 0 is enough to leave the instance's
    // list alone.
    if (m_instanceProps.m_listFlag == 0) {
        if (!m_definition->m_customUIMovie.GetFileName().IsEmpty() || m_definition->m_parametersLocked == 0)
            return;
    }
    // A changed definition XML is read first, or the instance would follow
    // the list read before the change.
    m_instanceProps.SynchronizeTo(m_definition->GetUserProps());
}

void CPropertyInstance::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Every target version writes the newest schema.
        ar << CKsaVersion::SchemaForStore(verArray, ar) << m_uniqueId << m_storedText;
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    // The check comes before the fields are read, so a schema it refuses leaves the id and the
    // text unchanged.
    CKsaVersion::CheckSchema(verArray, schema);
    ar >> m_uniqueId >> m_storedText;
}

void CPropertyInstance::AddScriptExporters(IMovieBuilder* builder)
{
    if (builder && s_exporterFactory && IsComponent())
        builder->AddScriptExporterForLastObject(s_exporterFactory, nullptr);
}
