// A movie's call of a function of its host, as the player passes it: one
// XML request naming the function ("invoke", attribute "name") and its
// typed values ("arguments": "string", "number", "true", "false", "object"
// and "array" with children carrying "id", anything else a kind-0 value).
// The request is read into a name and a list of arguments; a request that
// breaks off, or nests deeper than kMaxCallNesting elements, is dispatched
// with what was read before.
#pragma once

#include <string>
#include <vector>

#include "Utility/XmlParsing.h"
#include "mivrel/String.h"

class CQXAFunctionArg {
public:
    enum Kind { kOther = 0, kNumber = 1, kString = 2, kArray = 4, kObject = 5 };

    // Kind 1 also reads the text as a number.
    CQXAFunctionArg(int index, int kind, const char16_t* text);
    virtual ~CQXAFunctionArg() = default;
    CQXAFunctionArg(const CQXAFunctionArg&) = delete;
    CQXAFunctionArg& operator=(const CQXAFunctionArg&) = delete;

    int m_index = 0;
    int m_kind = 0;
    CString m_text;
    double m_number = 0;
    bool m_flag = false;
};

// The arguments of a call, as the hosted player passes them (the player
// instance, TestMovie/PlayerInstance.h, declares the same list).
using QXAFunctionArgList = std::vector<CQXAFunctionArg*>;

// An object (kind 5) or array (kind 4): the "id" of each child, and the
// value each child holds, owned.
class CQXAObjectFunctionArg : public CQXAFunctionArg {
public:
    CQXAObjectFunctionArg(int index, int kind);
    ~CQXAObjectFunctionArg() override;

    std::vector<CString> m_names;
    QXAFunctionArgList m_children;
};

// Elements nested deeper than this end the reading.
constexpr int kMaxCallNesting = 256;

class CallFunctionParser : public GenericXMLParseHandler {
public:
    CallFunctionParser(CString& functionName, QXAFunctionArgList& arguments);
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    void EndElement(const std::u16string& name) override;

private:
    CString& m_functionName;
    QXAFunctionArgList& m_arguments;
    int m_depth = 0;
};

class CallFunctionArgumentParser : public AbstractSubParseHandler {
public:
    CallFunctionArgumentParser(QXAFunctionArgList& arguments, int nextIndex, std::u16string elementName);
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string& name) override { return name == m_elementName; }

private:
    QXAFunctionArgList& m_arguments;
    int m_nextIndex;
    std::u16string m_elementName;
};

class CallFunctionObjectParser : public AbstractSubParseHandler {
public:
    CallFunctionObjectParser(CQXAObjectFunctionArg& argument, std::u16string elementName);
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string& name) override { return name == m_elementName; }

private:
    CQXAObjectFunctionArg& m_argument;
    std::u16string m_elementName;
    int m_nextIndex = 0;
};

class CallFunctionContentParser : public AbstractSubParseHandler {
public:
    CallFunctionContentParser(QXAFunctionArgList& arguments, int index, int kind);
    AbstractSubParseHandler* StartElement(const std::u16string&, const xmlparser::Attributes&) override { return this; }
    bool EndElement(const std::u16string& name) override;
    void Characters(const std::u16string& text) override { m_text += text; }

private:
    QXAFunctionArgList& m_arguments;
    int m_index;
    int m_kind;
    std::u16string m_text;
};

// Reads the UTF-8 request into the name and the arguments (appended).
void ParseCallFunctionRequest(const char* request, CString& name, QXAFunctionArgList& arguments);
// Deletes every argument (nested ones too) and empties the list.
void DeleteFunctionArguments(QXAFunctionArgList& arguments);
