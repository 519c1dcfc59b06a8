// The utils module: application services for plug-ins that build nothing
// themselves.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Language.h"
#include "Utility/MultiByteText.h"
#include "Utility/TraceHost.h"
#include "services/importersdk/include/ZNXUtilsModule.h"
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

// Compared with the whole line in OutputWindowAddLineUC, so a line that merely contains this text
// is traced as it stands.
constexpr char16_t kEpsMarker[] = u"sPiKeEPSErrorsPiKe";
constexpr const char* kEpsMessage =
    "$$$/IDS_EPS_GOT_BAD_OPERATOR=The EPS file was not completely understood. Part or all of the file may be "
    "missing.^n^nKesto only supports importing the Corvane Mereth EPS file format. Most drawing tools, including "
    "Corvane Drennick, import and export this format.";
constexpr const char* kImportersFolder = "$$$/private/IDS_IMPORTERS_DIRECTORY=Importers";
// The value a plug-in passes for the system code page; CodePage turns it into the -1 that
// CUTFConversion is given here.
constexpr unsigned long kSystemCodePage = 0xFFFF;
// The room GetApplicationLongISOLang counts on in the caller's buffer, terminator included.
constexpr size_t kLanguageBytes = 32;

// The store's section of a plug-in section: one plain name under
// "Importers\", so no plug-in reaches another section's file. False for
// anything else.
bool PlugInSection(const char16_t* section, CString& out)
{
    // A refusal leaves `out` as it was, so callers must test the result before they use the
    // section name.
    if (!section || !*section)
        return false;
    const std::u16string name(section);
    // Only the exact names "." and ".." are refused, while a separator is refused anywhere. "Box"
    // becomes "Importers\Box" and "a..b" passes, but "..\Box" and "Box/Old" do not.
    if (name == u"." || name == u".." || name.find_first_of(u"/\\") != std::u16string::npos)
        return false;
    out = CString(u"Importers\\") + CString(section);
    return true;
}

// n = min(count - 1, length) units and a terminator at n; nothing for
// count 0.
void CopyTerminated(const CString& text, char16_t* buffer, unsigned long count)
{
    // The test for 0 has to come before `count - 1`, which would wrap round to a huge unsigned
    // number. With "abcdef" and count 4, n is 3 and the buffer gets "abc" and a terminator.
    if (!buffer || count == 0)
        return;
    const size_t n = std::min<size_t>(count - 1, static_cast<size_t>(text.GetLength()));
    std::copy_n(text.GetString(), n, buffer);
    buffer[n] = 0;
}

int CodePage(unsigned long codePage)
{
    return codePage == kSystemCodePage ? -1 : static_cast<int>(codePage);
}

int ClampedInt(unsigned long size)
{
    // An unsigned long can be wider than int, and a bare cast could turn a large size negative.
    return static_cast<int>(std::min<unsigned long>(size, 0x7FFFFFFF));
}

// Holds no fields, so one instance can serve every plug-in. The 8-bit preference methods convert
// their arguments and pass them to their "UC" twins, which do the checking and the work; a rule
// changed in a twin therefore changes for both. Null and handle checks mostly stand before
// Guarded. Inside it, `int{kZNXOk}` gives the lambda a plain int result, which has to be one type
// across all its returns.
class ZNXUtilsModuleDefinition final : public ZNXUtilsModule {
public:
    int OutputWindowClear() override
    {
        return Guarded([] {
            kestoprocore::trace::TraceHost::Get().Clear();
            return int{kZNXOk};
        });
    }
    int OutputWindowAddLineUC(const char16_t* line) override
    {
        return Guarded([&] {
            // A null line is traced as an empty one here, whereas OutputWindowAddLine refuses
            // null.
            std::u16string text = line ? std::u16string(line) : std::u16string();
            if (text == kEpsMarker) {
                CStringZ message;
                message.LoadString(kEpsMessage);
                text = message.Str();
            }
            // The line break is added here, so callers pass the text without one.
            kestoprocore::trace::TraceHost::Get().AppendString(text + u"\n");
            return int{kZNXOk};
        });
    }
    int OutputWindowAddLine(const char* line) override
    {
        if (!line)
            return kZNXFailed;
        const CString text = ConvertImporterToCString(line);
        return OutputWindowAddLineUC(text.GetString());
    }

