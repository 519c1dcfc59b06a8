/*
 * Writes a drawing document out as indented text, one entry after another, so that two documents
 * can be compared. The dumper walks the settings, scenes, library folders, symbols and media and
 * appends to a single string; for shapes it passes a recorder to the shape writer and appends what
 * that collected. Lists whose order carries no content (edges, folders, symbols, media) are
 * sorted, while scenes, layers and child objects keep theirs. References are written as paths or
 * positions, since pointers differ from run to run.
 */
#include "XKSDocumentDump.h"

#include "ColorManagement/ColorList.h"
#include "Geometry/ShapeXKS.h"
#include "Library/LibraryController.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "AppFramework/SketchDoc.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKS/XKSNullHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Always eight digits with leading zeros: 255 gives "000000ff". Callers cast signed values first,
// so -1 gives "ffffffff".
std::string Hex(uint32_t v)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", v);
    return buffer;
}

// Seventeen significant digits tell any two different doubles apart, so 0.1 is written as
// 0.10000000000000001. The longest result is well within the buffer.
std::string Real(double v)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// The profile list, with "<title>" for the document's title in the output
// names that follow it (the default names): they change with the name a
// document is saved under, not with its content.
std::string ProfilesOf(CSketchDoc* doc)
{
    CString profiles;
    CPublishProfile::GetXMLStringForLoadedProfiles(doc, profiles);
    std::string text = profiles.ToUtf8();
    CString base = doc->GetTitle();
    // Only the last extension is cut: "Doc.v2.xks" gives "Doc.v2". A dot in first place is kept,
    // since cutting there would leave an empty name.
    const int dot = base.ReverseFind(u'.');
    if (!base.IsEmpty() && dot > 0)
        base = base.Left(dot);
    // The closing dot keeps a longer name from matching: with the title "Doc", "FileName>Doc.swf"
    // is changed but "FileName>Document.swf" is not.
    const std::string from = "FileName>" + base.ToUtf8() + ".";
    const std::string to = "FileName><title>.";
    // The search goes on behind the inserted text. Starting again at `at` would never end for a
    // document whose own title is "<title>", where both strings are equal.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The text is put between the quotes as it is, without escaping.
std::string Quoted(const CString& text)
{
    // Built by appends, as below: GCC 12 at -O3 misreads the inlined insert
    // of `"x" + text` as a huge copy.
    std::string quoted = "\"";
    quoted += text.ToUtf8();
    quoted += '"';
    return quoted;
}

// The shape's styles and edges as the writer gives them: each call with its
// values on one line.
class ShapeRecorder : public wadr::CXKSNullHandler {
public:
    // Style and cubic lines arrive here as the writer calls; the other edges are added by Finish,
    // so the text is complete only after that.
    std::string out;
    // Put before each line when it is added, so it must be set before the writer starts.
    std::string indent;

    void Line(const std::string& text) { out += indent + text + "\n"; }

    // The number is the one by which the edge lines below name their fill; strokes have a
    // numbering of their own. Styles are not sorted, so a change in their order shows in the dump.
    QELTErrorPtr startFillStyle(unsigned i) override { return Note("fill " + std::to_string(i)); }
    QELTErrorPtr startStrokeStyle(unsigned i) override { return Note("stroke " + std::to_string(i)); }
    QELTErrorPtr addSolidColor(const wadr::CKSColor& c, const wadr::CKSReal& a) override
    {
        return Note("  solid " + Colour(c) + " " + Real(a.toDouble()));
    }
    QELTErrorPtr startLinearGradient(const wadr::CKSGradient& g) override { return Note("  linear " + Gradient(g)); }
    QELTErrorPtr startRadialGradient(const wadr::CKSGradient& g) override { return Note("  radial " + Gradient(g)); }
    // Indented one step deeper than the gradient line, to show which gradient the entry belongs
    // to.
    QELTErrorPtr addGradientEntry(const wadr::CKSReal& r, const wadr::CKSColor& c, const wadr::CKSReal& a) override
    {
        return Note("    entry " + Real(r.toDouble()) + " " + Colour(c) + " " + Real(a.toDouble()));
    }
    QELTErrorPtr addMatrix(const wadr::CKSMatrix& m) override
    {
        return Note("  matrix " + Real(m.m_a.toDouble()) + " " + Real(m.m_b.toDouble()) + " " +
                    Real(m.m_c.toDouble()) + " " + Real(m.m_d.toDouble()) + " " + Real(m.m_tx.toDouble()) + " " +
                    Real(m.m_ty.toDouble()));
    }
    QELTErrorPtr startSolidStroke(const wadr::CXKSStrokeAttr& a, wadr::CXKSolidStrokeSolidStyle s) override
    {
        return Note("  solid stroke " + Stroke(a) + " " + std::to_string(int(s)));
    }
    QELTErrorPtr startDashedStroke(const wadr::CXKSStrokeAttr& a, const wadr::CKSReal& d1,
                                   const wadr::CKSReal& d2) override
    {
        return Note("  dashed stroke " + Stroke(a) + " " + Real(d1.toDouble()) + " " + Real(d2.toDouble()));
    }
    QELTErrorPtr startDottedStroke(const wadr::CXKSStrokeAttr& a, const wadr::CKSReal& d) override
    {
        return Note("  dotted stroke " + Stroke(a) + " " + Real(d.toDouble()));
    }
    QELTErrorPtr startRaggedStroke(const wadr::CXKSStrokeAttr& a, wadr::CXKRaggedStrokePattern p,
                                   wadr::CXKRaggedStrokeWaveHeight h, wadr::CXKRaggedStrokeWaveLength l) override
    {
        return Note("  ragged stroke " + Stroke(a) + " " + std::to_string(int(p)) + " " + std::to_string(int(h)) +
                    " " + std::to_string(int(l)));
    }
    QELTErrorPtr startStippleStroke(const wadr::CXKSStrokeAttr& a, wadr::CXKStippleDensity d,
                                    wadr::CXKStippleDotSize s, wadr::CXKStippleVariation v) override
    {
        return Note("  stipple stroke " + Stroke(a) + " " + std::to_string(int(d)) + " " + std::to_string(int(s)) +
                    " " + std::to_string(int(v)));
    }
    QELTErrorPtr startHatchedStroke(const wadr::CXKSStrokeAttr& a, const wadr::CXKSHatchedStrokeAttrs& h) override
    {
        std::string text = "  hatched stroke " + Stroke(a);
        for (int v : h.m_values) {
            text += ' ';
            text += std::to_string(v);
        }
        return Note(text);
    }
    // Only remembers the styles: they hold for each segment until the next call, and a line can be
    // written only once both end points are known.
    QELTErrorPtr startEdge(unsigned f0, unsigned f1, unsigned s, CStr, CStr) override
    {
        m_fill0 = f0;
        m_fill1 = f1;
        m_stroke = s;
        return nullptr;
    }
    // Sets the point from which the next segment starts. Later segments need no new call, because
    // Edge moves this point along.
    QELTErrorPtr setEdgeAnchorPoint(const wadr::CXKSCoord& x, const wadr::CXKSCoord& y) override
    {
        m_x = x.m_value;
        m_y = y.m_value;
        return nullptr;
    }
    // The null control point marks a straight segment, whose line then has no "via" part.
    QELTErrorPtr addLineEdge(const wadr::CXKSCoord& x, const wadr::CXKSCoord& y, bool b, bool s0, bool s1,
                             bool sl) override
    {
        Edge(nullptr, x.m_value, y.m_value, b, s0, s1, sl);
        return nullptr;
    }
    QELTErrorPtr addQuadEdge(const wadr::CXKSCoord& cx, const wadr::CXKSCoord& cy, const wadr::CXKSCoord& x,
                             const wadr::CXKSCoord& y, bool b, bool s0, bool s1, bool sl) override
    {
        // Edge turns the values into text before it returns, so a local array is enough.
        const int32_t control[2] = {cx.m_value, cy.m_value};
        Edge(control, x.m_value, y.m_value, b, s0, s1, sl);
        return nullptr;
    }
    // Cubic data goes straight to the output in the order of the calls. It therefore stands before
    // the sorted edges and is not turned to a common direction.
    QELTErrorPtr setCubicAnchorPoint(const wadr::CXKSCoord& x, const wadr::CXKSCoord& y) override
    {
        return Note("  cubic " + std::to_string(x.m_value) + " " + std::to_string(y.m_value));
    }
    // The last two points are left out of the dump.
    QELTErrorPtr beginCubicEdge(const wadr::CXKSCoord& a, const wadr::CXKSCoord& b, const wadr::CXKSCoord& c,
                                const wadr::CXKSCoord& d, const wadr::CXKSCoord& e, const wadr::CXKSCoord& f,
                                const wadr::CXKSCoord*, const wadr::CXKSCoord*) override
    {
        return Note("    to " + std::to_string(a.m_value) + " " + std::to_string(b.m_value) + " " +
                    std::to_string(c.m_value) + " " + std::to_string(d.m_value) + " " + std::to_string(e.m_value) +
                    " " + std::to_string(f.m_value));
    }
    QELTErrorPtr addQuadPoint(const wadr::CXKSCoord& x, const wadr::CXKSCoord& y, bool a, bool b) override
    {
        return Note("    q " + std::to_string(x.m_value) + " " + std::to_string(y.m_value) + (a ? " a" : "") +
                    (b ? " b" : ""));
    }

    // The edges, each from its smaller end point (its fill sides swapped
    // when turned), sorted: the same planar content gives the same lines
    // whatever order the shape keeps its edges in.
    std::string Finish()
    {
        // The lines are sorted as text, so "edge 10" comes before "edge 2". That is enough for
        // comparing, which needs a fixed order and not a numeric one.
        std::sort(m_edges.begin(), m_edges.end());
        for (const std::string& e : m_edges)
            Line(e);
        // The output itself is kept, so a second call returns the same text without repeating the
        // edges.
        m_edges.clear();
        return out;
    }

private:
    // Writes one segment in a form that doesn't depend on the direction it was drawn in. With
    // fills 1 and 2 and stroke 0, a line from 200,0 to 0,0 becomes "edge 2 1 0 0,0 200,0", the
    // same as a line from 0,0 to 200,0 with fills 2 and 1. The flags follow that text.
    void Edge(const int32_t* control, int32_t x, int32_t y, bool b, bool s0, bool s1, bool sl)
    {
        int32_t x1 = m_x, y1 = m_y, x2 = x, y2 = y;
        unsigned f0 = m_fill0, f1 = m_fill1;
        bool sel0 = s0, sel1 = s1;
        // Points are compared by x, then by y. Turning an edge exchanges its two sides, so the
        // fills and their flags are swapped with the ends; the stroke and the control point are
        // the same either way. A segment that ends where it starts is left as it is.
        if (std::make_pair(x2, y2) < std::make_pair(x1, y1)) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            std::swap(f0, f1);
            std::swap(sel0, sel1);
        }
        std::string text = "edge " + std::to_string(f0) + " " + std::to_string(f1) + " " + std::to_string(m_stroke) +
                           " " + std::to_string(x1) + "," + std::to_string(y1);
        if (control)
            text += " via " + std::to_string(control[0]) + "," + std::to_string(control[1]);
        text += " " + std::to_string(x2) + "," + std::to_string(y2) + Flags(b, sel0, sel1, sl);
        m_edges.push_back(text);
        // The next segment starts at the end that the writer gave. After a swap x2 and y2 hold the
        // start, so they can't be used here.
        m_x = x;
        m_y = y;
    }

    // Edge lines without their indent, held back until Finish sorts them.
    std::vector<std::string> m_edges;
    // The styles of the edge in progress, set by startEdge.
    unsigned m_fill0 = 0, m_fill1 = 0, m_stroke = 0;
    // The current point: the anchor, then the end of the latest segment.
    int32_t m_x = 0, m_y = 0;

    // Writes the line at once. The null result reports no error, so the writer carries on.
    QELTErrorPtr Note(const std::string& text)
    {
        Line(text);
        return nullptr;
    }
    static std::string Colour(const wadr::CKSColor& c)
    {
        return std::to_string(c.m_red) + "," + std::to_string(c.m_green) + "," + std::to_string(c.m_blue);
    }
    static std::string Gradient(const wadr::CKSGradient& g)
    {
        return std::to_string(int(g.m_spreadMethod)) + " " + std::to_string(int(g.m_interpolationMethod)) + " " +
               Real(g.m_focalPointRatio.toDouble());
    }
    // The words for hinting and corners appear only when their flags are set; the numbers are
    // always written.
    static std::string Stroke(const wadr::CXKSStrokeAttr& a)
    {
        return Real(a.m_weight.toDouble()) + " " + std::to_string(a.m_scaleMode) + " " + std::to_string(a.m_caps) +
               " " + std::to_string(a.m_joints) + (a.m_pixelHinting ? " hint" : "") + " " +
               Real(a.m_miterLimit.toDouble()) + (a.m_lastFlag ? " corners" : "");
    }
    // A word stands for a set flag and nothing for a cleared one. Edge passes the two side flags
    // already swapped to match the fills it writes.
    static std::string Flags(bool b, bool s0, bool s1, bool sl)
    {
        return std::string(b ? " straight" : "") + (s0 ? " s0" : "") + (s1 ? " s1" : "") + (sl ? " sl" : "");
    }
};

