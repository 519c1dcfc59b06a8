/*
 * Fills a parameter record in one of two forms, chosen by the second argument's type.
 */
#include "ASCompiler/CompileUnits.h"

// Leaves customTypeName empty; kind is stored unchecked.
FrameFunctionParameter::FrameFunctionParameter(const std::string& name, int kind, const std::string& defaultText)
    : paramName(name), customDefaultValue(defaultText), type(kind), defaultValue(2) {}

// Leaves customDefaultValue empty, so only defaultKind describes the default.
FrameFunctionParameter::FrameFunctionParameter(const std::string& name, const std::string& typeName,
                                               int defaultKind)
    : paramName(name), customTypeName(typeName), type(6), defaultValue(defaultKind) {}