    int KestoPreferenceGetInt32UC(const char16_t* section, const char16_t* key, unsigned long& value) override
    {
        CString store;
        if (!PlugInSection(section, store) || !key)
            return kZNXNullArgument;
        return Guarded([&] {
            // The step through uint32_t stops sign extension where unsigned long has 64 bits: a
            // stored -1 comes back as 4294967295, not as a number with all 64 bits set.
            value = static_cast<uint32_t>(kestoprocore::KSPreferences::GetProfileInt(store.GetString(), key, 0));
            return int{kZNXOk};
        });
    }
    int KestoPreferenceGetInt32(const char* section, const char* key, unsigned long& value) override
    {
        const CString s = ConvertImporterToCString(section), k = ConvertImporterToCString(key);
        // The null test is made on the original pointers, because the converted strings are never
        // null themselves. Passing nullptr on lets the "UC" method refuse the call in its usual
        // way. `s` and `k` must live until that call returns, as it reads their buffers.
        return KestoPreferenceGetInt32UC(section ? s.GetString() : nullptr, key ? k.GetString() : nullptr, value);
    }
    int KestoPreferenceGetStringUC(const char16_t* section, const char16_t* key, char16_t* buffer,
                                   unsigned long count) override
    {
        CString store;
        // A null buffer is accepted only with count 0; CopyTerminated then writes nothing and the
        // call still succeeds.
        if (!PlugInSection(section, store) || !key || (count && !buffer))
            return kZNXNullArgument;
        return Guarded([&] {
            CopyTerminated(kestoprocore::KSPreferences::GetProfileString(store.GetString(), key, u""), buffer, count);
            return int{kZNXOk};
        });
    }
    int KestoPreferenceGetString(const char* section, const char* key, char* buffer, unsigned long size) override
    {
        if (size && !buffer)
            return kZNXNullArgument;
        const CString s = ConvertImporterToCString(section), k = ConvertImporterToCString(key);
        // One unit more than the caller's bytes, with the size capped at 1048576 before the
        // addition. A size of 64 gives 65 units; a size of 0 still gives 1, so the pointer handed
        // on is valid and section and key are checked all the same.
        const size_t units = std::min<unsigned long>(size, 1 << 20) + 1;
        std::vector<char16_t> wide(units, 0);
        const int status = KestoPreferenceGetStringUC(section ? s.GetString() : nullptr,
                                                      key ? k.GetString() : nullptr, wide.data(),
                                                      static_cast<unsigned long>(units));
        if (status != kZNXOk || size == 0)
            return status;
        // `wide` is sure to be terminated, because CopyTerminated ended it within `units`. The
        // last -1 is the same value CodePage yields for the system code page.
        CUTFConversion::WideCharToMBChar(wide.data(), -1, buffer, ClampedInt(size), -1);
        return kZNXOk;
    }
    int KestoPreferenceSetInt32UC(const char16_t* section, const char16_t* key, unsigned long value) override
    {
        CString store;
        if (!PlugInSection(section, store) || !key)
            return kZNXNullArgument;
        return Guarded([&] {
            // Undoes the widening in KestoPreferenceGetInt32UC: 4294967295 is stored as -1 and
            // read back as 4294967295. Bits above the lowest 32 are dropped.
            const int stored = static_cast<int32_t>(static_cast<uint32_t>(value));
            return kestoprocore::KSPreferences::WriteProfileInt(store.GetString(), key, stored) ? int{kZNXOk}
                                                                                                 : kZNXRefused;
        });
    }
    int KestoPreferenceSetInt32(const char* section, const char* key, unsigned long value) override
    {
        const CString s = ConvertImporterToCString(section), k = ConvertImporterToCString(key);
        return KestoPreferenceSetInt32UC(section ? s.GetString() : nullptr, key ? k.GetString() : nullptr, value);
    }
    int KestoPreferenceSetStringUC(const char16_t* section, const char16_t* key, const char16_t* value) override
    {
        CString store;
        if (!PlugInSection(section, store) || !key)
            return kZNXNullArgument;
        return Guarded([&] {
            // A null value is stored as an empty string; only a null key or a bad section is an
            // argument error.
            return kestoprocore::KSPreferences::WriteProfileString(store.GetString(), key, value ? value : u"")
                       ? int{kZNXOk}
                       : kZNXRefused;
        });
    }
    int KestoPreferenceSetString(const char* section, const char* key, const char* value) override
    {
        const CString s = ConvertImporterToCString(section), k = ConvertImporterToCString(key),
                      v = ConvertImporterToCString(value);
        return KestoPreferenceSetStringUC(section ? s.GetString() : nullptr, key ? k.GetString() : nullptr,
                                          v.GetString());
    }
    int LaunchKestoPSDFileImportPrefDialog() override { return kZNXOk; }
    int LaunchKestoAIFileImportPrefDialog() override { return kZNXOk; }

