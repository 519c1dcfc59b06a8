#include "selftest/harness/SwfDumpHandler.h"

#include "selftest/harness/KestoUnitTests.h"

#include "revozodod/XmlUtils.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace KestoUnitTests {

using revozodod::oUTF16StringStream;
using revozodod::utility::UTF16to8;

namespace {

const UTF16String kWhitespaceChars = u"\r\n\t ";
const UTF16String kCdataOpen = u"<![CDATA[";
const UTF16String kCdataClose = u"]]>";
const UTF16String kCommentOpen = u"<!--";
const UTF16String kCommentClose = u"-->";
const UTF16String kVersionAttrName = u"version";
const UTF16String kName = u"name";

// Plain unsigned decimal digits, at most 32 bits; 0 for anything else.
std::uint64_t ReadDecimal(const UTF16String& text)
{
    std::uint64_t value = 0;
    if (text.empty())
        return 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + std::uint64_t(c - u'0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return 0;
    }
    return value;
}

// "0x" then hexadecimal digits of either case, at most 32 bits; 0 for
// anything else.
std::uint64_t ReadHex(const UTF16String& text)
{
    if (text.size() < 3 || text[0] != u'0' || (text[1] != u'x' && text[1] != u'X'))
        return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char16_t c = text[i];
        unsigned digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = unsigned(c - u'0');
        else if (c >= u'a' && c <= u'f')
            digit = unsigned(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            digit = unsigned(c - u'A' + 10);
        else
            return 0;
        value = value * 16 + digit;
        if (value > std::numeric_limits<std::uint32_t>::max())
            return 0;
    }
    return value;
}

UTF16String Hex(std::uint64_t value)
{
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    UTF16String digits;
    do {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value);
    return u"0x" + digits;
}

UTF16String Decimal(std::uint64_t value)
{
    return revozodod::utility::AsciiToUTF16(std::to_string(value));
}

// A signed decimal "version" value; false for any other text.
bool ReadVersion(const UTF16String& text, long long& value)
{
    if (text.empty() || text.size() > 10)
        return false;
    std::size_t i = (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (i == text.size())
        return false;
    long long number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        number = number * 10 + (text[i] - u'0');
    }
    value = text[0] == u'-' ? -number : number;
    return true;
}

} // namespace

SwfDumpHandlerBase::AttrMap SwfDumpHandlerBase::ToAttrMap(const revozodod::xml::AttributeList& attributes)
{
    AttrMap map;
    for (const revozodod::xml::Attribute& attribute : attributes)
        map[attribute.qualifiedName] = attribute.value;
    return map;
}

void SwfDumpHandlerBase::FillAttrMap(AttrMap& map, std::vector<AttrMap::node_type>& spare,
                                     const revozodod::xml::AttributeList& attributes)
{
    while (!map.empty())
        spare.push_back(map.extract(map.begin()));
    for (const revozodod::xml::Attribute& attribute : attributes) {
        if (spare.empty()) {
            map[attribute.qualifiedName] = attribute.value;
            continue;
        }
        AttrMap::node_type node = std::move(spare.back());
        spare.pop_back();
        node.key() = attribute.qualifiedName;
        node.mapped() = attribute.value;
        auto placed = map.insert(std::move(node));
        if (!placed.inserted) {
            // A later attribute of the same name wins, as with map[name].
            placed.position->second = attribute.value;
            spare.push_back(std::move(placed.node));
        }
    }
}

bool SwfDumpHandlerBase::WriteUTF8InPieces(std::ostream& out, std::u16string_view text, std::size_t piece)
{
    UTF8String bytes;
    piece = std::max<std::size_t>(piece, 2);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + piece);
        // A high surrogate at the end of the piece goes with its pair.
        if (end < text.size() && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
            --end;
        revozodod::utility::UTF16to8(text.substr(at, end - at), bytes);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        at = end;
    }
    return out.good();
}

// ---------------------------------------------------------------------------
// The base

SwfDumpHandlerBase::SwfDumpHandlerBase(const revozodod::filesupport::File& outputFile, const UTF8String& fileName,
                                       const nubraunittesting::TestContext& context,
                                       const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message)
    : m_outputFile(outputFile), m_playerTargetMessage(message), m_fileName(fileName), m_testContext(context)
{
    m_streamStack.push_back(&m_rootStream);
}

