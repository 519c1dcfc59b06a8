/*
 * Turns four colour settings into one 5 by 5 matrix and hands its first four rows, 20 floats, to a
 * filter recorder, a surface filter or a script player. Each setting has a component matrix;
 * composing starts from the identity and multiplies in the components of the settings that are not
 * 0. The settings are the lasting state, and they are what is serialized, compared and blended.
 * The matrices are derived from them, so they have to be composed again after a setting changes
 * and before they are read.
 */
#include "Geometry/AdjustColorEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Geometry/FilterPresetText.h"
#include "Geometry/GraphicEffectList.h"
#include "mivrel/Archive.h"
#include "playerengine/SurfaceFilters.h"

IMPLEMENT_DYNCREATE(CAdjustColorEffect, CGraphicEffect)

using namespace graphiceffect;

// ---------------------------------------------------------------------------
// DynamicMatrix

DynamicMatrix::DynamicMatrix(int columns, int rows)
    : m_columns(columns < 1 || rows < 1 ? 0 : columns), m_rows(columns < 1 || rows < 1 ? 0 : rows)
{
    // If either size is below 1 both counts are 0, so the vector stays empty and HasStorage
    // answers false; a 5 by 0 request does not keep its 5.
    m_elements.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), 0.0f);
}

DynamicMatrix::~DynamicMatrix() = default;

float DynamicMatrix::Get(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return 0.0f;
    return m_elements[static_cast<size_t>(row) * m_columns + column];
}

void DynamicMatrix::Set(int row, int column, float value)
{
    if (row >= 0 && row < m_rows && column >= 0 && column < m_columns)
        m_elements[static_cast<size_t>(row) * m_columns + column] = value;
}

void DynamicMatrix::LoadIdentity()
{
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_columns; ++j)
            Set(i, j, i == j ? 1.0f : 0.0f);
}

// Row by column product that also works when `other` is this matrix, because the result is built
// in a separate buffer and stored only at the end.
bool DynamicMatrix::Multiply(const DynamicMatrix* other, MatrixOrder order)
{
    if (!HasStorage() || !other || !other->HasStorage())
        return false;
    const DynamicMatrix* left = order == kPrepend ? other : this;
    const DynamicMatrix* right = order == kPrepend ? this : other;
    // The inner sizes must agree, and which ones are compared depends on the order. A left matrix
    // of 2 rows and 3 columns fits a right one of 3 rows and 4 columns and gives 2 rows and 4
    // columns.
    if (left->m_columns != right->m_rows)
        return false;
    const int rows = left->m_rows, columns = right->m_columns, inner = left->m_columns;
    std::vector<float> product(static_cast<size_t>(rows) * columns, 0.0f);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < inner; ++k)
                sum += left->Get(i, k) * right->Get(k, j);
            product[static_cast<size_t>(i) * columns + j] = sum;
        }
    // The elements and both counts change together, since Get and Set compute their offsets from
    // the column count.
    m_elements = std::move(product);
    m_rows = rows;
    m_columns = columns;
    return true;
}

// ---------------------------------------------------------------------------
// ColorMatrix

void ColorMatrix::SetBrightnessMatrix(float b)
{
    // Only the offset column is written. The rest must still be the identity from construction, or
    // the matrix would do more than shift the colours.
    for (int r = 0; r < 3; ++r)
        Set(r, 4, b);
}

void ColorMatrix::SetContrastMatrix(float c)
{
    // Gain and offset are tied so that the level 63.5 stays where it is: c = 127 gives gain 1 and
    // offset 0, and c = 254 gives gain 2 and offset -63.5, where 63.5 * 2 - 63.5 = 63.5 again.
    for (int r = 0; r < 3; ++r) {
        Set(r, r, c / 127.0f);
        Set(r, 4, (127.0f - c) * 0.5f);
    }
}

// The three weights add up to 1, so each row adds up to (1 - s) + s = 1 and a grey input keeps its
// level for every s.
void ColorMatrix::SetSaturationMatrix(float s)
{
    const float i = 1.0f - s;
    for (int r = 0; r < 3; ++r) {
        Set(r, 0, 0.3086f * i);
        Set(r, 1, 0.6094f * i);
        Set(r, 2, 0.082f * i);
    }
    // Adds to the diagonal weights the loop above has just written, so that loop must run first;
    // as it overwrites them each time, repeated calls do not pile up. With s = 0.5 the red
    // diagonal is 0.1543 + 0.5 = 0.6543.
    for (int r = 0; r < 3; ++r)
        Set(r, r, Get(r, r) + s);
}

