// Component parameters made for tests of the parameter lists and of the
// objects that carry them.
#pragma once

#include <string>
#include <vector>

#include "Components/UserProps.h"

namespace parameterfixtures {

// A parameter with its variable, shown name and text, of the value type
// (a String unless given); the text goes through SetValue.
inline NameValueInfo MakeParameter(const char16_t* variable, const char16_t* name, const char16_t* value,
                                   ValueInfo::ValueType type = ValueInfo::kValueTypeString)
{
    NameValueInfo parameter;
    parameter.m_variable = CString(variable);
    parameter.m_name = CString(name);
    parameter.m_value.SetType(type);
    parameter.m_value.SetValue(CString(value));
    return parameter;
}

// A value's element texts and element names, in order.
inline std::vector<std::string> ElementValues(const ValueInfo& value)
{
    std::vector<std::string> out;
    for (int i = 0; i < value.GetCount(); ++i)
        out.push_back(value.GetValue(i).ToUtf8());
    return out;
}

inline std::vector<std::string> ElementNames(const ValueInfo& value)
{
    std::vector<std::string> out;
    for (int i = 0; i < value.GetCount(); ++i)
        out.push_back(value.GetName(i).ToUtf8());
    return out;
}

} // namespace parameterfixtures
