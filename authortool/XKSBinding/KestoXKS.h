// CKestoXKSHandler: the reading handler of the document folder. One handler
// reads one XML file of a document: the main file (the document handler), a
// symbol file read at once from an include, or a symbol file loaded late.
// Its events build scenes and symbol timelines, layers, keyframes, shapes
// with their styles and edges, library folders and symbols, persistent data,
// custom eases, sound envelopes, frame scripts and swatches in the document
// being read. Nested handlers share the statics of the document handler.
//
// Symbol, component and bitmap instances with their colour effects and
// filters, classic text, bitmap and sound items and the sounds of keyframes
// become the model's objects and items.
//
// A failing event answers the shared record sQELTError: a warning (type 0),
// or a fatal error (type 3) for damage that must end the read. Elements
// whose model is not built yet (compiled clips, videos, rich text, video
// and font items, shape tweens) are passed over whole: their start pushes
// the skip marker so that their end balances, and each kind is named once in
// the trace.
#pragma once

#include "ObjectStore/ClipContext.h"
#include "ObjectStore/FolderReadState.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/PicTextXKS.h"
#include "XKS/XKSNullHandler.h"
#include "mivrel/String.h"
#include "wadrel/QELTError.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDocumentPage;
class CSwc;
class CSwcItem;
class CSwfPage;
class CKestoObject;
class CLibraryItem;
class CPersistentData;
class CPicFrame;
class CPicLayer;
class CPicObj;
class CPicText;
namespace wadr {
class IKSItem;
}
class CDocumentModel;
class CMediaBits;
class CMediaElem;
class CMediaSound;
class CXKSFilterReader;
class CXKSMorphShapeReader;
struct MATRIX;
struct XKSShapeData;

// A rejected attribute value reported by the library (kept to recover
// "code" of a script and the like).
struct XKSInvalidAttribute {
    std::string name;
    std::string value;
    bool hasName = false;
    bool hasValue = false;
    CPicObj* owner = nullptr;
    bool taken = false;
};

class CKestoXKSHandler : public wadr::CXKSNullHandler, public XKSUtilities::MediaItemNamer {
public:
    // `href` is the file this handler parses within the document (null or
    // empty for the main file).
    CKestoXKSHandler(CDocumentModel* doc, wadr::CXKSFile* file, bool documentHandler, bool clipboardDocument,
                     const char16_t* href);
    ~CKestoXKSHandler() override;
    CKestoXKSHandler(const CKestoXKSHandler&) = delete;
    CKestoXKSHandler& operator=(const CKestoXKSHandler&) = delete;

    // A document is being read or written: other parts postpone work.
    static inline bool& m_processingXKSFile = g_processingXKSFile;
    // A copy to the clipboard is being written (the object model's flag).
    static inline bool& m_performingCopyToClipboardOperation = g_writingClipboardCopy;
    static inline bool& m_xksParsingError = g_xksParsingError;
    static inline bool s_openingTemplateFile = false;
    static inline bool m_bFixTempSymbol = false;
    // The document whose folder is being read (null between reads).
    static inline CDocumentModel* m_pXKSModel = nullptr;
    static inline CKestoXKSHandler* m_pDOMDocumentHandler = nullptr;
    static inline std::map<CString, CLibraryItem*> m_LibraryItemMap;
    static inline std::vector<CString> m_vectorHrefs;
    static xqelt::QELTError sQELTError;
    // The skip marker of the object and data-owner stacks.
    static CPicObj* const kSkipObject;
    static CKestoObject* const kSkipOwner;

    static void SetProcessingXKSFile(bool processing);
    static void SetOpeningTemplateFile(bool opening) { s_openingTemplateFile = opening; }

    bool IsParsingPackage(const CString& href) const;
    CLibraryItem* GetLibraryItemWithPath(const CString& path) const;
    const char* FindBadAttributeValue(const char* name, CPicObj* owner);

    CDocumentModel* GetDocModel() const { return m_pModel; }
    wadr::CXKSFile* GetXKSFile() const { return m_pXKSFile; }
    bool HasVeldsparText() const { return m_bHasVeldsparText; }
    bool HasDelayedSymbols() const { return m_bHasDelayedSymbols; }
    bool HasArmature() const { return m_bHasArmature; }
    // Whether the read met an event the pre-scan of the document answers
    // from (text attributes, rich text, an armature, an include).
    bool SawScannedEvent() const { return m_bSawScannedEvent; }

    // Folders of library paths, made when missing (the controller's
    // folders, registered in the item map).
    void AddParentToPathList(const CString& itemPath);
    void AddFolderHierarchyToPathList(const CString& folderPath);

