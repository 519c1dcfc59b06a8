/*
 * Keeps the byte counts that an export submits and turns them into an aligned text report and an
 * XML report. Submit files entries by kind into g_main or g_wrapping, and TextReport and XmlReport
 * read those lists, crediting shape, text and script bytes to a page when the entry's name starts
 * with the page's name up to a colon. Revalue rescales a table in place, so it has to run before a
 * report that should show compressed sizes. TurnOn empties both tables and so must come before the
 * submissions, while TurnOff discards everything and must come after the reports are written.
 */
#include "SWFExport/SizeReport.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSymbol.h"
#include "SWFExport/InstanceName.h"
#include "Utility/Localizer.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "revozodod/UTF.h"

namespace {

using Table = std::array<std::vector<SizeReportEntry>, SizeReportEntry::kKinds>;

// One list per kind, indexed by the _recType value. The array has kKinds slots, so a new kind
// needs kKinds raised with it, or Submit drops its entries.
Table g_main;
Table g_wrapping;
// Gates the filing of entries only; the two frame totals below are kept even while this is false.
bool g_isOn = false;
// Picks the table Submit files into, and makes the text report open with a preloader part. The XML
// report does not look at it.
bool g_exportingWrappingSWF = false;
// Zero also means that no frame with bytes has come yet. Frames of 0, 120 and 30 bytes leave 120
// here and 30 in g_otherFramesBytes.
uint64_t g_firstFrameBytes = 0;
uint64_t g_otherFramesBytes = 0;
CString g_soundReport;
CString g_fileName;
// Neither TurnOn nor TurnOff touches this, so the setting carries over from one export to the
// next.
bool g_enablePublishSizeReportXML = false;

// Leaves the tables, g_isOn and g_fileName alone; TurnOn and TurnOff set those themselves around
// this call.
void ResetTotals() {
  g_exportingWrappingSWF = false;
  g_firstFrameBytes = 0;
  g_otherFramesBytes = 0;
  g_soundReport.Empty();
}

// ---- text helpers (UTF-16, widths in code units) ----

using Text = std::u16string;

// Column widths are measured on the returned text, so a long translation widens its column through
// Pad.
Text Label(const char* key) { return LoadLocalizedText(key); }

// Widens byte by byte, so the input must be plain ASCII: a multi-byte UTF-8 character would come
// out as several unrelated code units.
Text U(const char* ascii) {
  Text t;
  for (; *ascii; ++ascii)
    t += static_cast<char16_t>(*ascii);
  return t;
}

Text Unsigned(uint64_t v) { return U(std::to_string(v).c_str()); }
Text Signed32(int32_t v) { return U(std::to_string(v).c_str()); }

// Not counted in any column width, so heading, dashes and rows must all insert it between the same
// columns to stay aligned.
const Text kSep = u"    ";

Text Dashes(size_t n) { return Text(n, u'-'); }

// Pads text to width (spaces after it when left-aligned, before it when
// right-aligned); a longer text widens the column for what follows.
Text Pad(const Text& text, size_t& width, bool right) {
  // With a width of 5, "abc" gets two spaces. With a width of 10, a 12-unit text comes back whole
  // and width becomes 12, so later rows line up at 12 while lines already written stay as they
  // are.
  if (text.size() >= width) {
    width = text.size();
    return text;
  }
  // The test above ensures that this unsigned subtraction cannot wrap.
  const Text spaces(width - text.size(), u' ');
  return right ? spaces + text : text + spaces;
}

// The part of an entry's name that names its page: up to the first ":".
std::u16string_view Key(const CString& name) {
  // "Main:Layer 1:3" gives "Main", and a name without a colon is its own key. The view borrows its
  // characters, so it must not outlive the name.
  std::u16string_view v = name.View();
  const size_t colon = v.find(u':');
  return colon == std::u16string_view::npos ? v : v.substr(0, colon);
}

// Sums of a page's bytes are 64-bit: a 32-bit total would wrap and print
// negative for large movies.
uint64_t Sum(const std::vector<SizeReportEntry>& list, std::u16string_view key) {
  // The whole key has to match, so "Main" does not collect the bytes of "Main2:Layer 1:1". Each
  // call walks the full list, and no match gives 0.
  uint64_t total = 0;
  for (const SizeReportEntry& e : list)
    if (Key(e.m_name) == key)
      total += e.m_bytes;
  return total;
}

// Ignores names; used where a kind is reported as one figure instead of page by page.
uint64_t Sum(const std::vector<SizeReportEntry>& list) {
  uint64_t total = 0;
  for (const SizeReportEntry& e : list)
    total += e.m_bytes;
  return total;
}

// Gives the name column its starting width, so that the first row already leaves room for the
// longest name. An empty list gives 0, and the heading may still widen the column.
size_t LongestName(const std::vector<SizeReportEntry>& list) {
  size_t n = 0;
  for (const SizeReportEntry& e : list)
    n = std::max(n, e.m_name.Str().size());
  return n;
}

// A page in the trash is still linked into the document's page chain, so Pages has to filter it
// out by its parent folder.
bool InTrash(const CDocumentPage* page) { return page->GetParentID() == kTrashFolderID; }

// Follows the symbol chain or the scene chain in document order. A null document gives an empty
// list, and the pointers returned still belong to the document.
std::vector<const CDocumentPage*> Pages(CSketchDoc* doc, bool symbols) {
  std::vector<const CDocumentPage*> pages;
  if (!doc)
    return pages;
  for (CDocumentPage* p = symbols ? doc->GetFirstSymbol() : doc->GetFirstPage(); p; p = p->GetNextPage())
    if (!InTrash(p))
      pages.push_back(p);
  return pages;
}

// Writes one table per method straight to the stream, which must outlive this object. Scene and
// symbol tables pass their widths through the members: a caller sets m_wName, PageHeader may widen
// the columns, and PageRow then pads to the result.
class TextReport {
 public:
  explicit TextReport(std::ostream& out) : m_out(out) {}

