// Attribute records of the document-folder format client: the attributes of
// one element bundled for the handler interfaces. Writers fill a record on
// their stack; the writer handler spreads its fields into the library's C
// arguments in field order, and the reader dispatch builds the same records
// from them. `Fields()` lists the scalar fields in that order; it is a
// template (its argument is always the record's own class) so that the
// tuple type is built only where fields are walked, not in every file that
// includes this header.
#pragma once

#include "XKS/XKCoreDocAttributes.h"
#include "XKS/XKSValueRecords.h"

#include <tuple>

namespace wadr {

class CXKElementAttrs {
public:
    virtual ~CXKElementAttrs() = default;
    const char* m_name = nullptr;  // instance name, empty when none
    bool m_locked = false;
    bool m_selected = false;
    bool m_secondLock = false;
    bool m_cacheAsBitmap = false;
    const char* m_uniqueId = nullptr;
    int32_t m_value = 0;
    template <class R = CXKElementAttrs>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_name, &R::m_locked, &R::m_selected, &R::m_secondLock, &R::m_cacheAsBitmap,
                               &R::m_uniqueId, &R::m_value);
    }
};

class CXKAccessAttribGroup {
public:
    virtual ~CXKAccessAttribGroup() = default;
    const char* m_name = nullptr;
    const char* m_description = nullptr;
    const char* m_shortcut = nullptr;
    int32_t m_tabIndex = 0;
    bool m_silent = false;
    bool m_forceSimple = false;
    bool m_autoLabeling = true;  // the inverse of the model's no-auto-labelling flag
    bool m_present = false;
    template <class R = CXKAccessAttribGroup>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_name, &R::m_description, &R::m_shortcut, &R::m_tabIndex, &R::m_silent,
                               &R::m_forceSimple, &R::m_autoLabeling, &R::m_present);
    }
};

class CXKSDOMItem {
public:
    virtual ~CXKSDOMItem() = default;
    const char* m_path = nullptr;
    bool m_flag1 = false, m_flag2 = false, m_flag3 = false, m_flag4 = false;
    const char* m_text1 = nullptr;  // item identifier
    const char* m_text2 = nullptr;
    const char* m_text3 = nullptr;
    const char* m_text4 = nullptr;
    const char* m_text5 = nullptr;
    const char* m_text6 = nullptr;
    const char* m_text7 = nullptr;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
    bool m_lastFlag = false;
    template <class R = CXKSDOMItem>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_path, &R::m_flag1, &R::m_flag2, &R::m_flag3, &R::m_flag4, &R::m_text1,
                               &R::m_text2, &R::m_text3, &R::m_text4, &R::m_text5, &R::m_text6, &R::m_text7,
                               &R::m_value1, &R::m_value2, &R::m_lastFlag);
    }
};

class CXKSDOMMediaItem : public CXKSDOMItem {
public:
    const char* m_mediaHref = nullptr;
    int32_t m_mediaValue1 = 0, m_mediaValue2 = 0, m_mediaValue3 = 0, m_mediaValue4 = 0;
    template <class R = CXKSDOMMediaItem>
    static constexpr auto Fields()
    {
        return std::tuple_cat(CXKSDOMItem::Fields(),
                              std::make_tuple(&R::m_mediaHref, &R::m_mediaValue1, &R::m_mediaValue2,
                                              &R::m_mediaValue3, &R::m_mediaValue4));
    }
};

class CXKItemPropsAtts {
public:
    virtual ~CXKItemPropsAtts() = default;
    bool m_flag1 = false;
    const char* m_text1 = nullptr;
    int32_t m_value1 = 0, m_value2 = 0;
    const char* m_text2 = nullptr;
    const char* m_text3 = nullptr;
    const char* m_text4 = nullptr;
    const char* m_text5 = nullptr;
    const char* m_text6 = nullptr;
    bool m_flag2 = false;
    const char* m_text7 = nullptr;
    const char* m_text8 = nullptr;
    const char* m_text9 = nullptr;
    const char* m_text10 = nullptr;
    const char* m_text11 = nullptr;
    int32_t m_value3 = 0;
    const char* m_text12 = nullptr;
    int32_t m_value4 = 0, m_value5 = 0;
    bool m_flag3 = false, m_flag4 = false;
    template <class R = CXKItemPropsAtts>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_flag1, &R::m_text1, &R::m_value1, &R::m_value2, &R::m_text2, &R::m_text3,
                               &R::m_text4, &R::m_text5, &R::m_text6, &R::m_flag2, &R::m_text7, &R::m_text8,
                               &R::m_text9, &R::m_text10, &R::m_text11, &R::m_value3, &R::m_text12, &R::m_value4,
                               &R::m_value5, &R::m_flag3, &R::m_flag4);
    }
};