    // Core.
    QELTErrorPtr handleError(xqelt::QELTError_type kind, xqelt::QELTError* error) override;
    QELTErrorPtr preserveParser(void*) override;
    QELTErrorPtr startProperty(wadr::CXKSPropertyType kind) override;
    QELTErrorPtr endProperty(wadr::CXKSPropertyType kind) override;
    QELTErrorPtr startDOMDocument(const wadr::CXKDocumentAttributes&, const wadr::CXKAccessAttribGroup&) override;
    QELTErrorPtr endDOMDocument() override;
    QELTErrorPtr startDOMDocument2(const wadr::CXKDocumentAttributes2&, const wadr::CXKAccessAttribGroup&) override;
    QELTErrorPtr endDOMDocument2() override;
    QELTErrorPtr startDOMTimeline(CStr name, unsigned currentFrame, CStr guides) override;
    QELTErrorPtr endDOMTimeline() override;
    QELTErrorPtr startDOMTimeline2(CStr name, unsigned currentFrame, CStr guides, CStr bindingFile) override;
    QELTErrorPtr endDOMTimeline2() override;
    QELTErrorPtr startDOMLayer(CStr name, const wadr::CKSColor& color, int parent, bool autoNamed,
                               wadr::CXKLayerType type, wadr::CXKAnimationType animation, bool visible, bool locked,
                               bool outline, bool current, const wadr::CKSReal& heightMultiplier,
                               const wadr::CKSReal& height, bool open, CStr poses, bool current2,
                               bool outline2) override;
    QELTErrorPtr endDOMLayer() override;
    QELTErrorPtr startDOMFrame(const wadr::CXKFrameAttributes&) override;
    QELTErrorPtr endDOMFrame() override;

    // Extras.
    QELTErrorPtr addPersistentData(CStr name, wadr::CXKPersistentDataType type, CStr value) override;
    QELTErrorPtr addTask(CStr name, CStr value) override;
    // A component's custom icon bitmap and its palette, taken by the
    // component when its item ends.
    QELTErrorPtr startCustomIcon(unsigned rowBytes, wadr::CXKColorDepth depth, unsigned width, unsigned height,
                                 int xmin, int xmax, int ymin, int ymax, bool transparent, bool unused,
                                 CStr href) override;
    QELTErrorPtr endCustomIcon() override;
    QELTErrorPtr addColorItem(const wadr::CKSColor& color, const wadr::CKSReal& alpha) override;
    QELTErrorPtr startCustomEase(wadr::CXKCustomEaseTarget target) override;
    QELTErrorPtr endCustomEase() override;
    QELTErrorPtr startSoundEnvelope() override;
    QELTErrorPtr addSoundEnvelopePoint(const wadr::CXKSoundEnvelopePointAttrs&) override;
    QELTErrorPtr startActionscript(CStr breakpoints, CStr lines, CStr file) override;
    QELTErrorPtr endActionscript() override;
    QELTErrorPtr startPrototypeElement(CStr name, const wadr::CWDPrivAttrs* attrs, CStr, CStr) override;
    QELTErrorPtr addPrinterSettings(int, int, int, int, int, bool, bool, bool, const wadr::CKSReal&,
                                    wadr::CXKPrintLayout, wadr::CXKPrintFrames, bool, int,
                                    wadr::CXKSourcePlatformType, CStr, CStr) override;
    QELTErrorPtr endIKTree() override;
    QELTErrorPtr addPublishItem(unsigned, unsigned, bool) override;
    QELTErrorPtr appendXML(CStr text, int count) override;
    // Rich text containers (KestoXKSVeldspar.cpp).
    QELTErrorPtr startDOMVeldsparText(const wadr::CXKElementAttrs& attrs, int top, int left, int right, int bottom,
                                      wadr::CKSBlendMode blend, const wadr::CKSMatrix3D* matrix3D,
                                      const wadr::CKSReal& rotationX, const wadr::CKSReal& rotationY,
                                      const wadr::CKSReal& rotationZ, const wadr::CKSReal& centerX,
                                      const wadr::CKSReal& centerY, const wadr::CKSReal& centerZ, CStr stringId,
                                      CStr variable) override;
    QELTErrorPtr endDOMVeldsparText() override;
    QELTErrorPtr startDOMVeldsparText2(const wadr::CXKElementAttrs& attrs, int top, int left, int right, int bottom,
                                       wadr::CKSBlendMode blend, const wadr::CKSMatrix3D* matrix3D,
                                       const wadr::CKSReal& rotationX, const wadr::CKSReal& rotationY,
                                       const wadr::CKSReal& rotationZ, const wadr::CKSReal& centerX,
                                       const wadr::CKSReal& centerY, const wadr::CKSReal& centerZ, CStr stringId,
                                       CStr variable, bool, bool) override;
    QELTErrorPtr endDOMVeldsparText2() override;
    QELTErrorPtr startMarkupElement(CStr uid, int id, wadr::CXKMarkupReferenceType type) override;
    QELTErrorPtr addVeldsparFont(CStr name, CStr psName, bool bold, bool italic) override;
    void AppendVeldsparMarkup(CStr text, int count);
    QELTErrorPtr appendText(CStr text, int count) override;
    QELTErrorPtr appendCDATASection(CStr text, int count) override;