SwfDumpHandlerBase::~SwfDumpHandlerBase() = default;

namespace {
// An empty text with room for about as many characters as the dump has
// bytes (markup and numbers are ASCII).
UTF16String Reserved(std::size_t characters)
{
    UTF16String text;
    text.reserve(characters);
    return text;
}
} // namespace

void SwfDumpHandlerBase::SetInputSizeHint(std::size_t bytes)
{
    m_inputSizeHint = bytes;
    if (m_rootStream.str().empty())
        m_rootStream.str(Reserved(bytes));
}

void SwfDumpHandlerBase::Fail(const std::string& check, const char* file, int line, const char* function) const
{
    if (m_testContext.IsVerbose())
        m_testContext.TraceOut() << FormatTestFailureMessage(check.c_str(), file, line, function) << u"\n";
    ThrowTestFailure(check.c_str(), file, line, function);
}

void SwfDumpHandlerBase::FailInvalidState(const char* file, int line, const char* function) const
{
    Fail("FALSE : Invalid state " + UTF16to8(m_state) + " encountered parsing file " + m_fileName, file, line,
         function);
}

void SwfDumpHandlerBase::CheckStack(const char* function) const
{
    if (m_streamStack.empty())
        Fail("!m_streamStack.empty() : " + m_fileName, __FILE__, __LINE__, function);
}

bool SwfDumpHandlerBase::IsWhitespace(const UTF16String& text)
{
    return text.find_first_not_of(kWhitespaceChars) == UTF16String::npos;
}

void SwfDumpHandlerBase::EnterState(const UTF16String& state)
{
    m_state = state;
    m_stateDepths.push_back(m_depth);
}

void SwfDumpHandlerBase::LeaveState(const UTF16String& state)
{
    m_state = state;
    m_stateDepths.pop_back();
}

void SwfDumpHandlerBase::StartElement(const std::u16string& name, const revozodod::xml::AttributeList& attributes)
{
    ++m_depth;
    FillAttrMap(m_attributes, m_spareNodes, attributes);
    OnStartElement(name, m_attributes);
}

void SwfDumpHandlerBase::StartElementWithNamespace(const std::u16string& qualifiedName, const std::u16string&,
                                                   const std::u16string&,
                                                   const revozodod::xml::AttributeList& attributes)
{
    StartElement(qualifiedName, attributes);
}

void SwfDumpHandlerBase::EndElement(const std::u16string& name)
{
    OnEndElement(name);
    --m_depth;
}

void SwfDumpHandlerBase::EndElementWithNamespace(const std::u16string& qualifiedName, const std::u16string&,
                                                 const std::u16string&)
{
    EndElement(qualifiedName);
}

void SwfDumpHandlerBase::OnStartElement(const UTF16String& name, const AttrMap& attributes)
{
    KS_DUMP_CHECK(!GetInCDATA());
    OutputStartElement(name, attributes);
}

void SwfDumpHandlerBase::OnEndElement(const UTF16String& name)
{
    KS_DUMP_CHECK(!GetInCDATA());
    OutputEndElement(name);
}

void SwfDumpHandlerBase::WritePendingStartTag()
{
    if (m_pendingStartTagName.empty())
        return;
    m_pendingStartTag += u'>';
    *m_streamStack.back() << m_pendingStartTag;
    m_pendingStartTagName.clear();
    m_pendingStartTag.clear();
}

void SwfDumpHandlerBase::WritePendingWhitespace()
{
    if (m_pendingWhitespace.empty())
        return;
    *m_streamStack.back() << m_pendingWhitespace;
    m_pendingWhitespace.clear();
}

void SwfDumpHandlerBase::OutputStartElementImpl(oUTF16StringStream& stream, const UTF16String& name,
                                                const AttrMap& attributes, bool isEmpty)
{
    stream << u"<" << name;
    for (const auto& [attrName, value] : attributes) {
        if (attrName.empty())
            continue;
        stream << u" " << attrName << u"=\"" << revozodod::xml::utils::EncodeReservedCharacters(value) << u"\"";
    }
    if (isEmpty)
        stream << u" /";
    stream << u">";
}

