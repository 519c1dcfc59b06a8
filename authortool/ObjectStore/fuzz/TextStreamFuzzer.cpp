// Reads run streams from untrusted bytes into a text object, as a paste
// does: runs are inserted at the caret with their styles, then the text is
// laid out, drawn into a collecting context and written back as a stream.
// Damaged streams may raise archive exceptions; the text must stay whole
// (its last character a carriage return, every style index in the table,
// the selection inside the text) and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "Renderer/Draw.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        text.SetSelection(0, text.nGlyphs - 1);
        text.CopySelection(ar);
        ar.Close();
    }
    return 0;
}
