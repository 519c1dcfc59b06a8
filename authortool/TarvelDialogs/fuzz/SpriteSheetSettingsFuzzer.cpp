// The sprite sheet's stored settings from untrusted bytes (the user's
// SpriteSheet.xml, edited or brought from elsewhere): the input is the
// file. The Generate Sprite Sheet dialog's model reads them (sheet size,
// packing, paddings, image format, background, quality, data format) over
// a graphic symbol of three frames placed twice on the stage, packs the
// sheet and exports it into the target's folder, then saves the settings
// again. Each input starts from no stored settings. Nothing may crash or
// leak, nor may a stored value make the sheet larger than it can be.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "TarvelDialogs/GenerateSpriteSheetDialogModel.h"
#include "TarvelDialogs/fuzz/FuzzApplication_p.h"
#include "TarvelDialogs/tests/SpriteSheetSymbols.h"
#include "testing/FuzzTarget.h"

namespace spritesheetsettingsfuzz {

// A graphic symbol of a 20 by 10 pixel rectangle over three frames.
CDocumentPage* AddSymbol(CSketchDoc& doc)
{
    return spritesheettest::AddRectangleSymbol(doc, u"Walk", CDocumentPage::kGraphic, 3);
}

CPicSymbol* Place(CSketchDoc& doc, CDocumentPage* symbol)
{
    auto* instance = new CPicSymbol(false);
    doc.GetFirstPage()->DefaultLayer()->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    return instance;
}

} // namespace spritesheetsettingsfuzz

KESTO_FUZZ_TARGET(kesto_TarvelDialogs_sprite_sheet_settings_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace spritesheetsettingsfuzz;
    namespace fs = std::filesystem;
    static auto* application = new settingsfuzz::FuzzApplication("sprite-sheet-settings");
    if (size > (1u << 20))
        return 0;
    std::error_code ec;
    const fs::path file = application->prefs / "SpriteSheet.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    kestoprocore::KSPreferences::GetInstanceBySection(u"SpriteSheet")->ReadXML();
    const fs::path sheet = application->folder / "sheet";
    fs::remove_all(sheet, ec);
    fs::create_directories(sheet, ec);
    {
        CSketchDoc doc(0);
        if (!doc.OnNewDocument())
            return 0;
        CDocumentPage* walk = AddSymbol(doc);
        tarvel::model::GenerateSpriteSheetDialogModel model(&doc, nullptr);
        model.AddStageObjects({Place(doc, walk), Place(doc, walk)});
        model.Packer().GetPackedSpriteSheet();
        model.SetImageFileName(CString::FromUtf8((sheet / "walk").string()));
        model.ValidateAndApply();
        doc.FreeTransactions(0);
    }
    fs::remove_all(sheet, ec);
    fs::remove(file, ec);
    return 0;
}