void SwfDumpHandlerBase::AppendEscaped(UTF16String& out, std::u16string_view text)
{
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t* entity = nullptr;
        switch (text[i]) {
        case u'&':
            entity = u"&amp;";
            break;
        case u'<':
            entity = u"&lt;";
            break;
        case u'>':
            entity = u"&gt;";
            break;
        case u'"':
            entity = u"&quot;";
            break;
        case u'\'':
            entity = u"&apos;";
            break;
        default:
            continue;
        }
        out.append(text.substr(run, i - run));
        out += entity;
        run = i + 1;
    }
    out.append(text.substr(run));
}

void SwfDumpHandlerBase::AppendStartTagOpen(UTF16String& out, const UTF16String& name, const AttrMap& attributes)
{
    out += u'<';
    out += name;
    for (const auto& [attrName, value] : attributes) {
        if (attrName.empty())
            continue;
        out += u' ';
        out += attrName;
        out += u"=\"";
        AppendEscaped(out, value);
        out += u'"';
    }
}

void SwfDumpHandlerBase::OutputStartElement(const UTF16String& name, const AttrMap& attributes)
{
    CheckStack(__func__);
    WritePendingStartTag();
    WritePendingWhitespace();
    // The tag is written out now, without its end: whether the element is
    // empty is known at its next event. Both strings keep their room.
    m_pendingStartTagName = name;
    AppendStartTagOpen(m_pendingStartTag, name, attributes);
}

void SwfDumpHandlerBase::OutputEndElement(const UTF16String& name)
{
    CheckStack(__func__);
    if (m_pendingStartTagName.empty()) {
        WritePendingWhitespace();
        *m_streamStack.back() << u"</" << name << u">";
        return;
    }
    KS_DUMP_CHECK(m_pendingStartTagName == name);
    m_pendingStartTag += u" />";
    *m_streamStack.back() << m_pendingStartTag;
    m_pendingStartTagName.clear();
    m_pendingStartTag.clear();
}

void SwfDumpHandlerBase::OutputCharacters(const UTF16String& text, bool flushWhitespace, bool encode)
{
    CheckStack(__func__);
    WritePendingStartTag();
    if (flushWhitespace)
        WritePendingWhitespace();
    if (encode) {
        m_escaped.clear();
        AppendEscaped(m_escaped, text);
        *m_streamStack.back() << m_escaped;
    } else
        *m_streamStack.back() << text;
}

void SwfDumpHandlerBase::OutputComment(const UTF16String& text)
{
    CheckStack(__func__);
    WritePendingStartTag();
    WritePendingWhitespace();
    UTF16String body = revozodod::xml::utils::EncodeReservedCharacters(text);
    // A comment may not end in "-" before its "-->".
    if (!body.empty() && body.back() == u'-')
        body += u' ';
    *m_streamStack.back() << kCommentOpen << body << kCommentClose;
}

void SwfDumpHandlerBase::PushOutputStream(oUTF16StringStream* stream)
{
    CheckStack(__func__);
    WritePendingStartTag();
    WritePendingWhitespace();
    m_streamStack.push_back(stream);
}

void SwfDumpHandlerBase::PopOutputStream()
{
    CheckStack(__func__);
    WritePendingStartTag();
    WritePendingWhitespace();
    m_streamStack.pop_back();
}

void SwfDumpHandlerBase::FlushPendingWhitespace()
{
    CheckStack(__func__);
    WritePendingStartTag();
    WritePendingWhitespace();
}

void SwfDumpHandlerBase::OutputMapOfTags(TagMap& tags)
{
    CheckStack(__func__);
    WritePendingStartTag();
    for (auto& entry : tags)
        *m_streamStack.back() << entry.second->str();
    tags.clear();
}

void SwfDumpHandlerBase::StartCDATA()
{
    m_inCDATA = true;
    OutputCharacters(kCdataOpen, true, false);
}

void SwfDumpHandlerBase::EndCDATA()
{
    m_inCDATA = false;
    OutputCharacters(kCdataClose, true, false);
}

void SwfDumpHandlerBase::Characters(const std::u16string& text)
{
    if (!IsWhitespace(text))
        OutputCharacters(text, true, !m_inCDATA);
    else if (!m_skipWhitespace)
        m_pendingWhitespace += text;
}

void SwfDumpHandlerBase::Comment(const std::u16string& text)
{
    KS_DUMP_CHECK(!GetInCDATA());
    OutputComment(text);
}