void ColorMatrix::SetHueMatrix(float angle)
{
    // Each row of L adds up to 1 and each row of C and S to 0, so greys keep their level at every
    // angle. At angle 0 the sum L + C is the identity block.
    static const float L[3] = {0.213f, 0.715f, 0.072f};
    static const float C[3][3] = {{0.787f, -0.715f, -0.072f}, {-0.213f, 0.285f, -0.072f}, {-0.213f, -0.715f, 0.928f}};
    static const float S[3][3] = {{-0.213f, -0.715f, 0.928f}, {0.143f, 0.140f, -0.283f}, {-0.787f, 0.715f, 0.072f}};
    LoadIdentity();
    const float cosA = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float sinA = static_cast<float>(std::sin(static_cast<double>(angle)));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Set(r, c, L[c] + cosA * C[r][c] + sinA * S[r][c]);
}

// Leaves `out` untouched when there is nothing to copy. The constant row is dropped, and the
// offset of row r lands at index r * 5 + 4, so green's is at 9.
void ColorMatrix::GetFlatArray(float* out) const
{
    if (!out || !HasStorage())
        return;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            out[r * 5 + c] = Get(r, c);
}

// ---------------------------------------------------------------------------
// CAdjustColorEffect

const double CAdjustColorEffect::s_arrayOfDeltaIndex[101] = {
    0,    0.01, 0.02, 0.04, 0.05, 0.06, 0.07, 0.08, 0.1,  0.11, 0.12, 0.14, 0.15, 0.16, 0.17, 0.18, 0.2,
    0.21, 0.22, 0.24, 0.25, 0.27, 0.28, 0.3,  0.32, 0.34, 0.36, 0.38, 0.4,  0.42, 0.44, 0.46, 0.48, 0.5,
    0.53, 0.56, 0.59, 0.62, 0.65, 0.68, 0.71, 0.74, 0.77, 0.8,  0.83, 0.86, 0.89, 0.92, 0.95, 0.98, 1.0,
    1.06, 1.12, 1.18, 1.24, 1.3,  1.36, 1.42, 1.48, 1.54, 1.6,  1.66, 1.72, 1.78, 1.84, 1.9,  1.96, 2.0,
    2.12, 2.25, 2.37, 2.5,  2.62, 2.75, 2.87, 3.0,  3.2,  3.4,  3.6,  3.8,  4.0,  4.3,  4.7,  4.9,  5.0,
    5.5,  6.0,  6.5,  6.8,  7.0,  7.3,  7.5,  7.8,  8.0,  8.4,  8.7,  9.0,  9.4,  9.6,  9.8,  10.0};

CAdjustColorEffect::CAdjustColorEffect()
    : CGraphicEffect(kAdjustColorEffectID, "$$$/IDS_GRAPHIC_EFFECT_ADJUST_COLOR=Adjust Color"),
      m_finalMatrix(std::make_unique<ColorMatrix>()), m_brightnessMatrix(std::make_unique<ColorMatrix>()),
      m_contrastMatrix(std::make_unique<ColorMatrix>()), m_saturationMatrix(std::make_unique<ColorMatrix>()),
      m_hueMatrix(std::make_unique<ColorMatrix>())
{
}

CAdjustColorEffect::~CAdjustColorEffect() = default;

void CAdjustColorEffect::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCAdjustColorEffect(this);
}

void CAdjustColorEffect::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCAdjustColorEffect(this);
}

