// The size report: entries and totals, locations of scripts, the
// compression re-estimate, the text report's layout and the XML report.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Library/LibraryItem.h"
#include "MovieTestSupport.h"
#include "ObjectStore/PicSymbol.h"
#include "SWFExport/InstanceName.h"
#include "SWFExport/SizeReport.h"
#include "mivrel/Exceptions.h"

namespace sizereporttest {

namespace fs = std::filesystem;
using movietest::MovieDocument;

namespace {

// Turns the report on for a test and off (and the XML switch back) after it.
class ReportOn {
 public:
  // The static report state is shared by all tests, and turning it on empties the lists and
  // totals, so each test starts from nothing.
  explicit ReportOn(const char16_t* name = u"t.swf") { SizeReport::TurnOn(name); }
  ~ReportOn() {
    SizeReport::TurnOff();
    // TurnOff does not stand in for this: the XML switch is set separately and would otherwise
    // carry over into the next test.
    SizeReport::SetEnablePublishSizeReportXML(false);
  }
};

// Kinds are passed as plain numbers. In these tests 0 is a frame, 1 a script, 2 a page's shapes, 3
// tweened shapes, 5 a font, 6 a video, 7 a bitmap, 8 a sound, 10 binary data, 11 a symbol known by
// name, 12 a value of the whole movie and 13 linkage. What `detail` and `value` mean depends on
// the kind.
void SizeReportSubmit(int kind, uint64_t bytes, const char16_t* name = u"", const char16_t* detail = u"",
                      int64_t value = 0) {
  SizeReportEntry e(kind);
  e.m_bytes = bytes;
  e.m_name = name;
  e.m_detail = detail;
  e.m_value = value;
  e.Submit();
}

std::string SizeReportText(CSketchDoc* doc) {
  std::ostringstream out;
  SizeReport::WriteTextToFile(out, doc);
  return out.str();
}

std::string SizeReportXml(CSketchDoc* doc) {
  CString xml;
  SizeReport::WriteXMLToString(xml, doc);
  return xml.ToUtf8();
}

// Symbols made by the movie document are not in the document's symbol
// list; the report walks that list.
void SizeReportListSymbols(CSketchDoc& doc, const std::vector<CDocumentPage*>& symbols) {
  doc.SetFirstSymbol(symbols.empty() ? nullptr : symbols.front());
  // Written as i + 1 < size because size() - 1 would wrap for an empty vector.
  for (size_t i = 0; i + 1 < symbols.size(); ++i)
    symbols[i]->SetNextPage(symbols[i + 1]);
}

std::string Dash(size_t n) { return std::string(n, '-'); }
const std::string kSp = "    ";

fs::path SizeReportTempFile(const std::string& name) {
  // The process id keeps test runs that go on at the same time from sharing a file.
  return fs::temp_directory_path() / ("kesto-sizereport-" + std::to_string(::getpid()) + "-" + name);
}

void SizeReportWriteFile(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary, so it is closed at the end of this statement and the file is
  // complete when the caller opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(SizeReport, EntriesAndFrameTotals) {
  ReportOn on;
  SizeReportSubmit(0, 0, u"1");
  EXPECT_EQ(SizeReport::GetFirstFrameBytes(), 0u) << "an empty first frame is not the first";
  EXPECT_TRUE(SizeReport::List(0).empty()) << "entries without bytes are never kept";
  // The first frame that has bytes counts as the first one, whatever its name: 70 goes to the
  // first-frame total, and the 5 of frame 4 to the others.
  SizeReportSubmit(0, 70, u"2");
  SizeReportSubmit(0, 0, u"3");
  SizeReportSubmit(0, 5, u"4");
  EXPECT_EQ(SizeReport::GetFirstFrameBytes(), 70u);
  EXPECT_EQ(SizeReport::GetOtherFrameBytes(), 5u);
  SizeReportSubmit(2, 9, u"a");
  SizeReportSubmit(2, 8, u"b");
  ASSERT_EQ(SizeReport::List(2).size(), 2u);
  EXPECT_EQ(SizeReport::List(2)[0].m_name, CString(u"a")) << "submission order";
  EXPECT_EQ(SizeReport::List(2)[1].m_name, CString(u"b"));

  // From here on entries go to a second set of lists, read with `true`. List(0) keeps its 2
  // entries, while the other-frames total grows from 5 to 5 + 11 = 16.
  SizeReport::SwitchToWrappingSWF();
  SizeReportSubmit(0, 11, u"1");
  SizeReportSubmit(10, 3, u"content");
  EXPECT_EQ(SizeReport::List(0).size(), 2u);
  EXPECT_EQ(SizeReport::List(0, true).size(), 1u);
  EXPECT_EQ(SizeReport::List(10, true).size(), 1u);
  EXPECT_EQ(SizeReport::GetOtherFrameBytes(), 16u) << "the wrapper's frames feed the same totals";

  // Turning off clears the totals as well: the next frame counts as the first again and gives 4,
  // not 70. Entries submitted while off are added up but not listed.
  SizeReport::TurnOff();
  SizeReportSubmit(0, 4, u"9");
  EXPECT_EQ(SizeReport::GetFirstFrameBytes(), 4u) << "totals grow while the report is off";
  SizeReportSubmit(0, 6, u"10");
  EXPECT_EQ(SizeReport::GetOtherFrameBytes(), 6u);
  EXPECT_TRUE(SizeReport::List(0).empty());
  // Turning on clears the totals once more and leaves the wrapper mode entered above.
  SizeReport::TurnOn(u"x");
  EXPECT_EQ(SizeReport::GetFirstFrameBytes(), 0u);
  EXPECT_FALSE(SizeReport::ExportingWrappingSWF());
  // An unknown kind gives an empty list rather than an error.
  EXPECT_TRUE(SizeReport::List(99).empty());
}

TEST(SizeReport, ScriptLocationsNameThePageLayerFrameAndInstance) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* button = d.AddSymbol(u"Button 1", CDocumentPage::kButton);
  // The layer has a frame of length 4 and one of length 1, so index 4 falls on the second of them.
  // Paths count frames from 1, hence the 5 in the path of the instance and the 1 for frame 0.
  CPicLayer* layer = d.AddLayer(scene, {4, 1});
  auto* instance = d.Put(layer, 4, new CPicSymbol(false));
  instance->Attach(button);
  instance->SetBehavior(1);
  ASSERT_TRUE(CInstanceName::SetInstanceName(instance, u"btn"));
  // On no layer, so the path has no page, layer or frame, and only the colon before the instance
  // name remains.
  CPicSymbol loose(false);
  loose.Attach(button);
  loose.SetBehavior(1);
  CInstanceName::SetInstanceName(&loose, u"btn");
  // Placed nowhere and without a name, to bring up the text that stands in for a missing instance
  // name.
  CPicSymbol unnamed(false);
  unnamed.Attach(button);
  unnamed.SetBehavior(1);

