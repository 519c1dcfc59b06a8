// The option records of the text module: what a plug-in describes of a
// field, a paragraph and a run before the module applies it.
#pragma once

#include <cstdint>

#include "ObjectStore/TextStyle.h"
#include "mivrel/String.h"
#include "services/importersdk/include/ZNXTextModule.h"

namespace importersdk {

// Record kinds of the live-record table.
constexpr int kTextOptionsRecord = 20;
// The record classes below carry these numbers as their kKind. They must stay distinct, or one
// sort of record could pass for another.
constexpr int kParagraphOptionsRecord = 21;
constexpr int kCharacterOptionsRecord = 22;

// The flag bytes of a field, by what they mean.
enum TextFlagByte : int {
    kSelectableByte = 0,   // static and dynamic text can be selected
    kNotSelectableByte,    // input text cannot be selected
    kDeviceFontsByte,      // static text drawn with device fonts
    kMultilineByte,
    kHtmlByte,
    kBorderByte,
    kPasswordByte,
    kWordWrapByte,
    kVerticalByte,
    kLeftToRightByte,      // vertical text running left to right
    // Comes last so that its value, 10, is the size of the flags array. A new byte has to be added
    // above it, and Reset then clears it with the others.
    kTextFlagBytes
};

// Describes a field before it exists; nothing reaches the document until CreateText reads the
// record. Choose the kind first, because each of the kind setters wipes the rest.
class ZNXTextOptionsDefinition final : public ZNXTextModule::ZNXTextOptions {
public:
    static constexpr int kKind = kTextOptionsRecord;

    void SetStatic(bool deviceFonts, bool selectable) override;
    void SetDynamic(bool multiline, bool html, bool selectable, bool border, bool wrap, const char* variable) override;
    void SetDynamicUC(bool multiline, bool html, bool selectable, bool border, bool wrap,
                      const char16_t* variable) override;
    void SetInput(bool multiline, bool password, bool html, bool selectable, bool notSelectable, bool border,
                  bool wrap, const char* variable, unsigned short maxChars) override;
    void SetInputUC(bool multiline, bool password, bool html, bool selectable, bool notSelectable, bool border,
                    bool wrap, const char16_t* variable, unsigned short maxChars) override;
    void SetAntiAlias(ZNXTextModule::AntiAliasOptions mode) override { antiAlias = mode; }
    void SetCustomAntiAlias(float thick, float sharp) override
    {
        // Stores the two values without switching the mode. They take effect only if SetAntiAlias
        // is also called with the custom mode, before or after.
        thickness = thick;
        sharpness = sharp;
    }
    void SetOrientation(bool vertical, bool leftToRight) override
    {
        flags[kVerticalByte] = vertical;
        flags[kLeftToRightByte] = leftToRight;
    }

    int32_t kind = 0; // 0 static, 1 dynamic, 2 input
    uint8_t flags[kTextFlagBytes] = {};
    CString variable;
    uint16_t maxChars = 0;
    // -1 means no choice was made.
    int32_t antiAlias = -1;
    float thickness = 0;
    float sharpness = 0;

private:
    void Reset(int32_t newKind);
};

// Pairs a full style with a mask of the attributes actually set. The style starts from the
// defaults, and a setter must write its value and its bit together: a value without its bit is
// ignored when the record is applied.
class ZNXParagraphOptionsDefinition final : public ZNXTextModule::ZNXParagraphOptions {
public:
    static constexpr int kKind = kParagraphOptionsRecord;
    ZNXParagraphOptionsDefinition() { style.SetDefault(true); }

    // The codes do not follow the order of the methods: left is 0, right 1, centre 2 and full 3.
    void SetLeftJustify() override { Align(0); }
    void SetCenterJustify() override { Align(2); }
    void SetRightJustify() override { Align(1); }
    void SetFullJustify() override { Align(3); }
    void SetLeftMargin(short margin) override
    {
        style.leftMargin = margin;
        mask |= CTextStyle::kLeftMargin;
    }
    void SetRightMargin(short margin) override
    {
        style.rightMargin = margin;
        mask |= CTextStyle::kRightMargin;
    }
    void SetIndentation(short indentation) override
    {
        style.indent = indentation;
        mask |= CTextStyle::kIndent;
    }
    void SetLineSpacing(short spacing, bool flag) override
    {
        style.lineSpacing = spacing;
        // Shares the line spacing bit, so spacing and flag are always applied as a pair.
        style.legacyLineSpacing = flag ? 1 : 0;
        mask |= CTextStyle::kLineSpacing;
    }

    CTextStyle style;
    // Held in 64 bits, but the module narrows it to 32 before applying it, so a bit above the low
    // 32 would be lost there.
    uint64_t mask = 0;

private:
    void Align(uint8_t alignment)
    {
        style.alignment = alignment;
        mask |= CTextStyle::kAlignment;
    }
};

// Works by the same pairing of style and mask as the paragraph record. The setters may come in any
// order, except that a generic font must be chosen before SetFontPS or SetFontPSUC.
class ZNXCharacterOptionsDefinition final : public ZNXTextModule::ZNXCharacterOptions {
public:
    static constexpr int kKind = kCharacterOptionsRecord;
    // Both limits count text units without a terminator. Longer text is cut without an error, as
    // the setters return nothing.
    static constexpr int kMostLinkUnits = 1023;
    static constexpr int kMostTargetUnits = 63;
    ZNXCharacterOptionsDefinition() { style.SetDefault(true); }

    int SetFontUC(const char16_t* name) override;
    int SetFont(const char* name) override;
    int SetFontPSUC(const char16_t* psName, ZNXTextMetric* metric) override;
    int SetFontPS(const char* psName, ZNXTextMetric* metric) override;
    void SetBold(bool bold) override
    {
        style.bold = bold;
        mask |= CTextStyle::kBold;
    }
    void SetItalic(bool italic) override
    {
        style.italic = italic;
        mask |= CTextStyle::kItalic;
    }
    void SetColor(const ZNXColor& color) override;
    void SetFontHeight(unsigned short height) override
    {
        style.size = height;
        mask |= CTextStyle::kSize;
    }
    void SetTracking(short value, bool flag) override;
    void SetKerning(bool kerning) override
    {
        style.autoKern = kerning;
        mask |= CTextStyle::kKerning;
    }
    void SetPositionNormal() override { Position(0); }
    void SetPositionSuperScript() override { Position(1); }
    void SetPositionSubScript() override { Position(2); }
    void SetRomanRotation(bool upright) override
    {
        // SetTracking can write the same attribute, so whichever of the two is called last
        // decides.
        style.rotation = upright;
        mask |= CTextStyle::kRotation;
    }
    void SetUrlLink(const char16_t* link) override;
    void SetTarget(const char16_t* target) override;
    void SetGenericFont(long generic) override;

    CTextStyle style;
    uint64_t mask = 0;
    // Null until a generic font is chosen, and not owned by the record. Choosing one does not
    // touch the style or the mask by itself.
    const char16_t* genericFont = nullptr;

private:
    void Position(uint8_t position)
    {
        style.characterPosition = position;
        mask |= CTextStyle::kCharacterPosition;
    }
};

} // namespace importersdk
