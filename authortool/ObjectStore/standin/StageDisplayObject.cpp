/*
 * Records what the object tree tells the live stage, without drawing anything. Shapes and display
 * objects keep the last values given to them, and most setters also append a line to m_calls, so
 * both the final state and the order of calls can be read back. StageMemoryManager makes the
 * display objects and hands out handles from one counter shared with the external shapes.
 */
#include "ObjectStore/standin/StageDisplayObject.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ObjectStore/PicObj.h"

namespace {

std::string DisplayHex(unsigned long v)
{
    // The longest text for a 64-bit value is 18 characters plus the terminator, so 32 is enough.
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", v);
    return text;
}

std::string DisplayRect(const SRECT& r)
{
    if (RectIsEmpty(&r))
        return "[empty]";
    // The order is xmin, xmax, ymin, ymax, so both x values come before the y values.
    return "[" + std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + "," +
           std::to_string(r.ymax) + "]";
}

} // namespace

void StageMemoryManager::RemoveStagePlayerIDMappingForPicObj(CPicObj* object)
{
    // Objects without a positive identifier have no mapping to forget. An object passed twice is
    // listed twice.
    if (object && object->GetStagePlayerId() > 0)
        m_forgotten.push_back(object);
}

void DisplayShape::SetFlagsAndBounds(long first, long second, SRECT& bounds, bool highlight, long value)
{
    m_first = first;
    m_second = second;
    m_bounds = bounds;
    m_highlight = highlight;
    m_value = value;
    // The value argument is kept in m_value but does not appear in the logged text.
    m_calls.push_back("SetFlagsAndBounds " + DisplayHex(static_cast<unsigned long>(first)) + " " +
                      DisplayHex(static_cast<unsigned long>(second)) + " " + DisplayRect(bounds) +
                      (highlight ? " highlight" : ""));
}

void DisplayShape::SetBounds(SRECT& bounds)
{
    m_bounds = bounds;
    m_calls.push_back("SetBounds " + DisplayRect(bounds));
}

void DisplayShape::ShowHilightSelection(bool show)
{
    m_showingHighlight = show;
    m_calls.push_back(show ? "ShowHilightSelection on" : "ShowHilightSelection off");
}

void DisplayShape::SetSizingMode(int mode)
{
    m_sizingMode = mode;
    m_calls.push_back("SetSizingMode " + std::to_string(mode));
}

void DisplayObject::removeChild(long long handle)
{
    // Erases every entry equal to the handle; an unknown handle changes nothing.
    std::erase(m_children, handle);
}

void StageDisplayObject::ClearTransform()
{
    m_transformCleared = true;
    MatrixIdentity(&m_transform);
    m_calls.push_back("ClearTransform");
}

void StageDisplayObject::Transform(MATRIX& m)
{
    m_transformCleared = false;
    m_transform = m;
    m_calls.push_back("Transform");
}

void StageDisplayObject::ShowSelectionSprite(bool show)
{
    m_selectionSprite = show;
    m_calls.push_back(show ? "ShowSelectionSprite on" : "ShowSelectionSprite off");
}

void StageDisplayObject::drawFilledCircle(double x, double y)
{
    // Scales by 20 and truncates toward zero: x = 1.5 is stored as 30 and x = 0.99 as 19. The
    // circle goes to m_circles only, not to the call log.
    m_circles.push_back(SPOINT{static_cast<SCOORD>(x * 20), static_cast<SCOORD>(y * 20)});
}

StageDisplayObject* StageMemoryManager::CreateStageDisplayShape(CPicObj* object, bool inParent)
{
    // Held through unique_ptr, so the returned raw pointer stays valid when the vector grows. It
    // lives as long as its entry in m_displayShapes.
    m_displayShapes.push_back(std::make_unique<StageDisplayObject>());
    StageDisplayObject* d = m_displayShapes.back().get();
    d->m_value = m_nextHandle++;
    d->m_calls.push_back(inParent ? "created in parent" : "created");
    return d;
}

StageDisplayObject* StageMemoryManager::CreateStageDisplayLeaf(CPicObj* object, long long shape, bool selectable)
{
    m_displayShapes.push_back(std::make_unique<StageDisplayObject>());
    StageDisplayObject* d = m_displayShapes.back().get();
    d->m_value = m_nextHandle++;
    d->m_contentHandle = shape;
    d->m_selectable = selectable;
    d->m_calls.push_back("leaf " + std::to_string(shape) + (selectable ? " selectable" : ""));
    return d;
}

long long StageMemoryManager::CreateExternalShape(CPicObj* object)
{
    // The same counter numbers display objects and external shapes, so a handle identifies one or
    // the other: after a display object gets 1000, the next external shape gets 1001.
    m_externalShapes.push_back(m_nextHandle);
    return m_nextHandle++;
}

void StageMemoryManager::FreeExternalShape(long long handle)
{
    std::erase(m_externalShapes, handle);
    // The handle is noted as freed even if it was not among the live ones, so a second free shows
    // up as a second entry.
    m_freedShapes.push_back(handle);
}

void StageDisplayObject::DrawCenterOfRotation(SCOORD x, SCOORD y)
{
    m_centersOfRotation.push_back(SPOINT{x, y});
}

void StageDisplayObject::loadInstance(CPicObj* object, int width, int height, const CString& key,
                                      const CString& parameters)
{
    m_loadedObject = object;
    m_loadedWidth = width;
    m_loadedHeight = height;
    m_loadedKey = key;
    m_loadedParameters = parameters;
    m_calls.push_back("loadInstance " + std::to_string(width) + " " + std::to_string(height) + " " +
                      key.ToUtf8());
}

void StageDisplayObject::unloadInstance()
{
    // Only the object pointer is reset; the size, key and parameters of the last load remain
    // readable.
    m_loadedObject = nullptr;
    m_calls.push_back("unloadInstance");
}

void StageDisplayObject::SetBlendMode(int mode)
{
    m_blendMode = mode;
    m_calls.push_back("SetBlendMode " + std::to_string(mode));
}

void StageDisplayObject::SetCacheAsBitmap(bool on, uint32_t background)
{
    m_cacheAsBitmap = on;
    m_calls.push_back("SetCacheAsBitmap " + std::to_string(on ? 1 : 0) + " " + std::to_string(background));
}

void StageDisplayObject::SetColorTransform(const ColorTransform* transform)
{
    // The flag decides whether m_colorTransform counts: after a null call the old transform is
    // still stored but no longer applies.
    m_hasColorTransform = transform != nullptr;
    if (transform) {
        m_colorTransform = *transform;
        m_calls.push_back("SetColorTransform");
    } else {
        m_calls.push_back("ClearColorTransform");
    }
}

void StageDisplayObject::SetOutlineColor(uint32_t color)
{
    m_outlineColor = color;
    m_calls.push_back("SetOutlineColor " + std::to_string(color));
}

void StageDisplayObject::SetTransform3D(const Matrix3D& matrix)
{
    m_hasTransform3D = true;
    m_transform3D = matrix;
    m_calls.push_back("SetTransform3D");
}
