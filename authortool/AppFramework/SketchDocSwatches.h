// The swatch lists of a drawing document: its colours, its special fills and
// the bitmap fills built from its bitmaps (each owned by the document).
// CSketchDoc derives from CSketchDocSwatches; code that only reads or sets
// the lists includes this header and uses SwatchesOf, without the whole
// document class. Building and reading the lists stay on CSketchDoc.
#pragma once

class CColorList;
class CSketchDoc;

class CSketchDocSwatches
{
public:
    CColorList* GetColorList() const { return m_colorList; }
    CColorList* GetSpecialFillList() const { return m_specialFillList; }
    void SetColorList(CColorList* list) { m_colorList = list; }
    void SetSpecialFillList(CColorList* list) { m_specialFillList = list; }
    CColorList* GetBitmapFillList() const { return m_bitmapFillList; }

protected:
    CSketchDocSwatches() = default;
    ~CSketchDocSwatches() = default;
    CSketchDocSwatches(const CSketchDocSwatches&) = delete;
    CSketchDocSwatches& operator=(const CSketchDocSwatches&) = delete;

    CColorList* m_colorList = nullptr;
    CColorList* m_specialFillList = nullptr;
    CColorList* m_bitmapFillList = nullptr;
};

// The swatch lists of a document (its CSketchDocSwatches base).
CSketchDocSwatches& SwatchesOf(CSketchDoc& doc);
const CSketchDocSwatches& SwatchesOf(const CSketchDoc& doc);