// The classic text kinds; member 9 is a whole element record.
class CXKSDOMTextAbstract {
public:
    virtual ~CXKSDOMTextAbstract() = default;
    CKSReal m_top, m_left;      // 1, 2
    CKSReal m_width, m_height;  // 3, 4
    bool m_autoExpand = false;  // 5
    int32_t m_fontRenderingMode = 0;  // 6
    CKSReal m_antiAliasSharpness, m_antiAliasThickness;  // 7, 8
    CXKElementAttrs m_element;  // 9 to 15
    const char* m_stringId = nullptr;  // 16
    bool m_flag = false;  // 17
};

class CKSFilterCommon {
public:
    virtual ~CKSFilterCommon() = default;
    CKSReal m_blurX, m_blurY;
    int32_t m_quality = 1;
    bool m_knockout = false;
    CKSReal m_strength;
    bool m_enabled = true;
    template <class R = CKSFilterCommon>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_blurX, &R::m_blurY, &R::m_quality, &R::m_knockout, &R::m_strength,
                               &R::m_enabled);
    }
};
class CXKSFilterCommon : public CKSFilterCommon {};

class CXKGradientFilterExtras {
public:
    virtual ~CXKGradientFilterExtras() = default;
    CKSReal m_angle{45.0};
    CKSReal m_distance{5.0};
    int32_t m_type = 0;
    template <class R = CXKGradientFilterExtras>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_angle, &R::m_distance, &R::m_type);
    }
};

class CWDStrokeAttr {
public:
    virtual ~CWDStrokeAttr() = default;
    CKSReal m_weight;
    int32_t m_scaleMode = 0;
    int32_t m_caps = 0;
    bool m_pixelHinting = false;
    int32_t m_joints = 0;
    CKSReal m_miterLimit{3.0};
    bool m_lastFlag = false;
    template <class R = CWDStrokeAttr>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_weight, &R::m_scaleMode, &R::m_caps, &R::m_pixelHinting, &R::m_joints,
                               &R::m_miterLimit, &R::m_lastFlag);
    }
};
class CXKSStrokeAttr : public CWDStrokeAttr {};

struct CXKSHatchedStrokeAttrs {
    int32_t m_values[6] = {};
};

class CXKSoundEnvelopePointAttrs {
public:
    virtual ~CXKSoundEnvelopePointAttrs() = default;
    uint32_t m_position = 0;
    uint32_t m_leftLevel = 0;   // 16-bit value widened
    uint32_t m_rightLevel = 0;  // 16-bit value widened
    template <class R = CXKSoundEnvelopePointAttrs>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_position, &R::m_leftLevel, &R::m_rightLevel);
    }
};

class CXKFrameAttributes {
public:
    virtual ~CXKFrameAttributes() = default;
    int32_t m_index = 0;
    int32_t m_duration = 1;
    const char* m_label = nullptr;
    int32_t m_labelKind = 0;
    bool m_hasMotion = false;
    int32_t m_visibleKeyframes = 0;
    const char* m_tweenInstanceName = nullptr;
    int32_t m_tweenType = 0;
    bool m_tweenFlag1 = false;
    int32_t m_easeKind = 1;
    CKSReal m_easeAmount;
    bool m_tweenFlag2 = false, m_tweenFlag3 = false, m_tweenFlag4 = false;
    int32_t m_frameOption = 0;
    bool m_frameFlag1 = false, m_frameFlag2 = false, m_frameFlag3 = false;
    int32_t m_tweenFlags = 1536;
    CKSReal m_frameValue;
    int32_t m_soundValue = 0;
    const char* m_soundName = nullptr;
    int32_t m_soundSync = 0;
    int32_t m_soundLoopMode = 0;
    int32_t m_soundLoopCount = 0;
    int32_t m_soundInPoint = 0;
    int32_t m_soundOutPoint = 0x3FFFFFFF;
    int32_t m_soundLastValue = -1;
    bool m_lastFlag = false;
    const char* m_lastText = nullptr;
    template <class R = CXKFrameAttributes>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_index, &R::m_duration, &R::m_label, &R::m_labelKind, &R::m_hasMotion,
                               &R::m_visibleKeyframes, &R::m_tweenInstanceName, &R::m_tweenType, &R::m_tweenFlag1,
                               &R::m_easeKind, &R::m_easeAmount, &R::m_tweenFlag2, &R::m_tweenFlag3,
                               &R::m_tweenFlag4, &R::m_frameOption, &R::m_frameFlag1, &R::m_frameFlag2,
                               &R::m_frameFlag3, &R::m_tweenFlags, &R::m_frameValue, &R::m_soundValue,
                               &R::m_soundName, &R::m_soundSync, &R::m_soundLoopMode, &R::m_soundLoopCount,
                               &R::m_soundInPoint, &R::m_soundOutPoint, &R::m_soundLastValue, &R::m_lastFlag,
                               &R::m_lastText);
    }
};