// Walks one document and gathers its dump. The document is only pointed to, so it must outlive the
// dumper, and Document should run once per dumper because each run adds to the same text.
class Dumper {
public:
    explicit Dumper(CSketchDoc* doc) : m_doc(doc) {}
    std::string out;

    void Document()
    {
        // Only the width and height are written, so a stage that is moved but not resized gives
        // the same line.
        const SRECT& stage = m_doc->PaperBounds();
        const SPOINT vanishing = m_doc->GetVanishingPoint();
        Line(0, "settings stage " + std::to_string(stage.xmax - stage.xmin) + "x" +
                    std::to_string(stage.ymax - stage.ymin) + " rate " +
                    Hex(static_cast<uint32_t>(m_doc->GetFrameRate())) + " background " +
                    Hex(m_doc->GetBackgroundColor().all) + " tab " + std::to_string(m_doc->GetTabOrderMode()) +
                    " ruler " + std::to_string(m_doc->GetRulerUnits()) + " draw " +
                    std::to_string(m_doc->GetDrawMode()) + " vanishing " + std::to_string(vanishing.x) + "," +
                    std::to_string(vanishing.y) + " option " + std::to_string(m_doc->GetXKSOptionValue()));
        Line(0, "grid " + Hex(static_cast<uint32_t>(m_doc->GetGridSpacingX())) + "," +
                    Hex(static_cast<uint32_t>(m_doc->GetGridSpacingY())) + " " + Hex(m_doc->GetGridColor().all) +
                    " snap " + std::to_string(m_doc->GetGridSnapAccuracy()) + " guides " +
                    Hex(m_doc->GetGuidesColor().all) + " " + std::to_string(m_doc->GetGuidesSnapAccuracy()) +
                    (m_doc->GetGuidesLocked() ? " locked" : "") + (m_doc->GetGuidesVisible() ? " visible" : "") +
                    " display " + Hex(m_doc->GetDisplayFlags()));
        Line(0, "metadata " + Quoted(m_doc->GetMetadataXML()));
        Line(0, "publish \"" + ProfilesOf(m_doc) + "\"");
        Line(0, "mobile " + Quoted(m_doc->GetMobileSettings()));
        // The current scene is given by its place, counted from 1: the second of three gives 2.
        // The value stays 0 when the current page is not among the scenes.
        int current = 0, position = 0;
        for (CDocumentPage* page = m_doc->GetFirstPage(); page; page = page->GetNextPage()) {
            ++position;
            if (page == m_doc->GetCurrentPage())
                current = position;
        }
        Line(0, "current scene " + std::to_string(current));
        // Only the number of swatches is compared, not their colours.
        Swatches("colours", m_doc->GetColorList());
        Swatches("special fills", m_doc->GetSpecialFillList());
        Data(0, m_doc->GetPersistentData());
        // Scenes keep the document's order, which is part of its content.
        for (CDocumentPage* page = m_doc->GetFirstPage(); page; page = page->GetNextPage()) {
            Line(0, "scene " + Quoted(page->GetName()));
            Page(1, page);
        }
        // Without a folder list this section is skipped; without a controller there is nothing to
        // build the paths from, and no folder is written.
        if (const std::vector<CLibraryItem*>* libraryFolders = GetLibraryFolders(m_doc)) {
            std::vector<std::string> folders;
            if (CLibraryController* controller = GetLibraryController(m_doc))
                for (CLibraryItem* folder : *libraryFolders) {
                    CString path;
                    // The path from the library is used, so folders of the same name under
                    // different parents stay apart.
                    controller->GetItems().GetPath(folder, path);
                    folders.push_back(path.ToUtf8());
                }
            std::sort(folders.begin(), folders.end());
            for (const std::string& f : folders)
                Line(0, "folder \"" + f + "\"");
        }
        std::vector<std::pair<std::string, CDocumentPage*>> symbols;
        for (CDocumentPage* page = m_doc->GetFirstSymbol(); page; page = page->GetNextPage()) {
            CString path;
            page->GetLibraryPath(path);
            symbols.emplace_back(path.ToUtf8(), page);
        }
        // Compares the paths alone. The default comparison of pairs would fall back on the page
        // pointers, whose order means nothing.
        std::sort(symbols.begin(), symbols.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [path, page] : symbols) {
            // The symbol's page is held while its data and content are written, and given back
            // afterwards. The two calls must stay paired, with all use of the content between
            // them.
            page->AddRef();
            Line(0, "symbol \"" + path + "\" kind " + std::to_string(page->GetSymbolType()) + " id " +
                        page->GetID().ToString(true).ToUtf8());
            Data(1, page->GetPersistentData());
            Page(1, page);
            page->Release();
        }
        std::vector<std::pair<std::string, CMediaElem*>> media;
        for (CMediaElem* item = MediaDocument::GetFirstMedia(m_doc); item; item = item->nextMedia) {
            CString path;
            item->GetLibraryPath(path);
            media.emplace_back(path.ToUtf8(), item);
        }
        // Sorted by path alone, for the same reason as the symbols.
        std::sort(media.begin(), media.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [path, item] : media) {
            // (No identifier: one made by the read in the same run may take
            // the stored one, and the opening then gives the item a new one.)
            std::string line = "media \"" + path + "\"";
            if (item->IsMediaBits()) {
                // The pixels, loaded on demand, by size and a checksum.
                auto* bits = static_cast<CMediaBits*>(item);
                // The reference has to be taken before the pixels are looked at, since they load
                // on demand. `b` refers into the item and is used only up to the Release below.
                item->AddRef();
                const SBitmap& b = bits->bitmap;
                // Each step multiplies by 31 and adds a byte, so the order counts: bytes 1, 2 give
                // 33 and bytes 2, 1 give 63. Unsigned arithmetic wraps on overflow, which does no
                // harm here. Whole rows of rowBytes are taken in, including any padding at their
                // ends.
                uint32_t sum = 0;
                if (b.bits)
                    for (int32_t y = 0; y < b.height; ++y)
                        for (int32_t x = 0; x < b.rowBytes; ++x)
                            sum = sum * 31u + b.bits[size_t(y) * size_t(b.rowBytes) + size_t(x)];
                // A bitmap without pixels is written as 0x0 with checksum 0, whatever size it
                // states, so a failed load shows up.
                line += " bitmap " + std::to_string(b.bits ? b.width : 0) + "x" +
                        std::to_string(b.bits ? b.height : 0) + " " + Hex(sum);
                item->Release();
            } else if (item->IsMediaSound()) {
                // The samples, loaded on demand, by count and a checksum.
                auto* sound = static_cast<CMediaSound*>(item);
                item->AddRef();
                uint32_t sum = 0;
                // Reading stops at the end of the buffer or at dataLen, whichever comes first,
                // because the two may differ. Without a buffer the checksum stays 0, while the
                // stated counts are still written.
                if (const auto& buffer = sound->sound.samples)
                    for (size_t k = 0; k < buffer->Size() && k < sound->sound.dataLen; ++k)
                        sum = sum * 31u + buffer->Data()[k];
                line += " sound format " + std::to_string(sound->sound.format) + " samples " +
                        std::to_string(sound->sound.nSamples) + " bytes " + std::to_string(sound->sound.dataLen) +
                        " " + Hex(sum) + " export " + std::to_string(sound->exportOptions);
                item->Release();
            }
            Line(0, line);
            // The class is named so that the library item's own version is called, without virtual
            // dispatch.
            Data(1, item->CLibraryItem::GetPersistentData());
        }
    }

private:
    // Two spaces for each level. The depth must not be negative, as it is cast to an unsigned
    // size.
    void Line(int depth, const std::string& text) { out += std::string(size_t(depth) * 2, ' ') + text + "\n"; }