  EXPECT_EQ(SizeReport::GetActionsPath(nullptr), CString());
  EXPECT_EQ(SizeReport::GetActionsPath(layer->FindFrame(0)).ToUtf8(), "Scene 1:Layer 1:1");
  EXPECT_EQ(SizeReport::GetActionsPath(instance).ToUtf8(), "Scene 1:Layer 1:5:btn(Button 1)");
  EXPECT_EQ(SizeReport::GetActionsPath(&loose).ToUtf8(), ":btn(Button 1)");
  EXPECT_EQ(SizeReport::GetActionsPath(&unnamed).ToUtf8(), ":No instance name assigned(Button 1)");
  CInstanceName::SetInstanceName(instance, u"");
  CInstanceName::SetInstanceName(&loose, u"");
}

TEST(SizeReport, CompressedMoviesScaleTheCounts) {
  const fs::path cws = SizeReportTempFile("c.swf");
  const fs::path fws = SizeReportTempFile("f.swf");
  // 1000 bytes in all, against 4000 bytes of frames submitted below, so the counts shrink to a
  // quarter. The body is filler that could not be unpacked; the signature and the file size have
  // to be enough for the estimate.
  SizeReportWriteFile(cws, "CWS" + std::string(997, 'x'));
  SizeReportWriteFile(fws, "FWS" + std::string(997, 'x'));
  auto fill = [](bool wrapping) {
    // Nothing here switches back to the main lists, so the fill for the content has to run before
    // the one for the wrapper.
    if (wrapping)
      SizeReport::SwitchToWrappingSWF();
    SizeReportSubmit(0, 1000, u"1");
    SizeReportSubmit(0, 3000, u"2");
    SizeReportSubmit(2, 400, u"Scene 1");
    SizeReportSubmit(11, 40, u"Sym");
    SizeReportSubmit(12, 8, u"", u"fileSize", 8);
  };
  {
    ReportOn on;
    fill(false);
    CompressionAnalyzer().RevalueCompressed(CString::FromUtf8(cws.string()), CString());
    // 3000 * 1000 / 4000 = 750. The old count moves to m_uncompressedBytes, which stays 0 when no
    // scaling takes place.
    EXPECT_EQ(SizeReport::List(0)[1].m_bytes, 750u);
    EXPECT_EQ(SizeReport::List(0)[1].m_uncompressedBytes, 3000u);
    EXPECT_EQ(SizeReport::List(2)[0].m_bytes, 100u);
    EXPECT_EQ(SizeReport::List(2)[0].m_uncompressedBytes, 400u);
    EXPECT_EQ(SizeReport::List(11)[0].m_bytes, 40u) << "named symbols keep their counts";
    EXPECT_EQ(SizeReport::List(12)[0].m_bytes, 2u);
    EXPECT_EQ(SizeReport::List(12)[0].m_value, 8) << "the values themselves are not scaled";
  }
  {
    ReportOn on;
    fill(false);
    CompressionAnalyzer().RevalueCompressed(CString::FromUtf8(fws.string()), CString());
    EXPECT_EQ(SizeReport::List(2)[0].m_bytes, 400u) << "an uncompressed movie changes nothing";
    EXPECT_EQ(SizeReport::List(2)[0].m_uncompressedBytes, 0u);
  }
  {
    // The wrapper against its own table, the content against the main one.
    ReportOn on;
    fill(false);
    fill(true);
    // With a wrapper the first path is the wrapper's file and the second the content's. Here the
    // wrapper is uncompressed and keeps its 400, while the content goes down to 100.
    CompressionAnalyzer().RevalueCompressed(CString::FromUtf8(fws.string()), CString::FromUtf8(cws.string()));
    EXPECT_EQ(SizeReport::List(2, true)[0].m_bytes, 400u);
    EXPECT_EQ(SizeReport::List(2)[0].m_bytes, 100u);
    // A file that cannot be opened throws instead of leaving the counts as they are. It comes last
    // in the block, after the counts have been checked.
    EXPECT_THROW(CompressionAnalyzer().RevalueCompressed(u"/nonexistent/kesto.swf", CString()), CFileException);
  }
  fs::remove(cws);
  fs::remove(fws);
}

TEST(SizeReport, TextReportLayout) {
  MovieDocument d;
  d.AddScene(u"Scene 1");
  ReportOn on;
  SizeReportSubmit(0, 100, u"1", u"Scene 1");
  SizeReportSubmit(0, 20, u"2");
  SizeReportSubmit(2, 120, u"Scene 1");
  SizeReportSubmit(1, 35, u"Scene 1:Layer 1:1");
  // The text starts with a UTF-8 byte order mark, and the line under the title has one dash more
  // than its 18 characters. Total Bytes is a running sum, 100 and then 120. Frame 2 has no scene,
  // yet its row keeps the separator. The 35 script bytes appear twice: under their location, and
  // in the row of Scene 1, the page that the location starts with.
  const std::string expected =
      "\xEF\xBB\xBF"
      "t.swf Movie Report\n" + Dash(19) + "\n\n" +
      "Frame #" + kSp + "Frame Bytes" + kSp + "Total Bytes" + kSp + "Scene\n" +
      Dash(7) + kSp + Dash(11) + kSp + Dash(11) + kSp + Dash(5) + "\n" +
      "      1" + kSp + "        100" + kSp + "        100" + kSp + "Scene 1\n" +
      "      2" + kSp + "         20" + kSp + "        120" + kSp + "\n" +
      "\nScene  " + kSp + "Shape Bytes" + kSp + "Text Bytes" + kSp + "ActionScript Bytes\n" +
      Dash(7) + kSp + Dash(11) + kSp + Dash(10) + kSp + Dash(18) + "\n" +
      "Scene 1" + kSp + "        120" + kSp + "         0" + kSp + std::string(16, ' ') + "35\n" +
      "\nActionScript Bytes" + kSp + "Location\n" + Dash(18) + kSp + Dash(8) + "\n" +
      std::string(16, ' ') + "35" + kSp + "Scene 1:Layer 1:1\n" + "\n\n\n\n";
  EXPECT_EQ(SizeReportText(&d.doc), expected);
}

TEST(SizeReport, TextReportWidthsTitlesAndTables) {
  {
    // A 20-character title line is underlined by 21 dashes. The frame
    // column is as wide as the longest frame name; a byte count longer than
    // its column widens it from its own row on.
    ReportOn on(u"abcdefg");
    SizeReportSubmit(0, 1, u"1");
    // The name has 9 characters against 7 in the heading "Frame #", so the whole column, frame 1
    // included, is set 9 wide.
    SizeReportSubmit(0, 12345678901u, u"123456789");
    SizeReportSubmit(0, 1, u"3");
    // Without a document the report is made from the entries alone, with no scenes or symbols to
    // walk.
    const std::string text = SizeReportText(nullptr);
    // Skips the 3 bytes of the byte order mark, then takes the title with its newline (21) and the
    // dashes with theirs (22).
    EXPECT_EQ(text.substr(3, 21 + 22), "abcdefg Movie Report\n" + Dash(21) + "\n") << text;
    EXPECT_NE(text.find("\n" + Dash(9) + kSp + Dash(11) + kSp), std::string::npos) << text;
    EXPECT_NE(text.find("\n        1" + kSp + "          1" + kSp + "          1" + kSp + "\n"), std::string::npos)
        << "earlier rows keep the width";
    EXPECT_NE(text.find("\n123456789" + kSp + "12345678901" + kSp + "12345678902" + kSp + "\n"), std::string::npos);
    EXPECT_NE(text.find("\n        3" + kSp + "          1" + kSp + "12345678903" + kSp + "\n"), std::string::npos)
        << "later rows take the new width";
    EXPECT_EQ(text.find("Symbol"), std::string::npos) << "no symbol table without symbols";
  }
  {
    // Symbol pages all in the trash: the header, no rows; named symbols
    // alone still make a table.
    MovieDocument d;
    d.AddScene(u"Scene 1");
    CDocumentPage* gone = d.AddSymbol(u"Gone");
    // The symbol stays in the document's list and only its parent folder changes, so it is the
    // report that has to leave it out.
    gone->SetParentIDDirect(kTrashFolderID);
    SizeReportListSymbols(d.doc, {gone});
    ReportOn on;
    const std::string text = SizeReportText(&d.doc);
    const size_t header = text.find("\nSymbol" + kSp);
    ASSERT_NE(header, std::string::npos) << text;
    EXPECT_EQ(text.find("Gone"), std::string::npos);
    // This document has no symbol list at all, so the row can only come from the entry submitted
    // by name. The report stays on from above, and both documents share its entries.
    MovieDocument bare;
    bare.AddScene(u"Scene 1");
    SizeReportSubmit(11, 5, u"Compiled");
    EXPECT_NE(SizeReportText(&bare.doc).find("\nCompiled" + kSp), std::string::npos);
  }
  {
    // The preloader's part comes first, then the content movie's.
    ReportOn on;
    SizeReportSubmit(0, 10, u"1", u"Scene 1");
    SizeReport::SwitchToWrappingSWF();
    SizeReportSubmit(0, 30, u"1", u"Scene 1");
    SizeReportSubmit(10, 25, u"Content SWF", u"Scene 1:Frame 2");
    const std::string text = SizeReportText(nullptr);
    const size_t preloader = text.find("Preloader SWF Wrapping Content SWF\n");
    const size_t binary = text.find("Binary Data");
    // Searched together with its underline and blank lines, because "Content SWF" also stands in
    // the preloader's heading and is the name of the binary entry; a plain search would stop at
    // one of those.
    const size_t content = text.find("\n\nContent SWF\n-----------\n\n");
    ASSERT_NE(preloader, std::string::npos) << text;
    ASSERT_NE(content, std::string::npos) << text;
    EXPECT_LT(preloader, binary);
    EXPECT_LT(binary, content);
    EXPECT_NE(text.find("Scene 1\n" + kSp + "          0" + kSp), std::string::npos) << "the preloader's scene row";
  }
  {
    // Large pages do not wrap into negative sums.
    MovieDocument d;
    d.AddScene(u"Big");
    ReportOn on;
    // One entry is already beyond a signed 32-bit number, and the sum of 6000000000 beyond an
    // unsigned one. Two entries with the same page name are added into one row, and the ten digits
    // are padded to the 11 of the column.
    SizeReportSubmit(2, 3000000000u, u"Big");
    SizeReportSubmit(2, 3000000000u, u"Big");
    EXPECT_NE(SizeReportText(&d.doc).find("Big   " + kSp + " 6000000000" + kSp), std::string::npos);
  }
  {
    // Bitmaps, sounds, fonts, videos and tweened shapes.
    ReportOn on;
    // Tweened shapes get a single line instead of a table, so the entry needs no name.
    SizeReportSubmit(3, 12, u"");
    SizeReportSubmit(5, 40, u"Sans Bold", u"Hio");
    // For bitmaps the value is the quality and the detail the size before compression: 101 is
    // reported as lossless, 80 as JPEG quality 80.
    SizeReportSubmit(7, 30, u"pic", u"400", 101);
    SizeReportSubmit(7, 31, u"jpg", u"400", 80);
    SizeReportSubmit(8, 20, u"beep", u"22KHz Mono");
    SizeReportSubmit(6, 50, u"clip");
    const std::string text = SizeReportText(nullptr);
    EXPECT_NE(text.find("\n\nTweened Shapes: 12 bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Sans Bold" + kSp + "        40" + kSp + "Hio\n"), std::string::npos);
    EXPECT_NE(text.find("pic   " + kSp + "        30" + kSp + "       400" + kSp + "Lossless\n"), std::string::npos);
    EXPECT_NE(text.find("JPEG Quality=80\n"), std::string::npos);
    EXPECT_NE(text.find("beep      " + kSp + "        20" + kSp + "22KHz Mono\n"), std::string::npos);
    EXPECT_NE(text.find("clip " + kSp + "        50\n"), std::string::npos);
    // Lines end in a bare newline on every path through the tables above.
    EXPECT_EQ(text.find('\r'), std::string::npos);
  }
}

TEST(SizeReport, XmlReport) {
  MovieDocument d;
  d.AddScene(u"Scene 1");
  // The name holds characters that XML reserves, and the symbol has to be put on the document's
  // list to be reported at all.
  SizeReportListSymbols(d.doc, {d.AddSymbol(u"Ball & <Co>")});
  // U+0001 may not occur in XML 1.0, not even escaped, so the report has to replace it; EF BF BD
  // below is U+FFFD, the replacement character.
  ReportOn on(u"t\x01.swf");
  // The destructor of `on` switches this off again, also when an assertion ends the test early.
  SizeReport::SetEnablePublishSizeReportXML(true);
  SizeReportSubmit(0, 10, u"1");
  SizeReportSubmit(1, 35, u"Scene 1:Layer 1:1");
  SizeReportSubmit(2, 5, u"Scene 1");
  // The same value submitted twice: the report shows the later one, 200, not the first and not the
  // sum.
  SizeReportSubmit(12, 1, u"", u"fileSize", 100);
  SizeReportSubmit(12, 1, u"", u"fileSize", 200);
  SizeReportSubmit(12, 1, u"", u"ASVersion", 3);
  SizeReportSubmit(7, 30, u"pic", u"", 101);
  // Filled in by hand because SizeReportSubmit does not set the linkage fields. The name has to
  // equal the symbol's name, which is what ties the entry to the symbol's element.
  SizeReportEntry link(13);
  link.m_name = u"Ball & <Co>";
  link.m_bytes = 1;
  link.m_linkageIdentifier = u"id\"1";
  link.m_linkageClass = u"Ball";
  link.Submit();
  const std::string xml = SizeReportXml(&d.doc);
  const std::string leaf = "        ";
  // 13 characters for the first line, 9 for the second and 6 of the indent that follows make 28.
  EXPECT_EQ(xml.substr(0, 28), "<sizeReport>\n  <meta>\n" + leaf.substr(0, 6)) << xml;
  EXPECT_NE(xml.find(leaf + "<swf>t\xEF\xBF\xBD.swf</swf>\n"), std::string::npos) << "forbidden characters replaced";
  EXPECT_NE(xml.find(leaf + "<totalBytes>200</totalBytes>\n"), std::string::npos) << "the later file size";
  EXPECT_NE(xml.find(leaf + "<actionscriptVersion>3</actionscriptVersion>\n"), std::string::npos);
  EXPECT_EQ(xml.find("playerVersion"), std::string::npos) << "no value, no element";
  EXPECT_NE(xml.find(leaf + "<totalScenes>1</totalScenes>\n" + leaf + "<totalFrames>1</totalFrames>\n" + leaf +
                     "<totalBitmaps>1</totalBitmaps>\n"),
            std::string::npos);
  // The scene's 40 bytes are its 5 shape bytes and the 35 of the script whose location starts with
  // its name. A page without linkage still gets the linkage element, with empty children.
  EXPECT_NE(xml.find(leaf + "<name>Scene 1</name>\n" + leaf + "<type>scene</type>\n" + leaf + "<bytes>40</bytes>\n" +
                     leaf + "<shapeBytes>5</shapeBytes>\n" + leaf + "<textBytes>0</textBytes>\n" + leaf +
                     "<actionscriptBytes>35</actionscriptBytes>\n" + leaf + "<linkage>\n" + leaf +
                     "<identifier></identifier>\n" + leaf + "<class></class>\n" + leaf + "<baseclass></baseclass>\n"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find(leaf + "<name>Ball &amp; &lt;Co&gt;</name>\n" + leaf + "<type>movieClip</type>\n"),
            std::string::npos);
  EXPECT_NE(xml.find(leaf + "<identifier>id&quot;1</identifier>\n" + leaf + "<class>Ball</class>\n"),
            std::string::npos);
  // The number comes from the ASVersion value submitted above, not from the script entry.
  EXPECT_NE(xml.find(leaf + "<type>Action Script 3</type>\n"), std::string::npos);
  EXPECT_EQ(xml.find("<details>"), std::string::npos) << "a bitmap without its size has no details";
  EXPECT_EQ(xml.substr(xml.size() - 14), "</sizeReport>\n");

  // The check for well-formed XML runs only where the shell finds xmllint; elsewhere the test
  // rests on the searches above.
  if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
    const fs::path file = SizeReportTempFile("r.xml");
    SizeReportWriteFile(file, xml);
    // The quotes keep a temporary path with spaces in one argument.
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "' 2>/dev/null").c_str()), 0) << xml;
    fs::remove(file);
  }
}

TEST(SizeReport, XmlReportOfAnEmptyLibrary) {
  MovieDocument d;
  // The only scene goes to the trash, so the document has pages but none to report.
  d.AddScene(u"Scene 1")->SetParentIDDirect(kTrashFolderID);
  ReportOn on;
  const std::string xml = SizeReportXml(&d.doc);
  const size_t library = xml.find("  <library>\n");
  ASSERT_NE(library, std::string::npos);
  // Compared through to the end of the text: the scenes element is kept although empty, while
  // symbols get no element at all.
  EXPECT_EQ(xml.substr(library), "  <library>\n    <scenes>\n    </scenes>\n  </library>\n</sizeReport>\n");
}

}  // namespace sizereporttest