    int AddGuide(void* pageHandle, unsigned long position, bool vertical) override
    {
        if (!pageHandle)
            return kZNXNullArgument;
        CDocumentPage* page = ZNXGetDocumentPage(pageHandle);
        // A null handle and a handle that is no document page get different codes, so a plug-in
        // can tell the two apart.
        if (!page)
            return kZNXWrongKind;
        return Guarded([&] {
            // Hidden guides are switched on first, so the new one does not land in a hidden set.
            // Guides already visible leave the ruler setting alone, and a page without a document
            // skips this step but still gets its guide.
            if (CSketchDoc* doc = page->GetSketchDoc(); doc && !doc->GetGuidesVisible()) {
                doc->SetRulerSetting(1);
                doc->ShowGuides(true);
            }
            CPicPage* content = page->GetContent();
            if (!content)
                return int{kZNXFailed};
            // A negative position arrives wrapped round in the unsigned long; the cast to long
            // brings its sign back before Low32 takes it.
            CGuideLine guide(vertical, Low32(static_cast<long>(position)));
            content->AddGuide(guide);
            return int{kZNXOk};
        });
    }

    int ConvertUnicodeToMultiByte(const char16_t* source, char* buffer, unsigned long size,
                                  unsigned long codePage) override
    {
        if (!source || !buffer)
            return kZNXNullArgument;
        // Size 0 succeeds and writes nothing, not even a terminator. The null test comes earlier,
        // so a null buffer is refused even then.
        if (size == 0)
            return kZNXOk;
        return Guarded([&] {
            CUTFConversion::WideCharToMBChar(source, -1, buffer, ClampedInt(size), CodePage(codePage));
            return int{kZNXOk};
        });
    }
    int ConvertMultiByteToUnicode(char* source, unsigned long size, char16_t* buffer, unsigned long count,
                                  unsigned long codePage, unsigned long& written) override
    {
        // This refusal comes before `written` is cleared, so the caller may read `written` only
        // after kZNXOk.
        if (!source || (count && !buffer))
            return kZNXNullArgument;
        return Guarded([&] {
            written = 0;
            if (size == 0 || count == 0)
                return int{kZNXOk};
            // The cap of 67108864 bytes keeps the buffer length below, 2 * 67108864 + 2 =
            // 134217730, within the int that MBCharToWideChar takes.
            const int bytes = ClampedInt(std::min<unsigned long>(size, 1 << 26));
            std::vector<char16_t> wide(static_cast<size_t>(bytes) * 2 + 2, 0);
            const int units = CUTFConversion::MBCharToWideChar(source, bytes, wide.data(),
                                                               static_cast<int>(wide.size()), CodePage(codePage));
            // A negative result is raised to 0 before the cast, which would otherwise make it a
            // huge count. The output is cut to `count` units and gets no added terminator, so the
            // caller must go by `written`.
            written = std::min<unsigned long>(count, static_cast<unsigned long>(std::max(units, 0)));
            std::copy_n(wide.data(), written, buffer);
            return int{kZNXOk};
        });
    }