    // Library items.
    QELTErrorPtr startDOMFolderItem(const wadr::CXKSDOMItem&, bool expanded) override;
    QELTErrorPtr startDOMSymbolItem(const wadr::CXKSDOMItem&, wadr::CXKSymbolType, const wadr::CKSReal&,
                                    const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&, unsigned, bool,
                                    unsigned, bool, bool, const wadr::CXKFixedPointPoint&) override;
    QELTErrorPtr endDOMSymbolItem() override;
    QELTErrorPtr startDOMSymbolItem2(const wadr::CXKSDOMItem&, wadr::CXKSymbolType, const wadr::CKSReal&,
                                     const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&, unsigned, bool,
                                     unsigned, bool, bool, const wadr::CXKFixedPointPoint&, CStr) override;
    QELTErrorPtr endDOMSymbolItem2() override;
    QELTErrorPtr startDOMComponentItem(const wadr::CXKSDOMItem&, const wadr::CXKItemPropsAtts&, wadr::CXKSymbolType,
                                       const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                       const wadr::CKSReal&, unsigned, bool, unsigned, bool, bool,
                                       const wadr::CXKFixedPointPoint&) override;
    QELTErrorPtr endDOMComponentItem() override;
    QELTErrorPtr startDOMComponentItem2(const wadr::CXKSDOMItem&, const wadr::CXKItemPropsAtts&,
                                        wadr::CXKSymbolType, const wadr::CKSReal&, const wadr::CKSReal&,
                                        const wadr::CKSReal&, const wadr::CKSReal&, unsigned, bool, unsigned, bool,
                                        bool, const wadr::CXKFixedPointPoint&, CStr) override;
    QELTErrorPtr endDOMComponentItem2() override;
    QELTErrorPtr addInclude(CStr href, int symbolType, bool loadNow, CStr itemId, unsigned modified) override;
    QELTErrorPtr startSolidSwatchItem(const wadr::CKSColor&, const wadr::CKSReal&, const wadr::CKSReal&,
                                      const wadr::CKSReal&, const wadr::CKSReal&) override;
    QELTErrorPtr startLinearGradientSwatchItem(wadr::CWDSpreadMethod, wadr::CWDGradientInterpolationMethod) override;
    QELTErrorPtr startRadialGradientSwatchItem(wadr::CWDSpreadMethod, wadr::CWDGradientInterpolationMethod,
                                               const wadr::CKSReal&) override;

