/*
 * Keeps the import manager and the plug-in context as statics created on first use, and passes
 * format and import requests to callables that can be set, adding no formats and answering false
 * while none is set.
 */
#include "ImportExport/standin/ExternalImportManager.h"

CExternalImportManager* CExternalImportManager::GetInstance()
{
    static CExternalImportManager manager;
    return &manager;
}

void CExternalImportManager::GetDlgImportStrings(AddFormatInterface* formats)
{
    if (formats && m_dialogFormats)
        m_dialogFormats(formats);
}

bool CExternalImportManager::Init()
{
    ++initCount;
    return true;
}

ZNXKestoApplication* ZNXKestoApplication::GetInstance()
{
    static ZNXKestoApplication context;
    return &context;
}

namespace UImportFile {
namespace {

ExternalImporterDouble& TheDouble()
{
    static ExternalImporterDouble importer;
    return importer;
}

} // namespace

void SetExternalImporterDouble(ExternalImporterDouble importer)
{
    TheDouble() = std::move(importer);
}

bool Import_ExternalFormatFile(const CString& path, int mode, CPicShape* target, CDocumentPage*, int, signed char*,
                               kestoprocore::ui::ProgressIndicator*, bool, bool& stop, bool& plugInAccepted)
{
    // Calling an empty std::function throws, so it is tested first; stop and plugInAccepted then
    // stay as they were.
    return TheDouble() && TheDouble()(path, mode, target, stop, plugInAccepted);
}

} // namespace UImportFile
