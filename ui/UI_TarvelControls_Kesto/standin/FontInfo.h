// Stand-in for the font manager's font information and font menu list:
// names and ids, widths measured in the toolkit's text measurer at size 12,
// a fixed text height, an ideal row size, and entries drawn as check mark
// and name (no font type icons and no samples).
#pragma once

#include <cstdint>
#include <vector>

#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/ColorRGBA.h"
#include "nubraui/drawbot/Drawbot.h"

class CFontInfo
{
public:
    // The cached information for the key (the id, plus 0x10000 for a style
    // entry), renamed when the name differs; the cache owns it.
    static CFontInfo* GetFontInfoInstance(uint32_t id, const CString& name, bool style);
    CString& GetFontName() { return m_name; }
    uint32_t GetFontId() const { return m_id; }
    bool IsStyle() const { return m_style; }
    // Separators (no name) are reserved entries: never measured.
    bool IsReserved() const { return m_name.GetLength() == 0; }
    int GetTextSizeWidth(int sizeIndex) const;
    int GetTextHeight(int sizeIndex) const;
    // Check mark, then (families only) the room of the type icon, then the
    // name at size 12 in the text colour.
    void DrawDItem(nubraui::drawbot::Drawbot* drawbot, const nubraui::drawbot::RectT<float>& rect, int nameWidth,
                   const nubraui::drawbot::ColorRGBA& background, const nubraui::drawbot::ColorRGBA& text,
                   bool checked, bool highlighted, bool selected);

private:
    CFontInfo(uint32_t id, const CString& name, bool style) : m_id(id), m_name(name), m_style(style) {}
    uint32_t m_id;
    CString m_name;
    bool m_style;
};

class CFontMenuData
{
public:
    void AddFontInfo(CFontInfo* info) { m_fonts.push_back(info); }
    void ClearFontInfo() { m_fonts.clear(); }
    CFontInfo* GetFontInfo(int index) const;
    int GetCount() const { return static_cast<int>(m_fonts.size()); }
    int GetMaxFontNameSize(int sizeIndex, bool recompute);
    int GetMaxItemHeight(int sizeIndex, bool recompute);
    // No samples are drawn: 0.
    int GetMaxSampleSize(bool) { return 0; }
    int GetIdealRowSize(int sizeIndex, bool recompute);
    int GetMenuSize(int sizeIndex, bool recompute);

private:
    std::vector<CFontInfo*> m_fonts;
    int m_maxName = 0;
    int m_maxHeight = 0;
    int m_rowSize = 18;
    int m_menuSize = 0;
};
