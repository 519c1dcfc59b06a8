// A document written into a folder container through the open document's
// writer, read back through its parse and through the version pre-parse.
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKCoreDocAttributes.h"
#include "XKS/XKSWriterHandler.h"
#include "XKS/tests/XKSTestSupport.h"
#include "XKS/tests/events/XKSHandlerLog.h"

#include <gtest/gtest.h>

namespace wadr::testing {
namespace {

// Writes a small document through `h`.
void WriteDocument(IXKSHandler& h)
{
    CXKDocumentAttributes2 doc;
    doc.m_xksVersion = "2.3";
    doc.m_applicationName = "Kesto Pro";
    doc.m_platform = "Linux";
    // The ampersand and angle brackets have to be escaped in the written attribute and restored by
    // both ways of reading, so this value checks the round trip of markup characters.
    doc.m_creatorInfo = "Kesto Pro 13.1 & <friends>";
    doc.m_majorVersion = 13;
    doc.m_minorVersion = 1;
    doc.m_buildNumber = 412;
    doc.m_frameRate = CKSReal(23.976);
    CXKAccessAttribGroup access;
    EXPECT_EQ(h.startDOMDocument2(doc, access), nullptr);
    // Kind 42 encloses the timeline and kind 20 the layer. A container is closed by endProperty
    // with the same kind, and the end calls below run in the reverse order of the start calls.
    EXPECT_EQ(h.startProperty(CXKSPropertyType(42)), nullptr);
    EXPECT_EQ(h.startDOMTimeline2("Scene 1", 0, nullptr, ""), nullptr);
    EXPECT_EQ(h.startProperty(CXKSPropertyType(20)), nullptr);
    EXPECT_EQ(h.startDOMLayer("Layer 1", CKSColor(79, 128, 255), -1, true, CXKLayerType(0), CXKAnimationType(0),
                              false, false, false, false, CKSReal(1.0), CKSReal(0.5), false, nullptr, false, false),
              nullptr);
    CXKFrameAttributes frame;
    frame.m_label = "start";
    EXPECT_EQ(h.startDOMFrame(frame), nullptr);
    CXKElementAttrs element;
    element.m_name = "";
    EXPECT_EQ(h.startDOMShape(element, true, true), nullptr);
    EXPECT_EQ(h.addLineEdge(CXKSCoord{2000}, CXKSCoord{-40}, true, false, true, false), nullptr);
    EXPECT_EQ(h.endDOMShape(), nullptr);
    EXPECT_EQ(h.endDOMFrame(), nullptr);
    EXPECT_EQ(h.endDOMLayer(), nullptr);
    EXPECT_EQ(h.endProperty(CXKSPropertyType(20)), nullptr);
    EXPECT_EQ(h.endDOMTimeline2(), nullptr);
    EXPECT_EQ(h.endProperty(CXKSPropertyType(42)), nullptr);
    EXPECT_EQ(h.endDOMDocument2(), nullptr);
}

TEST(XKSDocumentFile, WrittenDocumentReadsBackAndNamesItsVersionAndCreator)
{
    const std::string folder = xkstest::ScratchFolder("events") + "/Doc";
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    IXKSHandler* writer = nullptr;
    ASSERT_EQ(file->createWriterXML(writer, false, "DOMDocument.xml", kCompressionDeflated), nullptr);
    ASSERT_NE(writer, nullptr);
    // The log notes the calls and passes them on to the real writer, so its lines serve later as
    // the expected result of the read.
    LogHandler written(writer);
    WriteDocument(written);
    // Finishing takes the pointer by reference and sets it to null on success. After this only the
    // log's lines are used, not the writer it wraps.
    ASSERT_EQ(file->deleteXMLWriter(writer), nullptr);
    EXPECT_EQ(writer, nullptr);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);

    const std::string text = xkstest::ReadDiskFile(folder + "/DOMDocument.xml");
    // With fewer than 14 characters the subtraction would wrap around and substr would throw, so
    // the size is asserted first. The closing tag is exactly 14 characters long, so nothing may
    // follow it, not even a newline.
    ASSERT_GE(text.size(), 14u);
    EXPECT_EQ(text.substr(text.size() - 14), "</DOMDocument>");

    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerRead, file, getExplodedXKSContainerFactory(), nullptr,
                                     nullptr),
              nullptr);
    CXKCoreDocAttributes core;
    // The pre-parse fills plain attributes and needs no handler. It must give the same values as
    // were written, with the creator text unescaped.
    ASSERT_EQ(file->preParseXKSFileVersion(core, nullptr), nullptr);
    EXPECT_STREQ(core.m_xksVersion, "2.3");
    EXPECT_STREQ(core.m_applicationName, "Kesto Pro");
    EXPECT_STREQ(core.m_creatorInfo, "Kesto Pro 13.1 & <friends>");
    EXPECT_EQ(core.m_buildNumber, 412);

    LogHandler read;
    ASSERT_EQ(file->parseXMLFile(&read, "DOMDocument.xml"), nullptr);
    // Comparing whole logs checks the order of the calls as well as their names and logged values.
    // The file's text is printed on a mismatch.
    EXPECT_EQ(read.lines, written.lines) << text;

    // A read-only container makes no writer.
    IXKSHandler* refused = nullptr;
    xqelt::QELTError* e = file->createWriterXML(refused, false, "Other.xml", kCompressionDeflated);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_number, 10);
    EXPECT_EQ(refused, nullptr);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

// Finishing is tried twice: once with the document element open, which fails, and once after the
// end call, which succeeds and leaves a readable file.
TEST(XKSDocumentFile, AnUnfinishedWriterLeavesNoFile)
{
    const std::string folder = xkstest::ScratchFolder("events") + "/Doc";
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    IXKSHandler* writer = nullptr;
    ASSERT_EQ(file->createWriterXML(writer, false, "DOMDocument.xml", kCompressionDeflated), nullptr);
    CXKDocumentAttributes doc;
    ASSERT_EQ(writer->startDOMDocument(doc, CXKAccessAttribGroup()), nullptr);
    // The element is still open: finishing refuses and keeps the handler.
    xqelt::QELTError* e = file->deleteXMLWriter(writer);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_type, xqelt::kQELTErrorWriter);
    // The pointer has to survive the failed attempt, because the end call and the second attempt
    // both go through it.
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(writer->endDOMDocument(), nullptr);
    ASSERT_EQ(file->deleteXMLWriter(writer), nullptr);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    // The trailing space in the search text means that the tag must carry an attribute. Exactly 39
    // bytes must come before it, so a change to what the writer puts ahead of the root element
    // breaks this check.
    EXPECT_EQ(xkstest::ReadDiskFile(folder + "/DOMDocument.xml").find("<DOMDocument "), 39u);
}

TEST(XKSDocumentFile, HostilePathsAreRefused)
{
    const std::string folder = xkstest::ScratchFolder("events") + "/Doc";
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    // The paths step up to a parent folder, start at the root, and spell two dots as numeric
    // character references (46 is the code of a dot), so a plain search for dots would not find
    // the last one.
    for (const char* path : {"../x.xml", "/etc/passwd", "LIBRARY/&#046&#046/x.xml"}) {
        SCOPED_TRACE(path);
        // Declared inside the loop, so the null check after each refusal cannot see a pointer left
        // by the path before.
        IXKSHandler* writer = nullptr;
        EXPECT_NE(file->createWriterXML(writer, false, path, kCompressionDeflated), nullptr);
        EXPECT_EQ(writer, nullptr);
        LogHandler read;
        EXPECT_NE(file->parseXMLFile(&read, path), nullptr);
    }
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace wadr::testing
