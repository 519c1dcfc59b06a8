/*
 * Asks the active document's script compiler to describe a Collection's item class and hands that
 * XML to ParseCollectionItem, which also gets the empty string when no description could be made.
 */
#include "Components/manager/CollectionDefinition.h"

#include <exception>

#include "ASCompiler/AuthASC.h"
#include "AppFramework/SketchDoc.h"
#include "Components/CollectionItemDefinition.h"
#include "Components/ValueInfo.h"
#include "Components/manager/ComponentManager.h"

std::string GetXMLFromClassPath(const CString& className, int actionScriptVersion)
{
    if (className.IsEmpty() || actionScriptVersion <= 2)
        return std::string();
    CSketchDoc* doc = CComponentManager::ActiveDocument();
    if (!doc)
        return std::string();
    // Declared outside the try block so that an instance already obtained is still released when
    // GenerateClassXML throws.
    AuthASC* compiler = nullptr;
    std::string xml;
    try {
        compiler = AuthASC::GetInstance(doc, false, true, true);
        if (compiler)
            xml = compiler->GenerateClassXML(className);
    } catch (...) {
        xml.clear();
    }
    if (compiler)
        AuthASC::ReleaseInstance(compiler);
    return xml;
}

bool FetchCollectionDefinition(ValueInfo& value)
{
    // Attributes already present are kept, which also spares a compiler run.
    if (value.GetCollectionItemAttributeCount() > 0)
        return true;
    std::string xml;
    if (CSketchDoc* doc = CComponentManager::ActiveDocument())
        xml = GetXMLFromClassPath(value.m_collectionItem, doc->GetASVersion());
    return ParseCollectionItem(value, xml, value.m_identifier);
}
