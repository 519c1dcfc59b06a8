// "ZNXTextModule" 6.0: classic text fields filled run by run, their size,
// place and embedded characters, and rich text containers. A field and its
// runs are described in option records that the module makes and destroys
// and the plug-in fills; adding characters applies exactly the attributes
// the plug-in set in them. Text is UTF-16 unless stated.
#pragma once

#include "ZNXTypes.h"

// Accepted by the PostScript font setters and not read.
class ZNXTextMetric {
public:
    virtual ~ZNXTextMetric() = default;
};

class ZNXTextModule {
public:
    // Rendering of a field: device fonts, bitmap text, anti-aliased for
    // animation, for readability, or with its own thickness and sharpness.
    enum AntiAliasOptions : int {
        kZNXDeviceFonts = 0,
        kZNXBitmapText = 1,
        kZNXAnimation = 2,
        kZNXReadability = 3,
        kZNXCustom = 4
    };
    // The second container goes after (0) or before (1) the first.
    enum LinkTextBlockOptions : int { kZNXLinkAfter = 0, kZNXLinkBefore = 1 };

    // A static, dynamic or input field. Each Set of a kind starts the
    // record afresh (undoing rendering and orientation choices too).
    class ZNXTextOptions {
    public:
        virtual ~ZNXTextOptions() = default;
        virtual void SetStatic(bool deviceFonts, bool selectable) = 0;
        // A null variable name leaves it empty.
        virtual void SetDynamic(bool multiline, bool html, bool selectable, bool border, bool wrap,
                                const char* variable) = 0;
        virtual void SetDynamicUC(bool multiline, bool html, bool selectable, bool border, bool wrap,
                                  const char16_t* variable) = 0;
        // maxChars 0: no limit.
        virtual void SetInput(bool multiline, bool password, bool html, bool selectable, bool notSelectable,
                              bool border, bool wrap, const char* variable, unsigned short maxChars) = 0;
        virtual void SetInputUC(bool multiline, bool password, bool html, bool selectable, bool notSelectable,
                                bool border, bool wrap, const char16_t* variable, unsigned short maxChars) = 0;
        virtual void SetAntiAlias(AntiAliasOptions mode) = 0;
        virtual void SetCustomAntiAlias(float thickness, float sharpness) = 0;
        // Vertical text is static text.
        virtual void SetOrientation(bool vertical, bool leftToRight) = 0;
    };

    class ZNXParagraphOptions {
    public:
        virtual ~ZNXParagraphOptions() = default;
        virtual void SetLeftJustify() = 0;
        virtual void SetCenterJustify() = 0;
        virtual void SetRightJustify() = 0;
        virtual void SetFullJustify() = 0;
        // Twips.
        virtual void SetLeftMargin(short margin) = 0;
        virtual void SetRightMargin(short margin) = 0;
        virtual void SetIndentation(short indentation) = 0;
        virtual void SetLineSpacing(short spacing, bool flag) = 0;
    };

    class ZNXCharacterOptions {
    public:
        virtual ~ZNXCharacterOptions() = default;
        // 0, or 4 when the font could not be set.
        virtual int SetFontUC(const char16_t* name) = 0;
        virtual int SetFont(const char* name) = 0;
        // The font of that PostScript name (a leading "@" dropped), or the
        // generic font chosen with SetGenericFont; 9 for an empty name.
        virtual int SetFontPSUC(const char16_t* psName, ZNXTextMetric* metric) = 0;
        virtual int SetFontPS(const char* psName, ZNXTextMetric* metric) = 0;
        virtual void SetBold(bool bold) = 0;
        virtual void SetItalic(bool italic) = 0;
        virtual void SetColor(const ZNXColor& color) = 0;
        // Twips.
        virtual void SetFontHeight(unsigned short height) = 0;
        // 3030 and 3031 also switch upright characters in vertical text on
        // and off.
        virtual void SetTracking(short value, bool flag) = 0;
        virtual void SetKerning(bool kerning) = 0;
        virtual void SetPositionNormal() = 0;
        virtual void SetPositionSuperScript() = 0;
        virtual void SetPositionSubScript() = 0;
        virtual void SetRomanRotation(bool upright) = 0;
        // At most 1023 units.
        virtual void SetUrlLink(const char16_t* link) = 0;
        // At most 63 units.
        virtual void SetTarget(const char16_t* target) = 0;
        // 1 "_sans", 2 "_serif", 3 "_typewriter", 4 to 6 the Japanese device
        // fonts; anything else none.
        virtual void SetGenericFont(long generic) = 0;
    };

    virtual ZNXTextOptions* InitTextOptions() = 0;
    virtual void DestroyTextOptions(ZNXTextOptions* options) = 0;
    virtual ZNXParagraphOptions* InitParagraphOptions() = 0;
    virtual void DestroyParagraphOptions(ZNXParagraphOptions* options) = 0;
    virtual ZNXCharacterOptions* InitCharacterOptions() = 0;
    virtual void DestroyCharacterOptions(ZNXCharacterOptions* options) = 0;
    // An empty field before the keyframe's or group's first child, growing
    // with its text.
    virtual int CreateText(void*& out, void* parent, const ZNXTextOptions* options) = 0;
    virtual int SetInstanceName(void*& text, const char16_t* name) = 0;
    // Appends `count` units; newParagraph starts a paragraph first. The
    // field's top-left corner stays where it was.
    virtual int AddCharactersUC(void* text, const char16_t* chars, unsigned long count, bool newParagraph,
                                const ZNXParagraphOptions* paragraph, const ZNXCharacterOptions* character) = 0;
    // `count` bytes in the system encoding.
    virtual int AddCharacters(void* text, const char* chars, unsigned long count, bool newParagraph,
                              const ZNXParagraphOptions* paragraph, const ZNXCharacterOptions* character) = 0;
    // UTF-8 up to its zero byte, whatever the parameter's type; at most
    // `count` units of it.
    virtual int AddWideCharacters(void* text, const char16_t* chars, unsigned long count,
                                  const ZNXParagraphOptions* paragraph, const ZNXCharacterOptions* character) = 0;
    // The first line's ascent and descent (0 and 0 without lines).
    virtual int GetBaseLineInfo(void* text, short& first, short& second) = 0;
    // Twips; the field no longer grows.
    virtual int SetFixedWidth(void* text, unsigned long width) = 0;
    virtual int SetFixedHeight(void* text, unsigned long height) = 0;
    virtual int GetFrameRect(void* text, ZNXRect& out) = 0;
    virtual int ApplyTransformation(void* text, ZNXMatrix& matrix) = 0;
    virtual int SetEmbeddedInfo(void*& text, const char16_t* ranges, const char16_t* includedChars) = 0;
    virtual int AdjustMerethPointTextPosition(void* text, unsigned short* out) = 0;
    // 1 when a document is open, else 4.
    virtual int IsTheVeldsparTextEngineAvailable() = 0;
    virtual int CreateVeldsparText(void*& out, void* parent, const ZNXRect& rect, char16_t* text,
                                   unsigned long length) = 0;
    virtual int LinkVeldsparText(void* first, void* second, LinkTextBlockOptions option) = 0;
    // Does nothing.
    virtual int RegisterVeldsparFont(const char* name, char16_t* unicodeName, bool& bold, bool& italic) = 0;
    // Rich text containers and other objects; classic text answers 5.
    virtual int DeleteText(void* text) = 0;
    virtual ~ZNXTextModule() = default;
};