    void Swatches(const char* what, CColorList* list)
    {
        if (!list)
            return;
        Line(0, std::string(what) + " " + std::to_string(list->GetOwnCount()));
    }

    // Items keep their stored order, and the type number stands next to the value, so equal text
    // of another type still makes a difference. An object without data adds no line.
    void Data(int depth, CPersistentData* data)
    {
        if (!data)
            return;
        for (const CPersistentDataItem* item : data->Items())
            Line(depth, "data " + Quoted(item->GetName()) + " " + std::to_string(item->XKSType()) + " \"" +
                            item->XKSValue() + "\"");
    }

    // Writes the content of a scene or symbol. The layers are collected first because each one
    // names its parent by position, and that needs the whole list.
    void Page(int depth, CDocumentPage* page)
    {
        CPicPage* content = page->GetContent();
        // Missing content gets a line of its own, so that it can't be taken for a page without
        // layers.
        if (!content) {
            Line(depth, "not loaded");
            return;
        }
        Line(depth, "current frame " + std::to_string(content->GetCurrentFrame()));
        if (!page->GetDataBindingXML().empty())
            Line(depth, "bindings \"" + page->GetDataBindingXML() + "\"");
        std::vector<CPicLayer*> layers;
        for (int i = 0;; ++i) {
            CPicLayer* layer = content->GetLayerFromIndex(i);
            // The first index without a layer ends the list.
            if (!layer)
                break;
            layers.push_back(layer);
        }
        for (CPicLayer* layer : layers) {
            // A parent is given as its index in the list, or -1 for none. A layer whose parent is
            // the first one in the list gives "parent 0".
            int parent = -1;
            for (size_t k = 0; k < layers.size(); ++k)
                if (layers[k] == layer->GetParentLayer())
                    parent = static_cast<int>(k);
            Line(depth, "layer " + Quoted(layer->GetName()) + " type " + std::to_string(layer->GetLayerType()) +
                            " parent " + std::to_string(parent) + " colour " + Hex(layer->GetLayerColor()) +
                            (layer->IsHidden() ? " hidden" : "") + (layer->IsLayerLocked() ? " locked" : ""));
            for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
                if (child->IsPicFrame())
                    Frame(depth + 1, static_cast<CPicFrame*>(child));
        }
    }