// The same "not 0" tests guard the making and the multiplying of a component. A setting that went
// back to 0 leaves its old component behind, and only the second test keeps that out of the
// result.
void CAdjustColorEffect::UpdateFinalMatrix(bool rebuild)
{
    if (!m_finalMatrix || !m_brightnessMatrix || !m_contrastMatrix || !m_saturationMatrix || !m_hueMatrix)
        return;
    // Starting from the identity keeps the previous composition from being multiplied in again.
    m_finalMatrix->LoadIdentity();
    if (rebuild) {
        if (m_brightness != 0)
            m_brightnessMatrix->SetBrightnessMatrix(m_brightness);
        if (m_contrast != 0) {
            float k = 0;
            if (m_contrast > 0) {
                // The table has entries for 0 to 100 only.
                const int index = std::min(TruncToInt(m_contrast), 100);
                // A contrast of 50 picks the entry 1.0, so k = 254 and the gain is 2; 100 picks
                // 10.0, so k = 1397 and the gain is 11.
                k = static_cast<float>(s_arrayOfDeltaIndex[index] * 127.0 + 127.0);
            } else if (m_contrast < 0) {
                // Negative contrast is linear and needs no table: -50 gives k = 63.5, a gain of
                // 0.5, and -100 gives k = 0, where every colour channel becomes 63.5.
                k = m_contrast / 100.0f * 127.0f + 127.0f;
            }
            m_contrastMatrix->SetContrastMatrix(k);
        }
        if (m_saturation != 0) {
            // The positive side is three times as steep: 100 gives the factor 4, -50 gives 0.5 and
            // -100 gives 0.
            const float f = m_saturation > 0 ? 3.0f * m_saturation / 100.0f + 1.0f : m_saturation / 100.0f + 1.0f;
            m_saturationMatrix->SetSaturationMatrix(f);
        }
        if (m_hue != 0)
            m_hueMatrix->SetHueMatrix(m_hue * 3.1415927f / 180.0f);
    }
    // Each later component goes on the left and so acts on the result of the earlier ones;
    // reordering these steps changes the colours. With brightness 10 and contrast 50 the level 100
    // becomes 110 and then 110 * 2 - 63.5 = 156.5.
    if (m_brightness != 0)
        m_finalMatrix->Multiply(m_brightnessMatrix.get(), DynamicMatrix::kPrepend);
    if (m_contrast != 0)
        m_finalMatrix->Multiply(m_contrastMatrix.get(), DynamicMatrix::kPrepend);
    if (m_saturation != 0)
        m_finalMatrix->Multiply(m_saturationMatrix.get(), DynamicMatrix::kPrepend);
    if (m_hue != 0)
        m_finalMatrix->Multiply(m_hueMatrix.get(), DynamicMatrix::kPrepend);
}

// The schema byte, the common effect record and the four settings must be read in the order they
// are written. The matrices are not stored, and loading does not compose them.
void CAdjustColorEffect::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint8_t{1};
        SerializeGraphicEffectRecord(ar);
        ar << m_brightness << m_contrast << m_saturation << m_hue;
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CheckSchema(schema, 1);
    if (schema == 1) {
        SerializeGraphicEffectRecord(ar);
        ar >> m_brightness >> m_contrast >> m_saturation >> m_hue;
    }
}

// Writes the effect's id byte and then 20 floats as 32-bit words, 80 bytes. It composes the final
// matrix anew on the way, so the effect's own matrices change too.
void CAdjustColorEffect::WriteSWF(SwfFilterRecorder* recorder)
{
    recorder->PutByte(static_cast<unsigned char>(m_effectId));
    if (!m_finalMatrix)
        return;
    UpdateFinalMatrix(true);
    float values[20];
    m_finalMatrix->GetFlatArray(values);
    for (float v : values) {
        uint32_t bits;
        // Copies the bit pattern rather than converting the value: 1.0 goes out as 0x3F800000.
        std::memcpy(&bits, &v, 4);
        recorder->PutDWord(bits);
    }
}

// The caller owns the result. Null comes back when no effect of this class could be made.
CGraphicEffect* CAdjustColorEffect::Clone()
{
    CGraphicEffect* made = NewGraphicEffect(kAdjustColorEffectID);
    CAdjustColorEffect* copy = made ? made->GetCAdjustColorEffectPtr() : nullptr;
    if (!copy) {
        delete made;
        return nullptr;
    }
    copy->m_enabled = m_enabled;
    copy->m_brightness = m_brightness;
    copy->m_contrast = m_contrast;
    copy->m_saturation = m_saturation;
    copy->m_hue = m_hue;
    copy->UpdateFinalMatrix(true);
    return copy;
}

