// make_layout_media FOLDER: writes the documents of the drawing layout
// suite into FOLDER (its sub-folders Grids, Guides, Magnification and
// Rulers, which must exist): new documents with the grid, guide and ruler
// settings that the suite reads back. scripts/make-layout-media runs it.
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicPage.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Builds an opaque colour: alpha is fixed at 255.
SRGB Colour(uint8_t red, uint8_t green, uint8_t blue)
{
    SRGB colour{};
    colour.rgb.red = red;
    colour.rgb.green = green;
    colour.rgb.blue = blue;
    colour.rgb.alpha = 255;
    return colour;
}

// Makes one new document, lets the callback change it, and writes it as folder/name. The callback
// runs before this returns, so it may capture the caller's locals by reference. The path is
// printed only once the file is written.
bool Write(const std::string& folder, const char* name, const std::function<void(CSketchDoc&)>& settings)
{
    CSketchDoc doc(0);
    if (!doc.OnNewDocument())
        return false;
    settings(doc);
    const std::string path = folder + "/" + name;
    if (!doc.WriteXKS(CString::FromUtf8(path.c_str()).GetString())) {
        std::fprintf(stderr, "make_layout_media: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    ObjectStoreClassInit();
    const std::string root = argv[1];
    constexpr int kPixels = 5;
    bool ok = Write(root + "/Grids", "grids.ksa", [](CSketchDoc& doc) {
        doc.SetUnitType(kPixels);
        doc.ShowGrid(true);
        doc.SnapToGrid(false);
        // The shift moves the product into the upper 16 bits: 100 * 20 = 2000 becomes 131072000. A
        // product above 32767 would no longer fit a 32-bit int.
        doc.SetGridSpacing((100 * 20) << 16, (50 * 20) << 16);
        doc.SetGridSnapAccuracy(1);
        doc.SetGridColor(Colour(255, 255, 0));
    });
    // Write stands to the left of && here and below, so each file is still attempted after an
    // earlier one failed, while ok stays false.
    ok = Write(root + "/Guides", "guides.ksa", [](CSketchDoc& doc) {
        doc.SetUnitType(kPixels);
        doc.ShowGuides(true);
        doc.LockGuides(false);
        doc.SnapToGuides(true);
        doc.SetGuidesSnapAccuracy(0);
        doc.SetGuidesColor(Colour(0, 0, 255));
        CPicPage* page = doc.GetFirstPage() ? doc.GetFirstPage()->GetContent() : nullptr;
        for (int i = 0; page && i < 6; ++i) {
            CGuideLine guide;
            // The flag alternates, giving three guides of each kind; locations run from 2000 (i =
            // 0) to 12000 (i = 5).
            guide.SetLocation(i % 2 == 1, (i * 100 + 100) * 20);
            page->AddGuide(guide);
        }
    }) && ok;
    // No settings are applied: the file is a new document as it comes.
    ok = Write(root + "/Magnification", "magnification_smoke.ksa", [](CSketchDoc&) {}) && ok;
    static constexpr struct {
        const char* name;
        int unit;
    } kRulers[] = {
        {"rulers_inches.ksa", 0},      {"rulers_inches_decimals.ksa", 1}, {"rulers_points.ksa", 2},
        {"rulers_centimeters.ksa", 3}, {"rulers_millimeters.ksa", 4},     {"rulers_pixels.ksa", 5},
    };
    // One file per unit value, 0 to 5, with nothing else changed.
    for (const auto& ruler : kRulers)
        ok = Write(root + "/Rulers", ruler.name, [&](CSketchDoc& doc) { doc.SetUnitType(ruler.unit); }) && ok;
    return ok ? 0 : 1;
}