    // Shapes.
    QELTErrorPtr startDOMShape(const wadr::CXKElementAttrs&, bool drawingObject, bool notGroup) override;
    QELTErrorPtr endDOMShape() override;
    QELTErrorPtr startDOMGroup(const wadr::CXKElementAttrs&) override;
    QELTErrorPtr endDOMGroup() override;
    QELTErrorPtr startDOMOvalObject(const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                    const wadr::CKSReal&, const wadr::CXKElementAttrs&, bool, const wadr::CKSReal&,
                                    const wadr::CKSReal&, const wadr::CKSReal&) override;
    QELTErrorPtr endDOMOvalObject() override;
    QELTErrorPtr startDOMRectangleObject(const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                         const wadr::CKSReal&, const wadr::CXKElementAttrs&, bool,
                                         const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                         const wadr::CKSReal&) override;
    QELTErrorPtr endDOMRectangleObject() override;
    QELTErrorPtr startFillStyle(unsigned index) override;
    QELTErrorPtr startStrokeStyle(unsigned index) override;
    QELTErrorPtr addSolidColor(const wadr::CKSColor&, const wadr::CKSReal&) override;
    QELTErrorPtr startLinearGradient(const wadr::CKSGradient&) override;
    QELTErrorPtr endLinearGradient() override;
    QELTErrorPtr startRadialGradient(const wadr::CKSGradient&) override;
    QELTErrorPtr endRadialGradient() override;
    QELTErrorPtr startBitmapFill(CStr path, bool clipped) override;
    QELTErrorPtr endBitmapFill() override;
    QELTErrorPtr addGradientEntry(const wadr::CKSReal&, const wadr::CKSColor&, const wadr::CKSReal&) override;
    QELTErrorPtr startSolidStroke(const wadr::CXKSStrokeAttr&, wadr::CXKSolidStrokeSolidStyle) override;
    QELTErrorPtr endSolidStroke() override;
    QELTErrorPtr startDashedStroke(const wadr::CXKSStrokeAttr&, const wadr::CKSReal&, const wadr::CKSReal&) override;
    QELTErrorPtr endDashedStroke() override;
    QELTErrorPtr startDottedStroke(const wadr::CXKSStrokeAttr&, const wadr::CKSReal&) override;
    QELTErrorPtr endDottedStroke() override;
    QELTErrorPtr startRaggedStroke(const wadr::CXKSStrokeAttr&, wadr::CXKRaggedStrokePattern,
                                   wadr::CXKRaggedStrokeWaveHeight, wadr::CXKRaggedStrokeWaveLength) override;
    QELTErrorPtr endRaggedStroke() override;
    QELTErrorPtr startStippleStroke(const wadr::CXKSStrokeAttr&, wadr::CXKStippleDensity, wadr::CXKStippleDotSize,
                                    wadr::CXKStippleVariation) override;
    QELTErrorPtr endStippleStroke() override;
    QELTErrorPtr startHatchedStroke(const wadr::CXKSStrokeAttr&, const wadr::CXKSHatchedStrokeAttrs&) override;
    QELTErrorPtr endHatchedStroke() override;
    QELTErrorPtr startEdge(unsigned fill0, unsigned fill1, unsigned stroke, CStr, CStr) override;
    QELTErrorPtr setEdgeAnchorPoint(const wadr::CXKSCoord&, const wadr::CXKSCoord&) override;
    QELTErrorPtr addLineEdge(const wadr::CXKSCoord&, const wadr::CXKSCoord&, bool, bool, bool, bool) override;
    QELTErrorPtr addQuadEdge(const wadr::CXKSCoord&, const wadr::CXKSCoord&, const wadr::CXKSCoord&,
                             const wadr::CXKSCoord&, bool, bool, bool, bool) override;
    QELTErrorPtr setCubicAnchorPoint(const wadr::CXKSCoord&, const wadr::CXKSCoord&) override;
    QELTErrorPtr beginCubicEdge(const wadr::CXKSCoord&, const wadr::CXKSCoord&, const wadr::CXKSCoord&,
                                const wadr::CXKSCoord&, const wadr::CXKSCoord&, const wadr::CXKSCoord&,
                                const wadr::CXKSCoord*, const wadr::CXKSCoord*) override;
    QELTErrorPtr addQuadPoint(const wadr::CXKSCoord&, const wadr::CXKSCoord&, bool, bool) override;
    QELTErrorPtr endCubicEdge(const wadr::CXKSCoord*, const wadr::CXKSCoord*) override;
    QELTErrorPtr addMatrix(const wadr::CKSMatrix&) override;
    QELTErrorPtr addPoint(const wadr::CKSReal&, const wadr::CKSReal&) override;

    // Elements passed over whole (their model comes with later work).
#define KESTO_XKS_SKIPPED_ELEMENTS(X)                                                                                \
    X(DOMVideoDeprecatedInstance, (CStr, const wadr::CXKElementAttrs&), "video instances", false)

#define KESTO_XKS_SKIPPED_ITEMS(X)

#define KESTO_XKS_DECLARE_SKIPPED(name, params, what, owner) \
    QELTErrorPtr start##name params override;                \
    QELTErrorPtr end##name() override;
    KESTO_XKS_SKIPPED_ELEMENTS(KESTO_XKS_DECLARE_SKIPPED)
#define KESTO_XKS_DECLARE_SKIPPED_ITEM(name, params, what) KESTO_XKS_DECLARE_SKIPPED(name, params, what, true)
    KESTO_XKS_SKIPPED_ITEMS(KESTO_XKS_DECLARE_SKIPPED_ITEM)
#undef KESTO_XKS_DECLARE_SKIPPED_ITEM
#undef KESTO_XKS_DECLARE_SKIPPED