    int GetImportDirectory(char* buffer, unsigned long size) override
    {
        if (!buffer)
            return kZNXNullArgument;
        std::vector<char16_t> wide(1028, 0);
        // The path is fetched even for size 0, so the caller still gets the status. It holds at
        // most 1023 units and a terminator, as CopyTerminated is told 1024.
        const int status = GetImportDirectoryUC(wide.data(), 1024);
        if (status != kZNXOk || size == 0)
            return status;
        CUTFConversion::WideCharToMBChar(wide.data(), -1, buffer, ClampedInt(size), -1);
        return kZNXOk;
    }
    int GetImportDirectoryUC(char16_t* buffer, unsigned long count) override
    {
        if (count && !buffer)
            return kZNXNullArgument;
        return Guarded([&] {
            CString folder = SketchUtilities::GetConfigurationPath(kImportersFolder, false,
                                                                   SketchUtilities::kLocalData);
            // The local data folder wins only if it exists. The second path is returned without
            // such a test, so a plug-in must be ready for a folder that is not there.
            if (folder.IsEmpty() || !SketchUtilities::FileExists(folder))
                folder = SketchUtilities::GetConfigurationPath(kImportersFolder, false,
                                                               SketchUtilities::kLocAppConfig);
            CopyTerminated(folder, buffer, count);
            return int{kZNXOk};
        });
    }
    int GetVuddGetAddressProc(void* (*&procedure)(const char*, const char*, const char*)) override
    {
        // Cleared before the failure is reported, so a caller that ignores the status finds null
        // rather than a stale pointer.
        procedure = nullptr;
        return kZNXFailed;
    }
    int GetCurrentViewRect(ZNXRect& out) override
    {
        CSketchView* view = ZNXKestoApplication::GetInstance()->GetView();
        if (!view)
            return kZNXFailed;
        return Guarded([&] {
            // Filled in a local first; `out` is written only once the view has answered, and stays
            // untouched when there is no view.
            SRECT rect{};
            view->ViewRect(&rect, true);
            CopyRect(out, rect);
            return int{kZNXOk};
        });
    }
    int SetDoExportHiddenLayersFlag(bool exportHidden) override
    {
        CSketchDoc* doc = ViewDocument();
        if (!doc)
            return kZNXFailed;
        return Guarded([&] {
            // The choice goes into the publish profile of the document in view, so it belongs to
            // that document and not to the whole application.
            doc->WritePublishProfileInt(u"Vector", u"Invisible Layer", exportHidden ? 1 : 0);
            return int{kZNXOk};
        });
    }
    int Invalidate(void* handle) override
    {
        // ResolveAs gives null for a handle it cannot resolve to a CPicObj, and that is reported
        // with the same code as a null argument.
        auto* object = ResolveAs<CPicObj>(handle);
        if (!object)
            return kZNXNullArgument;
        return Guarded([&] {
            object->Invalidate(3);
            return int{kZNXOk};
        });
    }
    int GetApplicationLongISOLang(char* buffer) override
    {
        if (!buffer)
            return kZNXNullArgument;
        return Guarded([&] {
            const std::string code = LangPicker::GetInstance().GetUILocaleOrDefault().ToUtf8();
            // The call has no size parameter, so the caller must provide 32 bytes. At most 31
            // bytes of the code are copied, and the terminator goes right after them.
            const size_t n = std::min(code.size(), kLanguageBytes - 1);
            std::memcpy(buffer, code.data(), n);
            buffer[n] = 0;
            return int{kZNXOk};
        });
    }
};

} // namespace

ZNXUtilsModule* UtilsModule()
{
    // Built at the first call and kept until the program ends. Every caller gets the same pointer
    // and must not delete it.
    static ZNXUtilsModuleDefinition module;
    return &module;
}

} // namespace importersdk
