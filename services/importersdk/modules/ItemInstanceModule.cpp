// The item instance module: symbol instances placed, transformed, tinted,
// named and scripted by plug-ins, and the instance-name test and repair.
#include <cstring>
#include <string>

#include "ASCompilerShared/AsKeywords.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "Utility/StringUtilities.h"
#include "services/importersdk/include/ZNXItemInstanceModule.h"
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

// Handed to ZNXInternalSetActionScript as the type of the script's owner: 3 for a sprite, 2 for a
// button.
constexpr int kActionButton = 2;
constexpr int kActionMovieClip = 3;

// True when either lookup knows the whole name. Both write an id, which is of no use here and is
// dropped.
bool IsReserved(const CString& name)
{
    int id = 0;
    AsKeywords* words = AsKeywords::GetInstance();
    return words->LookupKeyword(name, id) || words->LookupFunction(name, id);
}

// The UTF-8 sequence starting at `at`: its length (1 for a byte that
// starts none) and its code point (U+FFFD when it is no UTF-8).
size_t Utf8Sequence(const unsigned char* bytes, size_t length, size_t at, char32_t& code)
{
    // The caller keeps `at` below `length`; the lead byte is read without a test.
    const unsigned char lead = bytes[at];
    // Set before any test, so that the early returns below leave U+FFFD with a length of 1 and the
    // caller steps on by a single byte.
    code = 0xFFFD;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // How many bytes must follow the lead. C0 and C1 could only begin overlong forms, F5 and up
    // would pass U+10FFFF, and 80 to BF are continuation bytes, so all of these get 0.
    const size_t extra = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                         : lead >= 0xF0 && lead <= 0xF4                                  ? 3
                                                                                         : 0;
    // The last byte needed is at + extra. With the two bytes E2 82 as the whole text, extra is 2
    // and 0 + 2 >= 2, so the cut-off sequence counts as one bad byte.
    if (!extra || at + extra >= length)
        return 1;
    // Keeps the payload bits of the lead; each following byte adds six more. For C3 A9 the lead
    // gives 3, and (3 << 6) | 0x29 is U+00E9.
    char32_t value = lead & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
    for (size_t k = 1; k <= extra; ++k) {
        if ((bytes[at + k] & 0xC0) != 0x80)
            return 1;
        value = (value << 6) | (bytes[at + k] & 0x3F);
    }
    // The smallest value that needs this many bytes. E0 9F BF decodes to 0x7FF, which is below
    // 0x800 and so overlong, and ED A0 80 decodes to the surrogate 0xD800; both are refused.
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 1;
    code = value;
    return extra + 1;
}

// A code point judged as an identifier unit: outside the 16-bit range
// (supplementary characters) it is no identifier character.
bool CodeIsStart(char32_t code)
{
    // The range test has to come before the cast, which would cut U+10041 down to U+0041 and judge
    // it as the letter A. U+FFFD is refused because Utf8Sequence uses it for bytes that are no
    // UTF-8.
    return code < 0x10000 && code != 0xFFFD && IsIdentifierStart(static_cast<char16_t>(code));
}
bool CodeIsPart(char32_t code)
{
    return code < 0x10000 && code != 0xFFFD && IsIdentifierPart(static_cast<char16_t>(code));
}

// Reads name[0] at once, so the caller deals with the empty name first. The text is judged unit by
// unit, which means that the two halves of a surrogate pair are tested separately.
bool ValidUnits(const char16_t* name, size_t length)
{
    if (!IsIdentifierStart(name[0]))
        return false;
    for (size_t i = 1; i < length; ++i)
        if (!IsIdentifierPart(name[i]))
            return false;
    return true;
}

// The instance a handle stands for; 9 null, 5 anything else.
int Instance(void* handle, CPicSymbol*& instance)
{
    if (!handle)
        return kZNXNullArgument;
    instance = ResolveAs<CPicSymbol>(handle);
    return instance ? int{kZNXOk} : int{kZNXWrongKind};
}

