// One colour as the colour controls, swatch panels and tools hand it
// around: a whole fill style (solid, gradient, fancy or bitmap) with its
// hue, saturation and lightness on a 0 to 240 scale (0xFFFF: not computed).
//
// Binary record: schema u8, colour word, kind u8, aux u8; a gradient adds
// its matrix, count, (schema 4) focal point and flags as u32, and its
// entries; a fancy fill its matrix, second colour and four u16; then hue,
// saturation and lightness as u16. Schema 3 is written for documents of
// versions 5 to 7, schema 4 for later ones and without a document.
#pragma once

#include "Geometry/ShapeStyle.h"
#include "ksadocmodel/src/Visitor.h"
#include "mivrel/Object.h"

#include <cstdint>

class CArchive;
class CSketchDoc;
class CStringArray;

namespace wadr {
class CKSColor;
class CKSReal;
class IXKSHandler;
enum CWDSpreadMethod : int32_t;
enum CWDGradientInterpolationMethod : int32_t;
}

struct CHSL {
    uint16_t hue = 0;
    uint16_t saturation = 0;
    uint16_t lightness = 0;
};

// Hue, saturation and lightness on the 0 to 240 scale of a colour whose
// components run from 0 to 255. Chromatic colours never reach 240 in
// saturation or lightness (239 at most); white is lightness 240.
void RGB_TO_HSL_240(uint16_t red, uint16_t green, uint16_t blue, uint16_t* hue, uint16_t* saturation,
                    uint16_t* lightness);
CHSL RGB_TO_HSL_240(int red, int green, int blue);

// The document save-as version a record is written for; the document
// model installs it. Without it (or when it answers a negative value) the
// newest schema is written.
using ColorSaveAsVersionProc = int (*)(const CArchive& ar);
void ColorSetSaveAsVersionProc(ColorSaveAsVersionProc proc);
int ColorSaveAsVersion(const CArchive& ar);

// The save-as version of the document being written in the folder format,
// or a negative value without one; the document model installs it.
using ColorXKSVersionProc = int (*)();
void ColorSetXKSVersionProc(ColorXKSVersionProc proc);

// A model object: the visitors see it as a CColorDef (row 2 of the visitor
// table), and GetCColorDefPtr answers it.
class CColorDef : public ksadocmodel::VisitableObject {
    DECLARE_SERIAL(CColorDef)
public:
    static constexpr uint16_t hslUnknown = 0xFFFF;
    static constexpr uint8_t newestSchema = 4;

    CColorDef();
    CColorDef(SRGB colour, CHSL hsl);
    explicit CColorDef(const SHAPE_FILL& f);
    CColorDef(const CColorDef& other);
    CColorDef& operator=(const CColorDef& other);
    ~CColorDef() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CColorDef* GetCColorDefPtr() override { return this; }
    using IAcceptVisitor::GetCColorDefPtr;

    bool operator==(const CColorDef& other) const;
    bool operator!=(const CColorDef& other) const { return !(*this == other); }

    static void CalcHSL(SRGB colour, CHSL* out);
    void SetRGB(SRGB colour);
    void SetCOLORREF(unsigned int value, CHSL hsl);
    void SetColorData(const SHAPE_FILL& f, CHSL hsl);
    void SetShapeFill(const SHAPE_FILL& f);
    void GetColorData(SHAPE_FILL* f, CHSL* hsl) const;
    const SHAPE_FILL* GetShapeFill() const { return &fill; }
    MATRIX GetMatrix() const { return fill.matrix; }
    void SetMatrix(MATRIX m) { fill.matrix = m; }
    SRGB GetRGB() const;
    bool IsTransparent() const;
    CHSL GetHSL() const { return CHSL{hue, saturation, lightness}; }

    void Serialize(CArchive& ar) override;
    int GetSerializeWarning(int version, CStringArray& warnings);

    // The swatch item of the document folder: solid colours and linear and
    // radial gradients (other kinds write nothing). False after a fatal
    // writer error.
    bool WriteXKS(wadr::IXKSHandler* writer, CSketchDoc* doc);
    bool ReadXKS(const wadr::CKSColor& colour, const wadr::CKSReal& alpha, const wadr::CKSReal& hue,
                 const wadr::CKSReal& saturation, const wadr::CKSReal& brightness);
    bool ReadXKS(wadr::CWDSpreadMethod spread, wadr::CWDGradientInterpolationMethod interpolation,
                 const wadr::CKSReal* focal);
    bool ReadGradientEntry(const wadr::CKSReal& ratio, const wadr::CKSColor& colour, const wadr::CKSReal& alpha);

    SHAPE_FILL fill{};
    uint16_t hue = hslUnknown;
    uint16_t saturation = hslUnknown;
    uint16_t lightness = hslUnknown;
    uint8_t startsSet = 0;

private:
    friend class CColorList;
    bool m_held = false;   // some list owns it (a stream may name it twice)
};
