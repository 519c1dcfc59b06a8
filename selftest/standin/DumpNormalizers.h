// The dump normalisers of the dump comparison, for now: each reads its dump
// as XML (a dump that is no well-formed XML fails the parse) and writes the
// normalised copy unchanged. The real normalisers come with the dump suites.
#pragma once

#include "nubraunittesting/UnitTesting.h"
#include "revozodod/FileSupport.h"

#include "XMLParser/ParseHandler.h"
#include "ksadocmodel/messaging/src/Messages.h"

#include <string>

namespace KestoUnitTests {

class SwfDumpNormalizer : public revozodod::xml::AbstractParseHandler {
public:
    // The copy goes to `output`; `dumpName` names the dump in messages; the
    // player-target change is the one to apply to an expected dump.
    SwfDumpNormalizer(const revozodod::filesupport::File& output, std::string dumpName,
                      const nubraunittesting::TestContext& context,
                      const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message);
    // Writes the copy of the parsed file once its parse has ended well.
    void SetInput(const revozodod::filesupport::File& input) { m_input = input; }
    void EndDocument() override;

private:
    revozodod::filesupport::File m_output;
    revozodod::filesupport::File m_input;
    std::string m_dumpName;
};

class CppSwfDumpHandler : public SwfDumpNormalizer {
public:
    using SwfDumpNormalizer::SwfDumpNormalizer;
};

class JavaSwfDumpHandler : public SwfDumpNormalizer {
public:
    using SwfDumpNormalizer::SwfDumpNormalizer;
};

} // namespace KestoUnitTests
