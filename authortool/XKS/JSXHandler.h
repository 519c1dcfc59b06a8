// The second writer vocabulary: the element vocabulary in which seven
// elements exist only in their later form, four operations take more values,
// one takes fewer and one, addTransform, is added. Only the library's second
// writer takes it; no reading handler exists for it.
#pragma once

#include "XKS/XKSHandler.h"

namespace wadr {

// X(operation, parameter types, has a default body)
#define JSX_HANDLER_OPS(X)\
    X(handleError, (xqelt::QELTError_type, xqelt::QELTError*), 0)                                                    \
    X(preserveParser, (void*), 0)                                                                                    \
    X(setExportProperty, (CStr, void*), 0)                                                                           \
    X(getExportProperty, (CStr, void*), 0)                                                                           \
    X(startProperty, (CXKSPropertyType), 0)                                                                          \
    X(endProperty, (CXKSPropertyType), 0)                                                                            \
    X(startDOMDocument, (const CXKDocumentAttributes2&, const CXKAccessAttribGroup&), 0)                             \
    X(endDOMDocument, (), 0)                                                                                         \
    X(startDOMTimeline, (CStr, unsigned, CStr, CStr, unsigned), 0)                                                   \
    X(endDOMTimeline, (), 0)                                                                                         \
    X(startDOMLayer, (CStr, const CKSColor&, int, bool, CXKLayerType, CXKAnimationType, bool, bool, bool, bool,      \
        const CKSReal&, const CKSReal&, bool, CStr, bool, bool), 0)                                                  \
    X(endDOMLayer, (), 0)                                                                                            \
    X(startDOMFrame, (const CXKFrameAttributes&), 0)                                                                 \
    X(endDOMFrame, (), 0)                                                                                            \
    X(startDOMShape, (const CXKElementAttrs&, bool, bool), 0)                                                        \
    X(endDOMShape, (), 0)                                                                                            \
    X(startDOMBitmapInstance, (CStr, const CXKElementAttrs&), 0)                                                     \
    X(endDOMBitmapInstance, (), 0)                                                                                   \
    X(startDOMSymbolInstance, (CStr, const CXKAccessAttribGroup&, const CXKElementAttrs&, CXKSymbolType,             \
        CKSBlendMode, const CKSMatrix3D*, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&,            \
        const CKSReal&, const CKSReal&, CXKSymbolInstance_loop, unsigned, bool, bool, CStr, CStr, bool, bool,        \
        bool, bool, unsigned), 0)                                                                                    \
    X(endDOMSymbolInstance, (), 0)                                                                                   \
    X(startDOMCompiledClipInstance, (CStr, const CXKAccessAttribGroup&, const CXKElementAttrs&, int), 0)             \
    X(endDOMCompiledClipInstance, (), 0)                                                                             \
    X(startDOMComponentInstance, (CStr, const CXKAccessAttribGroup&, const CXKElementAttrs&, CXKSymbolType,          \
        CKSBlendMode, const CKSMatrix3D*, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&,            \
        const CKSReal&, const CKSReal&, CXKSymbolInstance_loop, unsigned, bool, bool, CStr, CStr, int, bool,         \
        bool, bool), 0)                                                                                              \
    X(endDOMComponentInstance, (), 0)                                                                                \
    X(startDOMVeldsparText, (const CXKElementAttrs&, int, int, int, int, CKSBlendMode, const CKSMatrix3D*,           \
        const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, CStr,        \
        CStr, bool, bool), 0)                                                                                        \
    X(endDOMVeldsparText, (), 0)                                                                                     \
    X(startVeldsparTextObject, (const CXKVeldsparTextObject&), 1)                                                    \
    X(endVeldsparTextObject, (), 1)                                                                                  \
    X(startMarkupElement, (CStr, int, CXKMarkupReferenceType), 0)                                                    \
    X(endMarkupElement, (), 0)                                                                                       \
    X(addVeldsparFont, (CStr, CStr, bool, bool), 0)                                                                  \
    X(startDOMGroup, (const CXKElementAttrs&), 0)                                                                    \
    X(endDOMGroup, (), 0)                                                                                            \
    X(addColorItem, (const CKSColor&, const CKSReal&), 0)                                                            \
    X(addInclude, (CStr, int, bool, CStr, unsigned), 0)                                                              \
    X(startDOMOvalObject, (const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&,                           \
        const CXKElementAttrs&, bool, const CKSReal&, const CKSReal&, const CKSReal&), 0)                            \
    X(endDOMOvalObject, (), 0)                                                                                       \
    X(startDOMRectangleObject, (const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&,                      \
        const CXKElementAttrs&, bool, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&), 0)            \
    X(endDOMRectangleObject, (), 0)                                                                                  \
    X(startDOMInputText, (const CXKSDOMTextAbstract&, const CXKAccessAttribGroup&, unsigned, bool, bool, CStr,       \
        bool, CXKSDynamicOrInputTextAttrsLineType), 0)                                                               \
    X(endDOMInputText, (), 0)                                                                                        \
    X(startDOMDynamicText, (const CXKSDOMTextAbstract&, const CXKAccessAttribGroup&, bool, bool, bool, CStr,         \
        bool, CXKSDynamicOrInputTextAttrsLineType), 0)                                                               \
    X(endDOMDynamicText, (), 0)                                                                                      \
    X(startDOMStaticText, (const CXKSDOMTextAbstract&, const CXKAccessAttribGroup&,                                  \
        CXKSDOMStaticTextOrientation, bool), 0)                                                                      \
    X(endDOMStaticText, (), 0)                                                                                       \
    X(startCustomEase, (CXKCustomEaseTarget), 0)                                                                     \
    X(endCustomEase, (), 0)                                                                                          \
    X(addDOMTextAttrs, (bool, CWDTextAlign, bool, bool, CXKDOMTextCharPosition, CStr, const CKSColor&,               \
        const CKSReal&, const CKSReal&, bool, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&,        \
        const CKSReal&, int, CStr, CStr, bool, bool), 0)                                                             \
    X(startDOMTextRun, (), 0)                                                                                        \
    X(endDOMTextRun, (), 0)                                                                                          \
    X(appendXML, (CStr, int), 0)                                                                                     \
    X(appendText, (CStr, int), 0)                                                                                    \
    X(appendCDATASection, (CStr, int), 0)                                                                            \
    X(startDOMVideoInstance, (CStr, const CXKElementAttrs&, bool, int, int, int, int), 0)                            \
    X(endDOMVideoInstance, (), 0)                                                                                    \
    X(startDOMVideoDeprecatedInstance, (CStr, const CXKElementAttrs&), 0)                                            \
    X(endDOMVideoDeprecatedInstance, (), 0)                                                                          \
    X(addPoint, (const CKSReal&, const CKSReal&), 0)                                                                 \
    X(addColor, (const CKSColor&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&,                    \
        const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&), 0)          \
    X(startDOMCompiledClipItem, (const CXKSDOMMediaItem&, const CXKItemPropsAtts&, int, int, CStr, CStr, int,        \
        int, int, int, bool, CStr), 0)                                                                               \
    X(endDOMCompiledClipItem, (), 0)                                                                                 \
    X(startDOMComponentItem, (const CXKSDOMItem&, const CXKItemPropsAtts&, CXKSymbolType, const CKSReal&,            \
        const CKSReal&, const CKSReal&, const CKSReal&, unsigned, bool, unsigned, bool, bool,                        \
        const CXKFixedPointPoint&, CStr), 0)                                                                         \
    X(endDOMComponentItem, (), 0)                                                                                    \
    X(startDOMFontItem, (const CXKSDOMItem&, CStr, unsigned, bool, bool, bool, const CKSReal&, unsigned, bool,       \
        bool, CStr, CStr, int), 0)                                                                                   \
    X(endDOMFontItem, (), 0)                                                                                         \
    X(startDOMFolderItem, (const CXKSDOMItem&, bool), 0)                                                             \
    X(endDOMFolderItem, (), 0)                                                                                       \
    X(startDOMSymbolItem, (const CXKSDOMItem&, CXKSymbolType, const CKSReal&, const CKSReal&, const CKSReal&,        \
        const CKSReal&, unsigned, bool, unsigned, bool, bool, const CXKFixedPointPoint&, CStr), 0)                   \
    X(endDOMSymbolItem, (), 0)                                                                                       \
    X(startDOMBitmapItem, (const CXKSDOMMediaItem&, bool, bool, int, bool, CXKCompressionType,                       \
        CXKCompressionType, CStr, CStr, int, int, int, int, bool), 0)                                                \
    X(endDOMBitmapItem, (), 0)                                                                                       \
    X(startDOMSoundItem, (const CXKSDOMMediaItem&, CStr, CStr, CStr, CXKSoundFormatType, int, int, int, int,         \
        bool, CXKSoundFormatType, int, bool, CXKDOMSoundItemCompressionFormat,                                       \
        CXKDOMSoundItemOrigCompressionFormat), 0)                                                                    \
    X(endDOMSoundItem, (), 0)                                                                                        \
    X(startDOMVideoItem, (const CXKSDOMMediaItem&, CStr, CStr, CXKDOMVideoItemVideoType, const CKSReal&,             \
        const CKSReal&, int, const CKSReal&, int, int, const CKSReal&, bool, bool, CStr, CStr), 0)                   \
    X(endDOMVideoItem, (), 0)                                                                                        \
    X(startDOMVideoDeprecatedItem, (const CXKSDOMMediaItem&, CStr), 0)                                               \
    X(endDOMVideoDeprecatedItem, (), 0)                                                                              \
    X(startPath, (CStr, CKSWinding, CStr), 0)                                                                        \
    X(endPath, (), 0)                                                                                                \
    X(beginPathData, (), 0)                                                                                          \
    X(addMovePathData, (const CKSReal&, const CKSReal&, CWDPathDataCoords), 0)                                       \
    X(addLinePathData, (const CKSReal&, const CKSReal&, CWDPathDataLineType, CWDPathDataCoords), 0)                  \
    X(addQuadraticBezierPathData, (const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, bool,             \
        CWDPathDataCoords), 0)                                                                                       \
    X(addCubicBezierPathData, (const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&,       \
        const CKSReal&, bool, CWDPathDataCoords), 0)                                                                 \
    X(addClosePathData, (const CKSReal&, const CKSReal&), 0)                                                         \
    X(endPathData, (), 0)                                                                                            \
    X(addMatrix, (const CKSMatrix&), 0)                                                                              \
    X(addTransform, (const CKSTransform&), 0)                                                                        \
    X(addSolidColor, (const CKSColor&, const CKSReal&), 0)                                                           \
    X(startLinearGradient, (const CKSGradient&), 0)                                                                  \
    X(endLinearGradient, (), 0)                                                                                      \
    X(startRadialGradient, (const CKSGradient&), 0)                                                                  \
    X(endRadialGradient, (), 0)                                                                                      \
    X(startBitmapFill, (CStr, bool), 0)                                                                              \
    X(endBitmapFill, (), 0)                                                                                          \
    X(addAdjustColorFilter, (const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, bool), 0)               \
    X(addDropShadowFilter, (const CXKSFilterCommon&, const CKSColor&, const CKSReal&, const CKSReal&,                \
        const CKSReal&, bool, bool), 0)                                                                              \
    X(addBlurFilter, (const CXKSFilterCommon&), 0)                                                                   \
    X(addBevelFilter, (const CXKSFilterCommon&, const CKSColor&, const CKSColor&, const CKSReal&,                    \
        const CKSReal&, const CKSReal&, const CKSReal&, CKSComplexFilterType), 0)                                    \
    X(addGlowFilter, (const CXKSFilterCommon&, const CKSColor&, const CKSReal&, bool), 0)                            \
    X(startGradientBevelFilter, (const CXKSFilterCommon&, const CXKGradientFilterExtras&), 0)                        \
    X(endGradientBevelFilter, (), 0)                                                                                 \
    X(startGradientGlowFilter, (const CXKSFilterCommon&, const CXKGradientFilterExtras&), 0)                         \
    X(endGradientGlowFilter, (), 0)                                                                                  \
    X(addGradientEntry, (const CKSReal&, const CKSColor&, const CKSReal&), 0)                                        \
    X(startDashedStroke, (const CXKSStrokeAttr&, const CKSReal&, const CKSReal&), 0)                                 \
    X(endDashedStroke, (), 0)                                                                                        \
    X(startDottedStroke, (const CXKSStrokeAttr&, const CKSReal&), 0)                                                 \
    X(endDottedStroke, (), 0)                                                                                        \
    X(startHatchedStroke, (const CXKSStrokeAttr&, const CXKSHatchedStrokeAttrs&), 0)                                 \
    X(endHatchedStroke, (), 0)                                                                                       \
    X(startRaggedStroke, (const CXKSStrokeAttr&, CXKRaggedStrokePattern, CXKRaggedStrokeWaveHeight,                  \
        CXKRaggedStrokeWaveLength), 0)                                                                               \
    X(endRaggedStroke, (), 0)                                                                                        \
    X(startStippleStroke, (const CXKSStrokeAttr&, CXKStippleDensity, CXKStippleDotSize, CXKStippleVariation), 0)     \
    X(endStippleStroke, (), 0)                                                                                       \
    X(startSolidStroke, (const CXKSStrokeAttr&, CXKSolidStrokeSolidStyle), 0)                                        \
    X(endSolidStroke, (), 0)                                                                                         \
    X(startSoundEnvelope, (), 0)                                                                                     \
    X(endSoundEnvelope, (), 0)                                                                                       \
    X(addSoundEnvelopePoint, (const CXKSoundEnvelopePointAttrs&), 0)                                                 \
    X(startFillStyle, (unsigned), 0)                                                                                 \
    X(endFillStyle, (), 0)                                                                                           \
    X(startStrokeStyle, (unsigned), 0)                                                                               \
    X(endStrokeStyle, (), 0)                                                                                         \
    X(startEdge, (unsigned, unsigned, unsigned, CStr, CStr), 0)                                                      \
    X(endEdge, (), 0)                                                                                                \
    X(addTask, (CStr, CStr), 0)                                                                                      \
    X(addPersistentData, (CStr, CXKPersistentDataType, CStr), 0)                                                     \
    X(startSolidSwatchItem, (const CKSColor&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&), 0)    \
    X(endSolidSwatchItem, (), 0)                                                                                     \
    X(startLinearGradientSwatchItem, (CWDSpreadMethod, CWDGradientInterpolationMethod), 0)                           \
    X(endLinearGradientSwatchItem, (), 0)                                                                            \
    X(startRadialGradientSwatchItem, (CWDSpreadMethod, CWDGradientInterpolationMethod, const CKSReal&), 0)           \
    X(endRadialGradientSwatchItem, (), 0)                                                                            \
    X(addPrinterSettings, (int, int, int, int, int, bool, bool, bool, const CKSReal&, CXKPrintLayout,                \
        CXKPrintFrames, bool, int, CXKSourcePlatformType, CStr, CStr), 0)                                            \
    X(startEncoderSettings, (int, int, unsigned, unsigned, unsigned, unsigned), 0)                                   \
    X(endEncoderSettings, (), 0)                                                                                     \
    X(startNodes, (int, unsigned, unsigned, int), 0)                                                                 \
    X(endNodes, (), 0)                                                                                               \
    X(addVideoDataHRefs, (CStr), 0)                                                                                  \
    X(startSwcItem, (CStr, CStr, unsigned, bool, CStr, CStr), 0)                                                     \
    X(endSwcItem, (), 0)                                                                                             \
    X(startSwc, (CStr, CStr), 0)                                                                                     \
    X(endSwc, (), 0)                                                                                                 \
    X(addClassDefinition, (CStr), 0)                                                                                 \
    X(startIncludesItem, (CStr, CStr, int, bool, CStr, CStr), 0)                                                     \
    X(endIncludesItem, (), 0)                                                                                        \
    X(startAssetMapItem, (CStr), 0)                                                                                  \
    X(endAssetMapItem, (), 0)                                                                                        \
    X(startBitmap, (unsigned, CXKColorDepth, unsigned, unsigned, int, int, int, int, bool, bool, CStr), 0)           \
    X(endBitmap, (), 0)                                                                                              \
    X(startCustomIcon, (unsigned, CXKColorDepth, unsigned, unsigned, int, int, int, int, bool, bool, CStr), 0)       \
    X(endCustomIcon, (), 0)                                                                                          \
    X(startExportAfterItem, (CStr, CStr, int, bool, CStr, CStr), 0)                                                  \
    X(endExportAfterItem, (), 0)                                                                                     \
    X(startMorphShape, (int, CXKMorphShapeMappingType), 0)                                                           \
    X(endMorphShape, (), 0)                                                                                          \
    X(startMorphSegment, (const CXKFixedPointPoint&, const CXKFixedPointPoint&, int, int, int, int), 0)              \
    X(endMorphSegment, (), 0)                                                                                        \
    X(startActionscript, (CStr, CStr, CStr), 0)                                                                      \
    X(endActionscript, (), 0)                                                                                        \
    X(addMorphCurves, (const CXKFixedPointPoint&, const CXKFixedPointPoint&, const CXKFixedPointPoint&,              \
        const CXKFixedPointPoint&, bool), 0)                                                                         \
    X(addMorphHint, (const CXKFixedPointPoint&, const CXKFixedPointPoint&, int), 0)                                  \
    X(startIKTree, (const CXKIKTree&), 0)                                                                            \
    X(endIKTree, (), 0)                                                                                              \
    X(startIKNode, (const CXKIKNode&), 0)                                                                            \
    X(endIKNode, (), 0)                                                                                              \
    X(startChildNode, (const CXKIKNode&), 0)                                                                         \
    X(endChildNode, (), 0)                                                                                           \
    X(startIKContour, (const CXKIKContour&), 0)                                                                      \
    X(endIKContour, (), 0)                                                                                           \
    X(startNextContour, (const CXKIKContour&), 0)                                                                    \
    X(endNextContour, (), 0)                                                                                         \
    X(startIKContainedContour, (const CXKIKContour&), 0)                                                             \
    X(endIKContainedContour, (), 0)                                                                                  \
    X(addIKState, (const CXKIKState&), 0)                                                                            \
    X(addState, (const CXKIKState&), 0)                                                                              \
    X(addPin, (const CXKFixedPointPoint&), 0)                                                                        \
    X(addDataPoint, (const CXKFixedPointPoint&), 0)                                                                  \
    X(addPublishItem, (unsigned, unsigned, bool), 0)                                                                 \
    X(startPrivateDataItem, (CStr, unsigned), 0)                                                                     \
    X(endPrivateDataItem, (), 0)                                                                                     \
    X(addExternal, (CStr), 0)                                                                                        \
    X(setEdgeAnchorPoint, (const CXKSCoord&, const CXKSCoord&), 1)                                                   \
    X(setCubicAnchorPoint, (const CXKSCoord&, const CXKSCoord&), 1)                                                  \
    X(beginCubicEdge, (const CXKSCoord&, const CXKSCoord&, const CXKSCoord&, const CXKSCoord&, const CXKSCoord&,     \
        const CXKSCoord&, const CXKSCoord*, const CXKSCoord*), 1)                                                    \
    X(endCubicEdge, (const CXKSCoord*, const CXKSCoord*), 1)                                                         \
    X(addQuadPoint, (const CXKSCoord&, const CXKSCoord&, bool, bool), 1)                                             \
    X(addLineEdge, (const CXKSCoord&, const CXKSCoord&, bool, bool, bool, bool), 1)                                  \
    X(addQuadEdge, (const CXKSCoord&, const CXKSCoord&, const CXKSCoord&, const CXKSCoord&, bool, bool, bool,        \
        bool), 1)                                                                                                    \
    X(startPrototypeElement, (CStr, const CWDPrivAttrs*, CStr, CStr), 0)                                             \
    X(endPrototypeElement, (CStr, CStr, CStr), 0)                                                                    \
    X(startDOMGradientMesh, (const CXKElementAttrs&, int, int, int, int), 0)                                         \
    X(endDOMGradientMesh, (), 0)                                                                                     \
    X(addDOMSoundInstance, (CStr), 0)                                                                                \
    X(addDOMFontInstance, (CStr), 0)                                                                                 \
    X(startDOMThreeDObject, (const CXKElementAttrs&, int, int, int, int, CKSBlendMode, const CKSMatrix3D*,           \
        const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&), 0)          \
    X(endDOMThreeDObject, (), 0)                                                                                     \
    X(addMatteColor, (const CKSColor&, const CKSReal&), 0)

// The interface is generated from the list above, one virtual method for each entry, so the list
// is the only place where an operation is added or changed. Entries flagged 0 must be overridden
// before a class can be instantiated; entries flagged 1 may be left alone. Many operations come as
// start and end pairs around nested content, while those beginning with add mostly stand alone.
// The interface itself keeps no state and does not check that calls are nested or paired.
class IJSXHandler {
public:
    // Lets a writer be destroyed through a pointer to this interface.
    virtual ~IJSXHandler() = default;

// Turns an entry flagged 0 into a pure virtual method: X(endDOMLayer, (), 0) becomes virtual
// QELTErrorPtr endDOMLayer () = 0. The list carries each parameter list in its own parentheses,
// which keeps its commas from splitting the macro arguments and lets it follow the method name
// unchanged.
#define JSX_DECLARE_OP_0(op, params) virtual QELTErrorPtr op params = 0;
// Turns an entry flagged 1 into a method that ignores its arguments and returns a null error
// pointer. The flag is set for the Veldspar text object pair and for the anchor point, cubic edge,
// quad point, line edge and quad edge operations, so a writer without use for these need not
// mention them. An override whose parameter types differ even slightly would leave this body in
// force without notice, unless it is marked override.
#define JSX_DECLARE_OP_1(op, params) \
    virtual QELTErrorPtr op params { return nullptr; }
// Chooses between the two forms by pasting the flag onto the macro name, so 0 selects
// JSX_DECLARE_OP_0 and 1 selects JSX_DECLARE_OP_1. The flag must be written as a literal 0 or 1:
// an operand of the paste is not expanded first, and true would give JSX_DECLARE_OP_true, which
// does not exist.
#define JSX_DECLARE_OP(op, params, hasDefault) JSX_DECLARE_OP_##hasDefault(op, params)
    // Needs no semicolon, since each expansion ends with its own semicolon or brace. The methods
    // are declared in list order, so moving or inserting an entry may change the layout of the
    // virtual table and calls for rebuilding everything that uses the interface. Many neighbouring
    // parameters share a type, as in addColor, which takes a colour and then ten CKSReal values;
    // swapping two of those still compiles, so their order must be kept by hand. The helper macros
    // are dropped afterwards, while JSX_HANDLER_OPS stays defined for further expansions.
    JSX_HANDLER_OPS(JSX_DECLARE_OP)
#undef JSX_DECLARE_OP
#undef JSX_DECLARE_OP_0
#undef JSX_DECLARE_OP_1
};

}  // namespace wadr
