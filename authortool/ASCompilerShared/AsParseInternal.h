// Small helpers over syntax tree nodes that the parser's and type
// checker's files share; internal to the compiler.
#pragma once

#include <string>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsNode.h"
#include "mivrel/String.h"

namespace asparse {

inline CString Decimal(int value)
{
    return CString(std::to_string(value).c_str());
}

inline AsString* NameString(AsNode* node)
{
    return node && node->GetType() == kAsNodeString ? static_cast<AsString*>(node) : nullptr;
}

inline bool IsNumber(const AsNode* node)
{
    return node && node->GetType() == kAsNodeNumber;
}

inline AsFunction* FunctionOf(AsNode* node)
{
    return node && node->GetType() == kAsNodeFunction ? static_cast<AsFunction*>(node) : nullptr;
}

// A variable or function declaration.
inline bool IsDeclaration(const AsNode* node)
{
    return node && (node->GetType() == kAsNodeLocalVar || node->GetType() == kAsNodeFunction);
}

inline AsAttributes* AttributesOf(AsNode* node)
{
    if (!node)
        return nullptr;
    if (node->GetType() == kAsNodeLocalVar)
        return static_cast<AsLocalVar*>(node)->GetAttributes();
    if (node->GetType() == kAsNodeFunction)
        return static_cast<AsFunction*>(node)->GetAttributes();
    return nullptr;
}

// Any of the attribute bits.
inline bool HasAttribute(AsNode* node, unsigned bits)
{
    AsAttributes* attributes = AttributesOf(node);
    return attributes && attributes->Has(bits);
}

inline unsigned AttributeBits(AsNode* node)
{
    AsAttributes* attributes = AttributesOf(node);
    return attributes ? attributes->GetBits() : 0;
}

// The text after the last ".", or the whole name without one.
inline CString LeafOf(const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? name : name.Mid(dot + 1);
}

// The text before the first ".", or the whole name without one.
inline CString HeadOf(const CString& name)
{
    const int dot = name.Find(u'.');
    return dot < 0 ? name : name.Left(dot);
}

// The member string of an "o.m" reference, or null.
inline AsString* DotMember(AsNode* node)
{
    if (!node || node->GetType() != kAsNodeArrayReference)
        return nullptr;
    auto* reference = static_cast<AsArrayReference*>(node);
    if (reference->GetAccessKind() != AsArrayReference::kDot)
        return nullptr;
    return NameString(reference->GetMember());
}

// The name of a plain variable; empty for any other node.
inline CString VariableName(AsNode* node)
{
    if (!node || node->GetType() != kAsNodeVariable)
        return CString();
    auto* variable = static_cast<AsVariable*>(node);
    AsString* name = NameString(variable->GetName());
    return variable->GetKind() == AsVariable::kPlain && name ? name->GetString() : CString();
}

} // namespace asparse