  // A table's blank line above its heading is put on its own: GCC 12 at -O3
  // misreads the inlined insert of `u"\n" + text` as a huge copy.
  void Put(const Text& t) { m_out << revozodod::utility::UTF16to8(t); }

  void Metadata(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecMetadata];
    // Submit files entries by m_type, but MutableList lets a caller fill a list directly, so the
    // type is tested again. Just the first entry is printed.
    if (list.empty() || list.front().m_type != SizeReportEntry::kRecMetadata)
      return;
    const Text title = Label("$$$/IDS_METADATA=Metadata");
    Put(title + u"\n" + Dashes(title.size()) + u"\n");
    size_t w = 10;
    const Text value = Label("$$$/IDS_VALUE=Value");
    Put(Pad(Label("$$$/IDS_LABEL_BYTES=Bytes"), w, false) + kSep + value + u"\n");
    Put(Dashes(w) + kSep + Dashes(value.size()) + u"\n");
    const Text bytes = U(std::to_string(static_cast<uint32_t>(list.front().m_bytes)).c_str());
    // Right-aligns the count: with w at 10, "1234" gets six spaces in front. The size test keeps
    // the unsigned subtraction from wrapping.
    Put(Text(bytes.size() < w ? w - bytes.size() : 0, u' ') + bytes + kSep + list.front().m_detail.Str() + u"\n");
  }