    // A label, bookmark, script or sound is written only when the keyframe has one; number,
    // duration, key mode and acceleration are always there. The frame's own shape comes next, then
    // its child objects in order.
    void Frame(int depth, CPicFrame* frame)
    {
        std::string text = "frame " + std::to_string(frame->FrameNum()) + " duration " +
                           std::to_string(frame->GetDuration()) + " key " +
                           Hex(static_cast<uint32_t>(frame->GetKeyMode()));
        if (frame->HasLabel())
            text += " label " + Quoted(frame->GetLabel()) + " " + std::to_string(frame->GetLabelType());
        if (frame->IsBookmark())
            text += " bookmark";
        text += " acceleration " + std::to_string(frame->GetAcceleration());
        Line(depth, text);
        // The slot number is part of the line, so a curve that moves from one slot to another
        // shows even though empty slots are skipped.
        if (frame->HasCustomEaseArray())
            for (int slot = 0; slot < 6; ++slot)
                if (const CustomEase* ease = frame->GetCustomEase(slot); ease && ease->GetNumPoints() > 0) {
                    std::string pts;
                    for (const RPoint2& p : ease->ToPairs())
                        pts += " " + Real(p.x) + "," + Real(p.y);
                    Line(depth + 1, "ease " + std::to_string(slot) + pts);
                }
        // Sound data that names no sound is passed over. The sound is given by its library path,
        // and its envelope only by the number of points.
        if (const CSoundFrameData* sound = frame->GetSoundData(); sound && sound->m_sound) {
            CString path;
            sound->m_sound->GetLibraryPath(path);
            Line(depth + 1, "sound " + Quoted(path) + " sync " + std::to_string(sound->m_syncMode) + " loops " +
                                std::to_string(sound->m_loops) + " in " + std::to_string(sound->m_inPoint44) +
                                " out " + std::to_string(sound->m_outPoint44) + " envelope " +
                                std::to_string(sound->m_envelope.nPoints));
        }
        if (frame->Actions().HasActions())
            Line(depth + 1, "script " + Quoted(frame->Actions().GetActionText()));
        if (!frame->GetMotionObjectXML().IsEmpty())
            Line(depth + 1, "motion " + Quoted(frame->GetMotionObjectXML()));
        // One line for each list, with its length but not its matrices.
        for (const auto& list : frame->PoseMatrices())
            Line(depth + 1, "pose matrices " + std::to_string(list.size()));
        // A frame can be passed as a shape because it is one: it holds loose edges directly,
        // beside its child objects.
        Shape(depth + 1, frame);
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            Object(depth + 1, child);
    }

