// The script interface's wrapper sources: one ActionScript file a recorded
// class, its text the caller's template expanded with what the reflection
// map knows of the class (its properties, methods, parameters and defaults).
#include <cstdio>
#include <string>

#include <ctemplate/template.h>
#include <ctemplate/template_cache.h>
#include <ctemplate/template_dictionary.h>

#include "JavaScript/Utility/JSDOMReflection.h"

namespace {

void FillDictionary(const KestoDOMObject& object, ctemplate::TemplateDictionary& dict)
{
    dict.SetValue("APPLICATION", "KestoPro");
    dict.SetValue("LCAPPLICATION", "KestoPro");
    dict.SetValue("CLASSNAME", object.name);
    dict.SetValue("CLASSDESCRIPTION", object.description);
    dict.SetValue("SUPERCLASS", "KestoProHostObject");
    for (const KestoDOMProperty& property : object.properties) {
        ctemplate::TemplateDictionary* row =
            dict.AddSectionDictionary(property.readOnly ? "RO_PROPERTIES" : "RW_PROPERTIES");
        row->SetValue("PROPERTY_NAME", property.name);
        row->SetValue("PROPERTY_DESCRIPTION", property.description);
        row->SetValue("PROPERTY_TYPE", property.type);
    }
    for (const KestoDOMMethod& method : object.methods) {
        ctemplate::TemplateDictionary* row = dict.AddSectionDictionary("METHODS");
        row->SetValue("AS_METHOD_NAME", method.name);
        row->SetValue("METHOD_NAME", method.name);
        row->SetValue("METHOD_DESCRIPTION", method.description);
        for (size_t i = 0; i < method.params.size(); ++i) {
            const KestoDOMParameter& param = method.params[i];
            ctemplate::TemplateDictionary* p = row->AddSectionDictionary("PARAMS");
            p->SetValue("PARAM_NAME", param.name);
            p->SetValue("PARAM_TYPEINFO", param.type);
            if (!param.description.empty())
                p->SetValue("PARAM_DESCRIPTION", param.description);
            if (param.hasDefault) {
                const std::string value = param.type == "String" ? "\"" + param.defaultValue + "\"" : param.defaultValue;
                p->SetValue("OPTIONAL_EQUALS", "=");
                p->SetValue("DEFAULT_VALUE", value);
                p->SetValue("ACTUAL_DEFAULT_VALUE", value);
            }
            if (i + 1 < method.params.size())
                p->SetValue("OPTIONAL_COMMA", ",");
        }
        const bool returns = method.methodHasReturnType();
        row->SetValue("METHOD_RETURN", returns ? method.returnType : std::string("void"));
        row->SetValue("MOD_METHOD_RETURN", returns ? method.returnType : std::string("null"));
        row->SetValue("RETURN_DECL", returns ? "return" : "");
    }
}

}  // namespace

bool CJSDOMReflection::sendToTemplate(ctemplate::TemplateDictionary* dictionary, const std::string& templatePath,
                                      const std::string& outputPath)
{
    // A template changed on disk since an earlier run is read again.
    ctemplate::mutable_default_template_cache()->ReloadAllIfChanged(ctemplate::TemplateCache::LAZY_RELOAD);
    if (!ctemplate::LoadTemplate(templatePath, ctemplate::DO_NOT_STRIP))
        return false;
    std::string text;
    if (!ctemplate::ExpandTemplate(templatePath, ctemplate::DO_NOT_STRIP, dictionary, &text))
        return false;
    const std::string temporary = outputPath + ".writing";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), outputPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string CJSDOMReflection::generateWrapper(const std::string& outputFolder, const std::string& templatePath)
{
    ctemplate::mutable_default_template_cache()->ReloadAllIfChanged(ctemplate::TemplateCache::LAZY_RELOAD);
    if (!ctemplate::LoadTemplate(templatePath, ctemplate::DO_NOT_STRIP))
        return std::string();
    // Class names in byte order; the folder text is used as given, so it
    // ends with a separator when the files are to go inside it.
    std::string failed;
    for (const auto& [name, object] : m_map) {
        ctemplate::TemplateDictionary dict("dict");
        FillDictionary(object, dict);
        const std::string path = outputFolder + name + ".as";
        if (!sendToTemplate(&dict, templatePath, path) && failed.empty())
            failed = path;
    }
    return failed;
}
