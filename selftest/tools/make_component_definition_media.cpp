// make_component_definition_media IN OUT: opens the document IN (the
// example "Components", whose library holds the one component "Gauge"),
// gives the component seven parameters of its own and no class, and saves
// the document as the binary document OUT. scripts/make-selftest-media
// makes the media of the suite "componentdefinition" with it; the suite's
// two classes stand beside the document.
#include "AppFramework/SketchDoc.h"
#include "Components/ComponentDefinition.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"

#include <cstdio>
#include <string>

namespace {

NameValueInfo Parameter(const char16_t* name, const char16_t* value, ValueInfo::ValueType type)
{
    NameValueInfo parameter;
    parameter.m_name = CString(name);
    parameter.m_variable = CString(name);
    parameter.m_value.SetType(type);
    parameter.m_value.SetValue(CString(value));
    return parameter;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
        return 2;
    }
    ObjectStoreClassInit();
    CSketchDoc doc(0);
    if (!doc.OnOpenDocument(CString::FromUtf8(argv[1]).GetString())) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    CLibraryController* library = doc.GetLibraryController();
    const TVectorOfLibraryItems items = library ? library->GetItems() : TVectorOfLibraryItems();
    CDocumentPage* page = items.size() == 1 ? dynamic_cast<CDocumentPage*>(items[0]) : nullptr;
    if (!page) {
        std::fprintf(stderr, "%s: %s does not hold exactly one symbol\n", argv[0], argv[1]);
        return 1;
    }
    CPropertySymbol& definition = page->GetPropertySymbol();
    definition.SetActionScriptClass(CString());
    definition.m_xmlProps.Empty();
    definition.m_xmlPropsChanged = false;
    CUserProps& parameters = definition.m_userProps;
    parameters.Clear();
    const NameValueInfo seven[] = {
        Parameter(u"minimum", u"0", ValueInfo::kValueTypeNumber),
        Parameter(u"maximum", u"100", ValueInfo::kValueTypeNumber),
        Parameter(u"label", u"Fuel", ValueInfo::kValueTypeString),
        Parameter(u"enabled", u"true", ValueInfo::kValueTypeBoolean),
        Parameter(u"needle", u"#FF8000", ValueInfo::kValueTypeColor),
        Parameter(u"font", u"Times", ValueInfo::kValueTypeFontName),
        Parameter(u"caption", u"defaultValue", ValueInfo::kValueTypeDefault),
    };
    for (const NameValueInfo& parameter : seven)
        parameters.Push(&parameter);
    definition.m_parametersLocked = 1;
    doc.SetFolderFormat(false);
    if (doc.DoFileSaveAs(CString::FromUtf8(argv[2]).GetString(), 130, false) == nullptr) {
        std::fprintf(stderr, "%s: cannot save %s\n", argv[0], argv[2]);
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return 0;
}
