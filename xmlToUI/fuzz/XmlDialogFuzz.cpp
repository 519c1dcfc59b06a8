// A dialog description's bytes through the reader, the builder, the layout
// and the making of its dialog items, as a runtime dialog reads a
// description given as text, with every movie path resolved; its scripts
// are recorded, not run, and the dialog is not shown.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Utility/TraceHost.h"
#include "revozodod/UTF.h"
#include "testing/FuzzTarget.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/RuntimeDialogItem.h"

namespace {

class SilentTrace : public kestoprocore::trace::TraceHandler {
public:
    void HandleAppendString(const std::u16string&) override {}
};

struct DialogFuzzHost {
    DialogFuzzHost()
    {
        kestoprocore::trace::InstallMasterTraceHandler(&silent);
        CRuntimeDialog::SetScriptRunner([this](CRuntimeDialog&, const std::u16string& script) {
            recorded += script.size();
        });
    }
    SilentTrace silent;
    size_t recorded = 0;
};

}  // namespace

KESTO_FUZZ_TARGET(fuzz_xml_dialog)(const uint8_t* data, size_t size)
{
    static DialogFuzzHost host;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The bytes as UTF-8 when they are, else one unit a byte (a text from a
    // script may hold anything).
    std::u16string text;
    if (revozodod::utility::IsValidUTF8(bytes))
        text = revozodod::utility::UTF8to16(bytes);
    else
        text.assign(bytes.begin(), bytes.end());
    std::map<CString, CString> values{{CString(u"name"), CString(u"caller")}};
    CRuntimeDialog dialog(CString(text), values, nullptr, nullptr, true);
    // Every item's place stays within the sizes the layout allows.
    for (const LayoutItem& item : dialog.GetLayoutItems())
        if (!(item.width >= -1.0e9f && item.width <= 1.0e9f))
            __builtin_trap();
    for (const CRuntimeDialogItem* item : dialog.GetDialogItems())
        if (item->GetItemClass() == KESTOMOVIE)
            CRuntimeDialogItem::ResolveMoviePath(item->GetText(), CString(u"/fuzz/dialog.xml"));
    return 0;
}