    // Writes an object and then, one level deeper, everything inside it, so groups within groups
    // appear as a nested list.
    void Object(int depth, CPicObj* object)
    {
        MATRIX m;
        object->GetMatrix(&m);
        // The first test that holds gives the name, so ovals and rectangles are tested before the
        // general shape. A shape with children is called a group.
        std::string kind = object->IsPicOval()    ? "oval"
                           : object->IsPicRect()  ? "rectangle"
                           : object->IsPicShape() ? (object->GetFirstChild() ? "group" : "shape")
                           : object->IsPicSymbol() ? "symbol instance"
                           : object->IsPicBitmap() ? "bitmap instance"
                           : object->IsPicText()   ? "text"
                                                   : "object";
        Line(depth, kind + (object->IsLocked() ? " locked" : "") + (object->IsSelected() ? " selected" : "") +
                        (object->IsFloater() ? " floater" : "") + " matrix " + std::to_string(m.a) + " " +
                        std::to_string(m.b) + " " + std::to_string(m.c) + " " + std::to_string(m.d) + " " +
                        std::to_string(m.tx) + " " + std::to_string(m.ty));
        // Tested apart from the name above, so that an oval, rectangle or group that is also a
        // shape has its edges written too.
        if (object->IsPicShape())
            Shape(depth + 1, static_cast<CPicShape*>(object));
        if (object->IsPicSymbol()) {
            auto* instance = static_cast<CPicSymbol*>(object);
            CString path;
            // An instance without a library page keeps an empty path and is written as instance of
            // "".
            if (CDocumentPage* page = instance->GetLibraryPage())
                page->GetLibraryPath(path);
            std::string kind;
            // Behaviour 0 adds nothing, 1 adds "as button" and any other value "as movie clip".
            // The instance name is written only for the latter two.
            if (instance->GetBehavior() != 0)
                kind = std::string(instance->GetBehavior() == 1 ? " as button" : " as movie clip") + " named " +
                       Quoted(instance->GetInstanceName());
            if (instance->GetTrackAsMenu())
                kind += " tracking as a menu";
            Line(depth + 1, "instance of " + Quoted(path) + kind);
        } else if (object->IsPicBitmap()) {
            CString path;
            if (CMediaBits* bits = static_cast<CPicBitmap*>(object)->GetBits())
                bits->GetLibraryPath(path);
            Line(depth + 1, "bitmap of " + Quoted(path));
        }
        if (object->IsPicText())
            Text(depth + 1, static_cast<CPicText*>(object));
        if (GraphicEffectInstance* effects = object->GetGraphicEffect()) {
            const ColorTransformExtended& c = effects->GetColorEffect();
            // Effects at their default add no line, so an object with an untouched effect record
            // gives the same dump as an object without one.
            if (c.m_kind != ColorTransformExtended::kNone)
                Line(depth + 1, "colour effect " + std::to_string(c.m_kind) + " " + std::to_string(c.m_percent) +
                                    " terms " + std::to_string(c.aa) + " " + std::to_string(c.ab) + " " +
                                    std::to_string(c.ra) + " " + std::to_string(c.rb) + " " + std::to_string(c.ga) +
                                    " " + std::to_string(c.gb) + " " + std::to_string(c.ba) + " " +
                                    std::to_string(c.bb));
            // Filters are compared by their number only.
            if (const CObList* filters = effects->GetFilters(); filters && !filters->IsEmpty())
                Line(depth + 1, "filters " + std::to_string(filters->GetCount()));
            // One line covers three settings and appears when any of them differs from its
            // default: an object that is merely invisible gives "blend 0 hidden".
            if (effects->GetBlendMode() != 0 || effects->GetCacheAsBitmap() || !effects->GetVisible())
                Line(depth + 1, "blend " + std::to_string(effects->GetBlendMode()) +
                                    (effects->GetCacheAsBitmap() ? " cached" : "") +
                                    (effects->GetVisible() ? "" : " hidden"));
        }
        Data(depth + 1, object->GetPersistentData());
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            Object(depth + 1, child);
    }

