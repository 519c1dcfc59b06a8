// Reads run streams from untrusted bytes into a text object, as a paste
// does: runs are inserted at the caret with their styles, then the text is
// laid out, drawn into a collecting context, asked about points and paths,
// scrolled as an input field's scroll box, and written back as a stream.
// Damaged streams may raise archive exceptions; the text must stay whole
// (its last character a carriage return, every style index in the table,
// the selection inside the text), a scroll box's visible lines must lie
// inside the text, and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/Path.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "Renderer/Draw.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

namespace {

void CheckWhole(const CPicText& t)
{
    if (t.nGlyphs < 1 || int(t.glyphs.size()) != t.nGlyphs || t.glyphs[size_t(t.nGlyphs - 1)].ch != 13)
        std::abort();
    for (const CTextChar& g : t.glyphs)
        if (g.styleIndex < 0 || size_t(g.styleIndex) >= t.styles.size())
            std::abort();
    if (t.selStart < 0 || t.selStart > t.selEnd || t.selEnd > t.nGlyphs - 1)
        std::abort();
}

// Clicks, a lasso over the left half and the outline bounds.
void AskAboutPoints(CPicText& t)
{
    const SRECT b = t.drawnBounds;
    if (RectIsEmpty(&b))
        return;
    const SPOINT points[3] = {{b.xmin, b.ymin}, {SCOORD((int64_t(b.xmin) + b.xmax) / 2), SCOORD((int64_t(b.ymin) + b.ymax) / 2)},
                              {b.xmax, b.ymax}};
    for (const SPOINT& p : points) {
        CPicHitTest probe;
        probe.point = p;
        probe.tolerance = 20;
        uint32_t colour = 0;
        bool found = false;
        probe.colour = &colour;
        probe.colourFound = &found;
        t.HitTest(&probe);
        SPOINT q = p;
        bool outside = false;
        const int pos = t.PointToPos(&q, &outside);
        if (pos < 0 || pos > t.nGlyphs)
            std::abort();
    }
    SRECT half = b;
    half.xmax = SCOORD((int64_t(b.xmin) + b.xmax) / 2);
    PATH path;
    PathMakeRect(&path, &half);
    const int relation = t.PathCompare(&path, 0, false);
    if (relation < 1 || relation > 3)
        std::abort();
    SRECT outline;
    t.OutlineBounds(&outline);
}

void CheckScrollBox(const CPicText& t)
{
    if (t.firstVisibleLine < -1 || t.firstVisibleLine >= t.nLines || t.lastVisibleLine >= t.nLines ||
        (t.lastVisibleLine >= 0 && t.lastVisibleLine < t.firstVisibleLine))
        std::abort();
}

} // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_text_stream_fuzzer)(const uint8_t* data, size_t size)
{
    static fonttest::ManagedFonts* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    static bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)fonts;
    (void)initialised;
    CPicText text;
    const char16_t start[] = u"ab\rcd";
    text.InsertValidWideChars(start, 5, text.glyphs[0].styleIndex);
    text.SetSelection(2, 2);
    CMemFile file(const_cast<uint8_t*>(data), size);
    try {
        CArchive ar(&file, CArchive::load);
        text.Paste(ar);
    } catch (const CException&) {
    }
    CheckWhole(text);
    text.Compose(false);
    CheckWhole(text);
    if (text.nLines < 1 || text.nLines > CPicText::kMaxLines)
        std::abort();
    CDraw draw;
    text.Draw(&draw);
    AskAboutPoints(text);

    // The same text as a multiline input field that scrolls, three lines
    // high, the caret walked through every movement.
    text.SetTextType(CPicText::textInput);
    text.SetLineType(2);
    text.scrollable = 1;
    text.frameRect = SRECT{0, 2000, 0, 700};
    text.visibleBounds = SRECT{-40, 2040, -40, 740};
    text.InvalChars(0, 0xffff);
    text.Compose(false);
    CheckWhole(text);
    CheckScrollBox(text);
    for (int code = 0; code < 12; ++code) {
        text.Arrow(code, (code & 1) != 0);
        CheckWhole(text);
        CheckScrollBox(text);
    }
    AskAboutPoints(text);
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        text.SetSelection(0, text.nGlyphs - 1);
        text.CopySelection(ar);
        ar.Close();
    }
    return 0;
}
