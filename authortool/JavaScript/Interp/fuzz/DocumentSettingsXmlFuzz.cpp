// Settings texts from bytes on a small document shown in a view: the first
// byte chooses what reads the rest (as UTF-8) -- the mobile settings, a
// swatch colour theme (letter-encoded as scripts hand it in), a publish
// profile's text, or all three -- and the calls run through the script
// engine, so a text that is no XML, a huge or nested one, or one with
// entities must neither crash nor leave a half-changed document.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/fuzz/ScriptFuzzHost.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "testing/FuzzTarget.h"

namespace settingsfuzz {

// The text as a script string literal of "\uXXXX" escapes.
std::string Literal(const std::u16string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "'";
    for (char16_t c : text) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(c >> shift) & 0xF];
    }
    return out + "'";
}

// Four letters "A" to "P" for each UTF-16 unit.
std::string Letters(const std::u16string& text)
{
    std::string out = "'";
    for (char16_t c : text)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += static_cast<char>('A' + ((c >> shift) & 0xF));
    return out + "'";
}

}  // namespace settingsfuzz

KESTO_FUZZ_TARGET(fuzz_document_settings_xml)(const uint8_t* data, size_t size)
{
    namespace sf = settingsfuzz;
    static scriptfuzz::Host host;
    if (size == 0 || size > 64 * 1024)
        return 0;
    auto doc = std::make_unique<CSketchDoc>(0);
    if (!doc->OnNewDocument())
        return 0;
    if (doc->GetTotalProfiles() == 0) {
        doc->AddProfile(CString(u"Default"));
        doc->SetCurrentProfileName(CString(u"Default"));
    }
    doc->FreeTransactions(0);
    scriptfuzz::FuzzView view;
    view.SetPage(doc->GetFirstPage());
    CSketchView* shown = &view;
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    fakeViews.emplace([shown] { return shown; }, [shown](CSketchDoc*) { return shown; });

    const std::u16string text =
        CString::FromUtf8(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)).Str();
    const int mode = data[0] % 4;
    std::string script = "var d = document;\n";
    if (mode == 0 || mode == 3)
        script += "try { d.setMobileSettings(" + sf::Literal(text) + "); d.getMobileSettings(); } catch (e) {}\n";
    if (mode == 1 || mode == 3)
        script += "try { d.setSwatchTavrinTheme(" + sf::Letters(text) + "); } catch (e) {}\n";
    if (mode == 2 || mode == 3)
        script += "try { var i = d.importPublishProfileString(" + sf::Literal(text) +
                  "); d.exportPublishProfileString(); d.duplicatePublishProfile(); d.deletePublishProfile(); } "
                  "catch (e) {}\n";
    CString result;
    JSInterp::ExecuteScript(JSInterp::GetInstance()->GetDocumentScope(doc.get()), CString::FromUtf8(script).Str(),
                            CString(u"fuzz.jsks"), 1, CString(), &result);
    JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    fakeViews.reset();
    view.SetPage(nullptr);
    doc.reset();
    return 0;
}