void SwfDumpHandlerBase::UpdateVersionAttr(AttrMap& attributes) const
{
    if (m_playerTargetMessage.oldVersion < 0 || m_playerTargetMessage.newVersion < 0)
        return;
    const auto found = attributes.find(kVersionAttrName);
    if (found == attributes.end())
        return;
    long long value = 0;
    if (ReadVersion(found->second, value) && value == m_playerTargetMessage.oldVersion)
        found->second = Decimal(std::uint64_t(m_playerTargetMessage.newVersion));
}

const UTF16String& SwfDumpHandlerBase::GetAttr(const UTF16String& elementName, const AttrMap& attributes,
                                               const UTF16String& attrName, bool required) const
{
    const auto found = attributes.find(attrName);
    if (found != attributes.end())
        return found->second;
    if (required)
        Fail("FALSE : Saw " + UTF16to8(elementName) + " with no attribute " + UTF16to8(attrName) + " in file " +
                 m_fileName,
             __FILE__, __LINE__, __func__);
    return m_emptyString;
}

void SwfDumpHandlerBase::EndDocument()
{
    KS_DUMP_CHECK(m_pendingStartTagName.empty());
    const std::string path = UTF16to8(m_outputFile.FullPath());
    {
        // In pieces: no second copy of the whole text.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const bool written = WriteUTF8InPieces(out, m_rootStream.str(), std::size_t(1) << 20);
        out.flush();
        KS_DUMP_CHECK_MSG(written && out.good(), "cannot write " + path);
    }
}

// ---------------------------------------------------------------------------
// The built-in dumper's dumps

namespace {
const UTF16String kSwfFile = u"swfFile";
const UTF16String kTagFileAttributes = u"tagFileAttributes";
const UTF16String kTagMetadata = u"tagMetadata";
const UTF16String kTagDoABC2 = u"tagDoABC2";
const UTF16String kFileOffset = u"fileOffset";
const UTF16String kHasMetadata = u"hasMetadata";
const UTF16String kSize = u"size";
const UTF16String kLocation = u"location";
const UTF16String kZero = u"0";
} // namespace

CppSwfDumpHandler::~CppSwfDumpHandler() = default;

void CppSwfDumpHandler::AddSizeToOffsetAdjustment(const AttrMap& attrs)
{
    const auto sizeIter = attrs.find(kSize);
    KS_DUMP_CHECK(sizeIter != attrs.end());
    const std::uint64_t sizeValue = ReadDecimal(sizeIter->second);
    KS_DUMP_CHECK(sizeValue);
    m_offsetAdjustment += sizeValue;
}

void CppSwfDumpHandler::OutputStartElementWithOffsetAdjAppliedToAttr(const UTF16String& name, const AttrMap& attrs,
                                                                     const UTF16String& attrName, bool hexadecimal)
{
    const auto attrIter = attrs.find(attrName);
    KS_DUMP_CHECK(attrIter != attrs.end());
    std::uint64_t value = hexadecimal ? ReadHex(attrIter->second) : ReadDecimal(attrIter->second);
    KS_DUMP_CHECK(value);
    KS_DUMP_CHECK(value >= m_offsetAdjustment);
    value -= m_offsetAdjustment;
    AttrMap changed = attrs;
    changed[attrName] = hexadecimal ? Hex(value) : Decimal(value);
    OutputStartElement(name, changed);
}

