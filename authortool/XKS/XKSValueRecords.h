// Value records of the document-folder format client: numbers, colours,
// matrices, points and private attribute sets as the handler interfaces
// name them. Each record is built by the caller, usually on its stack, and
// owns nothing but its own fields.
#pragma once

#include "wadrel/Wadrel.h"
#include "wadrel/QELTError.h"

#include <cstdint>
#include <limits>

namespace wadr {

// A real that remembers the text it was written as in a document, so that
// a value read from a file is written back unchanged. The text is not owned.
class CKSReal {
public:
    CKSReal() = default;
    CKSReal(double value, const char* text = nullptr) : m_value(value), m_text(text) {}
    virtual ~CKSReal() = default;
    virtual double toDouble() const { return m_value; }
    virtual const double* toDoublePtr() const { return &m_value; }
    virtual float toFloat() const { return static_cast<float>(m_value); }
    // The source text, or null when there is none or it is empty.
    virtual const char* getOrigString() const { return m_text != nullptr && *m_text != '\0' ? m_text : nullptr; }

    double m_value = 0.0;
    const char* m_text = nullptr;
};

// An RGB colour without alpha; each component 0 to 255.
class CKSColor {
public:
    CKSColor() = default;
    CKSColor(uint16_t r, uint16_t g, uint16_t b) : m_red(r), m_green(g), m_blue(b) {}
    virtual ~CKSColor() = default;
    uint16_t m_red = 0;
    uint16_t m_green = 0;
    uint16_t m_blue = 0;
};

// A 2D affine matrix; a fresh one is the identity.
class CKSMatrix {
public:
    virtual ~CKSMatrix() = default;
    CKSReal m_a{1.0}, m_b{0.0}, m_c{0.0}, m_d{1.0}, m_tx{0.0}, m_ty{0.0};
};

// Sixteen doubles in the library's order.
class CKSMatrix3D {
public:
    CKSMatrix3D()
    {
        for (double& v : m_values) {
            v = std::numeric_limits<double>::quiet_NaN();
        }
    }
    virtual ~CKSMatrix3D() = default;
    virtual const double* toDoubleArrayPtr() const { return m_values; }
    double m_values[16];
};

enum CWDSpreadMethod : int32_t {};
enum CWDGradientInterpolationMethod : int32_t {};

class CKSGradient {
public:
    virtual ~CKSGradient() = default;
    CWDSpreadMethod m_spreadMethod{};
    CWDGradientInterpolationMethod m_interpolationMethod{};
    CKSReal m_focalPointRatio;
};
class CWDGradient : public CKSGradient {};

// A coordinate of the shape edge operations, exact integer.
struct CXKSCoord {
    int32_t m_value = 0;
};

// A point in fixed point: x, then y.
struct CXKFixedPointPoint {
    int32_t m_x = 0;
    int32_t m_y = 0;
};

// Seven reals in a row (second writer vocabulary only).
struct CKSTransform {
    CKSReal m_values[7];
};

// A set of private attributes that lives inside the library (interface 2);
// the program only refers to it by its handle.
class CWDPrivAttrs {
public:
    CWDPrivAttrs();
    // Without the library's creating step; `handle` is taken as it is.
    struct Borrowed {};
    CWDPrivAttrs(Borrowed, void* handle);
    virtual ~CWDPrivAttrs();
    CWDPrivAttrs(const CWDPrivAttrs&) = delete;
    CWDPrivAttrs& operator=(const CWDPrivAttrs&) = delete;

    void* handle() const { return m_handle; }
    // The value of an attribute of the set, null when it has none.
    const char* getValue(const char* name) const;
    // Sets an attribute; false without a set.
    bool setValue(const char* name, const char* value);

    static WadrelWord sInterface[9];
    static bool sIsInited;
    // Fetches interface 2 once; true when it is available.
    static bool InitInterface();