class ZNXItemInstanceModuleDefinition final : public ZNXItemInstanceModule {
public:
    // `out` is written only on success. The container is checked before the library item, so its
    // status wins when both are bad.
    int CreateItemInstance(void*& out, void* containerHandle, void* libraryItem) override
    {
        CPicObj* container = nullptr;
        if (const int status = FrameOrGroup(containerHandle, container))
            return status;
        if (!libraryItem)
            return kZNXNullArgument;
        // A folder's record resolves here too, but it carries no page and is refused with the
        // other wrong kinds.
        auto* record = ResolveAs<ZNXLibraryItemId>(libraryItem);
        if (!record || !record->page)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(container->OwnerPage());
            auto* instance = new CPicSymbol(true);
            const int type = record->page->GetSymbolType();
            // A movie clip symbol gives behaviour 2, a button 1 and every other symbol type 0.
            instance->SetBehavior(type == CDocumentPage::kMovieClip ? 2 : type == CDocumentPage::kButton ? 1 : 0);
            instance->Select(true, false);
            // The instance is tied to its symbol's page before it joins the container, where it
            // becomes the first child.
            instance->Attach(record->page);
            container->AddChild(instance, CPicObj::kFirst);
            out = HandleOf(instance);
            return int{kZNXOk};
        });
    }

    int ApplyTransformation(void* handle, ZNXMatrix& matrix) override
    {
        CPicSymbol* instance = nullptr;
        if (const int status = Instance(handle, instance))
            return status;
        return Guarded([&] {
            MATRIX m;
            CopyMatrix(m, matrix);
            // Opened after the matrix is copied and held to the end of the lambda, so the change
            // falls inside the edit.
            EditWrapping edit(instance->OwnerPage());
            instance->Transform(&m, false, false, false);
            return int{kZNXOk};
        });
    }

    int ApplyColorTransformation(void* handle, const short& redPercent, const short& greenPercent,
                                 const short& bluePercent, const short& alphaPercent, const short& redOffset,
                                 const short& greenOffset, const short& blueOffset, const short& alphaOffset) override
    {
        if (!handle)
            return kZNXNullArgument;
        // The numbers are tested before the handle is resolved, so a percent of 101 on a handle of
        // the wrong kind reports kZNXNullArgument and not kZNXWrongKind. Both limits, -100 and
        // 100, are allowed.
        for (short percent : {redPercent, greenPercent, bluePercent, alphaPercent})
            if (percent < -100 || percent > 100)
                return kZNXNullArgument;
        for (short offset : {redOffset, greenOffset, blueOffset, alphaOffset})
            if (offset < -255 || offset > 255)
                return kZNXNullArgument;
        CPicSymbol* instance = nullptr;
        if (const int status = Instance(handle, instance))
            return status;
        return Guarded([&] {
            ColorTransform transform;
            transform.Clear();
            // The percentages go through CalcXFormVal with 256 and 100, while the offsets below
            // are stored as they come. The range tests above bound what is cast to 16 bits.
            transform.ra = static_cast<int16_t>(CPicSymbol::CalcXFormVal(redPercent, 256, 100));
            transform.ga = static_cast<int16_t>(CPicSymbol::CalcXFormVal(greenPercent, 256, 100));
            transform.ba = static_cast<int16_t>(CPicSymbol::CalcXFormVal(bluePercent, 256, 100));
            transform.aa = static_cast<int16_t>(CPicSymbol::CalcXFormVal(alphaPercent, 256, 100));
            transform.rb = redOffset;
            transform.gb = greenOffset;
            transform.bb = blueOffset;
            transform.ab = alphaOffset;
            // Called once all eight fields hold their final values, and before the transform is
            // handed to the instance.
            transform.CalcFlags();
            EditWrapping edit(instance->OwnerPage());
            instance->SetColorTransform(&transform, true, 0);
            return int{kZNXOk};
        });
    }

    int AssignInstanceNameUC(void* handle, const char16_t* name) override
    {
        CPicSymbol* instance = nullptr;
        if (const int status = Instance(handle, instance))
            return status;
        // Only sprites and buttons take a name; any other instance is refused before an edit is
        // opened.
        if (!instance->IsPicSprite() && !instance->IsPicButton())
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(instance->OwnerPage());
            instance->SetInstanceName(TextOf(name));
            return int{kZNXOk};
        });
    }
    int AssignInstanceName(void* instance, const char* name) override
    {
        // The converted text is a local that lives until the wide version returns, so the pointer
        // passed on stays good for the whole call.
        const CString text = ConvertImporterToCString(name);
        return AssignInstanceNameUC(instance, text.GetString());
    }

    // The verdict goes to `valid`; the status only tells whether the test could be made. A bad
    // name therefore still returns kZNXOk, with `valid` false, and an empty name counts as valid.
    int ValidateInstanceNameUC(const char16_t* name, bool& valid) override
    {
        if (!name)
            return kZNXNullArgument;
        return Guarded([&] {
            valid = true;
            const size_t length = std::char_traits<char16_t>::length(name);
            if (length == 0)
                return int{kZNXOk};
            // The keyword lookup is reached only when all units are identifier characters.
            valid = ValidUnits(name, length) && !IsReserved(CString(name));
            return int{kZNXOk};
        });
    }
    // Judged character by character of the UTF-8 text; a byte that starts
    // no UTF-8 character is no identifier character.
    int ValidateInstanceName(const char* name, bool& valid) override
    {
        if (!name)
            return kZNXNullArgument;
        return Guarded([&] {
            valid = true;
            const auto* bytes = reinterpret_cast<const unsigned char*>(name);
            const size_t length = std::strlen(name);
            if (length == 0)
                return int{kZNXOk};
            // Steps by whole characters. Utf8Sequence returns at least 1, so the loop moves on
            // even over bytes that are no UTF-8, and `at` is 0 only for the first character, which
            // has the stricter start test.
            for (size_t at = 0; at < length;) {
                char32_t code = 0;
                const size_t size = Utf8Sequence(bytes, length, at, code);
                if (!(at == 0 ? CodeIsStart(code) : CodeIsPart(code))) {
                    valid = false;
                    return int{kZNXOk};
                }
                at += size;
            }
            valid = !IsReserved(ConvertImporterToCString(name));
            return int{kZNXOk};
        });
    }

    // Every byte of a character that cannot stand where it stands becomes
    // "_", so the text stays UTF-8 of the same length.
    int FixBadInstanceName(char* name) override
    {
        if (!name)
            return kZNXNullArgument;
        return Guarded([&] {
            auto* bytes = reinterpret_cast<unsigned char*>(name);
            const size_t length = std::strlen(name);
            for (size_t at = 0; at < length;) {
                char32_t code = 0;
                const size_t size = Utf8Sequence(bytes, length, at, code);
                // The memset covers the whole character: a refused three-byte character becomes
                // three underscores, and the length taken above stays right.
                if (!(at == 0 ? CodeIsStart(code) : CodeIsPart(code)))
                    std::memset(bytes + at, '_', size);
                at += size;
            }
            // A reserved word is broken from the front, one byte a round, and looked up again each
            // time. If "new" is reserved it becomes "_ew", and the loop goes on only if that is
            // reserved as well. It ends after `length` rounds at the latest.
            for (size_t at = 0; at < length && IsReserved(ConvertImporterToCString(name)); ++at)
                bytes[at] = '_';
            return int{kZNXOk};
        });
    }
    // The text is changed in place.
    int FixBadInstanceNameUC(const char16_t* constName) override
    {
        if (!constName)
            return kZNXNullArgument;
        return Guarded([&] {
            // The caller's buffer has to be writable in spite of the const in the signature; a
            // string literal must not be passed.
            auto* name = const_cast<char16_t*>(constName);
            const size_t length = std::char_traits<char16_t>::length(name);
            // Without this return the start test below would look at the terminator and could
            // overwrite it with an underscore, leaving the text without an end.
            if (length == 0)
                return int{kZNXOk};
            if (!IsIdentifierStart(name[0]))
                name[0] = u'_';
            for (size_t i = 1; i < length; ++i)
                if (!IsIdentifierPart(name[i]))
                    name[i] = u'_';
            // Works as in the narrow version, one unit a round, with the whole text looked up
            // again after each change.
            for (size_t at = 0; at < length && IsReserved(CString(name)); ++at)
                name[at] = u'_';
            return int{kZNXOk};
        });
    }

    // Works on the instance's own action list and returns whatever status
    // ZNXInternalSetActionScript gives. The handle is tested first, then its kind, then the mode.
    int SetActionScriptUC(void* handle, const char16_t* script, ZNXASEditMode mode) override
    {
        if (!handle)
            return kZNXNullArgument;
        auto* instance = ResolveAs<CPicSymbol>(handle);
        if (!instance || (!instance->IsPicSprite() && !instance->IsPicButton()))
            return kZNXWrongKind;
        const int type = instance->IsPicSprite() ? kActionMovieClip : kActionButton;
        // Refused before the edit opens, so that it leaves no step.
        if (mode != kZNXKeepText && mode != kZNXNormalise && mode != kZNXKeepTextToo)
            return kZNXNullArgument;
        EditWrapping edit(instance->OwnerPage());
        return ZNXInternalSetActionScript(&instance->Actions(), script, mode, type);
    }
    int SetActionScript(void* instance, const char* script, ZNXASEditMode mode) override
    {
        const CString text = ConvertImporterToCString(script);
        return SetActionScriptUC(instance, text.GetString(), mode);
    }

    // Puts the instance's centre in the middle of its bounds.
    int DefaultRotationPoint(void* handle) override
    {
        CPicSymbol* instance = nullptr;
        if (const int status = Instance(handle, instance))
            return status;
        return Guarded([&] {
            EditWrapping edit(instance->OwnerPage());
            // Emptied first, so that GetBounds does not start from leftover values.
            CPicBounds bounds;
            bounds.SetEmpty();
            instance->GetBounds(&bounds, false, true);
            // Halfway between the edges on each axis: xmin 100 and xmax 300 give 200.
            const SPOINT centre{(bounds.m_rect.xmin + bounds.m_rect.xmax) / 2,
                                (bounds.m_rect.ymin + bounds.m_rect.ymax) / 2};
            instance->SetCenter(&centre);
            return int{kZNXOk};
        });
    }
};

} // namespace

ZNXItemInstanceModule* ItemInstanceModule()
{
    // Made on the first call and shared by all later ones. The class holds no data of its own, and
    // callers must not delete the pointer.
    static ZNXItemInstanceModuleDefinition module;
    return &module;
}

} // namespace importersdk