  void Frames(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecFrame];
    if (list.empty())
      return;
    size_t wFrame = LongestName(list), wBytes = 10, wTotal = 10;
    const Text scene = Label("$$$/IDS_SCENE_INSPECTOR=Scene");
    // Each Pad call has its own width variable, so the order in which the operands are evaluated
    // does not matter. The dashes need a statement of their own after this one, because the
    // headings may have widened the columns.
    Put(Pad(Label("$$$/IDS_PI_FRAME=Frame") + u" #", wFrame, false) + kSep +
        Pad(Label("$$$/IDS_PI_FRAME_BYTES=Frame Bytes"), wBytes, false) + kSep +
        Pad(Label("$$$/IDS_TOTAL_BYTES=Total Bytes"), wTotal, false) + kSep + scene + u"\n");
    Put(Dashes(wFrame) + kSep + Dashes(wBytes) + kSep + Dashes(wTotal) + kSep + Dashes(scene.size()) + u"\n");
    uint64_t total = 0;
    for (const SizeReportEntry& e : list) {
      // The running total includes the current frame: frames of 100 and 40 bytes show totals of
      // 100 and 140.
      total += e.m_bytes;
      Put(Pad(e.m_name.Str(), wFrame, true) + kSep + Pad(Unsigned(e.m_bytes), wBytes, true) + kSep +
          Pad(Unsigned(total), wTotal, true) + kSep + e.m_detail.Str() + u"\n");
    }
  }

  // Needs m_wName set by the caller. The dashes are drawn after the headings have had their chance
  // to widen the columns, and the rows that follow use the same widths.
  void PageHeader(bool isScene) {
    Text name = isScene ? Label("$$$/IDS_SCENE_INSPECTOR=Scene") + u" " : Label("$$$/IDS_PI_SYMBOL=Symbol");
    Put(u"\n");
    Put(Pad(name, m_wName, false) + kSep + Pad(Label("$$$/IDS_PI_SHAPE_BYTES=Shape Bytes"), m_wShape, false) +
        kSep + Pad(Label("$$$/IDS_PI_TEXT_BYTES=Text Bytes"), m_wText, false) + kSep +
        Pad(Label("$$$/IDS_ACTIONSCRIPT_BYTES=ActionScript Bytes"), m_wScript, false) + u"\n");
    Put(Dashes(m_wName) + kSep + Dashes(m_wShape) + kSep + Dashes(m_wText) + kSep + Dashes(m_wScript) + u"\n");
  }

  // The name must equal the key of the entries to be counted. A page with no matching entries
  // still gets a row, with zeros.
  void PageRow(const Table& t, const Text& name) {
    const uint64_t shape = Sum(t[SizeReportEntry::kRecShape], name);
    const uint64_t text = Sum(t[SizeReportEntry::kRecText], name);
    const uint64_t script = Sum(t[SizeReportEntry::kRecActionScript], name);
    Put(Pad(name, m_wName, false) + kSep + Pad(Unsigned(shape), m_wShape, true) + kSep +
        Pad(Unsigned(text), m_wText, true) + kSep + Pad(Unsigned(script), m_wScript, true) + u"\n");
  }

  // Lists every scene outside the trash. Without a document the heading is still written, with no
  // rows under it.
  void Scenes(const Table& t, CSketchDoc* doc) {
    const std::vector<const CDocumentPage*> scenes = Pages(doc, false);
    m_wName = 0;
    for (const CDocumentPage* p : scenes)
      m_wName = std::max(m_wName, p->GetName().Str().size());
    // Goes back to the base width, so that columns widened by the preloader's table do not carry
    // over into the movie's tables.
    m_wShape = m_wText = m_wScript = 10;
    PageHeader(true);
    for (const CDocumentPage* p : scenes)
      PageRow(t, p->GetName().Str());
  }

  void Symbols(const Table& t, CSketchDoc* doc) {
    const std::vector<const CDocumentPage*> symbols = Pages(doc, true);
    const auto& named = t[SizeReportEntry::kRecSymbol];
    // Looks at the unfiltered chain, so a document whose symbols are all in the trash still gets
    // the heading.
    const bool anyPage = doc && doc->GetFirstSymbol();
    if (!anyPage && named.empty())
      return;
    // Only the name column is measured anew; the byte columns keep the widths Scenes left, which
    // is why Scenes runs first.
    m_wName = LongestName(named);
    for (const CDocumentPage* p : symbols)
      m_wName = std::max(m_wName, p->GetName().Str().size());
    PageHeader(false);
    for (const CDocumentPage* p : symbols)
      PageRow(t, p->GetName().Str());
    // These entries supply just a name. The figures in the row are summed from the shape, text and
    // script lists under that name, and the entry's own m_bytes is not shown.
    for (const SizeReportEntry& e : named)
      PageRow(t, e.m_name.Str());
  }

  // The wrapping table has no document pages to list, so one scene numbered 1 stands for all of
  // it, and shapes and scripts are summed over the whole list whatever their names. The text
  // column is a fixed 0.
  void PreloaderScene(const Table& t) {
    CString name(Label("$$$/IDS_DOC_PAGE=Scene @0"));
    name.Replace(u"@0", u"1");
    m_wName = name.Str().size();
    m_wShape = m_wText = m_wScript = 10;
    PageHeader(true);
    Put(Pad(name.Str(), m_wName, false) + u"\n" + kSep +
        Pad(Unsigned(Sum(t[SizeReportEntry::kRecShape])), m_wShape, true) + kSep + Pad(u"0", m_wText, true) + kSep +
        Pad(Unsigned(Sum(t[SizeReportEntry::kRecActionScript])), m_wScript, true) + u"\n");
  }

  void TweenedShapes(const Table& t) {
    // Morph shapes are not split by page; they appear as one total, and the line is left out when
    // that is zero.
    const uint64_t sum = Sum(t[SizeReportEntry::kRecMorphShape]);
    if (sum > 0)
      Put(u"\n\n" + Label("$$$/IDS_TWEENED_SHAPES=Tweened Shapes") + u": " + Unsigned(sum) + u" bytes\n");
  }

  // Fonts and sounds share one layout: name, bytes, and a detail column.
  void NamedBytesDetail(const std::vector<SizeReportEntry>& list, const Text& lead, const char* nameKey,
                        const char* detailKey) {
    // The name column fits the longest entry from the start, while the byte column starts at 10
    // and grows if its heading or a count is longer. The detail column comes last and needs no
    // padding.
    size_t wName = LongestName(list), wBytes = 10;
    const Text detail = Label(detailKey);
    Put(lead + Pad(Label(nameKey), wName, false) + kSep + Pad(Label("$$$/IDS_LABEL_BYTES=Bytes") + kSep, wBytes, false) +
        kSep + detail + u"\n");
    Put(Dashes(wName) + kSep + Dashes(wBytes) + kSep + Dashes(detail.size()) + u"\n");
    for (const SizeReportEntry& e : list)
      Put(Pad(e.m_name.Str(), wName, false) + kSep + Pad(Unsigned(e.m_bytes), wBytes, true) + kSep +
          e.m_detail.Str() + u"\n");
  }

  void Fonts(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecFont];
    if (!list.empty())
      NamedBytesDetail(list, u"\n", "$$$/IDS_VALUETYPE_FONTNAME=Font Name", "$$$/IDS_CHARACTERS=Characters");
  }

  // One row per entry in submission order, with the full name as the location, unlike the page
  // tables, which cut it at the first colon.
  void ActionScript(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecActionScript];
    if (list.empty())
      return;
    size_t w = 10;
    const Text location = Label("$$$/IDS_LOCATION=Location");
    Put(u"\n");
    // A heading of "ActionScript Bytes" has 18 units, so it moves w from 10 to 18 before the
    // dashes and the counts are written.
    Put(Pad(Label("$$$/IDS_ACTIONSCRIPT_BYTES=ActionScript Bytes"), w, false) + kSep + location + u"\n");
    Put(Dashes(w) + kSep + Dashes(location.size()) + u"\n");
    for (const SizeReportEntry& e : list)
      Put(Pad(Unsigned(e.m_bytes), w, true) + kSep + e.m_name.Str() + u"\n");
  }

  void Bitmaps(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecBitmap];
    if (list.empty())
      return;
    const Text lossless = Label("$$$/IDS_LOSSLESS=Lossless");
    const Text imported = Label("$$$/IDS_IMPORTED_JPEG=Imported JPEG");
    const Text quality = Label("$$$/IDS_JPEG_QUALITY=JPEG Quality");
    size_t wName = LongestName(list), wCompressed = 10, wSize = 10;
    const Text compression = Label("$$$/IDS_COMPRESSION=Compression");
    Put(u"\n");
    Put(Pad(Label("$$$/IDS_PI_BITMAP=Bitmap"), wName, false) + kSep +
        Pad(Label("$$$/IDS_COMPRESSED=Compressed"), wCompressed, false) + kSep +
        Pad(Label("$$$/IDS_ORIGINAL=Original"), wSize, false) + kSep + compression + u"\n");
    Put(Dashes(wName) + kSep + Dashes(wCompressed) + kSep + Dashes(wSize) + kSep + Dashes(compression.size()) + u"\n");
    for (const SizeReportEntry& e : list) {
      Text row = Pad(e.m_name.Str(), wName, false) + kSep + Pad(Unsigned(e.m_bytes), wCompressed, true) + kSep +
                 Pad(e.m_detail.Str(), wSize, true) + kSep;
      if (!e.m_detail.IsEmpty()) {
        // m_value is a code at 102 and 101 and a quality figure otherwise: 80 prints as the
        // quality label followed by "=80". The XML report makes the same distinction, so the two
        // have to change together.
        if (e.m_value == 102)
          row += imported;
        else if (e.m_value == 101)
          row += lossless;
        else
          row += quality + u"=" + Unsigned(static_cast<uint64_t>(e.m_value));
        row += u"\n";
      }
      Put(row);
    }
  }

  void Sounds(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecSound];
    if (list.empty())
      return;
    // The text given to AddSoundReport is printed as it stands, and only when at least one sound
    // was filed.
    Put(g_soundReport.Str());
    NamedBytesDetail(list, u"\n\n", "$$$/IDS_TT_SOUND_NAME=Sound name", "$$$/IDS_FORMAT=Format");
  }

  void Videos(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecVideo];
    if (list.empty())
      return;
    size_t wName = LongestName(list), wCompressed = 10;
    Put(u"\n");
    Put(Pad(Label("$$$/IDS_VIDEO=Video"), wName, false) + kSep +
        Pad(Label("$$$/IDS_COMPRESSED=Compressed"), wCompressed, false) + u"\n");
    Put(Dashes(wName) + kSep + Dashes(wCompressed) + u"\n");
    for (const SizeReportEntry& e : list)
      Put(Pad(e.m_name.Str(), wName, false) + kSep + Pad(Unsigned(e.m_bytes), wCompressed, true) + u"\n");
  }

  void BinaryData(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecBinaryData];
    if (list.empty())
      return;
    size_t wName = LongestName(list), wBytes = 10;
    const Text location = Label("$$$/IDS_LOCATION=Location");
    Put(u"\n");
    Put(Pad(Label("$$$/IDS_BINARY_DATA_NAME=Binary Data"), wName, false) + kSep +
        Pad(Label("$$$/IDS_LABEL_BYTES=Bytes"), wBytes, false) + kSep + location + u"\n");
    Put(Dashes(wName) + kSep + Dashes(wBytes) + kSep + Dashes(location.size()) + u"\n");
    for (const SizeReportEntry& e : list)
      Put(Pad(e.m_name.Str(), wName, false) + kSep + Pad(Unsigned(e.m_bytes), wBytes, true) + kSep +
          e.m_detail.Str() + u"\n");
  }

 private:
  std::ostream& m_out;
  // The scene and symbol tables share their byte columns.
  size_t m_wName = 0, m_wShape = 10, m_wText = 10, m_wScript = 10;
};

