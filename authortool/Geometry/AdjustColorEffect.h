// Colour matrices and the adjust colour filter.
//
// A ColorMatrix is 5 by 5; row r gives output channel r from the input
// colour: out[r] = e(r,0) red + e(r,1) green + e(r,2) blue + e(r,3) alpha +
// e(r,4), rows red, green, blue, alpha and the constant row (0,0,0,0,1).
// Colours and offsets are on the 0 to 255 scale.
//
// The adjust colour filter turns four settings (brightness as an offset on
// the 0 to 255 scale, contrast and saturation in percent, hue in degrees)
// into one final matrix: hue x saturation x contrast x brightness of the
// settings that are not 0, so a colour is brightened first, then given its
// contrast, saturation and hue. Changing a setting does not rebuild the
// matrices; ForceUpdate does, and so do WriteSWF, CreateASFilter, Clone and
// BlendGraphicEffect before they use them. NewSurfaceFilterFromEffect draws
// the matrix as last composed.
#pragma once

#include <memory>
#include <vector>

#include "Geometry/GraphicEffect.h"

class DynamicMatrix
{
public:
    enum MatrixOrder : int {
        kPrepend = 0,  // the other matrix goes first: this = other x this
        kAppend = 1,   // the other matrix goes last: this = this x other
    };

    // Every element 0. A size below 1 in either direction gives a matrix
    // with no storage, on which every operation does nothing.
    DynamicMatrix(int columns, int rows);
    virtual ~DynamicMatrix();

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    bool HasStorage() const { return !m_elements.empty(); }
    // Element (row, column); 0 outside the matrix.
    float Get(int row, int column) const;
    void Set(int row, int column, float value);

    void LoadIdentity();
    // Single-precision products; false (nothing changed) without storage,
    // for a null `other` or for sizes that do not fit.
    bool Multiply(const DynamicMatrix* other, MatrixOrder order);

protected:
    int m_columns;
    int m_rows;
    std::vector<float> m_elements;  // row by row
};

class ColorMatrix : public DynamicMatrix
{
public:
    ColorMatrix() : DynamicMatrix(5, 5) { LoadIdentity(); }

    // e(0..2, 4) = b.
    void SetBrightnessMatrix(float b);
    // e(r, r) = c / 127 and e(r, 4) = (127 - c) / 2 for red, green, blue.
    void SetContrastMatrix(float c);
    // The luminance-weighted saturation block of factor s (1 unchanged,
    // 0 grey).
    void SetSaturationMatrix(float s);
    // The identity with the colour block turned by `angle` radians.
    void SetHueMatrix(float angle);
    // Rows 0 to 3, columns 0 to 4, into 20 floats.
    void GetFlatArray(float* out) const;
};

class CAdjustColorEffect : public CGraphicEffect
{
    DECLARE_DYNCREATE(CAdjustColorEffect)
public:
    // Kind 6; every setting 0, every matrix the identity.
    CAdjustColorEffect();
    ~CAdjustColorEffect() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CAdjustColorEffect* GetCAdjustColorEffectPtr() override { return this; }
    using IAcceptVisitor::GetCAdjustColorEffectPtr;

    void Serialize(CArchive& ar) override;
    void WriteSWF(SwfFilterRecorder* recorder) override;
    CGraphicEffect* Clone() override;
    CString GetPresetString() override;
    SurfaceFilter* NewSurfaceFilterFromEffect() override;
    bool IsEffectEqual(CGraphicEffect* other) override;
    bool IsValidEffect() override { return true; }
    CGraphicEffect* BlendGraphicEffect(CGraphicEffect* other, float ratio) override;
    CGraphicEffect* CreateDummyGraphicEffect() override;
    // 5 brightness, 6 contrast, 7 saturation, 8 hue; no rebuild.
    void SetProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                     const CString& text) override;
    FilterScriptPlayer::Atom CreateASFilter(FilterScriptPlayer* player) override;

    // Store the value as given, without a range check or a rebuild.
    void SetBrightness(float value) { m_brightness = value; }
    void SetContrast(float value) { m_contrast = value; }
    void SetSaturation(float value) { m_saturation = value; }
    void SetHue(float value) { m_hue = value; }
    float GetBrightness() const { return m_brightness; }
    float GetContrast() const { return m_contrast; }
    float GetSaturation() const { return m_saturation; }
    float GetHue() const { return m_hue; }

    // Composes the final matrix; with `rebuild` the component matrices of
    // the settings that are not 0 are made again first.
    void UpdateFinalMatrix(bool rebuild);
    void ForceUpdate() { UpdateFinalMatrix(true); }
    const ColorMatrix* GetFinalMatrix() const { return m_finalMatrix.get(); }

    // The contrast multipliers for contrast 0 to 100.
    static const double s_arrayOfDeltaIndex[101];

private:
    std::unique_ptr<ColorMatrix> m_finalMatrix;
    std::unique_ptr<ColorMatrix> m_brightnessMatrix;
    std::unique_ptr<ColorMatrix> m_contrastMatrix;
    std::unique_ptr<ColorMatrix> m_saturationMatrix;
    std::unique_ptr<ColorMatrix> m_hueMatrix;
    float m_brightness = 0;
    float m_contrast = 0;
    float m_saturation = 0;
    float m_hue = 0;
};