// The drawing document's attributes (fields 8 to 74; 1 to 7 are the base's).
class CXKDocumentAttributes : public CXKCoreDocAttributes {
public:
    CKSColor m_backgroundColor{255, 255, 255};  // 8
    CKSReal m_width{550.0}, m_height{400.0}, m_frameRate{24.0};  // 9 to 11
    int32_t m_currentTimeline = 1;  // 12
    CKSReal m_gridSpacingX, m_gridSpacingY;  // 13, 14
    CKSColor m_gridColor;  // 15
    int32_t m_gridSnapAccuracy = 0;  // 16
    bool m_gridSnapTo = false;  // 17
    CKSColor m_guidesColor;  // 18
    bool m_guidesLocked = false;  // 19
    int32_t m_guidesSnapAccuracy = 0;  // 20
    bool m_guidesSnapTo = false, m_guidesVisible = false, m_gridVisible = false, m_wrapperOption = false,
         m_snapToPixels = false, m_snapAlign = false, m_snapAlignBorder = false;  // 21 to 27
    CKSReal m_snapAlignBorderSpacing;  // 28
    bool m_snapAlignHorizontalCenters = false;  // 29
    CKSReal m_snapAlignHorizontalSpacing;  // 30
    bool m_snapAlignVerticalCenters = false;  // 31
    CKSReal m_snapAlignVerticalSpacing;  // 32
    bool m_snapToObjects = false;  // 33
    int32_t m_documentValues[6] = {1, 1, 0, 0, 0, 0};  // 34 to 39
    bool m_reservedFlag1 = false;  // 40
    const char* m_reservedText1 = nullptr;  // 41
    bool m_keepFocalLength = false;  // 42
    CKSReal m_viewAngle3D{55.0}, m_vanishingPointX{275.0}, m_vanishingPointY{200.0};  // 43 to 45
    int32_t m_previewFrame = 0;  // 46
    const char* m_documentTexts[3] = {};  // 47 to 49
    bool m_storedOption = false;  // 50
    int32_t m_rulerUnits = 0, m_drawingMode = 0, m_tabOrderMode = 0;  // 51 to 53
    bool m_reservedFlag2 = false;  // 54
    int32_t m_reservedValue1 = -1;  // 55
    const char* m_reservedTexts[4] = {};  // 56 to 59
    bool m_reservedFlag3 = true;  // 60
    int32_t m_reservedValue2 = 0;  // 61
    bool m_legacyLineSpacing = false;  // 62
    int32_t m_nextSceneNumber = 0;  // 63
    int32_t m_reservedValue3 = 1;  // 64
    const char* m_reservedTexts2[2] = {};  // 65, 66
    bool m_displayFlags[4] = {};  // 67 to 70
    bool m_playOptions[4] = {};  // 71 to 74
};

class CXKDocumentAttributes2 : public CXKDocumentAttributes {
public:
    bool m_laterFlag1 = true;  // 75
    bool m_laterFlag2 = false;  // 76
    int32_t m_laterValue = 10;  // 77
    bool m_laterFlag3 = false;  // 78
    bool m_laterFlag4 = false;  // 79
};

// Records of armatures and of the rich text object, filled by the reader.
class CXKIKTree {
public:
    virtual ~CXKIKTree() = default;
    const char* m_text1 = nullptr;
    const char* m_text2 = nullptr;
    int32_t m_value1 = 0, m_value2 = 0;
    const char* m_text3 = nullptr;
    const char* m_text4 = nullptr;
    bool m_flag = false;
    template <class R = CXKIKTree>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_text1, &R::m_text2, &R::m_value1, &R::m_value2, &R::m_text3, &R::m_text4,
                               &R::m_flag);
    }
};