// ---- XML ----

// Escapes the markup characters and replaces what XML 1.0 does not allow
// in a document (control characters, lone surrogates, U+FFFE/U+FFFF).
Text EscapeXML(std::u16string_view in) {
  // The input length is only a starting capacity; each escaped character makes the result longer.
  Text out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char16_t c = in[i];
    switch (c) {
      // In these cases continue goes on with the for loop, so an escaped character skips the range
      // checks below.
      case u'&': out += u"&amp;"; continue;
      case u'<': out += u"&lt;"; continue;
      case u'>': out += u"&gt;"; continue;
      case u'"': out += u"&quot;"; continue;
      case u'\'': out += u"&apos;"; continue;
      default: break;
    }
    // A high surrogate followed by a low one is copied as a pair and both units are consumed, for
    // example D83D DE00. The length test comes before the look-ahead, so a high surrogate at the
    // very end falls through and is replaced.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      out += c;
      out += in[++i];
      continue;
    }
    // Surrogates that reach this point have no partner and fall outside both ranges. Each rejected
    // unit is replaced by exactly one U+FFFD, so a control character such as 0x1 leaves a visible
    // mark instead of vanishing.
    const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c < 0xFFFE);
    out += allowed ? c : char16_t(0xFFFD);
  }
  return out;
}

