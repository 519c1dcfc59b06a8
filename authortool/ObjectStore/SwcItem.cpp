#include "ObjectStore/SwcItem.h"

const KsaSchemaTable CSwcItem::verArray = ksaschemas::kSwcItem;

CSwcItem::~CSwcItem() = default;

void CSwcItem::Serialize(CArchive& ar)
{
}

bool CSwcItem::WriteXKS(wadr::IXKSHandler* handler, SwcItemType kind)
{
    return true;
}

void CSwcItem::ReadXKS(const char* name, const char* secondText, uint32_t time, bool flag, const char* thirdText,
                       const char* content)
{
}

void CSwcItem::ProcessDeferredLoad()
{
}

void CSwcItem::SetDeferredLoad(const CString& zipPath, const CString& entry)
{
    m_deferredZipPath = zipPath;
    m_deferredEntryName = entry;
}