    // Placed items (KestoXKSInstances.cpp).
    QELTErrorPtr startDOMSymbolInstance(CStr, const wadr::CXKAccessAttribGroup&, const wadr::CXKElementAttrs&,
                                        wadr::CXKSymbolType, wadr::CKSBlendMode, const wadr::CKSMatrix3D*,
                                        const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                        const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                        wadr::CXKSymbolInstance_loop, unsigned, bool, bool, CStr, CStr) override;
    QELTErrorPtr endDOMSymbolInstance() override;
    QELTErrorPtr startDOMSymbolInstance2(CStr, const wadr::CXKAccessAttribGroup&, const wadr::CXKElementAttrs&,
                                         wadr::CXKSymbolType, wadr::CKSBlendMode, const wadr::CKSMatrix3D*,
                                         const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                         const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                         wadr::CXKSymbolInstance_loop, unsigned, bool, bool, CStr, CStr, bool, bool,
                                         bool) override;
    QELTErrorPtr endDOMSymbolInstance2() override;
    QELTErrorPtr startDOMComponentInstance(CStr, const wadr::CXKAccessAttribGroup&, const wadr::CXKElementAttrs&,
                                           wadr::CXKSymbolType, wadr::CKSBlendMode, const wadr::CKSMatrix3D*,
                                           const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                           const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                           wadr::CXKSymbolInstance_loop, unsigned, bool, bool, CStr, CStr,
                                           int) override;
    QELTErrorPtr endDOMComponentInstance() override;
    QELTErrorPtr startDOMComponentInstance2(CStr, const wadr::CXKAccessAttribGroup&, const wadr::CXKElementAttrs&,
                                            wadr::CXKSymbolType, wadr::CKSBlendMode, const wadr::CKSMatrix3D*,
                                            const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                            const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                            wadr::CXKSymbolInstance_loop, unsigned, bool, bool, CStr, CStr, int,
                                            bool, bool, bool) override;
    QELTErrorPtr endDOMComponentInstance2() override;
    QELTErrorPtr startDOMBitmapItem(const wadr::CXKSDOMMediaItem&, bool, bool, int, bool, wadr::CXKCompressionType,
                                    wadr::CXKCompressionType, CStr, CStr, int, int, int, int, bool) override;
    QELTErrorPtr endDOMBitmapItem() override;
    QELTErrorPtr startDOMBitmapInstance(CStr, const wadr::CXKElementAttrs&) override;
    QELTErrorPtr endDOMBitmapInstance() override;
    QELTErrorPtr startDOMVideoInstance(CStr, const wadr::CXKElementAttrs&, bool, int, int, int, int) override;
    QELTErrorPtr endDOMVideoInstance() override;
    QELTErrorPtr startDOMCompiledClipInstance(CStr, const wadr::CXKAccessAttribGroup&, const wadr::CXKElementAttrs&,
                                              int, wadr::CKSBlendMode, bool) override;
    QELTErrorPtr endDOMCompiledClipInstance() override;
    QELTErrorPtr addColor(const wadr::CKSColor&, const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                          const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                          const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&) override;
    QELTErrorPtr addMatteColor(const wadr::CKSColor&, const wadr::CKSReal&) override;
    QELTErrorPtr addAdjustColorFilter(const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                      const wadr::CKSReal&, bool) override;
    QELTErrorPtr addDropShadowFilter(const wadr::CXKSFilterCommon&, const wadr::CKSColor&, const wadr::CKSReal&,
                                     const wadr::CKSReal&, const wadr::CKSReal&, bool, bool) override;
    QELTErrorPtr addBlurFilter(const wadr::CXKSFilterCommon&) override;
    QELTErrorPtr addBevelFilter(const wadr::CXKSFilterCommon&, const wadr::CKSColor&, const wadr::CKSColor&,
                                const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                const wadr::CKSReal&, wadr::CKSComplexFilterType) override;
    QELTErrorPtr addGlowFilter(const wadr::CXKSFilterCommon&, const wadr::CKSColor&, const wadr::CKSReal&,
                               bool) override;
    QELTErrorPtr startGradientBevelFilter(const wadr::CXKSFilterCommon&, const wadr::CXKGradientFilterExtras&) override;
    QELTErrorPtr endGradientBevelFilter() override;
    QELTErrorPtr startGradientGlowFilter(const wadr::CXKSFilterCommon&, const wadr::CXKGradientFilterExtras&) override;
    QELTErrorPtr endGradientGlowFilter() override;