// Builds XML in memory by appending to out. Only the text passed to Leaf is escaped; element names
// and whole lines go in as given, so they have to be fixed markup and not names from the document.
class XmlReport {
 public:
  Text out;

  void Leaf(const char16_t* element, std::u16string_view text) {
    out += u"        <";
    out += element;
    out += u">";
    out += EscapeXML(text);
    out += u"</";
    out += element;
    out += u">\n";
  }
  void Line(const char16_t* line) {
    out += line;
    out += u"\n";
  }
  // Writes all three elements even when they are empty, so each item has the same structure with
  // or without linkage.
  void Linkage(const CString& identifier, const CString& cls, const CString& base) {
    Line(u"        <linkage>");
    Leaf(u"identifier", identifier.View());
    Leaf(u"class", cls.View());
    Leaf(u"baseclass", base.View());
    Line(u"        </linkage>");
  }

  // Adds up a page's bytes from the shape, text and script lists and looks up its linkage by name.
  // The bytes element is the sum of the three parts: 300, 50 and 20 give 370.
  void Item(const Table& t, const CString& name, const char16_t* type) {
    const uint64_t shape = Sum(t[SizeReportEntry::kRecShape], name.View());
    const uint64_t text = Sum(t[SizeReportEntry::kRecText], name.View());
    const uint64_t script = Sum(t[SizeReportEntry::kRecActionScript], name.View());
    CString identifier, cls, base;
    for (const SizeReportEntry& e : t[SizeReportEntry::kRecLinkage])
      if (Key(e.m_name) == name.View()) {
        identifier = e.m_linkageIdentifier;
        cls = e.m_linkageClass;
        base = e.m_linkageBaseClass;
        // The first linkage entry for the name wins; without one the three strings stay empty.
        break;
      }
    Leaf(u"name", name.View());
    Leaf(u"type", type);
    Leaf(u"bytes", Unsigned(shape + text + script));
    Leaf(u"shapeBytes", Unsigned(shape));
    Leaf(u"textBytes", Unsigned(text));
    Leaf(u"actionscriptBytes", Unsigned(script));
    Linkage(identifier, cls, base);
  }

  // Writes the scenes and symbols and returns the number of scenes for the totalScenes element.
  int Pages(const Table& t, CSketchDoc* doc) {
    int scenes = 0;
    Line(u"    <scenes>");
    // The :: is needed because this member function hides the free function of the same name.
    for (const CDocumentPage* p : ::Pages(doc, false)) {
      ++scenes;
      Line(u"      <item>");
      Item(t, p->GetName(), u"scene");
      Line(u"      </item>");
    }
    Line(u"    </scenes>");
    const auto& named = t[SizeReportEntry::kRecSymbol];
    if ((doc && doc->GetFirstSymbol()) || !named.empty()) {
      Line(u"    <symbols>");
      for (const CDocumentPage* p : ::Pages(doc, true)) {
        static const char16_t* const kTypes[] = {u"graphic", u"button", u"movieClip"};
        const int type = p->GetSymbolType();
        Line(u"      <item>");
        // The symbol type is an index into kTypes; a value outside 0 to 2 gets the general name,
        // and the range test keeps it from reading past the array.
        Item(t, p->GetName(), type >= 0 && type <= 2 ? kTypes[type] : u"symbol");
        Line(u"      </item>");
      }
      for (const SizeReportEntry& e : named) {
        Line(u"      <item>");
        Item(t, e.m_name, u"symbol");
        Line(u"      </item>");
      }
      Line(u"    </symbols>");
    }
    return scenes;
  }

  // Starts the item of a font, bitmap, sound or video. The linkage comes from the entry itself,
  // whereas Item searches the linkage list for it.
  void Head(const SizeReportEntry& e, const char16_t* type) {
    Leaf(u"name", e.m_name.View());
    Leaf(u"type", type);
    Leaf(u"bytes", Unsigned(e.m_bytes));
    Linkage(e.m_linkageIdentifier, e.m_linkageClass, e.m_linkageBaseClass);
  }

