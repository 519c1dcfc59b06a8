// The second spelling of the handler vocabulary's records and enumerations.
// The model classes written against the format name them CXF...; the format
// client names them CXK...: both name the same types.
#pragma once

#include "XKS/XKSAttributeRecords.h"
#include "XKS/XKSValueRecords.h"

namespace wadr {

// Attribute groups.
using CXFElementAttrs = CXKElementAttrs;
using CXFAccessAttribGroup = CXKAccessAttribGroup;
using CXFDocumentAttributes = CXKDocumentAttributes;
using CXFDocumentAttributes2 = CXKDocumentAttributes2;
using CXFFrameAttributes = CXKFrameAttributes;
using CXFItemPropsAtts = CXKItemPropsAtts;
using CXFGradientFilterExtras = CXKGradientFilterExtras;
using CXFSoundEnvelopePointAttrs = CXKSoundEnvelopePointAttrs;
using CXFIKTree = CXKIKTree;
using CXFIKNode = CXKIKNode;
using CXFIKContour = CXKIKContour;
using CXFIKState = CXKIKState;
using CXFVeldsparTextObject = CXKVeldsparTextObject;

// Value records.
using CXFSCoord = CXKSCoord;
using CXFFixedPointPoint = CXKFixedPointPoint;

// Enumerations.
using CXFLayerType = CXKLayerType;
using CXFAnimationType = CXKAnimationType;
using CXFSymbolType = CXKSymbolType;
using CXFSymbolInstance_loop = CXKSymbolInstance_loop;
using CXFMarkupReferenceType = CXKMarkupReferenceType;
using CXFCustomEaseTarget = CXKCustomEaseTarget;
using CXFDOMTextCharPosition = CXKDOMTextCharPosition;
using CXFCompressionType = CXKCompressionType;
using CXFSoundFormatType = CXKSoundFormatType;
using CXFDOMSoundItemCompressionFormat = CXKDOMSoundItemCompressionFormat;
using CXFDOMSoundItemOrigCompressionFormat = CXKDOMSoundItemOrigCompressionFormat;
using CXFDOMVideoItemVideoType = CXKDOMVideoItemVideoType;
using CXFRaggedStrokePattern = CXKRaggedStrokePattern;
using CXFRaggedStrokeWaveHeight = CXKRaggedStrokeWaveHeight;
using CXFRaggedStrokeWaveLength = CXKRaggedStrokeWaveLength;
using CXFStippleDensity = CXKStippleDensity;
using CXFStippleDotSize = CXKStippleDotSize;
using CXFStippleVariation = CXKStippleVariation;
using CXFSolidStrokeSolidStyle = CXKSolidStrokeSolidStyle;
using CXFPersistentDataType = CXKPersistentDataType;
using CXFPrintLayout = CXKPrintLayout;
using CXFPrintFrames = CXKPrintFrames;
using CXFSourcePlatformType = CXKSourcePlatformType;
using CXFColorDepth = CXKColorDepth;
using CXFMorphShapeMappingType = CXKMorphShapeMappingType;

}  // namespace wadr
