// The entries of the font popups: each draws a check mark, the font's type
// icon, its name and, with previews on, a sample in the font. One entry per
// font key (and name language) is shared by every popup; a popup's
// CFontMenuData lists its entries with the widths, heights and row size its
// layout needs.
//
// Preferences: "Application" / "ShowTextMenuPreview" (default true) and
// "Application" / "TextMenuPreviewSize" (0 to 4, default 1: the preview
// sizes 10, 12, 16, 22 and 36 points).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "nubraui/drawbot/ColorRGBA.h"
#include "nubraui/drawbot/Drawbot.h"

class CFontInfo {
public:
    static constexpr int sSampleFontSizes[5] = {10, 12, 16, 22, 36};

    // The entry of the key (a style entry apart), created on first request;
    // a new name renames it. The class owns every entry.
    static CFontInfo* GetFontInfoInstance(uint32_t key, const CString& name, bool style);
    static void DeleteAllInstances();
    // Forgets the sizes, icons and bitmaps of generic, missing and shared
    // fonts (their substitutes changed).
    static void InvalidateMappedKeys();
    static size_t InstanceCount();
    // The preview size index (an out-of-range preference is written back as 1).
    static int PreviewSizeIndex();
    // The font names are measured in (the toolkit's interface font).
    static void SetInterfaceFontName(const CString& name);

    CString& GetFontName() { return m_name; }
    uint32_t GetFontId() const { return m_key; }
    bool IsStyle() const { return m_style; }
    bool IsReservedId() const;

    // Name sizes at name size index 0 (14 points) and 1 (12 points); -1
    // when they cannot be measured.
    int GetTextSizeWidth(int index);
    int GetTextSizeHeight(int index);
    // The sample's size at the preview size.
    int GetSampleSizeWidth();
    int GetSampleSizeHeight();
    void GetSampleSize(int16_t& width, int16_t& height);
    const char16_t* GetSample() const { return m_sample; }
    // The type icon's name (none for style entries and unknown types).
    const char* GetTypeIconName();

    // The sample bitmap at the preview size times `scale` in colours from
    // the background to the text colour (entry 0 transparent). Cached for
    // one height key and pair of colours; a transient bitmap goes to
    // `transientOut` and leaves the cached one in place.
    const uint32_t* BuildSampleBits(int16_t heightKey, const nubraui::drawbot::ColorRGBA& background,
                                    const nubraui::drawbot::ColorRGBA& text, bool transient, double scale,
                                    std::unique_ptr<uint32_t[]>& transientOut);
    bool HasCachedBitmap() const { return m_bitmap != nullptr; }
    int BitmapRowBytes() const { return m_rowBytes; }

    void DrawDItem(nubraui::drawbot::Drawbot* drawbot, const nubraui::drawbot::RectT<float>& rect, int nameWidth,
                   const nubraui::drawbot::ColorRGBA& background, const nubraui::drawbot::ColorRGBA& text,
                   bool checked, bool highlighted, bool transient);

private:
    CFontInfo(uint32_t key, const CString& name, bool style) : m_key(key), m_name(name), m_style(style) {}
    void DrawSample(nubraui::drawbot::Drawbot* drawbot, float x, const nubraui::drawbot::RectT<float>& rect,
                    int16_t heightKey, const nubraui::drawbot::ColorRGBA& background,
                    const nubraui::drawbot::ColorRGBA& text, bool transient);
    void Forget();

    uint32_t m_key;
    CString m_name;
    char16_t m_sample[8] = {0};
    // Name widths (0, 1), name heights (2, 3), sample widths (4 to 8),
    // sample heights (9 to 13); -1 not measured.
    int16_t m_sizes[14] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const char* m_typeIcon = nullptr;
    bool m_typeIconKnown = false;
    bool m_style;
    int32_t m_rowBytes = 0;
    int16_t m_heightKey = 0;
    nubraui::drawbot::ColorRGBA m_background{0, 0, 0, 1};
    nubraui::drawbot::ColorRGBA m_text{0, 0, 0, 1};
    std::unique_ptr<uint32_t[]> m_bitmap;
};

class CFontMenuData {
public:
    virtual ~CFontMenuData() = default;
    void AddFontInfo(CFontInfo* info) { m_fonts.push_back(info); }
    void ClearFontInfo() { m_fonts.clear(); }
    CFontInfo* GetFontInfo(int index) const;
    int GetCount() const { return static_cast<int>(m_fonts.size()); }
    int GetMaxFontNameSize(int index, bool recompute);
    int GetMaxItemHeight(int index, bool recompute);
    int GetMaxSampleSize(bool recompute);
    // The row height: the first entry's name height (at least 18), grown to
    // fit the samples up to the 90th percentile of the entries, plus 2.
    int GetIdealRowSize(int index, bool recompute);
    int GetMenuSize(int index, bool recompute);

private:
    int m_maxName = 0;
    int m_maxHeight = 0;
    int m_maxSample = 0;
    int m_menuSize = 0;
    int m_rowSize = 18;
    std::vector<CFontInfo*> m_fonts;
};