    // Classic text (KestoXKSText.cpp).
    QELTErrorPtr startDOMStaticText(const wadr::CXKSDOMTextAbstract&, const wadr::CXKAccessAttribGroup&,
                                    wadr::CXKSDOMStaticTextOrientation, bool) override;
    QELTErrorPtr endDOMStaticText() override;
    QELTErrorPtr startDOMDynamicText(const wadr::CXKSDOMTextAbstract&, const wadr::CXKAccessAttribGroup&, bool, bool,
                                     bool, CStr, bool, wadr::CXKSDynamicOrInputTextAttrsLineType) override;
    QELTErrorPtr endDOMDynamicText() override;
    QELTErrorPtr startDOMInputText(const wadr::CXKSDOMTextAbstract&, const wadr::CXKAccessAttribGroup&, unsigned,
                                   bool, bool, CStr, bool, wadr::CXKSDynamicOrInputTextAttrsLineType) override;
    QELTErrorPtr endDOMInputText() override;
    QELTErrorPtr startDOMTextRun() override;
    QELTErrorPtr endDOMTextRun() override;
    QELTErrorPtr addDOMTextAttrs(bool, wadr::CWDTextAlign, bool, bool, wadr::CXKDOMTextCharPosition, CStr,
                                 const wadr::CKSColor&, const wadr::CKSReal&, const wadr::CKSReal&, bool,
                                 const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                 const wadr::CKSReal&, const wadr::CKSReal&, int, CStr, CStr, bool, bool) override;

    // Sounds (KestoXKSMedia.cpp).
    QELTErrorPtr startDOMSoundItem(const wadr::CXKSDOMMediaItem&, CStr, CStr, CStr, wadr::CXKSoundFormatType, int, int,
                                   int, int, bool, wadr::CXKSoundFormatType, int, bool,
                                   wadr::CXKDOMSoundItemCompressionFormat,
                                   wadr::CXKDOMSoundItemOrigCompressionFormat) override;
    QELTErrorPtr endDOMSoundItem() override;
    QELTErrorPtr startDOMFontItem(const wadr::CXKSDOMItem&, CStr, unsigned, bool, bool, bool, const wadr::CKSReal&,
                                  unsigned, bool, bool, CStr, CStr, int) override;
    QELTErrorPtr endDOMFontItem() override;
    QELTErrorPtr startDOMVideoItem(const wadr::CXKSDOMMediaItem&, CStr, CStr, wadr::CXKDOMVideoItemVideoType,
                                   const wadr::CKSReal&, const wadr::CKSReal&, int, const wadr::CKSReal&, int, int,
                                   const wadr::CKSReal&, bool, bool, CStr, CStr) override;
    QELTErrorPtr endDOMVideoItem() override;
    QELTErrorPtr addDOMSoundInstance(CStr) override;
    QELTErrorPtr addDOMFontInstance(CStr) override;
    // Compiled clip items, their package item trees and package records
    // (KestoXKSMedia.cpp).
    QELTErrorPtr startDOMCompiledClipItem(const wadr::CXKSDOMMediaItem&, const wadr::CXKItemPropsAtts&, int, int,
                                          CStr, CStr, int, int, int, int, bool, CStr) override;
    QELTErrorPtr endDOMCompiledClipItem() override;
    QELTErrorPtr startSwcItem(CStr, CStr, unsigned, bool, CStr, CStr) override;
    QELTErrorPtr endSwcItem() override;
    QELTErrorPtr startIncludesItem(CStr, CStr, int, bool, CStr, CStr) override;
    QELTErrorPtr endIncludesItem() override;
    QELTErrorPtr startExportAfterItem(CStr, CStr, int, bool, CStr, CStr) override;
    QELTErrorPtr endExportAfterItem() override;
    QELTErrorPtr startAssetMapItem(CStr) override;
    QELTErrorPtr endAssetMapItem() override;
    QELTErrorPtr startSwc(CStr, CStr) override;
    QELTErrorPtr endSwc() override;
    QELTErrorPtr addClassDefinition(CStr) override;

private:
    // A package item of the compiled clip being read: the first fills the
    // item's own root, later ones become children of the open one (kind 0
    // under the key of the open asset map entry).
    void StartPackageItem(int kind, const char* name, const char* second, uint32_t time, bool flag,
                          const char* third, const char* content);
    CSwfPage* m_pCurrentSwfPage = nullptr;
    bool m_bSwcRootRead = false;
    std::vector<CSwcItem*> m_swcItemStack;
    std::vector<CString> m_assetMapKeys;
    std::unique_ptr<CSwc> m_pendingSwc;
    bool m_bInSwc = false;
    // Inside the document's list of component files (property 36).
    bool m_bInSwcCache = false;

public:
    // Shape tweens and shape hints (KestoXKSMorph.cpp).
    QELTErrorPtr startMorphShape(int, wadr::CXKMorphShapeMappingType) override;
    QELTErrorPtr endMorphShape() override;
    QELTErrorPtr startMorphSegment(const wadr::CXKFixedPointPoint&, const wadr::CXKFixedPointPoint&, int, int, int,
                                   int) override;
    QELTErrorPtr endMorphSegment() override;
    QELTErrorPtr addMorphCurves(const wadr::CXKFixedPointPoint&, const wadr::CXKFixedPointPoint&,
                                const wadr::CXKFixedPointPoint&, const wadr::CXKFixedPointPoint&, bool) override;
    QELTErrorPtr addMorphHint(const wadr::CXKFixedPointPoint&, const wadr::CXKFixedPointPoint&, int) override;

