// Names and details taken from documents reach the size report as they
// are: arbitrary bytes become entries, and the text report must write and
// the XML report must stay well-formed XML.
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "SWFExport/SizeReport.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_SWFExport_sizereport_fuzzer)(const uint8_t* data, size_t size) {
  SizeReport::TurnOn(CString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size < 16 ? size : 16)));
  SizeReport::SetEnablePublishSizeReportXML(true);
  size_t at = 0;
  // Each record: kind, two bytes of size, a text length and the text (read
  // as UTF-16 code units, so lone surrogates and control codes occur).
  while (at + 4 <= size) {
    const int kind = data[at] % SizeReportEntry::kKinds;
    const uint64_t bytes = data[at + 1] | (data[at + 2] << 8);
    const size_t length = data[at + 3];
    at += 4;
    std::u16string text;
    for (size_t i = 0; i < length && at + 1 < size; ++i, at += 2)
      text += static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    SizeReportEntry e(kind);
    e.m_bytes = bytes;
    e.m_name = text;
    e.m_detail = text.substr(text.size() / 2);
    e.m_value = static_cast<int64_t>(bytes) - 200;
    e.m_linkageClass = text;
    e.Submit();
    if (kind == SizeReportEntry::kRecBinaryData)
      SizeReport::SwitchToWrappingSWF();
  }
  std::ostringstream out;
  SizeReport::WriteTextToFile(out, nullptr);
  CString xml;
  SizeReport::WriteXMLToString(xml, nullptr);
  const std::string utf8 = xml.ToUtf8();
  xmlDocPtr doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "report.xml", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc)
    std::abort();
  xmlFreeDoc(doc);
  SizeReport::TurnOff();
  return 0;
}
