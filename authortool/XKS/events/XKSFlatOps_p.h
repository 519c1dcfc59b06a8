// Inside the client: the operations whose values flatten, in order, into
// the C parameters of one event, with that event's number. The compiler
// checks each pair against the event table.
#pragma once

// Expands a macro X, supplied by the user, once for each pair of operation name and event number,
// so that code for all these operations can come from one list. X gets a bare name and a literal,
// which suit the Op and N arguments of WriteFlat and ReadFlat. Those reject a number whose
// signature differs, but two events with equal signatures could be swapped unnoticed, so check the
// number itself. Gaps are deliberate in form: endDOMOvalObject has 60 while 59 does not appear, so
// an end can be listed without its start. Every line but the last needs its trailing backslash.
#define XKS_FLAT_OPS(X)                                                                                      \
    X(setExportProperty, 3) X(getExportProperty, 4) X(startProperty, 5) X(endProperty, 6)                    \
    X(addMovePathData, 7) X(addLinePathData, 8) X(addQuadraticBezierPathData, 9)                            \
    X(addCubicBezierPathData, 10) X(addClosePathData, 11) X(beginPathData, 12) X(endPathData, 13)           \
    X(beginCubicEdge, 14) X(endCubicEdge, 15) X(setEdgeAnchorPoint, 16) X(setCubicAnchorPoint, 17)          \
    X(addQuadPoint, 20) X(endDOMDocument, 22) X(startDOMTimeline, 23) X(endDOMTimeline, 24)                 \
    X(startDOMLayer, 25) X(endDOMLayer, 26) X(startDOMFrame, 27) X(endDOMFrame, 28)                         \
    X(startDOMSymbolItem, 29) X(endDOMSymbolItem, 30) X(endDOMBitmapItem, 32)                                \
    X(startDOMCompiledClipItem, 33) X(endDOMCompiledClipItem, 34) X(endDOMComponentItem, 36)                 \
    X(startDOMFolderItem, 37) X(endDOMFolderItem, 38) X(endDOMFontItem, 40) X(startDOMSoundItem, 41)        \
    X(endDOMSoundItem, 42) X(startDOMVideoDeprecatedItem, 43) X(endDOMVideoDeprecatedItem, 44)              \
    X(startDOMVideoItem, 45) X(endDOMVideoItem, 46) X(startDOMBitmapInstance, 47)                           \
    X(endDOMBitmapInstance, 48) X(endDOMCompiledClipInstance, 50) X(endDOMComponentInstance, 52)            \
    X(endDOMSymbolInstance, 54) X(startDOMVideoInstance, 55) X(endDOMVideoInstance, 56)                     \
    X(startDOMShape, 57) X(endDOMShape, 58) X(endDOMOvalObject, 60) X(endDOMRectangleObject, 62)            \
    X(addDOMTextAttrs, 63) X(startDOMTextRun, 64) X(endDOMTextRun, 65) X(addPoint, 66) X(addColor, 67)      \
    X(startPath, 68) X(endPath, 69) X(addMatrix, 70) X(addSolidColor, 71) X(endLinearGradient, 73)          \
    X(startRadialGradient, 74) X(endRadialGradient, 75) X(startBitmapFill, 76) X(endBitmapFill, 77)         \
    X(addDropShadowFilter, 78) X(addBevelFilter, 80) X(addGlowFilter, 81) X(startGradientBevelFilter, 82)   \
    X(endGradientBevelFilter, 83) X(startGradientGlowFilter, 84) X(endGradientGlowFilter, 85)               \
    X(addGradientEntry, 86) X(startDashedStroke, 87) X(endDashedStroke, 88) X(startDottedStroke, 89)        \
    X(endDottedStroke, 90) X(startHatchedStroke, 91) X(endHatchedStroke, 92) X(startRaggedStroke, 93)       \
    X(endRaggedStroke, 94) X(startStippleStroke, 95) X(endStippleStroke, 96) X(addColorItem, 97)            \
    X(startDOMGroup, 99) X(endDOMGroup, 100) X(endDOMInputText, 102) X(endDOMDynamicText, 104)              \
    X(endDOMStaticText, 106) X(addAdjustColorFilter, 107) X(appendText, 108) X(appendCDATASection, 109)    \
    X(startCustomEase, 110) X(endCustomEase, 111) X(appendXML, 112) X(startSolidStroke, 113)                \
    X(endSolidStroke, 114) X(addMorphHint, 115) X(startSoundEnvelope, 116) X(endSoundEnvelope, 117)         \
    X(addSoundEnvelopePoint, 118) X(startFillStyle, 119) X(endFillStyle, 120) X(startStrokeStyle, 121)      \
    X(endStrokeStyle, 122) X(startEdge, 123) X(endEdge, 124) X(addTask, 125) X(addPersistentData, 126)      \
    X(addPrinterSettings, 127) X(startSolidSwatchItem, 128) X(endSolidSwatchItem, 129)                      \
    X(startLinearGradientSwatchItem, 130) X(endLinearGradientSwatchItem, 131) X(startBitmap, 132)           \
    X(endBitmap, 133) X(startEncoderSettings, 134) X(endEncoderSettings, 135) X(startNodes, 136)            \
    X(endNodes, 137) X(startSwcItem, 140) X(endSwcItem, 141) X(startSwc, 142) X(endSwc, 143)                \
    X(startIncludesItem, 146) X(endIncludesItem, 147) X(startAssetMapItem, 148) X(endAssetMapItem, 149)     \
    X(startExportAfterItem, 150) X(endExportAfterItem, 151) X(startMorphShape, 152) X(endMorphShape, 153)   \
    X(startMorphSegment, 154) X(endMorphSegment, 155) X(startActionscript, 156) X(endActionscript, 157)     \
    X(startDOMVideoDeprecatedInstance, 160) X(endDOMVideoDeprecatedInstance, 161)                           \
    X(startRadialGradientSwatchItem, 162) X(endRadialGradientSwatchItem, 163) X(startDOMVeldsparText, 164)  \
    X(endDOMVeldsparText, 165) X(startVeldsparTextObject, 166) X(endVeldsparTextObject, 167)                \
    X(startMarkupElement, 168) X(endMarkupElement, 169) X(startCustomIcon, 170) X(endCustomIcon, 171)       \
    X(startIKTree, 172) X(endIKTree, 173) X(startIKNode, 174) X(endIKNode, 175) X(startIKContour, 176)      \
    X(endIKContour, 177) X(startChildNode, 178) X(endChildNode, 179) X(startNextContour, 180)               \
    X(endNextContour, 181) X(startIKContainedContour, 182) X(endIKContainedContour, 183) X(addIKState, 184) \
    X(addState, 185) X(addPin, 186) X(addDataPoint, 187) X(addPublishItem, 188)                             \
    X(startPrivateDataItem, 189) X(endPrivateDataItem, 190) X(addVeldsparFont, 193)                         \
    X(endPrototypeElement, 195) X(addInclude, 196) X(startDOMFontItem, 197) X(endDOMDocument2, 202)         \
    X(startDOMTimeline2, 203) X(endDOMTimeline2, 204) X(startDOMGradientMesh, 205)                          \
    X(endDOMGradientMesh, 206) X(addDOMSoundInstance, 207) X(addDOMFontInstance, 208)                       \
    X(startDOMThreeDObject, 209) X(endDOMThreeDObject, 210) X(endDOMSymbolInstance2, 212)                   \
    X(endDOMComponentInstance2, 214) X(startDOMVeldsparText2, 215) X(endDOMVeldsparText2, 216)              \
    X(addMatteColor, 217) X(startDOMSymbolItem2, 218) X(endDOMSymbolItem2, 219) X(endDOMComponentItem2, 221)