CString CAdjustColorEffect::GetPresetString()
{
    PresetLine line("AdjustColor");
    line.Flag("enabled", m_enabled);
    line.Number("brightness", m_brightness);
    line.Number("contrast", m_contrast);
    line.Number("saturation", m_saturation);
    line.Number("hue", m_hue);
    return line.End();
}

// The caller owns the filter. GenerateOptimizedMatrix is called after the copy so that it finds
// the values in place.
SurfaceFilter* CAdjustColorEffect::NewSurfaceFilterFromEffect()
{
    auto* filter = new ColorMatrixFilter;
    if (m_finalMatrix)
        m_finalMatrix->GetFlatArray(filter->matrix);
    filter->GenerateOptimizedMatrix();
    return filter;
}

// Compares the flag and the settings exactly and ignores the matrices, so two effects can be equal
// while one has not been composed since its last change.
bool CAdjustColorEffect::IsEffectEqual(CGraphicEffect* other)
{
    const CAdjustColorEffect* o = other ? other->GetCAdjustColorEffectPtr() : nullptr;
    return o && o->m_enabled == m_enabled && o->m_brightness == m_brightness && o->m_contrast == m_contrast &&
           o->m_saturation == m_saturation && o->m_hue == m_hue;
}

CGraphicEffect* CAdjustColorEffect::BlendGraphicEffect(CGraphicEffect* other, float ratio)
{
    const CAdjustColorEffect* o = other ? other->GetCAdjustColorEffectPtr() : nullptr;
    if (!o)
        return nullptr;
    CGraphicEffect* made = NewGraphicEffect(kAdjustColorEffectID);
    CAdjustColorEffect* result = made ? made->GetCAdjustColorEffectPtr() : nullptr;
    if (!result) {
        delete made;
        return nullptr;
    }
    // Settings are blended, not matrices, and `ratio` is not clamped: brightness 20 towards 60 at
    // 0.25 gives 30. Hue is blended as a plain number, so 170 towards -170 passes through 0.
    result->m_brightness = m_brightness + (o->m_brightness - m_brightness) * ratio;
    result->m_contrast = m_contrast + (o->m_contrast - m_contrast) * ratio;
    result->m_saturation = m_saturation + (o->m_saturation - m_saturation) * ratio;
    result->m_hue = m_hue + (o->m_hue - m_hue) * ratio;
    result->m_enabled = m_enabled && o->m_enabled;
    result->UpdateFinalMatrix(true);
    return result;
}

CGraphicEffect* CAdjustColorEffect::CreateDummyGraphicEffect()
{
    CGraphicEffect* made = NewGraphicEffect(kAdjustColorEffectID);
    CAdjustColorEffect* result = made ? made->GetCAdjustColorEffectPtr() : nullptr;
    if (!result) {
        delete made;
        return nullptr;
    }
    // Only the enabled flag is carried over; the four settings stay as the new effect has them.
    result->m_enabled = m_enabled;
    return result;
}

void CAdjustColorEffect::SetProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                                     const CString& text)
{
    // Only the double argument is used, whichever setting is meant, and an index outside 5 to 8
    // changes nothing.
    const float value = static_cast<float>(doubleValue);
    switch (index) {
    case 5:
        m_brightness = value;
        break;
    case 6:
        m_contrast = value;
        break;
    case 7:
        m_saturation = value;
        break;
    case 8:
        m_hue = value;
        break;
    default:
        break;
    }
}

FilterScriptPlayer::Atom CAdjustColorEffect::CreateASFilter(FilterScriptPlayer* player)
{
    if (!player)
        return 0;
    UpdateFinalMatrix(true);
    float values[20] = {};
    if (m_finalMatrix)
        m_finalMatrix->GetFlatArray(values);
    // Slot 0 stays 0 and the values start at slot 1, so the count passed on is 20 although the
    // array has 21 entries. The outer call follows the same layout, with the new array as its one
    // argument.
    long long items[21] = {};
    for (int i = 0; i < 20; ++i)
        items[i + 1] = player->DoubleToAtom(values[i]);
    long long args[2] = {0, player->CreateASObject("Array", 20, items)};
    return player->CreateASObject("kesto.filters.ColorMatrixFilter", 1, args);
}
