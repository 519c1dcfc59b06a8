// The dump normalisers: a movie dump in XML form is read by the XML parser
// and written again as its ".fixed.xml" copy in one predictable form, so
// that an expected dump and a fresh one compare line by line.
//
// SwfDumpHandlerBase is the writing machinery: start tags are held until it
// is known whether the element has content (an element without content is
// one empty-element tag), attributes come out sorted by name, white space
// between markup is held so that it can be dropped or moved, and output
// goes to the top of a stack of in-memory buffers so that parts of the
// document can be collected apart and written later in sorted order. The
// copy is written in one piece when the document ends; a failed check
// throws the test failure out of the parse and writes nothing.
//
// CppSwfDumpHandler normalises the built-in dumper's dumps (root
// "swfFile"), JavaSwfDumpHandler those of the hosted compiler (root "swf").
#pragma once

#include "nubraunittesting/UnitTesting.h"
#include "revozodod/FileSupport.h"
#include "revozodod/Streams.h"

#include "XMLParser/ParseHandler.h"
#include "ksadocmodel/messaging/src/Messages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace KestoUnitTests {

using revozodod::UTF16String;
using revozodod::UTF8String;

class SwfDumpHandlerBase : public revozodod::xml::AbstractParseHandler {
public:
    using AttrMap = std::map<UTF16String, UTF16String>;
    // Buffers of sibling elements under their sort keys; elements of one
    // key keep their input order.
    using TagMap = std::multimap<UTF16String, std::unique_ptr<revozodod::oUTF16StringStream>>;

    SwfDumpHandlerBase(const revozodod::filesupport::File& outputFile, const UTF8String& fileName,
                       const nubraunittesting::TestContext& context,
                       const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message);
    ~SwfDumpHandlerBase() override;

    // The parser's events. Both element forms arrive here: a namespace-aware
    // parser's qualified names are taken as the element names.
    void StartElement(const std::u16string& name, const revozodod::xml::AttributeList& attributes) final;
    void StartElementWithNamespace(const std::u16string& qualifiedName, const std::u16string& uri,
                                   const std::u16string& localName,
                                   const revozodod::xml::AttributeList& attributes) final;
    void EndElement(const std::u16string& name) final;
    void EndElementWithNamespace(const std::u16string& qualifiedName, const std::u16string& uri,
                                 const std::u16string& localName) final;
    void StartCDATA() override;
    void EndCDATA() override;
    void Characters(const std::u16string& text) override;
    void Comment(const std::u16string& text) override;
    void EndDocument() override;

    // An element's start and end; the base writes them unchanged.
    virtual void OnStartElement(const UTF16String& name, const AttrMap& attributes);
    virtual void OnEndElement(const UTF16String& name);

    // The size of the dump in bytes, before the parse: the output buffers
    // that take the whole document are made that large at once.
    virtual void SetInputSizeHint(std::size_t bytes);

    // "<name a="1" b="2"" then " />" when empty, then ">"; attributes in
    // ascending order of their names, values escaped.
    static void OutputStartElementImpl(revozodod::oUTF16StringStream& stream, const UTF16String& name,
                                       const AttrMap& attributes, bool isEmpty);
    // What the normaliser writes on its way: the text with the five
    // reserved characters as entities, and "<name a="1" b="2"" (the start
    // tag of OutputStartElementImpl without its end), appended to `out`.
    // OutputStartElementImpl, which builds each escaped value apart, is the
    // reference the tests hold these to.
    static void AppendEscaped(UTF16String& out, std::u16string_view text);
    static void AppendStartTagOpen(UTF16String& out, const UTF16String& name, const AttrMap& attributes);
    // The parser's attributes as a map: ToAttrMap makes a new one (the
    // reference); FillAttrMap refills `map` through the nodes of its last
    // content and of `spare`, which keeps the nodes left over.
    static AttrMap ToAttrMap(const revozodod::xml::AttributeList& attributes);
    static void FillAttrMap(AttrMap& map, std::vector<AttrMap::node_type>& spare,
                            const revozodod::xml::AttributeList& attributes);
    // The text as UTF-8, converted and written `piece` characters at a time
    // (a surrogate pair is never split); false when the stream failed.
    static bool WriteUTF8InPieces(std::ostream& out, std::u16string_view text, std::size_t piece);
    // The movie's "version" changed from the message's old player version to
    // its new one; nothing changes unless both are known.
    void UpdateVersionAttr(AttrMap& attributes) const;

protected:
    void OutputStartElement(const UTF16String& name, const AttrMap& attributes);
    void OutputEndElement(const UTF16String& name);
    void OutputCharacters(const UTF16String& text, bool flushWhitespace, bool encode);
    void OutputComment(const UTF16String& text);
    // The stream stays the caller's.
    void PushOutputStream(revozodod::oUTF16StringStream* stream);
    void PopOutputStream();
    void FlushPendingWhitespace();
    // Writes every buffer in key order, then empties the map.
    void OutputMapOfTags(TagMap& tags);
    const UTF16String& GetAttr(const UTF16String& elementName, const AttrMap& attributes,
                               const UTF16String& attrName, bool required) const;
    bool GetInCDATA() const { return m_inCDATA; }
    std::size_t OutputStreamStackSize() const { return m_streamStack.size(); }
    static bool IsWhitespace(const UTF16String& text);