  // Returns the number of items for the totals in the meta block. An empty list writes no element
  // at all and returns 0; the other media methods do the same.
  int Fonts(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecFont];
    if (list.empty())
      return 0;
    Line(u"    <fonts>");
    for (const SizeReportEntry& e : list) {
      Line(u"      <item>");
      Head(e, u"font");
      Line(u"      <details>");
      Leaf(u"characters", e.m_detail.View());
      Line(u"      </details>");
      Line(u"    </item>");
    }
    Line(u"    </fonts>");
    return static_cast<int>(list.size());
  }

  int Bitmaps(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecBitmap];
    if (list.empty())
      return 0;
    Line(u"    <bitmaps>");
    for (const SizeReportEntry& e : list) {
      Line(u"      <item>");
      Head(e, u"bitmap");
      if (!e.m_detail.IsEmpty()) {
        Line(u"      <details>");
        Leaf(u"uncompressedBytes", e.m_detail.View());
        if (e.m_value == 102) {
          Leaf(u"type", u"Imported JPEG");
        } else if (e.m_value == 101) {
          Leaf(u"type", u"Lossless");
        } else {
          Leaf(u"type", u"JPEG Quality");
          Leaf(u"value", Unsigned(static_cast<uint64_t>(e.m_value)));
        }
        Line(u"      </details>");
      }
      Line(u"      </item>");
    }
    Line(u"    </bitmaps>");
    return static_cast<int>(list.size());
  }

  int Sounds(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecSound];
    if (list.empty())
      return 0;
    Line(u"    <sounds>");
    for (const SizeReportEntry& e : list) {
      Line(u"      <item>");
      Head(e, u"sound");
      Line(u"      <details>");
      Leaf(u"format", e.m_detail.View());
      Line(u"      </details>");
      Line(u"      </item>");
    }
    Line(u"    </sounds>");
    return static_cast<int>(list.size());
  }

  int Videos(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecVideo];
    if (list.empty())
      return 0;
    Line(u"    <videos>");
    for (const SizeReportEntry& e : list) {
      Line(u"      <item>");
      Head(e, u"video");
      Line(u"      </item>");
    }
    Line(u"    </videos>");
    return static_cast<int>(list.size());
  }

  void ActionScript(const Table& t) {
    const auto& list = t[SizeReportEntry::kRecActionScript];
    if (list.empty())
      return;
    // This text stays when no ASVersion entry was filed or when its value is 0. The first such
    // entry decides.
    Text type = u"ActionScript unknown version";
    for (const SizeReportEntry& e : t[SizeReportEntry::kRecMetaValue])
      if (e.m_detail == CString(u"ASVersion")) {
        if (e.m_value != 0)
          type = u"Action Script " + Unsigned(static_cast<uint64_t>(e.m_value));
        break;
      }
    Line(u"    <actionscript>");
    for (const SizeReportEntry& e : list) {
      Line(u"      <item>");
      Leaf(u"name", e.m_name.View());
      Leaf(u"type", type);
      Leaf(u"bytes", Unsigned(e.m_bytes));
      Line(u"      </item>");
    }
    Line(u"    </actionscript>");
  }
};

}  // namespace

// ---- entries and totals ----

void SizeReportEntry::Submit() const {
  // Runs before the g_isOn test, so the frame totals are available from an export that makes no
  // report.
  if (m_type == kRecFrame) {
    if (g_firstFrameBytes == 0)
      g_firstFrameBytes = m_bytes;
    else
      g_otherFramesBytes += m_bytes;
  }
  // An entry needs nonzero m_bytes to be filed, and that goes for kinds read only for their value
  // or linkage too. The range test is needed because the int constructor accepts any number, and
  // m_type indexes the array below.
  if (!g_isOn || m_bytes == 0 || m_type < 0 || m_type >= kKinds)
    return;
  (g_exportingWrappingSWF ? g_wrapping : g_main)[m_type].push_back(*this);
}

void SizeReportEntry::DeleteAllEntries() {
  for (Table* t : {&g_main, &g_wrapping})
    for (auto& list : *t) {
      list.clear();
      // clear keeps the capacity, so this asks for the memory of a large export to be given back.
      list.shrink_to_fit();
    }
}

// Starts a report from nothing: entries of an earlier export go, and filing begins in the main
// table until SwitchToWrappingSWF is called.
void SizeReport::TurnOn(const CString& movieFileName) {
  SizeReportEntry::DeleteAllEntries();
  g_isOn = true;
  ResetTotals();
  g_fileName = movieFileName;
}

void SizeReport::TurnOff() {
  SizeReportEntry::DeleteAllEntries();
  g_isOn = false;
  ResetTotals();
  g_fileName.Empty();
}

bool SizeReport::IsOn() { return g_isOn; }
void SizeReport::SwitchToWrappingSWF() { g_exportingWrappingSWF = true; }
bool SizeReport::ExportingWrappingSWF() { return g_exportingWrappingSWF; }
uint64_t SizeReport::GetFirstFrameBytes() { return g_firstFrameBytes; }
uint64_t SizeReport::GetOtherFrameBytes() { return g_otherFramesBytes; }
// Replaces any earlier text; it does not append to it.
void SizeReport::AddSoundReport(const CString& text) { g_soundReport = text; }
const CString& SizeReport::SoundReport() { return g_soundReport; }
const CString& SizeReport::FileName() { return g_fileName; }
void SizeReport::SetEnablePublishSizeReportXML(bool on) { g_enablePublishSizeReportXML = on; }
bool SizeReport::PublishSizeReportXMLEnabled() { return g_enablePublishSizeReportXML; }

// The result is the live list, not a copy. A later Submit of the same kind may move its elements,
// and TurnOn or TurnOff empties it.
const std::vector<SizeReportEntry>& SizeReport::List(int kind, bool wrapping) { return MutableList(kind, wrapping); }