void CppSwfDumpHandler::OnStartElement(const UTF16String& name, const AttrMap& attributes)
{
    KS_DUMP_CHECK(!GetInCDATA());
    m_skipWhitespace = false;
    if (m_state.empty()) {
        if (name != kSwfFile) {
            // Not a dump of the built-in dumper: written as it stands.
            OutputStartElement(name, attributes);
            return;
        }
        EnterState(kSwfFile);
        m_swfFileAttrs = attributes;
        UpdateVersionAttr(m_swfFileAttrs);
        m_swfFileStream = std::make_unique<oUTF16StringStream>(Reserved(m_inputSizeHint));
        PushOutputStream(m_swfFileStream.get());
        KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 2, m_fileName);
        return;
    }
    if (m_state == kTagMetadata)
        return;
    if (m_state != kSwfFile)
        FailInvalidState(__FILE__, __LINE__, __func__);
    if (name == kTagDoABC2) {
        EnterState(kTagDoABC2);
        const UTF16String key = GetAttr(name, attributes, kName, false);
        auto stream = std::make_unique<oUTF16StringStream>();
        oUTF16StringStream* buffer = stream.get();
        m_doABC2Streams.emplace(key, std::move(stream));
        PushOutputStream(buffer);
        KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 3, m_fileName);
        AttrMap sizeless = attributes;
        sizeless[kSize] = m_emptyString;
        OutputStartElement(name, sizeless);
        AddSizeToOffsetAdjustment(attributes);
    } else if (name == kTagFileAttributes) {
        AttrMap flagged = attributes;
        flagged[kHasMetadata] = kZero;
        OutputStartElement(name, flagged);
    } else if (name == kTagMetadata) {
        EnterState(kTagMetadata);
        m_offsetAdjustment += 6;
        AddSizeToOffsetAdjustment(attributes);
    } else if (name == kFileOffset) {
        EnterState(kFileOffset);
        OutputStartElementWithOffsetAdjAppliedToAttr(name, attributes, kLocation, true);
    } else {
        OutputMapOfTags(m_doABC2Streams);
        OutputStartElement(name, attributes);
    }
}

void CppSwfDumpHandler::OnEndElement(const UTF16String& name)
{
    KS_DUMP_CHECK(!GetInCDATA());
    const bool closes = ClosesState();
    if (m_state.empty()) {
        OutputEndElement(name);
    } else if (m_state == kSwfFile) {
        if (closes) {
            LeaveState(m_emptyString);
            // Bytecode tags still held at the end of the movie are written.
            if (!m_doABC2Streams.empty())
                OutputMapOfTags(m_doABC2Streams);
            FlushPendingWhitespace();
            PopOutputStream();
            KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 1, m_fileName);
            KS_DUMP_CHECK(m_swfFileStream);
            OutputStartElementWithOffsetAdjAppliedToAttr(kSwfFile, m_swfFileAttrs, kSize, false);
            OutputCharacters(m_swfFileStream->str(), false, false);
            m_swfFileStream.reset();
        }
        OutputEndElement(name);
    } else if (m_state == kTagMetadata) {
        if (closes) {
            m_skipWhitespace = true;
            LeaveState(kSwfFile);
        }
    } else if (m_state == kTagDoABC2) {
        OutputEndElement(name);
        if (closes) {
            LeaveState(kSwfFile);
            PopOutputStream();
            KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 2, m_fileName);
        }
    } else if (m_state == kFileOffset) {
        OutputEndElement(name);
        if (closes)
            LeaveState(kSwfFile);
    } else {
        FailInvalidState(__FILE__, __LINE__, __func__);
    }
}

void CppSwfDumpHandler::Characters(const std::u16string& text)
{
    if (m_state == kTagMetadata)
        return;
    if (IsWhitespace(text)) {
        if (!m_skipWhitespace)
            m_pendingWhitespace += text;
        return;
    }
    if (m_state.empty() || m_state == kSwfFile || m_state == kTagDoABC2)
        OutputCharacters(text, true, !GetInCDATA());
    else
        FailInvalidState(__FILE__, __LINE__, __func__);
}

void CppSwfDumpHandler::Comment(const std::u16string& text)
{
    KS_DUMP_CHECK(!GetInCDATA());
    // Comments outside the movie (the banner) and inside the dropped
    // metadata go.
    if (m_state.empty() || m_state == kTagMetadata)
        return;
    OutputComment(text);
}

// ---------------------------------------------------------------------------
// The hosted compiler's dumps