    // The kinds of elements passed over in this read, each named once.
    const std::set<std::string>& SkippedKinds() const;
    // The document file this handler reads.
    wadr::CXKSFile* GetFile() const { return m_pXKSFile; }
    // Gives a media item imported again from its source copy the name its
    // element carries.
    void SetMediaItemName(CMediaElem* item, const char* itemName) override;

private:
    QELTErrorPtr Warning();
    QELTErrorPtr Fatal();
    CPicObj* TopObject() const;
    CKestoObject* TopOwner() const;
    void NoteSkipped(const char* what);
    void SetPersistentData();
    void ApplyPoseMatrices();
    void DropPendingScene();
    void AppendPoseMatrix(const MATRIX& m);
    // `props` is given for a component item.
    QELTErrorPtr StartSymbol(const wadr::CXKSDOMItem& item, int xksType, const wadr::CXKItemPropsAtts* props,
                             const wadr::CKSReal& left, const wadr::CKSReal& top, const wadr::CKSReal& right,
                             const wadr::CKSReal& bottom, unsigned modified, bool pointSet, unsigned lastId,
                             bool plyx, bool sprite, const wadr::CXKFixedPointPoint& point);
    QELTErrorPtr EndSymbol(bool component);
    QELTErrorPtr StartStroke(const wadr::CXKSStrokeAttr& attrs, int kind, int p1, int p2, int p3);
    QELTErrorPtr EndPrimitive(bool rectangle);
    QELTErrorPtr PushShapeObject(CPicObj* object, bool ok);
    // Ends an instance element whose object is on top: pops it (and
    // its data owner when `popDataOwner`) and hands it to the object below,
    // or deletes it when there is none.
    void AttachEndedInstance(CPicObj* top, bool popDataOwner);
    // The arguments of a symbol or component instance element.
    struct InstanceArgs {
        CStr path = nullptr;
        const wadr::CXKAccessAttribGroup* access = nullptr;
        const wadr::CXKElementAttrs* attrs = nullptr;
        CString name;
        int type = 0;
        int blend = 0;
        const wadr::CKSMatrix3D* matrix3D = nullptr;
        const wadr::CKSReal* reals[6] = {};
        int loop = 0;
        unsigned firstFrame = 0;
        bool trackAsMenu = false;
        bool doubleClick = false;
        CStr firsts = nullptr;
        CStr seconds = nullptr;
    };
    QELTErrorPtr StartSymbolInstance(const InstanceArgs& args, bool component, int uniqueId);
    QELTErrorPtr EndSymbolInstance(bool component);
    void SetLaterInstanceFlags(bool exportAsBitmap, bool use32Bits, bool visible);
    // The filters of the element being read (made on first use).
    CXKSFilterReader& Filters();
    void ReleaseFilters();
    // The gradient entries that follow belong to the open gradient filter.
    void StartGradientFilterEntries();
    // An element's selected flag counts only outside a locked layer.
    bool SelectedAllowed(bool selected) const;
    // Classic text: the field made by a start event is pushed; its end
    // builds the characters from the collected runs.
    QELTErrorPtr PushTextField(CPicText* field, bool ok, const wadr::CXKSDOMTextAbstract& attrs);
    QELTErrorPtr EndTextField();
    // The text of a run's characters (content of container kind 4).
    void SetRunCharacters(CStr text, int count);
    // 1 import the media file again from its source copy, 0 load the data
    // file when needed, -1 neither file is in the document.
    // Both files there: 1 when the source copy changed since the save (its
    // size and checksum against the stored ones; in a folder document its
    // size, then whether it is newer than the data file).
    int MediaDecision(const wadr::CXKSDOMMediaItem& record, const char* dataHref, const char* sourcePath) const;
public:
    // The decision over the package entries found (null: not there): 1, 0
    // or -1 as above; `storedSize` and `storedStamp` are the source copy's
    // size and checksum when the item was saved.
    static int ReimportDecision(wadr::IKSItem* data, wadr::IKSItem* source, bool folderDocument,
                                uint32_t storedSize, uint32_t storedStamp);

private:
    // A sound placement on the current keyframe (kept only when it holds its
    // sound, which it does inside a paste).
    void PlaceSound(const char* path);
    // A font placement of the item at the library path (inside a paste).
    void PlaceFont(const char* path);
    // The sound item a keyframe names; a missing item is reported once.
    CMediaSound* FrameSound(const char* name);

