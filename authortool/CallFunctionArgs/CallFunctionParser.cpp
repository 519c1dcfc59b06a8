#include "CallFunctionArgs/CallFunctionParser.h"

#include "revozodod/UTF.h"

#include <charconv>
#include <cstring>

namespace {

// Reading stops here: nesting past the limit.
struct NestedTooDeep {};

double NumberOf(const std::u16string& text)
{
    std::string digits;
    for (char16_t c : text) {
        if (c > 0x7F)
            return 0;
        digits += static_cast<char>(c);
    }
    const auto first = digits.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return 0;
    const auto last = digits.find_last_not_of(" \t\r\n");
    const char* begin = digits.data() + first;
    const char* end = digits.data() + last + 1;
    if (*begin == '+')
        ++begin;
    double value = 0;
    std::from_chars(begin, end, value);
    return value;
}

} // namespace

CQXAFunctionArg::CQXAFunctionArg(int index, int kind, const char16_t* text)
    : m_index(index), m_kind(kind), m_text(text ? text : u"")
{
    if (kind == kNumber)
        m_number = NumberOf(m_text.Str());
}

CQXAObjectFunctionArg::CQXAObjectFunctionArg(int index, int kind) : CQXAFunctionArg(index, kind, u"") {}

CQXAObjectFunctionArg::~CQXAObjectFunctionArg()
{
    DeleteFunctionArguments(m_children);
}

CallFunctionParser::CallFunctionParser(CString& functionName, QXAFunctionArgList& arguments)
    : m_functionName(functionName), m_arguments(arguments)
{
}

void CallFunctionParser::StartElement(const std::u16string& name, const xmlparser::Attributes& attrs)
{
    if (++m_depth > kMaxCallNesting)
        throw NestedTooDeep{};
    if (GetCurrentHandler()) {
        GenericXMLParseHandler::StartElement(name, attrs);
        return;
    }
    if (name == u"invoke")
        m_functionName = CString(xmlparser::GetStringAttribute(attrs, u"name", u""));
    else if (name == u"arguments")
        SetCurrentHandler(new CallFunctionArgumentParser(m_arguments, 0, u"arguments"));
}

void CallFunctionParser::EndElement(const std::u16string& name)
{
    --m_depth;
    GenericXMLParseHandler::EndElement(name);
}

CallFunctionArgumentParser::CallFunctionArgumentParser(QXAFunctionArgList& arguments, int nextIndex,
                                                       std::u16string elementName)
    : m_arguments(arguments), m_nextIndex(nextIndex), m_elementName(std::move(elementName))
{
}

AbstractSubParseHandler* CallFunctionArgumentParser::StartElement(const std::u16string& name,
                                                                   const xmlparser::Attributes&)
{
    const int index = m_nextIndex++;
    if (name == u"string" || name == u"number")
        return new CallFunctionContentParser(m_arguments, index,
                                             name == u"string" ? CQXAFunctionArg::kString : CQXAFunctionArg::kNumber);
    if (name == u"true" || name == u"false") {
        auto* argument = new CQXAFunctionArg(index, CQXAFunctionArg::kOther, name.c_str());
        argument->m_flag = name == u"true";
        m_arguments.push_back(argument);
        return this;
    }
    if (name == u"object" || name == u"array") {
        auto* argument =
            new CQXAObjectFunctionArg(index, name == u"object" ? CQXAFunctionArg::kObject : CQXAFunctionArg::kArray);
        m_arguments.push_back(argument);
        return new CallFunctionObjectParser(*argument, name);
    }
    m_arguments.push_back(new CQXAFunctionArg(index, CQXAFunctionArg::kOther, u""));
    return this;
}

CallFunctionObjectParser::CallFunctionObjectParser(CQXAObjectFunctionArg& argument, std::u16string elementName)
    : m_argument(argument), m_elementName(std::move(elementName))
{
}

AbstractSubParseHandler* CallFunctionObjectParser::StartElement(const std::u16string& name,
                                                                 const xmlparser::Attributes& attrs)
{
    auto id = attrs.find(u"id");
    m_argument.m_names.push_back(id == attrs.end() ? CString() : CString(id->second));
    return new CallFunctionArgumentParser(m_argument.m_children, m_nextIndex++, name);
}

CallFunctionContentParser::CallFunctionContentParser(QXAFunctionArgList& arguments, int index, int kind)
    : m_arguments(arguments), m_index(index), m_kind(kind)
{
}

bool CallFunctionContentParser::EndElement(const std::u16string&)
{
    m_arguments.push_back(new CQXAFunctionArg(m_index, m_kind, m_text.c_str()));
    return true;
}

void ParseCallFunctionRequest(const char* request, CString& name, QXAFunctionArgList& arguments)
{
    if (!request)
        return;
    CallFunctionParser parser(name, arguments);
    try {
        xmlparser::ParseXMLBuffer(request, std::strlen(request), parser);
    } catch (const NestedTooDeep&) {
        // What was read goes out.
    }
}

void DeleteFunctionArguments(QXAFunctionArgList& arguments)
{
    for (CQXAFunctionArg* argument : arguments)
        delete argument;
    arguments.clear();
}