namespace {
const UTF16String kSwf = u"swf";
const UTF16String kFileAttributes = u"FileAttributes";
const UTF16String kMetadata = u"Metadata";
const UTF16String kDoABC2 = u"DoABC2";
const UTF16String kBinaryProgramNode = u"BinaryProgramNode";
const UTF16String kBinaryClassDefNode = u"BinaryClassDefNode";
const UTF16String kBinaryInterfaceDefinitionNode = u"BinaryInterfaceDefinitionNode";
const UTF16String kStatementListNode = u"StatementListNode";
const UTF16String kItems = u"items";
const UTF16String kNamespaceDefinitionNode = u"NamespaceDefinitionNode";
const UTF16String kVariableDefinitionNode = u"VariableDefinitionNode";
const UTF16String kBinaryFunctionDefinitionNode = u"BinaryFunctionDefinitionNode";
const UTF16String kMetaDataNode = u"MetaDataNode";
const UTF16String kIdentifierNode = u"IdentifierNode";
const UTF16String kQualifiedIdentifierNode = u"QualifiedIdentifierNode";
const UTF16String kFalse = u"false";
const UTF16String kFramecount = u"framecount";
const UTF16String kLength = u"length";

bool IsItem(const UTF16String& name)
{
    return name == kNamespaceDefinitionNode || name == kVariableDefinitionNode ||
           name == kBinaryFunctionDefinitionNode || name == kMetaDataNode;
}

bool IsDefinition(const UTF16String& name)
{
    return name == kBinaryClassDefNode || name == kBinaryInterfaceDefinitionNode;
}
} // namespace

JavaSwfDumpHandler::~JavaSwfDumpHandler() = default;

void JavaSwfDumpHandler::NewCurrentStatement()
{
    m_currentStatementStream = std::make_unique<oUTF16StringStream>();
    PushOutputStream(m_currentStatementStream.get());
    KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 4, m_fileName);
}

// The item's buffer stays on the stack; the map owns it from now on.
void JavaSwfDumpHandler::KeyCurrentStatement(const UTF16String& key)
{
    if (m_currentStatementStream)
        m_statementStreams.emplace(key, std::move(m_currentStatementStream));
}

void JavaSwfDumpHandler::StartItem(const UTF16String& name, const AttrMap& attributes)
{
    EnterState(name);
    OutputStartElement(name, attributes);
    // A metadata item that names itself is keyed by that name.
    if (name == kMetaDataNode) {
        const UTF16String& own = GetAttr(name, attributes, kName, false);
        if (!own.empty())
            KeyCurrentStatement(own);
    }
}

void JavaSwfDumpHandler::OnStartElement(const UTF16String& name, const AttrMap& attributes)
{
    KS_DUMP_CHECK(!GetInCDATA());
    m_skipWhitespace = false;
    if (m_state.empty()) {
        if (name == kSwf)
            EnterState(kSwf);
        AttrMap updated = attributes;
        UpdateVersionAttr(updated);
        OutputStartElement(name, updated);
    } else if (m_state == kSwf) {
        if (name == kDoABC2) {
            EnterState(kDoABC2);
            const UTF16String key = GetAttr(name, attributes, kName, false);
            auto stream = std::make_unique<oUTF16StringStream>();
            oUTF16StringStream* buffer = stream.get();
            m_doABC2Streams.emplace(key, std::move(stream));
            PushOutputStream(buffer);
            KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 2, m_fileName);
            OutputStartElement(name, attributes);
        } else if (name == kFileAttributes) {
            AttrMap flagged = attributes;
            flagged[kHasMetadata] = kFalse;
            OutputStartElement(name, flagged);
        } else if (name == kMetadata) {
            EnterState(kMetadata);
        } else {
            OutputMapOfTags(m_doABC2Streams);
            OutputStartElement(name, attributes);
        }
    } else if (m_state == kMetadata) {
        return;
    } else if (m_state == kDoABC2) {
        if (name == kBinaryProgramNode)
            EnterState(kBinaryProgramNode);
        OutputStartElement(name, attributes);
    } else if (m_state == kBinaryProgramNode) {
        if (IsDefinition(name)) {
            EnterState(name);
            const UTF16String key = GetAttr(name, attributes, kName, true);
            auto stream = std::make_unique<oUTF16StringStream>();
            oUTF16StringStream* buffer = stream.get();
            m_classStreams.emplace(key, std::move(stream));
            PushOutputStream(buffer);
            KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 3, m_fileName);
            OutputStartElement(name, attributes);
        } else if (name == kStatementListNode) {
            EnterState(kStatementListNode);
            KS_DUMP_CHECK(!m_statementListStream);
            m_statementListStream = std::make_unique<oUTF16StringStream>();
            PushOutputStream(m_statementListStream.get());
            KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 3, m_fileName);
            OutputStartElement(name, attributes);
        } else {
            Fail("FALSE : Saw unexpected tag " + UTF16to8(name) + " within BinaryProgramNode tag in file " +
                     m_fileName,
                 __FILE__, __LINE__, __func__);
        }
    } else if (IsDefinition(m_state)) {
        OutputStartElement(name, attributes);
    } else if (m_state == kStatementListNode) {
        OutputStartElement(name, attributes);
        if (name == kItems) {
            EnterState(kItems);
            NewCurrentStatement();
        }
    } else if (m_state == kItems) {
        if (!IsItem(name))
            Fail("FALSE : Saw unexpected tag " + UTF16to8(name) + " within items tag in file " + m_fileName,
                 __FILE__, __LINE__, __func__);
        StartItem(name, attributes);
    } else if (IsItem(m_state)) {
        OutputStartElement(name, attributes);
        // The item's first identifier gives its key.
        if ((name == kIdentifierNode || name == kQualifiedIdentifierNode) && m_currentStatementStream)
            KeyCurrentStatement(GetAttr(name, attributes, kName, true));
    } else {
        FailInvalidState(__FILE__, __LINE__, __func__);
    }
}

