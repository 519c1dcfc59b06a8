// The XML behind the document events: a writer object that turns writer
// table calls into XML text, and a parse that turns XML text into calls of a
// client's reader table. The container words of interface 4 use these; tests
// and tools may use them on plain buffers.
#pragma once

#include "wadrel/Wadrel.h"
#include "wadrel/WadrelEvents.h"

#include <cstddef>
#include <string>

namespace xqelt {
class QELTError;
}

namespace wadrel::events {

// Limits of the reader. A file beyond them fails with a reader error that
// names the element and line.
constexpr int kMaxDepth = 200;                        // open elements
constexpr size_t kMaxAttributeBytes = 1u << 20;       // one attribute value
constexpr size_t kMaxContentBytes = 16u << 20;        // character data of one content event
constexpr size_t kMaxFileBytes = size_t(1) << 30;     // one XML file

// The writer table (interface 6): word 0 holds 222, word N writes event N;
// word 2 releases the writer object given to it.
const WadrelWord* XmlWriterTable();

// Attributes that no event describes, written after an element's own.
struct OwnAttributes {
    const ParamDesc* params = nullptr;
    const CArg* args = nullptr;  // one cell per parameter (three for a colour)
    int count = 0;
};
// Writes event `number` to a writer object, with `own` after its attributes
// when it is a start or a leaf.
xqelt::QELTError* WriteXmlEvent(void* writer, int number, const CArg* args, const OwnAttributes* own);
// Writes an element of our own without children inside the open element.
xqelt::QELTError* WriteOwnXmlLeaf(void* writer, const char* element, const OwnAttributes& own);

// The writer table of the second vocabulary (interface 14, WadrelJSX.h):
// word 0 holds 208; its words write into the same writer objects.
const WadrelWord* JSXWriterTable();

// A new writer object; its text grows with every event written to it.
void* NewXmlWriter();
// The text written so far.
std::string_view XmlWriterText(const void* writer);
// Checks that every element was closed; null, or a writer error.
xqelt::QELTError* FinishXmlWriter(void* writer);
void DeleteXmlWriter(void* writer);
// The container file a writer made by interface 4 finishes into.
void SetXmlWriterTarget(void* writer, const std::string& path, int32_t method);
const std::string& XmlWriterTarget(const void* writer, int32_t& method);

// Parses `size` bytes of XML and calls the events of `readerTable` (a table
// of 222 words in the layout of the writer table) with `client` as first
// argument. Returns the first error: the parser's, the reader's own checks
// (kind 1, naming the element and line), or an event's result. `fileName`
// is used in messages only. The returned record stays valid until the next
// parse on the same thread.
xqelt::QELTError* ParseXml(const char* data, size_t size, const WadrelWord* readerTable, void* client,
                           const char* fileName);

}  // namespace wadrel::events