std::vector<SizeReportEntry>& SizeReport::MutableList(int kind, bool wrapping) {
  static std::vector<SizeReportEntry> none;
  if (kind < 0 || kind >= SizeReportEntry::kKinds) {
    // The shared fallback is emptied on each such call, so nothing a caller added to it earlier
    // shows up again.
    none.clear();
    return none;
  }
  return (wrapping ? g_wrapping : g_main)[kind];
}

// Builds the path from the frame that holds the script, which for an instance is the frame its
// parent gives. The page name comes first, so an entry named by this path is credited to that page
// by Key.
CString SizeReport::GetActionsPath(CPicObj* container) {
  if (!container)
    return CString();
  CPicSymbol* instance = container->IsPicSymbol() ? container->GetCPicSymbolPtr() : nullptr;
  CPicFrame* frame = nullptr;
  if (instance) {
    if (CPicObj* parent = instance->GetParent())
      frame = parent->GetCPicFramePtr();
  } else {
    frame = container->GetCPicFramePtr();
  }
  Text path;
  if (frame && (!instance || instance->GetParent())) {
    if (CDocumentPage* page = frame->OwnerPage())
      path += page->GetName().Str();
    // The colons are written even when the page or layer is missing, so each part keeps its place,
    // as in "::5".
    path += u":";
    if (CPicLayer* layer = frame->Layer())
      path += layer->GetName().Str();
    path += u":";
    // Frame numbers count from 0 inside and from 1 in the path: FrameNum 4 prints as 5.
    path += Signed32(frame->FrameNum() + 1);
  }
  if (instance) {
    CString name;
    CInstanceName::GetInstanceName(instance, name);
    if (name.IsEmpty())
      name = CString(Label("$$$/IDS_JUMPBAR_NOINSTANCENAME=No instance name assigned"));
    // The colon belongs to the instance part, so an instance without a parent gives a path that
    // starts with ":". Without a library page the parentheses stay empty.
    path += u":" + name.Str() + u"(";
    if (CDocumentPage* symbol = instance->GetLibraryPage())
      path += symbol->GetName().Str();
    path += u")";
  }
  return CString(path);
}

// ---- the text report ----

void SizeReport::WriteTextToFile(std::ostream& stream, CSketchDoc* doc) {
  TextReport r(stream);
  // The byte order mark goes to the stream as raw UTF-8 bytes and has to be the first output.
  stream << "\xEF\xBB\xBF";
  const Text title = g_fileName.Str() + u" " + Label("$$$/IDS_MOVIE_REPORT=Movie Report") + u"\n";
  r.Put(title + Dashes(title.size()) + u"\n\n");
  // The preloader part comes from g_wrapping and takes no document, since scenes and symbols
  // belong to the main movie. The flag is cleared by TurnOn and TurnOff, so the report must be
  // written before either is called again.
  if (g_exportingWrappingSWF) {
    const Text wrap = Label("$$$/LibrarPath/RSL/SizeReport/PreloadWrapSWF=Preloader SWF Wrapping Content SWF");
    r.Put(wrap + u"\n" + Dashes(wrap.size()) + u"\n\n");
    r.Metadata(g_wrapping);
    r.Frames(g_wrapping);
    r.PreloaderScene(g_wrapping);
    r.ActionScript(g_wrapping);
    r.BinaryData(g_wrapping);
    const Text content = Label("$$$/LibrarPath/RSL/SizeReport/ContentSWF=Content SWF");
    r.Put(u"\n\n" + content + u"\n" + Dashes(content.size()) + u"\n\n");
  }
  r.Metadata(g_main);
  r.Frames(g_main);
  // Scenes has to come before Symbols, because it resets the byte columns whose widths Symbols
  // then reuses.
  r.Scenes(g_main, doc);
  r.Symbols(g_main, doc);
  r.TweenedShapes(g_main);
  r.Fonts(g_main);
  r.ActionScript(g_main);
  r.Bitmaps(g_main);
  r.Sounds(g_main);
  r.Videos(g_main);
  r.BinaryData(g_main);
  r.Put(u"\n\n\n\n");
}

bool SizeReport::WriteTextToFile(const CString& path, CSketchDoc* doc) {
  // Binary mode keeps the line feeds as they are on platforms that would otherwise write CR LF.
  std::ofstream out(revozodod::utility::UTF16to8(path.View()), std::ios::binary | std::ios::trunc);
  if (!out)
    return false;
  std::vector<char> buffer(0x8000);
  out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  WriteTextToFile(out, doc);
  // Pushes out what is still buffered before the state is tested, so a failure in the last write
  // also makes the result false. Earlier failures stay recorded in the stream.
  out.flush();
  return static_cast<bool>(out);
}

// ---- the XML report ----