void JavaSwfDumpHandler::OnEndElement(const UTF16String& name)
{
    KS_DUMP_CHECK(!GetInCDATA());
    const bool closes = ClosesState();
    if (m_state.empty()) {
        OutputEndElement(name);
    } else if (m_state == kSwf) {
        if (closes) {
            // Bytecode tags still held at the end of the movie are written.
            if (!m_doABC2Streams.empty())
                OutputMapOfTags(m_doABC2Streams);
            LeaveState(m_emptyString);
        }
        OutputEndElement(name);
    } else if (m_state == kMetadata) {
        if (closes) {
            m_skipWhitespace = true;
            LeaveState(kSwf);
        }
    } else if (m_state == kDoABC2) {
        OutputEndElement(name);
        if (closes) {
            LeaveState(kSwf);
            PopOutputStream();
            KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 1, m_fileName);
        }
    } else if (m_state == kBinaryProgramNode) {
        if (closes) {
            if (m_statementListStream) {
                OutputCharacters(m_statementListStream->str(), false, false);
                m_statementListStream.reset();
            }
            OutputMapOfTags(m_classStreams);
            OutputEndElement(name);
            LeaveState(kDoABC2);
        } else {
            OutputEndElement(name);
        }
    } else if (IsDefinition(m_state) || m_state == kStatementListNode) {
        OutputEndElement(name);
        if (closes) {
            LeaveState(kBinaryProgramNode);
            PopOutputStream();
            KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 2, m_fileName);
        }
    } else if (m_state == kItems) {
        if (closes) {
            PopOutputStream();
            KS_DUMP_CHECK_MSG(OutputStreamStackSize() == 3, m_fileName);
            OutputMapOfTags(m_statementStreams);
            if (m_currentStatementStream) {
                OutputCharacters(m_currentStatementStream->str(), false, false);
                m_currentStatementStream.reset();
            }
            OutputEndElement(name);
            LeaveState(kStatementListNode);
        } else {
            OutputEndElement(name);
        }
    } else if (IsItem(m_state)) {
        OutputEndElement(name);
        if (closes) {
            LeaveState(kItems);
            PopOutputStream();
            KS_DUMP_CHECK(!m_currentStatementStream);
            NewCurrentStatement();
        }
    } else {
        FailInvalidState(__FILE__, __LINE__, __func__);
    }
}

void JavaSwfDumpHandler::Characters(const std::u16string& text)
{
    if (m_state == kMetadata)
        return;
    if (IsWhitespace(text)) {
        if (!m_skipWhitespace)
            m_pendingWhitespace += text;
        return;
    }
    OutputCharacters(text, true, !GetInCDATA());
}

void JavaSwfDumpHandler::Comment(const std::u16string& text)
{
    KS_DUMP_CHECK(!GetInCDATA());
    if (m_state.empty() || m_state == kMetadata)
        return;
    const std::size_t framecount = text.find(kFramecount);
    if (framecount != UTF16String::npos) {
        const std::size_t length = text.find(kLength, framecount + kFramecount.size());
        if (length != UTF16String::npos) {
            OutputComment(text.substr(0, length));
            return;
        }
    }
    OutputComment(text);
}

} // namespace KestoUnitTests
