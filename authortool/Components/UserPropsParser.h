// CUserPropsParser: the reader of component parameter XML, the parameter
// definition of a component (a class description whose members carry
// "Inspectable" elements) and the "properties" XML a list writes.
//
// It reacts to element starts in document order and keeps the context of
// the latest "property" or "method" element: "class" counts classes,
// "InspectableList" (in the first class only) names the variables to keep,
// "Inspectable" adds one parameter (a List when it has an enumeration,
// skipped for the environment "none", for a variable the list does not name
// or one the list already holds) and "Collection" adds a Collection
// parameter. Everything else is passed over.
#pragma once

#include <set>
#include <string>

#include "Utility/XmlParsing.h"
#include "mivrel/String.h"

class CUserProps;

class CUserPropsParser : public GenericXMLParseHandler
{
public:
    CUserPropsParser(CUserProps* props, bool escapedCommas);

    void StartElement(const std::u16string& name, const xmlparser::Attributes& attributes) override;

private:
    void StartInspectable(const xmlparser::Attributes& attributes);
    void StartCollection(const xmlparser::Attributes& attributes);
    // Whether the target list holds a parameter of the variable.
    bool HoldsVariable(const CString& variable) const;

    CUserProps* m_targetProps;
    bool m_escapedCommas;
    std::set<std::u16string> m_listedVariables;
    int m_classCount = 0;
    CString m_currentName;
    CString m_currentVariable;
    CString m_currentType;
    CString m_currentDefaultValue;
    CString m_currentEnumeration;
    CString m_currentCategory;
    int m_currentVerbose = 0;
    int m_currentListOffset = 0;
};