class CXKIKNode {
public:
    virtual ~CXKIKNode() = default;
    bool m_flag1 = false;
    const char* m_text1 = nullptr;
    const char* m_text2 = nullptr;
    int32_t m_value1 = 0, m_value2 = 0, m_value3 = 0;
    bool m_flag2 = false;
    const char* m_text3 = nullptr;
    const char* m_text4 = nullptr;
    const char* m_text5 = nullptr;
    CKSReal m_real1;
    bool m_flag3 = false, m_flag4 = false;
    CKSReal m_real2, m_real3;
    bool m_flag5 = false, m_flag6 = false;
    CKSReal m_real4, m_real5;
    bool m_flag7 = false, m_flag8 = false;
    CKSReal m_real6, m_real7, m_real8, m_real9;
    int32_t m_value4 = 0, m_value5 = 0;
    CKSReal m_real10;
    int32_t m_value6 = 0;
    const char* m_text6 = nullptr;
    template <class R = CXKIKNode>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_flag1, &R::m_text1, &R::m_text2, &R::m_value1, &R::m_value2, &R::m_value3,
                               &R::m_flag2, &R::m_text3, &R::m_text4, &R::m_text5, &R::m_real1, &R::m_flag3,
                               &R::m_flag4, &R::m_real2, &R::m_real3, &R::m_flag5, &R::m_flag6, &R::m_real4,
                               &R::m_real5, &R::m_flag7, &R::m_flag8, &R::m_real6, &R::m_real7, &R::m_real8,
                               &R::m_real9, &R::m_value4, &R::m_value5, &R::m_real10, &R::m_value6, &R::m_text6);
    }
};

class CXKIKContour {
public:
    virtual ~CXKIKContour() = default;
    bool m_flag1 = false;
    int32_t m_value1 = 0, m_value2 = 0, m_value3 = 0, m_value4 = 0, m_value5 = 0;
    bool m_flag2 = false, m_flag3 = false, m_flag4 = false;
    template <class R = CXKIKContour>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_flag1, &R::m_value1, &R::m_value2, &R::m_value3, &R::m_value4, &R::m_value5,
                               &R::m_flag2, &R::m_flag3, &R::m_flag4);
    }
};

class CXKIKState {
public:
    virtual ~CXKIKState() = default;
    int32_t m_value1 = 0, m_value2 = 0, m_value3 = 0;
    CKSReal m_real1, m_real2, m_real3, m_real4, m_real5, m_real6;
    int32_t m_value4 = 0;
    template <class R = CXKIKState>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_value1, &R::m_value2, &R::m_value3, &R::m_real1, &R::m_real2, &R::m_real3,
                               &R::m_real4, &R::m_real5, &R::m_real6, &R::m_value4);
    }
};

class CXKVeldsparTextObject {
public:
    virtual ~CXKVeldsparTextObject() = default;
    int32_t m_value1 = 0;
    CKSReal m_real1;
    int32_t m_value2 = 0, m_value3 = 0;
    CKSReal m_real2, m_real3, m_real4, m_real5, m_real6;
    int32_t m_value4 = 0;
    bool m_flag1 = false;
    CKSColor m_backgroundColor{255, 255, 255};
    CKSReal m_backgroundAlpha;
    bool m_flag2 = false;
    CKSColor m_borderColor;
    CKSReal m_borderAlpha, m_real7;
    bool m_flag3 = false, m_flag4 = false;
    int32_t m_value5 = 0, m_value6 = 0;
    bool m_flag5 = false;
    int32_t m_value7 = 0;
    bool m_flag6 = false;
    const char* m_text = nullptr;
    template <class R = CXKVeldsparTextObject>
    static constexpr auto Fields()
    {
        return std::make_tuple(&R::m_value1, &R::m_real1, &R::m_value2, &R::m_value3, &R::m_real2, &R::m_real3,
                               &R::m_real4, &R::m_real5, &R::m_real6, &R::m_value4, &R::m_flag1,
                               &R::m_backgroundColor, &R::m_backgroundAlpha, &R::m_flag2, &R::m_borderColor,
                               &R::m_borderAlpha, &R::m_real7, &R::m_flag3, &R::m_flag4, &R::m_value5,
                               &R::m_value6, &R::m_flag5, &R::m_value7, &R::m_flag6, &R::m_text);
    }
};

}  // namespace wadr
