// The table of XML events of the document writer and reader.
//
// One row per event: its word number (the same in the writer table that the
// library hands out for interface 6 and in the reader table that a client
// hands to a parse), its name, its kind and the C parameters that follow the
// writer object (writing) or the client data (reading). The library's XML
// writer, its reader and the client's conversions are all generated from
// these rows, so the two directions cannot disagree.
//
// Parameter macros (each expands to one or more C parameters):
//   WI  int32            WU  uint32          WB  int32 flag, true exactly when 1
//   WB8 uint8 flag       WT  UTF-8 text      WR  pointer to a 24-byte real record
//   WCOL three uint8 parameters red, green, blue, written as one "#RRGGBB" value
//   WM3D pointer to 16 doubles or null       WOC pointer to an int32 or null
//   WP  opaque pointer (not written)         WPA private attribute set handle
//   WTX text the library ignores             WLEN byte count of a content text
//   WFRM, WLINE, WORI, WALIGN, WCPOS: int32 values written as words when known
//   WID(kind, name, default): a parameter whose value, when absent from a
//   file, is `default`.
// Event kinds: Control (no XML), Property / PropertyEnd (a container element
// named for its kind), Start / End (an element and its children), Leaf (an
// element without children), Content (character data of the open element).
// The legacy flag marks the earlier forms that the reader answers through
// their later partner.
#pragma once

// The 15 parameters that open each DOM library item event, from folders and fonts to symbols,
// sounds and videos. The order is the order of the C arguments after the writer object or client
// data, so an insertion here shifts what follows in all of those events at once, for writers and
// readers alike. In event 37, for instance, folderFlag is argument 16. The parameter macros stand
// side by side without commas, so whoever defines them supplies the separators, and they need to
// be defined where WADREL_EVENTS is expanded, not here.
#define WADREL_ITEM                                                                                       \
    WT(name) WB(itemFlag1) WB(itemFlag2) WB(itemFlag3) WB(itemFlag4) WT(itemID) WT(itemText2) WT(itemText3) \
    WT(itemText4) WT(itemText5) WT(itemText6) WT(itemText7) WI(itemValue1) WI(itemValue2) WB(itemFlag5)
// The common item parameters followed by five for items with media data: 20 arguments in all.
// Bitmap, compiled clip, sound, video and deprecated video items (events 31, 33, 41, 43 and 45)
// start with it, so their own parameters begin at argument 21. In event 43 that is videoText, its
// last one; in events 41 and 45 it is sourcePath. Symbol, component, folder and font items use
// WADREL_ITEM directly and have no mediaHref, so their own parameters begin at 16 instead.
#define WADREL_MEDIA_ITEM WADREL_ITEM WT(mediaHref) WI(mediaValue1) WI(mediaValue2) WI(mediaValue3) WI(mediaValue4)
// A block of 21 parameters shared by compiled clips and components (events 33, 35 and 220). Its
// place differs between them: event 33 has it straight after the 20 media item parameters, at
// arguments 21 to 41, while events 35 and 220 have it after the item and symbol parameters, at 28
// to 48. The numbers in the names count within one type and do not give positions: propValue3 is
// the sixteenth parameter of the block, between propText11 and propText12. Texts, integers and
// flags alternate, so a slip of one place changes the type an argument is read as.
#define WADREL_ITEM_PROPS                                                                                    \
    WB(propFlag1) WT(propText1) WI(propValue1) WI(propValue2) WT(propText2) WT(propText3) WT(propText4)        \
    WT(propText5) WT(propText6) WB(propFlag2) WT(propText7) WT(propText8) WT(propText9) WT(propText10)          \
    WT(propText11) WI(propValue3) WT(propText12) WI(propValue4) WI(propValue5) WB(propFlag3) WB(propFlag4)
// The seven parameters of an element on a layer, used whole by bitmap and video instances, shapes,
// groups, gradient meshes, 3D objects and the Veldspar text events. A row may put something in
// front: event 47 has libraryItemName first, so name is argument 2 there, while in the group event
// 99 name is argument 1 and these seven are all there is. Elements that need other parameters
// between locked and selected cannot use this block; they write name and locked themselves and
// close with WADREL_ELEMENT_REST.
#define WADREL_ELEMENT WT(name) WB(locked) WB(selected) WB(secondLock) WB(cacheAsBitmap) WT(uniqueId) WI(elementValue)
// Eight accessibility parameters, kept together in the document, text, compiled clip, component
// and symbol instance events. They seldom open or close a row: in event 49 they are arguments 4 to
// 11, after libraryItemName, name and locked, while in the document events they close the shared
// part. The tab index is an integer between three texts and four flags. Because the instance, text
// and document blocks all nest this one, a parameter added here lengthens all of those events and
// moves whatever follows it in each.
#define WADREL_ACCESS                                                                                         \
    WT(accName) WT(accDescription) WT(accShortcut) WI(tabIndex) WB(accSilent) WB(accForceSimple)               \
    WB(accAutoLabeling) WB(accPresent)
