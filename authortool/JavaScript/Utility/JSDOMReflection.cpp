#include "JavaScript/Utility/JSDOMReflection.h"

#include <algorithm>
#include <cctype>
#include <cstring>

bool KestoDOMMethod::methodHasReturnType() const
{
    std::string lowered = returnType;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered != "none" && lowered != "void";
}

CJSDOMReflection& CJSDOMReflection::getInstance()
{
    static CJSDOMReflection reflection;
    return reflection;
}

namespace {

// Splits at any run of the separators; empty parts between runs are not
// kept.
std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (std::strchr(separators, c)) {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

}  // namespace

std::vector<KestoDOMParameter> CJSDOMReflection::parseParameters(const std::string& signature)
{
    std::vector<KestoDOMParameter> params;
    for (const std::string& item : Split(signature, " \t")) {
        // A run of colons counts as one, so "name:int:" (an empty default)
        // has two parts; the trailing colon alone marks the default.
        const std::vector<std::string> parts = Split(item, ":");
        if (parts.size() < 2)
            continue;
        KestoDOMParameter param;
        param.name = parts[0];
        param.type = parts[1];
        if (parts.size() >= 3) {
            param.hasDefault = true;
            param.defaultValue = parts[2];
        } else if (item.back() == ':') {
            param.hasDefault = true;
            param.defaultValue = getParaDefaultValue(param.type);
        }
        params.push_back(std::move(param));
    }
    return params;
}

std::string CJSDOMReflection::getParaDefaultValue(const std::string& type)
{
    if (type == "Number" || type == "int")
        return "0";
    if (type == "String")
        return {};
    if (type == "Boolean")
        return "true";
    return "null";
}

std::string CJSDOMReflection::getPropertyReturnType(const char* name, const JSPropertyExtraSpec* rows)
{
    for (int i = 0; rows && rows[i].name; ++i)
        if (std::strcmp(rows[i].name, name) == 0)
            return rows[i].returnType;
    return "String";
}

std::string CJSDOMReflection::getFunctionExtraInfo(const char* name, const JSFunctionExtraSpec* rows, bool wantReturnType)
{
    for (int i = 0; rows && rows[i].name; ++i)
        if (std::strcmp(rows[i].name, name) == 0)
            return wantReturnType ? rows[i].returnType : rows[i].params;
    return "String";
}

KestoDOMObject CJSDOMReflection::buildObjectInfoMap(const char* className, const JSPropertyExtraSpec* props,
                                                    const JSFunctionExtraSpec* methods) const
{
    KestoDOMObject object;
    object.name = className;
    for (int i = 0; props && props[i].name; ++i) {
        KestoDOMProperty property;
        property.name = props[i].name;
        property.className = className;
        property.readOnly = (props[i].flags & jsreflection::kReadOnly) != 0;
        property.type = getPropertyReturnType(props[i].name, props);
        object.properties.push_back(std::move(property));
    }
    for (int i = 0; methods && methods[i].name; ++i) {
        KestoDOMMethod method;
        method.name = methods[i].name;
        method.className = className;
        method.nargs = methods[i].nargs;
        method.returnType = getFunctionExtraInfo(methods[i].name, methods, true);
        method.params = parseParameters(getFunctionExtraInfo(methods[i].name, methods, false));
        object.methods.push_back(std::move(method));
    }
    return object;
}

void CJSDOMReflection::addObjectToDOMMap(const char* className, const JSPropertyExtraSpec* props,
                                         const JSFunctionExtraSpec* methods)
{
    if (m_map.count(className))
        return;
    m_map.emplace(className, buildObjectInfoMap(className, props, methods));
}

const KestoDOMObject* CJSDOMReflection::Find(const std::string& className) const
{
    auto found = m_map.find(className);
    return found == m_map.end() ? nullptr : &found->second;
}

namespace jsreflection {

int CountRows(const JSPropertyExtraSpec* rows)
{
    int n = 0;
    while (rows && rows[n].name)
        ++n;
    return n;
}

int CountRows(const JSFunctionExtraSpec* rows)
{
    int n = 0;
    while (rows && rows[n].name)
        ++n;
    return n;
}

}  // namespace jsreflection