    const WadrelWord* m_table = sInterface;
    xqelt::QELTError m_error;
    void* m_handle = nullptr;
    bool m_created = false;
};

// Enumerations: 32-bit values passed through unchanged.
enum CXKSPropertyType : int32_t {};
enum CXKLayerType : int32_t {};
enum CXKAnimationType : int32_t {};
enum CXKSymbolType : int32_t {};
enum CKSBlendMode : int32_t {};
enum CXKSymbolInstance_loop : int32_t {};
enum CXKMarkupReferenceType : int32_t {};
enum CXKSDynamicOrInputTextAttrsLineType : int32_t {};
enum CXKSDOMStaticTextOrientation : int32_t {};
enum CXKCustomEaseTarget : int32_t {};
enum CWDTextAlign : int32_t {};
enum CXKDOMTextCharPosition : int32_t {};
enum CXKCompressionType : int32_t {};
enum CXKSoundFormatType : int32_t {};
enum CXKDOMSoundItemCompressionFormat : int32_t {};
enum CXKDOMSoundItemOrigCompressionFormat : int32_t {};
enum CXKDOMVideoItemVideoType : int32_t {};
enum CKSWinding : int32_t {};
enum CWDPathDataCoords : int32_t {};
enum CWDPathDataLineType : int32_t {};
enum CKSComplexFilterType : int32_t {};
enum CXKRaggedStrokePattern : int32_t {};
enum CXKRaggedStrokeWaveHeight : int32_t {};
enum CXKRaggedStrokeWaveLength : int32_t {};
enum CXKStippleDensity : int32_t {};
enum CXKStippleDotSize : int32_t {};
enum CXKStippleVariation : int32_t {};
enum CXKSolidStrokeSolidStyle : int32_t {};
enum CXKPersistentDataType : int32_t {};
enum CXKPrintLayout : int32_t {};
enum CXKPrintFrames : int32_t {};
enum CXKSourcePlatformType : int32_t {};
enum CXKColorDepth : int32_t {};
enum CXKMorphShapeMappingType : int32_t {};

// Defaults of the format.
inline const double kdouble_NaN = std::numeric_limits<double>::quiet_NaN();
inline const CKSReal kNaN{std::numeric_limits<double>::quiet_NaN()};
inline const CKSColor kGlowFilter_color_default{255, 0, 0};
inline const CKSColor kXKS_VeldsparTextObj_backgroundColor_Default{255, 255, 255};
inline const CKSColor kXKS_VeldsparTextObj_borderColor_Default{0, 0, 0};

// Defaults of rich text: text flow padding, columns and first baseline (in
// pixels), paragraph indents and spacing, and the text leaf's size, colours,
// alphas (0 to 1), baseline shift and tracking, and an inline image's size.
inline const CKSReal kVeldspar_TextFlow_paddingLeft_Default{0};
inline const CKSReal kVeldspar_TextFlow_paddingRight_Default{0};
inline const CKSReal kVeldspar_TextFlow_paddingTop_Default{0};
inline const CKSReal kVeldspar_TextFlow_paddingBottom_Default{0};
inline const CKSReal kVeldspar_TextFlow_columnGap_Default{20};
inline const CKSReal kVeldspar_TextFlow_columnWidth_Default{0};
inline const CKSReal kVeldspar_TextFlow_firstBaselineOffset_Default{0};
inline const CKSReal kVeldspar_Paragraph_textIndent_Default{0};
inline const CKSReal kVeldspar_Paragraph_paragraphStartIndent_Default{0};
inline const CKSReal kVeldspar_Paragraph_paragraphEndIndent_Default{0};
inline const CKSReal kVeldspar_Paragraph_paragraphSpaceBefore_Default{0};
inline const CKSReal kVeldspar_Paragraph_paragraphSpaceAfter_Default{0};
inline const CKSReal kVeldspar_TextLeaf_fontSize_Default{12};
inline const CKSColor kVeldspar_TextLeaf_color_Default{0, 0, 0};
inline const CKSColor kVeldspar_TextLeaf_backgroundColor{0, 0, 0};
inline const CKSReal kVeldspar_TextLeaf_textAlpha_Default{1};
inline const CKSReal kVeldspar_TextLeaf_backgroundAlpha_Default{1};
inline const CKSReal kVeldspar_TextLeaf_baselineShift_Default{0};
inline const CKSReal kVeldspar_TextLeaf_trackingLeft_Default{0};
inline const CKSReal kVeldspar_TextLeaf_trackingRight_Default{0};
inline const CKSReal kVeldspar_img_Width_Default{0};
inline const CKSReal kVeldspar_img_Height_Default{0};

}  // namespace wadr
