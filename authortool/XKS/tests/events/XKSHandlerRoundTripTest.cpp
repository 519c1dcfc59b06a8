// Every operation of the vocabulary, written through the writer handler and
// the library's XML and read back through the reader table, reaches the
// reading handler as the same call with the same values.
#include "XKS/XKSReaderInterface.h"
#include "XKS/XKSWriterHandler.h"
#include "XKS/tests/events/XKSHandlerLog.h"
#include "XKS/tests/events/XKSOpCalls.h"
#include "wadrel/WadrelEventIO.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace wadr::testing {
namespace {

// Checks that calls survive the trip through XML: operations from AllOps() go into a writer
// handler, the text comes out of the XML writer, and ParseXml replays it into a LogHandler. Both
// ends are compared as logged lines, which stay valid after the argument values are gone. The
// fixture initializes the writer handler before each test, as both tests construct one.
class XKSHandlerRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZXKSWriterHandler::initialize(), 0); }
};

TEST_F(XKSHandlerRoundTrip, EveryOperationReachesTheReaderWithItsValues)
{
    const std::vector<OpEntry> ops = AllOps();
    auto find = [&](const std::string& name) -> const OpEntry* {
        for (const OpEntry& e : ops) {
            if (e.name == name) {
                return &e;
            }
        }
        return nullptr;
    };
    int checked = 0;
    for (const OpEntry& op : ops) {
        const std::string& name = op.name;
        // End operations run together with their start below, and startProperty already wraps each
        // call, so neither is tried alone.
        if (name == "handleError" || name == "preserveParser" || name == "setExportProperty" ||
            name == "getExportProperty" || name == "startProperty" || name.rfind("end", 0) == 0) {
            continue;
        }
        for (int seed = 0; seed < 3; ++seed) {
            SCOPED_TRACE(name + " seed " + std::to_string(seed));
            void* w = wadrel::events::NewXmlWriter();
            std::string text;
            LogHandler written;
            {
                ZXKSWriterHandler writer(nullptr, w);
                // The tee logs a call and then passes it to the writer, so its lines are what the
                // writer was asked to write.
                LogHandler tee(&writer);
                tee.startProperty(CXKSPropertyType(77));
                op.call(tee, seed);
                if (IsStart(name)) {
                    const OpEntry* end = find(EndOf(name));
                    ASSERT_NE(end, nullptr) << EndOf(name);
                    end->call(tee, seed);
                }
                tee.endProperty(CXKSPropertyType(77));
                text = wadrel::events::XmlWriterText(w);
                // Copied out because the tee ends with this scope, while the comparison comes
                // after parsing.
                written.lines = tee.lines;
            }
            LogHandler read;
            xqelt::QELTError* e = wadrel::events::ParseXml(text.data(), text.size(), GetZXKS_READER_Interface(), &read,
                                                          "test.xml");
            ASSERT_EQ(e, nullptr) << (e->m_message != nullptr ? e->m_message : "") << "\n" << text;
            // A null text that tells a later form apart comes back empty.
            for (std::string& line : written.lines) {
                // A null last argument ends the line in "null " (5 characters), replaced by an
                // empty quoted text. A real text "null" is logged in quotes and so does not match.
                // The size test keeps size() - 5 from wrapping.
                if ((line.rfind("startDOMTimeline2:", 0) == 0 || line.rfind("startDOMSymbolItem2:", 0) == 0 ||
                     line.rfind("startDOMComponentItem2:", 0) == 0) &&
                    line.size() > 5 && line.substr(line.size() - 5) == "null ") {
                    line.replace(line.size() - 5, 5, "\"\" ");
                }
            }
            EXPECT_EQ(read.lines, written.lines) << text;
            ++checked;
        }
    }
    // Three seeds per operation, so this needs more than 100 operations; an empty or shrunken
    // table cannot pass unnoticed.
    EXPECT_GT(checked, 3 * 100);
}

TEST_F(XKSHandlerRoundTrip, ADocumentWrittenTwiceGivesTheSameBytes)
{
    auto write = [] {
        void* w = wadrel::events::NewXmlWriter();
        std::string text;
        {
            ZXKSWriterHandler writer(nullptr, w);
            const std::vector<OpEntry> ops = AllOps();
            CXKDocumentAttributes2 doc;
            doc.m_xksVersion = "2.3";
            doc.m_applicationName = "Kesto Pro";
            CXKAccessAttribGroup access;
            // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
            // returns a string.
            EXPECT_EQ(writer.startDOMDocument2(doc, access), nullptr);
            for (const OpEntry& op : ops) {
                if (op.name.rfind("add", 0) == 0) {
                    op.call(writer, 1);
                }
            }
            EXPECT_EQ(writer.endDOMDocument2(), nullptr);
            text = wadrel::events::XmlWriterText(w);
        }
        return text;
    };
    const std::string first = write();
    EXPECT_EQ(first, write());
    // The closing tag has 14 characters, so nothing may follow it, not even a line break.
    EXPECT_EQ(first.substr(first.size() - 14), "</DOMDocument>");
}

}  // namespace
}  // namespace wadr::testing