// WADREL_ELEMENT without its first two parameters, name and locked. The rows that use it, the
// compiled clip instance, the oval, the rectangle and the text events, list those two earlier
// among their own parameters, so adding them here would pass them twice. In the oval event 59,
// name and locked are arguments 5 and 6, and this block follows innerRadius as arguments 11 to 15.
// The five parameters keep the order they have in WADREL_ELEMENT, and a change to one list needs
// the same change in the other.
#define WADREL_ELEMENT_REST WB(selected) WB(secondLock) WB(cacheAsBitmap) WT(uniqueId) WI(elementValue)
// Six pointers to real records, three for the rotation and then three for the centre. Wherever the
// block is used it comes directly after the matrix3D parameter: in the instance events, the
// Veldspar text events and the 3D object event 209. The two are passed separately: the matrix is
// one pointer to 16 doubles that may be null, while each value here has a pointer of its own. A
// caller therefore passes seven arguments for the pair, not one combined structure.
#define WADREL_3D WR(rotationX) WR(rotationY) WR(rotationZ) WR(centerX) WR(centerY) WR(centerZ)
// The six parameters that drop shadow, bevel, glow and both gradient filters begin with. Blur and
// colour adjustment do not use the block: event 79 has no knockout or strength, so enabled is its
// argument 4, whereas here it is argument 6, and event 107 ends with it as argument 5. Colours
// come after the block and take three arguments each. In the drop shadow event 78, color fills
// arguments 7 to 9 and alpha is argument 10.
#define WADREL_FILTER WR(blurX) WR(blurY) WI(quality) WB(knockout) WR(strength) WB(enabled)
// The seven parameters with which the six stroke events start: solid, dashed, dotted, ragged,
// stipple and hatched. What sets a stroke apart begins at argument 8: solidStyle for the solid
// stroke, dashLength and gapLength at 8 and 9 for the dashed one, hatchValue1 to hatchValue6 at 8
// to 13 for the hatched one. The weight and the miter limit are pointers to real records, while
// scaleMode, caps and joints are plain 32-bit integers, so the block mixes pointers and values.
#define WADREL_STROKE WR(weight) WI(scaleMode) WI(caps) WB(pixelHinting) WI(joints) WR(miterLimit) WB(strokeFlag)
// The twelve parameters that symbol and component items add after the 15 of WADREL_ITEM, as
// arguments 16 to 27. Event 29 ends with them; event 218 adds symbolText as argument 28. In the
// component events 35 and 220 the 21 parameters of WADREL_ITEM_PROPS follow instead, and event 220
// puts componentText last, at 49. The four scale grid edges are pointers to real records, in the
// order left, top, right, bottom, but the centre point is a pair of plain integers, and
// lastModified and lastUniqueId are unsigned.
#define WADREL_SYMBOL_ITEM_TAIL                                                                                \
    WI(symbolType) WR(scaleGridLeft) WR(scaleGridTop) WR(scaleGridRight) WR(scaleGridBottom) WU(lastModified)  \
    WB(ownCenter) WU(lastUniqueId) WB(plyxComponent) WB(spriteSubclass) WI(centerPointX) WI(centerPointY)
// The first 19 parameters of symbol and component instances, earlier and later forms alike (events
// 51, 53, 211 and 213). Here locked stands before name, the reverse of WADREL_ELEMENT, so code for
// one list cannot be copied to the other unchanged. The matrix is argument 7, the six 3D values
// are 8 to 13, and loop is 14. Since cacheAsBitmap already appears here as argument 6, the closing
// block for instances leaves it out.
#define WADREL_INSTANCE_HEAD                                                                                  \
    WT(libraryItemName) WB(locked) WT(name) WI(symbolType) WI(blendMode) WB(cacheAsBitmap) WM3D(matrix3D)      \
    WADREL_3D WI(loop) WU(firstFrame) WB(trackAsMenu) WB(symbolFlag) WT(list1) WT(list2)
// The last twelve parameters that symbol and component instances share: the eight accessibility
// ones, then four about the element. It spells out those four instead of using
// WADREL_ELEMENT_REST, which also holds cacheAsBitmap, already passed in the head. In event 53 the
// tail directly follows the 19 parameters of the head and takes arguments 20 to 31. In event 211
// three flags come between, so the same tail takes 23 to 34. Component instances add
// componentValue after it, as argument 32 in event 51 and 35 in event 213.
#define WADREL_INSTANCE_TAIL WADREL_ACCESS WB(selected) WB(secondLock) WT(uniqueId) WI(elementValue)
// Three flags that events 211 and 213 have in addition to the parameters of 53 and 51. They stand
// between head and tail, as arguments 20 to 22, not at the end. An argument list for event 53
// therefore cannot be turned into one for 211 by appending: argument 20 is accName, a text
// pointer, in the earlier event and exportAsBitmap, an integer, in the later one. Code that
// handles both forms has to shift everything from the accessibility parameters onward by three
// places.
#define WADREL_LATER_INSTANCE WB(exportAsBitmap) WB(bitmap32) WB(visible)
// The 89 arguments shared by the two document events, 21 and 201; event 201 adds five more at the
// end, so the shared positions agree. A colour counts as three arguments: backgroundColor is 1 to
// 3, width is 4, and gridColor is 18 to 20. The library ignores unusedText, yet it holds place 8,
// and dropping it would move xksVersion from 9 and all that follows. The same goes for the
// reserved parameters, which have to be passed in their places. The list ends with the eight
// accessibility parameters.
#define WADREL_DOCUMENT                                                                                         \
    WCOL(backgroundColor) WR(width) WR(height) WR(frameRate) WI(currentTimeline) WTX(unusedText)               \
    WT(xksVersion) WT(creatorName) WT(platform) WT(creatorInfo) WI(versionMajor) WI(versionMinor)              \
    WI(buildNumber) WR(gridSpacingX) WR(gridSpacingY) WCOL(gridColor) WI(gridSnapAccuracy) WB(gridSnapTo)      \
    WCOL(guidesColor) WB(guidesLocked) WI(guidesSnapAccuracy) WB(guidesSnapTo) WB(guidesVisible)               \
    WB(gridVisible) WB(wrapperOption) WB(snapToPixels) WB(snapAlign) WB(snapAlignBorder)                       \
    WR(snapAlignBorderSpacing) WB(snapAlignHorizontalCenters) WR(snapAlignHorizontalSpacing)                  \
    WB(snapAlignVerticalCenters) WR(snapAlignVerticalSpacing) WB(snapToObjects) WI(documentValue1)             \
    WI(documentValue2) WI(documentValue3) WI(documentValue4) WI(documentValue5) WI(documentValue6)             \
    WB(reservedFlag1) WT(reservedText1) WB(keepFocalLength) WR(viewAngle3D) WR(vanishingPointX)                \
    WR(vanishingPointY) WI(previewFrame) WT(documentText1) WT(documentText2) WT(documentText3)                 \
    WB(storedOption) WI(rulerUnits) WI(drawingMode) WI(tabOrderMode) WB(reservedFlag2) WI(reservedValue1)      \
    WT(reservedText2) WT(reservedText3) WT(reservedText4) WT(reservedText5) WB(reservedFlag3)                  \
    WI(reservedValue2) WB(legacyLineSpacing) WI(nextSceneNumber) WI(reservedValue3) WT(reservedText6)          \
    WT(reservedText7) WB(displayFlag0) WB(displayFlag1) WB(displayFlag2) WB(displayFlag3) WB(playOption0)      \
    WB(playOption1) WB(playOption2) WB(playOption3) WADREL_ACCESS