void SizeReport::WriteXMLToString(CString& out, CSketchDoc* doc) {
  // The library part is built first, in a buffer of its own, because the meta block that precedes
  // it in the output needs the counts its methods return.
  XmlReport library;
  library.Line(u"  <library>");
  const int scenes = library.Pages(g_main, doc);
  const int fonts = library.Fonts(g_main);
  const int bitmaps = library.Bitmaps(g_main);
  const int sounds = library.Sounds(g_main);
  const int videos = library.Videos(g_main);
  library.ActionScript(g_main);
  library.Line(u"  </library>");

  uint64_t fileSize = 0, player = 0, script = 0, exportFrame = 0;
  // A meta value is named by m_detail and carried in m_value. Unknown names are ignored, and a
  // repeated name takes its last value.
  for (const SizeReportEntry& e : g_main[SizeReportEntry::kRecMetaValue]) {
    const uint64_t v = static_cast<uint64_t>(e.m_value);
    if (e.m_detail == CString(u"fileSize"))
      fileSize = v;
    else if (e.m_detail == CString(u"playerVersion"))
      player = v;
    else if (e.m_detail == CString(u"ASVersion"))
      script = v;
    else if (e.m_detail == CString(u"ASExportFrame"))
      exportFrame = v;
  }
  XmlReport doc_;
  doc_.Line(u"<sizeReport>");
  doc_.Line(u"  <meta>");
  doc_.Leaf(u"swf", g_fileName.View());
  // Zero stands for a value that was not given, so the element is left out; the totals further
  // down are written even when they are 0.
  if (fileSize)
    doc_.Leaf(u"totalBytes", Unsigned(fileSize));
  if (player)
    doc_.Leaf(u"playerVersion", Unsigned(player));
  if (script)
    doc_.Leaf(u"actionscriptVersion", Unsigned(script));
  if (exportFrame)
    doc_.Leaf(u"actionscriptExportFrame", Unsigned(exportFrame));
  doc_.Leaf(u"totalScenes", Signed32(scenes));
  // Counts the filed entries, so a frame submitted without bytes is not included.
  doc_.Leaf(u"totalFrames", Signed32(static_cast<int32_t>(g_main[SizeReportEntry::kRecFrame].size())));
  doc_.Leaf(u"totalBitmaps", Signed32(bitmaps));
  doc_.Leaf(u"totalFonts", Signed32(fonts));
  doc_.Leaf(u"totalSounds", Signed32(sounds));
  doc_.Leaf(u"totalVideos", Signed32(videos));
  doc_.Line(u"  </meta>");
  // This text is already escaped and is appended raw; a second pass would turn "&amp;" into
  // "&amp;amp;".
  doc_.out += library.out;
  doc_.Line(u"</sizeReport>");
  out = CString(std::move(doc_.out));
}

// ---- compression ----

namespace {

// Scales a table by the ratio of the file's length to the sum of its frame bytes. With frames of
// 600 and 400 bytes and a file of 500, the ratio is 0.5 and a shape of 300 becomes 150. A failed
// open or a short read throws before any entry is changed.
void Revalue(const CString& path, Table& table) {
  CFile file;
  if (!file.Open(path, CFile::modeRead))
    AfxThrowFileException(CFileException::fileNotFound, -1, path.GetString());
  unsigned char head[3] = {0, 0, 0};
  if (file.Read(head, 3) != 3)
    AfxThrowFileException(CFileException::endOfFile, -1, path.GetString());
  // A SWF file starts with "CWS" when compressed with zlib and "ZWS" with LZMA. Anything else,
  // including the uncompressed "FWS", leaves the table as it is.
  const bool compressed = (head[0] == 'C' || head[0] == 'Z') && head[1] == 'W' && head[2] == 'S';
  if (!compressed)
    return;
  uint64_t sum = 0;
  for (const SizeReportEntry& e : table[SizeReportEntry::kRecFrame])
    sum += e.m_bytes;
  // Without frame bytes there is nothing to compare the file with, and the division below would be
  // by zero.
  if (table[SizeReportEntry::kRecFrame].empty() || sum == 0)
    return;
  const float ratio = static_cast<float>(file.GetLength()) / static_cast<float>(sum);
  for (int kind = 0; kind < SizeReportEntry::kKinds; ++kind) {
    // Symbol entries keep their count, since the reports use only their names.
    if (kind == SizeReportEntry::kRecSymbol)
      continue;
    for (SizeReportEntry& e : table[kind]) {
      // Keeps the count from before scaling. A second run on the same table would overwrite it
      // with an already scaled one, so each table should be scaled once per export.
      e.m_uncompressedBytes = e.m_bytes;
      // The fraction is dropped, so scaled counts can add up to slightly less than the file:
      // frames of 101 and 99 at 0.5 become 50 and 49. g_firstFrameBytes and g_otherFramesBytes are
      // not scaled.
      e.m_bytes = static_cast<uint64_t>(static_cast<float>(e.m_bytes) * ratio);
    }
  }
  file.Close();
}

}  // namespace

// The two files are handled one after the other, so if the second cannot be read, the wrapping
// table has already been scaled when the exception leaves.
void CompressionAnalyzer::RevalueCompressed(const CString& first, const CString& second) {
  if (!second.IsEmpty()) {
    Revalue(first, g_wrapping);
    Revalue(second, g_main);
  } else {
    Revalue(first, g_main);
  }
}
