// Stand-in for the syntax tree nodes: the reference counting that the
// compile context relies on and the string node of a parse that parses
// nothing. The syntax tree replaces this header.
#pragma once

#include "mivrel/String.h"

// A node starts with no reference; every holder adds one and releases it,
// and the last release deletes the node.
class AsNode {
public:
    AsNode() = default;
    AsNode(const AsNode&) = delete;
    AsNode& operator=(const AsNode&) = delete;
    virtual ~AsNode() = default;

    void AddRef() { ++m_references; }
    void Release()
    {
        if (--m_references <= 0)
            delete this;
    }
    int GetReferenceCount() const { return m_references; }
    // Drops the links to declarations made by the type check.
    virtual void FreeDefinitions() {}

private:
    int m_references = 0;
};

// A string literal.
class AsString : public AsNode {
public:
    explicit AsString(const CString& text) : m_text(text) {}
    const CString& GetText() const { return m_text; }

private:
    CString m_text;
};

// A list of nodes (parameter lists).
class AsList : public AsNode {};