// The eleven parameters that open input, dynamic and static text events, in their earlier forms
// 101, 103 and 105 and their later forms 198 to 200. Note that top comes before left. What differs
// between the kinds starts at argument 12: maxChars for input text, isSelectable for dynamic text
// and orientation for static text. The earlier forms carry the legacy flag, and each later partner
// adds just textFlag at the very end, so all arguments before it have the same positions in both
// forms.
#define WADREL_TEXT_HEAD                                                                                      \
    WR(width) WR(height) WT(name) WB(locked) WR(top) WR(left) WB(autoExpand) WFRM(fontRenderingMode)           \
    WR(antiAliasSharpness) WR(antiAliasThickness) WT(stringId)
// The closing 13 parameters of the text events: eight for accessibility, then five about the
// element. Name and locked are missing because WADREL_TEXT_HEAD has already passed them as
// arguments 3 and 4. Static text uses this block directly after orientation and isSelectable, so
// it takes arguments 14 to 26, and the textFlag of event 200 is argument 27. Input and dynamic
// text reach it through WADREL_EDITABLE_TEXT_TAIL, where three more parameters come first.
#define WADREL_TEXT_TAIL WADREL_ACCESS WADREL_ELEMENT_REST
// The tail of input and dynamic text: three parameters that static text does not have, then the 13
// common ones. It follows the eleven parameters of the head and three that depend on the kind, so
// variableName is argument 15, lineType is 17 and the accessibility block starts at 18. Events 101
// and 103 both end at argument 30, and the later forms 198 and 199 add textFlag as 31. The
// lineType argument is an integer in the call, although the file holds a word when the value is
// known.
#define WADREL_EDITABLE_TEXT_TAIL WT(variableName) WB(scrollable) WLINE(lineType) WADREL_TEXT_TAIL
// The 21 parameters of the Veldspar text events 164 and 215; event 215 adds two flags at the end,
// as arguments 22 and 23. The bounds are plain integers in the order top, left, right, bottom, not
// the left, top, right, bottom of a scale grid, so the two cannot be filled by the same code. The
// 3D object event 209 writes out the same first 19 parameters in its own row, without stringId and
// variableName. A change up to the 3D block that should hold for both has to be made in both
// places.
#define WADREL_VELDSPAR_TEXT                                                                                   \
    WADREL_ELEMENT WI(boundsTop) WI(boundsLeft) WI(boundsRight) WI(boundsBottom) WI(blendMode) WM3D(matrix3D)  \
    WADREL_3D WT(stringId) WT(variableName)
// The 30 parameters of a node in an IK tree, the same for startIKNode (174) and startChildNode
// (178), so one conversion can serve both. Numbers in the names count separately for flags, texts,
// integers and reals and say nothing about positions: nodeReal1 is argument 11. Arguments 12 to 23
// form three groups of the same shape, two flags followed by two reals, for example nodeFlag3,
// nodeFlag4, nodeReal2 and nodeReal3 at 12 to 15. Confusing the groups goes unnoticed by the
// compiler because their types agree.
#define WADREL_IK_NODE                                                                                          \
    WB(nodeFlag1) WT(nodeText1) WT(nodeText2) WI(nodeValue1) WI(nodeValue2) WI(nodeValue3) WB(nodeFlag2)         \
    WT(nodeText3) WT(nodeText4) WT(nodeText5) WR(nodeReal1) WB(nodeFlag3) WB(nodeFlag4) WR(nodeReal2)            \
    WR(nodeReal3) WB(nodeFlag5) WB(nodeFlag6) WR(nodeReal4) WR(nodeReal5) WB(nodeFlag7) WB(nodeFlag8)            \
    WR(nodeReal6) WR(nodeReal7) WR(nodeReal8) WR(nodeReal9) WI(nodeValue4) WI(nodeValue5) WR(nodeReal10)         \
    WI(nodeValue6) WT(nodeText6)
// Nine integers and flags shared by the three contour events: startIKContour (176),
// startNextContour (180) and startIKContainedContour (182). One flag comes first, five integers
// follow as arguments 2 to 6, and three flags close the list. Flags and integers are both 32-bit
// here, so the compiler does not catch an exchange of the two; the difference is that a flag is
// true exactly when it is 1, so an integer such as 2 passed in a flag's place would not count as
// set.
#define WADREL_IK_CONTOUR                                                                                       \
    WB(contourFlag1) WI(contourValue1) WI(contourValue2) WI(contourValue3) WI(contourValue4) WI(contourValue5)   \
    WB(contourFlag2) WB(contourFlag3) WB(contourFlag4)
// Ten parameters shared by addIKState (184) and addState (185). Both are leaves, so the whole
// state is handed over in a single call with no end event to follow, unlike the node and contour
// events. Three integers come first, then six pointers to real records as arguments 4 to 9, and
// stateValue4 stands alone at the end as argument 10, apart from the other integers. The two
// events have equal signatures and are told apart by their word number alone.
#define WADREL_IK_STATE                                                                                         \
    WI(stateValue1) WI(stateValue2) WI(stateValue3) WR(stateReal1) WR(stateReal2) WR(stateReal3) WR(stateReal4)  \
    WR(stateReal5) WR(stateReal6) WI(stateValue4)
// Eleven parameters shared by startBitmap (132) and startCustomIcon (170), neither of which adds
// one of its own. Width and height are unsigned while colorDepth and the four rectangle values are
// signed, so a negative rectangle value is kept as it is, whereas a negative width would turn into
// a very large number. The last argument, href, is a text. Both are start events, so each needs
// its own end event, 133 or 171, to close the element.
#define WADREL_BITMAP_DATA                                                                                      \
    WU(bitmapValue1) WI(colorDepth) WU(bitmapWidth) WU(bitmapHeight) WI(rectValue1) WI(rectValue2)               \
    WI(rectValue3) WI(rectValue4) WB(bitmapFlag1) WB(bitmapFlag2) WT(href)