    // The document read into; null once the document element has ended or
    // the document refused its attributes.
    CDocumentModel* m_pModel = nullptr;
    CDocumentPage* m_pCurrentPage = nullptr;
    bool m_bInSymbolItem = false;
    CPicLayer* m_pCurrentLayer = nullptr;
    bool m_bSymbolLayerUsed = false;
    bool m_bSymbolFrameUsed = false;
    bool m_bLayerHasZeroFrame = false;
    CPicFrame* m_pCurrentFrame = nullptr;
    std::vector<CPicObj*> m_objectStack;
    CPersistentData* m_pPendingPersistentData = nullptr;
    std::vector<CKestoObject*> m_dataOwnerStack;
    bool m_bInTextCharacters = false;
    bool m_bInParametersXml = false;
    bool m_bInClassPropertiesXml = false;
    std::string m_parametersXml;
    std::string m_classPropertiesXml;
    bool m_bInBindingXml = false;
    std::string m_bindingXml;
    int m_customEaseState = -1;
    int m_customEaseTarget = 0;
    std::vector<std::pair<double, double>> m_customEasePoints;
    int m_customEasePointCount = 0;
    bool m_bSceneAdded = false;
    bool m_bInColorList = false;
    bool m_bInSpecialFillList = false;
    std::vector<std::pair<CString, CString>> m_componentTasks;
    // The custom icon read for the component item being read (owned until
    // the component takes it) and its binary file's name.
    CMediaBits* m_pCustomIcon = nullptr;
    CString m_customIconHref;
    void DropCustomIcon();
    std::vector<MATRIX>* m_poseMatrices = nullptr;
    bool m_bInPoseMatrices = false;
    bool m_bInMotionXml = false;
    CString m_motionXml;
    unsigned m_currentTimelineIndex = 1;
    std::string m_actionscriptAttrs[3];
    bool m_actionscriptAttrSet[3] = {};
    CString m_actionscriptText;
    bool m_bInActionscript = false;
    bool m_bClipboardDocument = false;
    std::vector<std::pair<std::pair<unsigned, unsigned>, bool>> m_publishItems;
    bool m_bInVeldsparMarkup = false;
    // The markup of the rich text container being read (UTF-8), and the
    // fonts its element named.
    std::string m_veldsparMarkup;
    std::vector<std::string> m_veldsparFonts;
    bool m_bHasVeldsparText = false;
    bool m_bHasDelayedSymbols = false;
    bool m_bHasArmature = false;
    bool m_bSawScannedEvent = false;
    wadr::CXKSFile* m_pXKSFile = nullptr;
    bool m_bBadRectangle = false;
    bool m_bDocumentHandler = false;
    // Elements of a symbol whose type is not read: their end pops nothing.
    int m_ignoredSymbolDepth = 0;
    std::vector<bool> m_symbolIgnored;
    std::unique_ptr<CXKSFilterReader> m_filterReader;
    // The shape tween element being read, and whether a frame's hint list is.
    std::unique_ptr<CXKSMorphShapeReader> m_morphReader;
    bool m_bInFrameHints = false;
    // Property and matrix events inside a shape tween element; false when
    // none is open.
    bool MorphStartProperty(int kind, QELTErrorPtr& result);
    bool MorphEndProperty(int kind, QELTErrorPtr& result);
    bool MorphMatrix(const wadr::CKSMatrix& matrix, QELTErrorPtr& result);
    std::vector<TextRunItem> m_textRuns;
    std::unique_ptr<wadr::CXKSDOMTextAbstract> m_textAttributes;
    int m_staticTextOrientation = 0;

    // Of the document handler only.
    std::vector<XKSInvalidAttribute> m_invalidAttributes;
    std::set<std::string> m_skippedKinds;
};

// The shape scratch shared by the handlers of one read.
XKSShapeData* GetXKSShapeData();
