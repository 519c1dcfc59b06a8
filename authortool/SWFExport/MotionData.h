// The motion records of the motion exporter: what one display instance of a
// timeline does over time, every value already the ActionScript literal the
// generated code contains. A property holds the literals of all its frames
// in one comma-separated text.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CObList;
class CPicFrame;
class ColorTransformExtended;

// One property and its value texts.
struct PropertyData {
  CString name;
  CString values;
  int filterIndex = -1;     // -1: a property of the object itself
  int lastFrameIndex = -1;  // of the last literal a property map appended
};

// Property records by name (UTF-16 code-unit order; a prefix first), grown
// one frame at a time; owns its records.
class PropertyTypeToScriptMap : public std::map<CString, PropertyData*> {
 public:
  PropertyTypeToScriptMap() = default;
  PropertyTypeToScriptMap(const PropertyTypeToScriptMap&) = delete;
  PropertyTypeToScriptMap& operator=(const PropertyTypeToScriptMap&) = delete;
  virtual ~PropertyTypeToScriptMap();

  // Appends the literal of frame `frameIndex` (", " between literals); with
  // a filler, each frame index skipped since the last literal first gets
  // the filler.
  void AppendStringValue(const char16_t* name, const CString& value, const char16_t* filler, int frameIndex);
  void AppendDoubleValue(const char16_t* name, double value, const char16_t* filler, int frameIndex);
  void AppendFloatValue(const char16_t* name, float value, const char16_t* filler, int frameIndex);
  void AppendIntValue(const char16_t* name, int value, const char16_t* filler, int frameIndex);
  void AppendColorValue(const char16_t* name, const SRGB* value, const char16_t* filler, int frameIndex);
  void AppendBooleanValue(const char16_t* name, bool value, const char16_t* filler, int frameIndex);
  void AppendBitmapFilterTypeValue(const char16_t* name, int value, const char16_t* filler, int frameIndex);

  int gradientCount = 0;
  int filterType = 0;
};

// The transform state of one untweened frame.
struct StaticTransformData {
  StaticTransformData();

  Matrix3D matrix3D;  // translation in pixels
  MATRIX matrix;      // 16.16 terms, twips
  ColorTransform colorTransform;
  SRGB opaqueBackground;                               // alpha 0: none
  const ColorTransformExtended* colorEffect = nullptr; // not owned
  const CObList* filterList = nullptr;                 // not owned
  int matrixKind = 0;  // 0 none, 1 matrix, 4 matrix3D
  uint8_t blendMode = 1;
  bool cacheAsBitmap = false;
  bool visible = true;
};

// The filters of a span (start and end -1) or of a run of static frames.
struct FilterData {
  int startIndex = -1;
  int endIndex = -1;
  std::vector<int> filterTypes;
  std::vector<int> gradientCounts;
  std::vector<PropertyData> properties;
};

// One motion tween span (kinds 2 and 8) or one run of consecutive
// untweened frames (kinds 1 and 4) of one instance.
class MotionData {
 public:
  enum Kind : int { kStatic2D = 1, kTween2D = 2, kStatic3D = 4, kTween3D = 8 };

  MotionData();
  ~MotionData();
  MotionData(const MotionData&) = delete;
  MotionData& operator=(const MotionData&) = delete;

  void ClearData();
  // A property of the span: the motion property's values (filterIndex < 0,
  // into `properties`) or the filter property's (into `*target`).
  void AddProperty(CPicFrame* span, const CString& propertyId, const CString& scriptName, int filterIndex,
                   std::vector<PropertyData>* target);
  void AddProperty(const char16_t* name, const CString& values, int filterIndex, std::vector<PropertyData>* target);
  StaticTransformData* GetStaticTransformData(int frame, bool create);

  std::vector<PropertyData> properties;
  std::vector<FilterData> filters;
  std::map<int, std::unique_ptr<StaticTransformData>> staticTransforms;
  MATRIX initialMatrix;
  CString tweenInstanceName;
  int startFrame = 0;
  int frameCount = 0;
  int kind = 0;
  int zIndex = -1;
  bool colorsCombined = false;
  bool scriptedByName = false;
  double transformPoint[3] = {0, 0, 0};
  SPOINT3D initial3DPosition{0, 0, 0};
  CString sceneName;
};