// Six parameters for package items, with the type of the time stamp left to the row. The argument
// is the name of a parameter macro without parentheses: WADREL_PACKAGE_ITEM(WU) puts WU in front
// of (timeStamp), and the preprocessor then expands that as a normal parameter. Event 140 passes
// WU for an unsigned stamp, events 146 and 150 pass WI for a signed one. The choice matters from
// 2147483648 upward: the bits of 3000000000 read as a signed number give -1294967296.
#define WADREL_PACKAGE_ITEM(stamp) WT(itemText1) WT(itemText2) stamp(timeStamp) WB(itemFlag) WT(itemText3) WT(itemText4)
#define WADREL_NONE

// E(number, name, kind, legacy, parameters)
#define WADREL_EVENTS(E)                                                                                        \
    E(1, handleError, Control, 0, WI(errorType) WP(record))                                                     \
    E(2, preserveParser, Control, 0, WP(parser))                                                                \
    E(3, setExportProperty, Control, 0, WT(propertyName) WP(value))                                             \
    E(4, getExportProperty, Control, 0, WT(propertyName) WP(value))                                             \
    E(5, startProperty, Property, 0, WI(kind))                                                                  \
    E(6, endProperty, PropertyEnd, 0, WI(kind))                                                                 \
    E(7, addMovePathData, Leaf, 0, WR(x) WR(y) WI(coords))                                                      \
    E(8, addLinePathData, Leaf, 0, WR(x) WR(y) WI(lineType) WI(coords))                                         \
    E(9, addQuadraticBezierPathData, Leaf, 0,                                                                   \
      WR(controlX) WR(controlY) WR(anchorX) WR(anchorY) WB(flag) WI(coords))                                    \
    E(10, addCubicBezierPathData, Leaf, 0,                                                                      \
      WR(control1X) WR(control1Y) WR(control2X) WR(control2Y) WR(anchorX) WR(anchorY) WB(flag) WI(coords))      \
    E(11, addClosePathData, Leaf, 0, WADREL_NONE)                                                               \
    E(12, beginPathData, Start, 0, WADREL_NONE)                                                                 \
    E(13, endPathData, End, 0, WADREL_NONE)                                                                     \
    E(14, beginCubicEdge, Start, 0,                                                                             \
      WI(control1X) WI(control1Y) WI(control2X) WI(control2Y) WI(anchorX) WI(anchorY) WOC(startX) WOC(startY))  \
    E(15, endCubicEdge, End, 0, WOC(endX) WOC(endY))                                                            \
    E(16, setEdgeAnchorPoint, Leaf, 0, WI(x) WI(y))                                                             \
    E(17, setCubicAnchorPoint, Leaf, 0, WI(x) WI(y))                                                            \
    E(18, addLineEdge, Leaf, 0, WI(x) WI(y) WB(straight) WI(selection))                                         \
    E(19, addQuadEdge, Leaf, 0, WI(controlX) WI(controlY) WI(x) WI(y) WB(straight) WI(selection))               \
    E(20, addQuadPoint, Leaf, 0, WI(x) WI(y) WB(flag1) WB(flag2))                                               \
    E(21, startDOMDocument, Start, 0, WADREL_DOCUMENT)                                                          \
    E(22, endDOMDocument, End, 0, WADREL_NONE)                                                                  \
    E(23, startDOMTimeline, Start, 0, WT(name) WU(currentFrame) WT(guides))                                     \
    E(24, endDOMTimeline, End, 0, WADREL_NONE)                                                                  \
    E(25, startDOMLayer, Start, 0,                                                                              \
      WT(name) WCOL(color) WI(parentLayerIndex) WB(layerFlag1) WI(layerType) WI(animationType) WB(layerFlag2)   \
      WB(layerFlag3) WB(layerFlag4) WB(layerFlag5) WR(layerValue1) WR(layerValue2) WB(layerFlag6)               \
      WT(layerList) WB(layerFlag7) WB(layerFlag8))                                                              \
    E(26, endDOMLayer, End, 0, WADREL_NONE)                                                                     \
    E(27, startDOMFrame, Start, 0,                                                                              \
      WI(index) WI(duration) WT(label) WI(labelKind) WB(hasMotion) WI(visibleKeyframes) WT(tweenInstanceName)   \
      WI(tweenType) WB(tweenFlag1) WI(easeKind) WR(easeAmount) WB(tweenFlag2) WB(tweenFlag3) WB(tweenFlag4)     \
      WI(frameOption) WB(frameFlag1) WB(frameFlag2) WB(frameFlag3) WI(tweenFlags) WR(frameValue)                \
      WI(soundValue) WT(soundName) WI(soundSync) WI(soundLoopMode) WI(soundLoopCount) WI(soundInPoint)          \
      WI(soundOutPoint) WI(soundLastValue) WB(lastFrameFlag) WT(lastFrameText))                                 \
    E(28, endDOMFrame, End, 0, WADREL_NONE)                                                                     \
    E(29, startDOMSymbolItem, Start, 0, WADREL_ITEM WADREL_SYMBOL_ITEM_TAIL)                                    \
    E(30, endDOMSymbolItem, End, 0, WADREL_NONE)                                                                \
    E(31, startDOMBitmapItem, Start, 0,                                                                         \
      WADREL_MEDIA_ITEM WB(bitmapFlag1) WB(bitmapFlag2) WI(bitmapValue) WB(bitmapFlag3) WI(compressionType)     \
      WI(originalCompressionType) WT(sourcePath) WT(dataHref) WI(bitmapInt1) WI(bitmapInt2) WI(bitmapInt3)      \
      WI(bitmapInt4) WB8(bitmapLastFlag))                                                                       \
    E(32, endDOMBitmapItem, End, 0, WADREL_NONE)                                                                \
    E(33, startDOMCompiledClipItem, Start, 0,                                                                   \
      WADREL_MEDIA_ITEM WADREL_ITEM_PROPS WI(clipValue1) WI(clipValue2) WT(clipText1) WT(clipText2)             \
      WI(clipValue3) WI(clipValue4) WI(clipValue5) WI(clipValue6) WB(clipFlag) WT(clipText3))                   \
    E(34, endDOMCompiledClipItem, End, 0, WADREL_NONE)                                                          \
    E(35, startDOMComponentItem, Start, 0, WADREL_ITEM WADREL_SYMBOL_ITEM_TAIL WADREL_ITEM_PROPS)               \
    E(36, endDOMComponentItem, End, 0, WADREL_NONE)                                                             \
    E(37, startDOMFolderItem, Start, 0, WADREL_ITEM WB(folderFlag))                                             \
    E(38, endDOMFolderItem, End, 0, WADREL_NONE)                                                                \
    E(39, startDOMFontItem, Start, 1,                                                                           \
      WADREL_ITEM WT(font) WU(id) WB(bold) WB(italic) WB(fontFlag1) WR(size) WU(sourceLastImported)             \
      WB(fontFlag2) WB(fontFlag3) WT(fontText) WT(embedRanges))                                                 \
    E(40, endDOMFontItem, End, 0, WADREL_NONE)                                                                  \
    E(41, startDOMSoundItem, Start, 0,                                                                          \
      WADREL_MEDIA_ITEM WT(sourcePath) WT(dataHref) WT(soundText) WI(format) WI(soundValue1) WI(soundValue2)    \
      WI(soundValue3) WI(soundValue4) WB(soundFlag1) WI(originalFormat) WI(soundValue5) WB(soundFlag2)          \
      WI(compressionFormat) WI(originalCompressionFormat))                                                      \
    E(42, endDOMSoundItem, End, 0, WADREL_NONE)                                                                 \
    E(43, startDOMVideoDeprecatedItem, Start, 0, WADREL_MEDIA_ITEM WT(videoText))                               \
    E(44, endDOMVideoDeprecatedItem, End, 0, WADREL_NONE)                                                       \
    E(45, startDOMVideoItem, Start, 0,                                                                          \
      WADREL_MEDIA_ITEM WT(sourcePath) WT(dataHref) WI(videoType) WR(videoReal1) WR(videoReal2)                 \
      WI(videoValue1) WR(videoReal3) WI(videoValue2) WI(videoValue3) WR(videoReal4) WB(videoFlag1)              \
      WB(videoFlag2) WT(videoText1) WT(videoText2))                                                             \
    E(46, endDOMVideoItem, End, 0, WADREL_NONE)                                                                 \
    E(47, startDOMBitmapInstance, Start, 0, WT(libraryItemName) WADREL_ELEMENT)                                 \
    E(48, endDOMBitmapInstance, End, 0, WADREL_NONE)                                                            \
    E(49, startDOMCompiledClipInstance, Start, 0,                                                               \
      WT(libraryItemName) WT(name) WB(locked) WADREL_ACCESS WADREL_ELEMENT_REST WI(clipValue) WI(blendMode)     \
      WB(clipFlag))                                                                                             \
    E(50, endDOMCompiledClipInstance, End, 0, WADREL_NONE)                                                      \
    E(51, startDOMComponentInstance, Start, 0, WADREL_INSTANCE_HEAD WADREL_INSTANCE_TAIL WI(componentValue))    \
    E(52, endDOMComponentInstance, End, 0, WADREL_NONE)                                                         \
    E(53, startDOMSymbolInstance, Start, 0, WADREL_INSTANCE_HEAD WADREL_INSTANCE_TAIL)                          \
    E(54, endDOMSymbolInstance, End, 0, WADREL_NONE)                                                            \
    E(55, startDOMVideoInstance, Start, 0,                                                                      \
      WT(libraryItemName) WADREL_ELEMENT WB(videoFlag) WI(videoValue1) WI(videoValue2) WI(videoValue3)          \
      WI(videoValue4))                                                                                          \
    E(56, endDOMVideoInstance, End, 0, WADREL_NONE)                                                             \
    E(57, startDOMShape, Start, 0, WADREL_ELEMENT WB(isDrawingObject) WB(notGroup))                             \
    E(58, endDOMShape, End, 0, WADREL_NONE)                                                                     \
    E(59, startDOMOvalObject, Start, 0,                                                                         \
      WR(objectWidth) WR(objectHeight) WR(x) WR(y) WT(name) WB(locked) WB(closePath) WR(startAngle)             \
      WR(endAngle) WR(innerRadius) WADREL_ELEMENT_REST)                                                         \
    E(60, endDOMOvalObject, End, 0, WADREL_NONE)                                                                \
    E(61, startDOMRectangleObject, Start, 0,                                                                    \
      WR(objectWidth) WR(objectHeight) WR(x) WR(y) WT(name) WB(locked) WB(rectangleFlag) WR(radius1)            \
      WR(radius2) WR(radius3) WR(radius4) WADREL_ELEMENT_REST)                                                  \
    E(62, endDOMRectangleObject, End, 0, WADREL_NONE)                                                           \
    E(63, addDOMTextAttrs, Leaf, 0,                                                                             \
      WB(aliasText) WALIGN(alignment) WB(autoKern) WB(bold) WCPOS(characterPosition) WT(face) WCOL(fillColor)   \
      WR(fillAlpha) WR(indent) WB(italic) WR(leftMargin) WR(letterSpacing) WR(lineSpacing) WR(rightMargin)      \
      WR(size) WI(smallTextSize) WT(target) WT(url) WB(rotation) WB(useScreenSpacing))                          \
    E(64, startDOMTextRun, Start, 0, WADREL_NONE)                                                               \
    E(65, endDOMTextRun, End, 0, WADREL_NONE)                                                                   \
    E(66, addPoint, Leaf, 0, WR(x) WR(y))                                                                       \
    E(67, addColor, Leaf, 0,                                                                                    \
      WCOL(tintColor) WR(brightness) WR(tintMultiplier) WR(alphaMultiplier) WR(redMultiplier)                   \
      WR(blueMultiplier) WR(greenMultiplier) WR(alphaOffset) WR(redOffset) WR(blueOffset) WR(greenOffset))      \
    E(68, startPath, Start, 0, WT(pathText) WI(winding))                                                        \
    E(69, endPath, End, 0, WADREL_NONE)                                                                         \
    E(70, addMatrix, Leaf, 0, WR(a) WR(b) WR(c) WR(d) WR(tx) WR(ty))                                            \
    E(71, addSolidColor, Leaf, 0, WCOL(color) WR(alpha))                                                        \
    E(72, startLinearGradient, Start, 0, WI(spreadMethod) WI(interpolationMethod))                              \
    E(73, endLinearGradient, End, 0, WADREL_NONE)                                                               \
    E(74, startRadialGradient, Start, 0, WI(spreadMethod) WI(interpolationMethod) WR(focalPointRatio))          \
    E(75, endRadialGradient, End, 0, WADREL_NONE)                                                               \
    E(76, startBitmapFill, Start, 0, WT(bitmapPath) WB(clipped))                                                \
    E(77, endBitmapFill, End, 0, WADREL_NONE)                                                                   \
    E(78, addDropShadowFilter, Leaf, 0,                                                                         \
      WADREL_FILTER WCOL(color) WR(alpha) WR(angle) WR(distance) WB(hideObject) WB(inner))                      \
    E(79, addBlurFilter, Leaf, 0, WR(blurX) WR(blurY) WI(quality) WB(enabled))                                  \
    E(80, addBevelFilter, Leaf, 0,                                                                              \
      WADREL_FILTER WCOL(highlightColor) WCOL(shadowColor) WR(angle) WR(distance) WR(highlightAlpha)            \
      WR(shadowAlpha) WI(type))                                                                                 \
    E(81, addGlowFilter, Leaf, 0, WADREL_FILTER WCOL(color) WR(alpha) WB(inner))                                \
    E(82, startGradientBevelFilter, Start, 0, WADREL_FILTER WR(angle) WR(distance) WI(type))                    \
    E(83, endGradientBevelFilter, End, 0, WADREL_NONE)                                                          \
    E(84, startGradientGlowFilter, Start, 0, WADREL_FILTER WR(angle) WR(distance) WI(type))                     \
    E(85, endGradientGlowFilter, End, 0, WADREL_NONE)                                                           \
    E(86, addGradientEntry, Leaf, 0, WR(ratio) WCOL(color) WR(alpha))                                           \
    E(87, startDashedStroke, Start, 0, WADREL_STROKE WR(dashLength) WR(gapLength))                              \
    E(88, endDashedStroke, End, 0, WADREL_NONE)                                                                 \
    E(89, startDottedStroke, Start, 0, WADREL_STROKE WR(dotSpace))                                              \
    E(90, endDottedStroke, End, 0, WADREL_NONE)                                                                 \
    E(91, startHatchedStroke, Start, 0,                                                                         \
      WADREL_STROKE WI(hatchValue1) WI(hatchValue2) WI(hatchValue3) WI(hatchValue4) WI(hatchValue5)             \
      WI(hatchValue6))                                                                                          \
    E(92, endHatchedStroke, End, 0, WADREL_NONE)                                                                \
    E(93, startRaggedStroke, Start, 0, WADREL_STROKE WI(pattern) WI(waveHeight) WI(waveLength))                 \
    E(94, endRaggedStroke, End, 0, WADREL_NONE)                                                                 \
    E(95, startStippleStroke, Start, 0, WADREL_STROKE WI(density) WI(dotSize) WI(variation))                    \
    E(96, endStippleStroke, End, 0, WADREL_NONE)                                                                \
    E(97, addColorItem, Leaf, 0, WCOL(color) WR(alpha))                                                         \
    E(98, addInclude, Leaf, 1, WT(href))                                                                        \
    E(99, startDOMGroup, Start, 0, WADREL_ELEMENT)                                                              \
    E(100, endDOMGroup, End, 0, WADREL_NONE)                                                                    \
    E(101, startDOMInputText, Start, 1,                                                                         \
      WADREL_TEXT_HEAD WU(maxChars) WB(renderAsHTML) WB(border) WADREL_EDITABLE_TEXT_TAIL)                      \
    E(102, endDOMInputText, End, 0, WADREL_NONE)                                                                \
    E(103, startDOMDynamicText, Start, 1,                                                                       \
      WADREL_TEXT_HEAD WB(isSelectable) WB(renderAsHTML) WB(border) WADREL_EDITABLE_TEXT_TAIL)                  \
    E(104, endDOMDynamicText, End, 0, WADREL_NONE)                                                              \
    E(105, startDOMStaticText, Start, 1, WADREL_TEXT_HEAD WORI(orientation) WB(isSelectable) WADREL_TEXT_TAIL)  \
    E(106, endDOMStaticText, End, 0, WADREL_NONE)                                                               \
    E(107, addAdjustColorFilter, Leaf, 0, WR(brightness) WR(contrast) WR(saturation) WR(hue) WB(enabled))       \
    E(108, appendText, Content, 0, WT(text) WLEN(length))                                                       \
    E(109, appendCDATASection, Content, 0, WT(text) WLEN(length))                                               \
    E(110, startCustomEase, Start, 0, WI(target))                                                               \
    E(111, endCustomEase, End, 0, WADREL_NONE)                                                                  \
    E(112, appendXML, Content, 0, WT(text) WLEN(length))                                                        \
    E(113, startSolidStroke, Start, 0, WADREL_STROKE WI(solidStyle))                                            \
    E(114, endSolidStroke, End, 0, WADREL_NONE)                                                                 \
    E(115, addMorphHint, Leaf, 0, WI(point1X) WI(point1Y) WI(point2X) WI(point2Y) WI(index))                    \
    E(116, startSoundEnvelope, Start, 0, WADREL_NONE)                                                           \
    E(117, endSoundEnvelope, End, 0, WADREL_NONE)                                                               \
    E(118, addSoundEnvelopePoint, Leaf, 0, WU(position) WU(leftLevel) WU(rightLevel))                           \
    E(119, startFillStyle, Start, 0, WU(index))                                                                 \
    E(120, endFillStyle, End, 0, WADREL_NONE)                                                                   \
    E(121, startStrokeStyle, Start, 0, WU(index))                                                               \
    E(122, endStrokeStyle, End, 0, WADREL_NONE)                                                                 \
    E(123, startEdge, Start, 0, WU(fillStyle0) WU(fillStyle1) WU(strokeStyle) WT(edges) WT(cubics))             \
    E(124, endEdge, End, 0, WADREL_NONE)                                                                        \
    E(125, addTask, Leaf, 0, WT(name) WT(value))                                                                \
    E(126, addPersistentData, Leaf, 0, WT(name) WI(type) WT(value))                                             \
    E(127, addPrinterSettings, Leaf, 0,                                                                         \
      WI(printValue1) WI(printValue2) WI(printValue3) WI(printValue4) WI(printValue5) WB(printFlag1)            \
      WB(printFlag2) WB(printFlag3) WR(printScale) WI(layout) WI(frames) WB(printFlag4) WI(printValue6)         \
      WI(sourcePlatform) WT(printText1) WT(printText2))                                                         \
    E(128, startSolidSwatchItem, Start, 0,                                                                      \
      WCOL(color) WR(alpha) WR(swatchValue1) WR(swatchValue2) WR(swatchValue3))                                 \
    E(129, endSolidSwatchItem, End, 0, WADREL_NONE)                                                             \
    E(130, startLinearGradientSwatchItem, Start, 0, WI(spreadMethod) WI(interpolationMethod))                  \
    E(131, endLinearGradientSwatchItem, End, 0, WADREL_NONE)                                                    \
    E(132, startBitmap, Start, 0, WADREL_BITMAP_DATA)                                                           \
    E(133, endBitmap, End, 0, WADREL_NONE)                                                                      \
    E(134, startEncoderSettings, Start, 0,                                                                      \
      WI(encoderValue1) WI(encoderValue2) WU(encoderValue3) WU(encoderValue4) WU(encoderValue5)                 \
      WU(encoderValue6))                                                                                        \
    E(135, endEncoderSettings, End, 0, WADREL_NONE)                                                             \
    E(136, startNodes, Start, 0, WI(nodesValue1) WU(nodesValue2) WU(nodesValue3) WI(nodesValue4))               \
    E(137, endNodes, End, 0, WADREL_NONE)                                                                       \
    E(138, startVideoDataHRefs, Start, 0, WT(hrefs))                                                            \
    E(139, endVideoDataHRefs, End, 0, WADREL_NONE)                                                              \
    E(140, startSwcItem, Start, 0, WADREL_PACKAGE_ITEM(WU))                                                     \
    E(141, endSwcItem, End, 0, WADREL_NONE)                                                                     \
    E(142, startSwc, Start, 0, WT(path) WT(binHref))                                                            \
    E(143, endSwc, End, 0, WADREL_NONE)                                                                         \
    E(144, startClassDefinition, Start, 0, WT(className))                                                       \
    E(145, endClassDefinition, End, 0, WADREL_NONE)                                                             \
    E(146, startIncludesItem, Start, 0, WADREL_PACKAGE_ITEM(WI))                                                \
    E(147, endIncludesItem, End, 0, WADREL_NONE)                                                                \
    E(148, startAssetMapItem, Start, 0, WT(name))                                                               \
    E(149, endAssetMapItem, End, 0, WADREL_NONE)                                                                \
    E(150, startExportAfterItem, Start, 0, WADREL_PACKAGE_ITEM(WI))                                             \
    E(151, endExportAfterItem, End, 0, WADREL_NONE)                                                             \
    E(152, startMorphShape, Start, 0, WI(morphValue) WI(mappingType))                                           \
    E(153, endMorphShape, End, 0, WADREL_NONE)                                                                  \
    E(154, startMorphSegment, Start, 0,                                                                         \
      WI(point1X) WI(point1Y) WI(point2X) WI(point2Y) WI(fillIndex1) WI(fillIndex2) WI(strokeIndex1)            \
      WI(strokeIndex2))                                                                                         \
    E(155, endMorphSegment, End, 0, WADREL_NONE)                                                                \
    E(156, startActionscript, Start, 0, WT(breakpoints) WT(lineNumbers) WT(scriptPath))                         \
    E(157, endActionscript, End, 0, WADREL_NONE)                                                                \
    E(158, startMorphCurves, Start, 0,                                                                          \
      WI(point1X) WI(point1Y) WI(point2X) WI(point2Y) WI(point3X) WI(point3Y) WI(point4X) WI(point4Y)           \
      WB(straight))                                                                                             \
    E(159, endMorphCurves, End, 0, WADREL_NONE)                                                                 \
    E(160, startDOMVideoDeprecatedInstance, Start, 0, WT(libraryItemName) WADREL_ELEMENT)                       \
    E(161, endDOMVideoDeprecatedInstance, End, 0, WADREL_NONE)                                                  \
    E(162, startRadialGradientSwatchItem, Start, 0, WI(spreadMethod) WI(interpolationMethod) WR(focalPointRatio)) \
    E(163, endRadialGradientSwatchItem, End, 0, WADREL_NONE)                                                    \
    E(164, startDOMVeldsparText, Start, 0, WADREL_VELDSPAR_TEXT)                                                \
    E(165, endDOMVeldsparText, End, 0, WADREL_NONE)                                                             \
    E(166, startVeldsparTextObject, Start, 0,                                                                   \
      WI(objValue1) WR(objReal1) WI(objValue2) WI(objValue3) WR(objReal2) WR(objReal3) WR(objReal4)             \
      WR(objReal5) WR(objReal6) WI(objValue4) WB(objFlag1) WCOL(backgroundColor) WR(backgroundAlpha)            \
      WB(objFlag2) WCOL(borderColor) WR(borderAlpha) WR(objReal7) WB(objFlag3) WB(objFlag4) WI(objValue5)       \
      WI(objValue6) WB(objFlag5) WI(objValue7) WB(objFlag6) WT(objText))                                        \
    E(167, endVeldsparTextObject, End, 0, WADREL_NONE)                                                          \
    E(168, startMarkupElement, Start, 0, WT(name) WI(childIndex) WI(referenceType))                             \
    E(169, endMarkupElement, End, 0, WADREL_NONE)                                                               \
    E(170, startCustomIcon, Start, 0, WADREL_BITMAP_DATA)                                                       \
    E(171, endCustomIcon, End, 0, WADREL_NONE)                                                                  \
    E(172, startIKTree, Start, 0,                                                                               \
      WT(treeText1) WT(treeText2) WI(treeValue1) WI(treeValue2) WT(treeText3) WT(treeText4) WB(treeFlag))       \
    E(173, endIKTree, End, 0, WADREL_NONE)                                                                      \
    E(174, startIKNode, Start, 0, WADREL_IK_NODE)                                                               \
    E(175, endIKNode, End, 0, WADREL_NONE)                                                                      \
    E(176, startIKContour, Start, 0, WADREL_IK_CONTOUR)                                                         \
    E(177, endIKContour, End, 0, WADREL_NONE)                                                                   \
    E(178, startChildNode, Start, 0, WADREL_IK_NODE)                                                            \
    E(179, endChildNode, End, 0, WADREL_NONE)                                                                   \
    E(180, startNextContour, Start, 0, WADREL_IK_CONTOUR)                                                       \
    E(181, endNextContour, End, 0, WADREL_NONE)                                                                 \
    E(182, startIKContainedContour, Start, 0, WADREL_IK_CONTOUR)                                                \
    E(183, endIKContainedContour, End, 0, WADREL_NONE)                                                          \
    E(184, addIKState, Leaf, 0, WADREL_IK_STATE)                                                                \
    E(185, addState, Leaf, 0, WADREL_IK_STATE)                                                                  \
    E(186, addPin, Leaf, 0, WI(x) WI(y))                                                                        \
    E(187, addDataPoint, Leaf, 0, WI(x) WI(y))                                                                  \
    E(188, addPublishItem, Leaf, 0, WU(publishValue1) WU(publishValue2) WB(publishFlag))                        \
    E(189, startPrivateDataItem, Start, 0, WT(name) WU(value))                                                  \
    E(190, endPrivateDataItem, End, 0, WADREL_NONE)                                                             \
    E(191, startExternal, Start, 0, WT(href))                                                                   \
    E(192, endExternal, End, 0, WADREL_NONE)                                                                    \
    E(193, addVeldsparFont, Leaf, 0, WT(name) WT(postScriptName) WB(bold) WB(italic))                           \
    E(194, startPrototypeElement, Start, 0, WT(elementName) WPA(attributes) WT(prototypeText) WT(namespaceURI)) \
    E(195, endPrototypeElement, End, 0, WT(elementName) WT(prototypeText) WT(namespaceURI))                     \
    E(196, addInclude_A, Leaf, 0,                                                                               \
      WT(href) WID(WI, itemType, 2) WID(WB, loadImmediate, 1) WT(itemID) WU(lastModified))                      \
    E(197, startDOMFontItem_A, Start, 0,                                                                        \
      WADREL_ITEM WT(font) WU(id) WB(bold) WB(italic) WB(fontFlag1) WR(size) WU(sourceLastImported)             \
      WB(fontFlag2) WB(fontFlag3) WT(fontText) WT(embedRanges) WID(WI, fontValue, -1))                          \
    E(198, startDOMInputText_A, Start, 0,                                                                       \
      WADREL_TEXT_HEAD WU(maxChars) WB(renderAsHTML) WB(border) WADREL_EDITABLE_TEXT_TAIL WB(textFlag))         \
    E(199, startDOMDynamicText_A, Start, 0,                                                                     \
      WADREL_TEXT_HEAD WB(isSelectable) WB(renderAsHTML) WB(border) WADREL_EDITABLE_TEXT_TAIL WB(textFlag))     \
    E(200, startDOMStaticText_A, Start, 0,                                                                      \
      WADREL_TEXT_HEAD WORI(orientation) WB(isSelectable) WADREL_TEXT_TAIL WB(textFlag))                        \
    E(201, startDOMDocument2, Start, 0,                                                                         \
      WADREL_DOCUMENT WB(laterFlag1) WB(laterFlag2) WI(laterValue) WB(laterFlag3) WB(laterFlag4))               \
    E(202, endDOMDocument2, End, 0, WADREL_NONE)                                                                \
    E(203, startDOMTimeline2, Start, 0, WT(name) WU(currentFrame) WT(guides) WT(timelineText))                  \
    E(204, endDOMTimeline2, End, 0, WADREL_NONE)                                                                \
    E(205, startDOMGradientMesh, Start, 0,                                                                      \
      WADREL_ELEMENT WI(meshValue1) WI(meshValue2) WI(meshValue3) WI(meshValue4))                               \
    E(206, endDOMGradientMesh, End, 0, WADREL_NONE)                                                             \
    E(207, addDOMSoundInstance, Leaf, 0, WT(libraryItemName))                                                   \
    E(208, addDOMFontInstance, Leaf, 0, WT(libraryItemName))                                                    \
    E(209, startDOMThreeDObject, Start, 0,                                                                      \
      WADREL_ELEMENT WI(boundsTop) WI(boundsLeft) WI(boundsRight) WI(boundsBottom) WI(blendMode)                \
      WM3D(matrix3D) WADREL_3D)                                                                                 \
    E(210, endDOMThreeDObject, End, 0, WADREL_NONE)                                                             \
    E(211, startDOMSymbolInstance2, Start, 0, WADREL_INSTANCE_HEAD WADREL_LATER_INSTANCE WADREL_INSTANCE_TAIL)  \
    E(212, endDOMSymbolInstance2, End, 0, WADREL_NONE)                                                          \
    E(213, startDOMComponentInstance2, Start, 0,                                                                \
      WADREL_INSTANCE_HEAD WADREL_LATER_INSTANCE WADREL_INSTANCE_TAIL WI(componentValue))                       \
    E(214, endDOMComponentInstance2, End, 0, WADREL_NONE)                                                       \
    E(215, startDOMVeldsparText2, Start, 0, WADREL_VELDSPAR_TEXT WB(textFlag1) WB(textFlag2))                  \
    E(216, endDOMVeldsparText2, End, 0, WADREL_NONE)                                                            \
    E(217, addMatteColor, Leaf, 0, WCOL(color) WR(alpha))                                                       \
    E(218, startDOMSymbolItem2, Start, 0, WADREL_ITEM WADREL_SYMBOL_ITEM_TAIL WT(symbolText))                   \
    E(219, endDOMSymbolItem2, End, 0, WADREL_NONE)                                                              \
    E(220, startDOMComponentItem2, Start, 0,                                                                    \
      WADREL_ITEM WADREL_SYMBOL_ITEM_TAIL WADREL_ITEM_PROPS WT(componentText))                                  \
    E(221, endDOMComponentItem2, End, 0, WADREL_NONE)
