/*
 * Copies a parsed dump byte for byte to its output path when the parser calls EndDocument, after
 * SetInput has named the source.
 */
#include "selftest/standin/DumpNormalizers.h"

#include <filesystem>

namespace KestoUnitTests {

SwfDumpNormalizer::SwfDumpNormalizer(const revozodod::filesupport::File& output, std::string dumpName,
                                     const nubraunittesting::TestContext&,
                                     const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage&)
    : m_output(output), m_dumpName(std::move(dumpName))
{
}

void SwfDumpNormalizer::EndDocument()
{
    // The error_code form keeps a failed copy from throwing through the parser's callback.
    std::error_code error;
    std::filesystem::copy_file(revozodod::utility::UTF16to8(m_input.FullPath()),
                               revozodod::utility::UTF16to8(m_output.FullPath()),
                               std::filesystem::copy_options::overwrite_existing, error);
}

} // namespace KestoUnitTests
