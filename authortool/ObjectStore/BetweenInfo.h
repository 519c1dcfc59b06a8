// The in-between state of a tweened keyframe span: one record per frame of
// the span (index 0 is the keyframe itself), computed from the keyframes
// and held by the keyframe until something invalidates it.
//
// A classic or motion tween span keeps one array of records; a pose span
// keeps one per posed object. The matrix of a record maps the animated
// object's placement on the span's first frame to its placement at that
// frame (the object is drawn with its own matrix, then this one); twips.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "playerengine/Geometry.h"

class CObList;

class CBetweenInfo
{
public:
    // The identities, both rectangles 0, no filters.
    CBetweenInfo();
    CBetweenInfo(CBetweenInfo&&) noexcept = default;
    CBetweenInfo& operator=(CBetweenInfo&&) noexcept = default;
    virtual ~CBetweenInfo();

    // Matrix, colour transform and 3D matrix back to the identities.
    void ResetMatrices();
    // The filter list at this frame (owned; null for none).
    CObList* GetFilters() const { return m_filters.get(); }
    void SetFilters(CObList* list);

    MATRIX m_matrix;
    ColorTransform m_colorTransform;
    SRECT m_boundsWithCenter;  // bounds queries that include transformation points
    SRECT m_bounds;            // the others
    int32_t m_reserved = 0;
    Matrix3D m_matrix3D;
    // The motion tween's position marker (twips), and its flags: the record
    // must be computed again; bit 0 a shown keyframe, bit 1 a position
    // keyframe lies at this frame.
    SPOINT m_positionMarker{0, 0};
    bool m_invalid = false;
    uint8_t m_keyframeFlags = 0;

private:
    struct FilterListDeleter {
        void operator()(CObList* list) const;
    };
    std::unique_ptr<CObList, FilterListDeleter> m_filters;
};

// One record per frame of the span.
class CBetweenFrameArray : public std::vector<CBetweenInfo>
{
public:
    // n records: extra ones destroyed, fresh ones appended.
    void AllocateBetweenData(size_t n) { resize(n); }
};

class CBetweenInfoCollection : public std::vector<CBetweenFrameArray>
{
public:
    // `arrays` arrays of `frames` records each.
    void AllocateBetweenArrays(size_t frames, size_t arrays);
    // The record, or null for an index out of range.
    CBetweenInfo* Get(size_t frame, size_t array);
};