    // Element depth: the element being started or ended is at m_depth.
    // A special element pushes its depth when it opens; ClosesState tells
    // whether the element ending now is that element.
    void EnterState(const UTF16String& state);
    bool ClosesState() const { return !m_stateDepths.empty() && m_stateDepths.back() == m_depth; }
    void LeaveState(const UTF16String& state);

    // Traces the failure when the context is verbose, then throws it.
    [[noreturn]] void Fail(const std::string& check, const char* file, int line, const char* function) const;
    [[noreturn]] void FailInvalidState(const char* file, int line, const char* function) const;

    revozodod::filesupport::File m_outputFile;
    revozodod::oUTF16StringStream m_rootStream;
    UTF16String m_pendingWhitespace;
    std::vector<revozodod::oUTF16StringStream*> m_streamStack;
    UTF16String m_pendingStartTagName;
    UTF16String m_pendingStartTag; // the held start tag without its end
    UTF16String m_escaped;         // room for escaped text
    ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage m_playerTargetMessage;
    bool m_inCDATA = false;
    UTF8String m_fileName;
    const nubraunittesting::TestContext& m_testContext;
    UTF16String m_state;
    bool m_skipWhitespace = false;
    const UTF16String m_emptyString;
    int m_depth = 0;
    std::vector<int> m_stateDepths;
    std::size_t m_inputSizeHint = 0;
    AttrMap m_attributes;                        // the element's, refilled
    std::vector<AttrMap::node_type> m_spareNodes; // for the next element's

private:
    void WritePendingStartTag();
    void WritePendingWhitespace();
    void CheckStack(const char* function) const;
};

#define KS_DUMP_CHECK(condition)                                                                             \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            Fail(#condition, __FILE__, __LINE__, __func__);                                                  \
    } while (0)

#define KS_DUMP_CHECK_MSG(condition, explanation)                                                            \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            Fail(std::string(#condition) + " : " + (explanation), __FILE__, __LINE__, __func__);             \
    } while (0)

class CppSwfDumpHandler : public SwfDumpHandlerBase {
public:
    using SwfDumpHandlerBase::SwfDumpHandlerBase;
    ~CppSwfDumpHandler() override;

    void OnStartElement(const UTF16String& name, const AttrMap& attributes) override;
    void OnEndElement(const UTF16String& name) override;
    void Characters(const std::u16string& text) override;
    void Comment(const std::u16string& text) override;

private:
    void AddSizeToOffsetAdjustment(const AttrMap& attributes);
    void OutputStartElementWithOffsetAdjAppliedToAttr(const UTF16String& name, const AttrMap& attributes,
                                                      const UTF16String& attrName, bool hexadecimal);

    std::uint64_t m_offsetAdjustment = 0;
    std::unique_ptr<revozodod::oUTF16StringStream> m_swfFileStream;
    AttrMap m_swfFileAttrs;
    TagMap m_doABC2Streams;
};

class JavaSwfDumpHandler : public SwfDumpHandlerBase {
public:
    using SwfDumpHandlerBase::SwfDumpHandlerBase;
    ~JavaSwfDumpHandler() override;

    void OnStartElement(const UTF16String& name, const AttrMap& attributes) override;
    void OnEndElement(const UTF16String& name) override;
    void Characters(const std::u16string& text) override;
    void Comment(const std::u16string& text) override;

private:
    void StartItem(const UTF16String& name, const AttrMap& attributes);
    void KeyCurrentStatement(const UTF16String& key);
    void NewCurrentStatement();

    std::unique_ptr<revozodod::oUTF16StringStream> m_statementListStream;
    std::unique_ptr<revozodod::oUTF16StringStream> m_currentStatementStream;
    TagMap m_doABC2Streams;
    TagMap m_classStreams;
    TagMap m_statementStreams;
};

// Normalises `dump` into `fixed`; true when the parse ended well. A failed
// check of the normaliser leaves the call as that test failure.
template <class Handler>
bool NormalizeSwfDump(const revozodod::filesupport::File& dump, const revozodod::filesupport::File& fixed,
                      const nubraunittesting::TestContext& context,
                      const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message)
{
    auto handler = std::make_unique<Handler>(fixed, revozodod::utility::UTF16to8(dump.GetName()), context, message);
    handler->SetInputSizeHint(static_cast<std::size_t>(dump.Size()));
    std::unique_ptr<revozodod::xml::AbstractDocParser> parser = revozodod::xml::GetParser(std::move(handler));
    return parser && parser->ParseDocument(dump.FullPath()) == revozodod::xml::kParseOK;
}

} // namespace KestoUnitTests
