// The gradient filters' exchange with the motion model's gradients.
#include "Geometry/GradientEffect.h"

#include <algorithm>

#include "AnimationCore/src/datatypes/ColorTypes.h"

using AnimationCore::DataTypes::BasicColorGradient;

void CGradientGlowEffect::GetGradientAsAnimCoreGradient(BasicColorGradient& gradient) const
{
    // The gradient gets its size before the loop writes to its colours and indexes by position.
    gradient.SetCount(static_cast<unsigned>(m_stopCount));
    for (int i = 0; i < m_stopCount; ++i) {
        gradient.colors[i].SetColor(m_stopColor[i].rgb.red, m_stopColor[i].rgb.green, m_stopColor[i].rgb.blue,
                                    m_stopColor[i].rgb.alpha);
        gradient.indexes[i] = m_stopPosition[i];
    }
}

void CGradientGlowEffect::SetGradientFromAnimCoreGradient(const BasicColorGradient& gradient)
{
    // The shortest of both lists and the 15 places decides, so every read has a partner and every
    // write fits: 20 colours with 18 indexes keep 15 stops, 4 colours with 3 indexes keep 3. The
    // casts give the list one type, which std::min needs.
    const int count = static_cast<int>(std::min<size_t>({gradient.colors.size(), gradient.indexes.size(),
                                                         static_cast<size_t>(kMaxStops)}));
    m_stopCount = count;
    for (int i = 0; i < count; ++i) {
        m_stopPosition[i] = gradient.indexes[i];
        m_stopColor[i].rgb.red = gradient.colors[i].red;
        m_stopColor[i].rgb.green = gradient.colors[i].green;
        m_stopColor[i].rgb.blue = gradient.colors[i].blue;
        m_stopColor[i].rgb.alpha = gradient.colors[i].alpha;
    }
}