    // A text field: its settings, then its runs of equal style (the final
    // carriage return, which keeps no style of its own in the folder, left
    // out).
    void Text(int depth, CPicText* text)
    {
        const SRECT& f = text->frameRect;
        Line(depth, "type " + std::to_string(text->GetTextType()) + " flags " + Hex(text->editFlags) + " max " +
                        std::to_string(text->maxLength) + " scroll " + std::to_string(text->scrollable) +
                        (text->autoExpand ? " expand" : "") + " frame " + std::to_string(f.xmin) + " " +
                        std::to_string(f.xmax) + " " + std::to_string(f.ymin) + " " + std::to_string(f.ymax) +
                        " name " + Quoted(text->instanceName) + " id " + Quoted(text->stringId) + " access " +
                        Quoted(text->GetAccName()));
        // Leaves out the last glyph, and the lower bound keeps an empty field from giving -1. With
        // three glyphs, the last being the carriage return, `end` is 2.
        const int end = std::max(0, text->nGlyphs - 1);
        for (int i = 0; i < end;) {
            const int index = text->glyphs[size_t(i)].styleIndex;
            // Starting one past `i` means each pass takes at least one glyph, so the loop ends.
            // For style indexes 0, 0, 1 the runs are glyphs 0 to 1 and glyph 2.
            int j = i + 1;
            while (j < end && text->glyphs[size_t(j)].styleIndex == index)
                ++j;
            std::u16string chars;
            for (int k = i; k < j; ++k)
                chars.push_back(char16_t(text->glyphs[size_t(k)].ch));
            const CTextStyle& s = text->styles[size_t(index)];
            // Bold and italic are each written twice, as they are and as requested, so a
            // difference in either one shows.
            Line(depth, "run " + Quoted(CString(chars.c_str())) + " font " + Quoted(s.GetFontName()) + " size " +
                            std::to_string(s.size) + " bold " + std::to_string(s.bold) + "," +
                            std::to_string(s.requestedBold) + " italic " + std::to_string(s.italic) + "," +
                            std::to_string(s.requestedItalic) + " colour " + Hex(s.color.all) + " align " +
                            std::to_string(s.alignment) + " spacing " + std::to_string(s.indent) + "," +
                            std::to_string(s.leftMargin) + "," + std::to_string(s.rightMargin) + "," +
                            std::to_string(s.letterSpacing) + "," + std::to_string(s.lineSpacing) + " position " +
                            std::to_string(s.characterPosition) + " kern " + std::to_string(s.autoKern) +
                            " alias " + std::to_string(s.aliasText) + " small " + std::to_string(s.bitmapSize) +
                            " aa " + std::to_string(s.antiAlias.mode) + " orientation " +
                            std::to_string(s.orientation) + "," + std::to_string(s.flowReversed) + " link " +
                            Quoted(s.url) + " " + Quoted(s.target));
            i = j;
        }
    }

    void Shape(int depth, CPicShape* shape)
    {
        // An object without edges and styles adds nothing. Styles that no edge uses are still
        // enough to have the shape written.
        if (shape->shape.nEdges == 0 && shape->shape.nFills == 0 && shape->shape.nLines == 0)
            return;
        // A new recorder for each shape, so no edges, styles or current point carry over from the
        // one before. The indent is set before the save, and Finish is called after it, when the
        // last edge has arrived.
        ShapeRecorder recorder;
        recorder.indent = std::string(size_t(depth) * 2, ' ');
        ShapeSaveXKS(&shape->shape, &recorder, m_doc, 6, nullptr);
        out += recorder.Finish();
    }

    CSketchDoc* m_doc;
};

}  // namespace

// A null document gives an empty string, which no real document does, since the settings line is
// always written.
std::string XKSDocumentDump(CSketchDoc* doc)
{
    if (!doc)
        return std::string();
    Dumper d(doc);
    d.Document();
    return d.out;
}
