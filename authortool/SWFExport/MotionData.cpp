/*
 * Gathers, as ready ActionScript literals, what one instance does over time. The map grows one
 * text per property, frame by frame: its typed appenders turn a value into a literal and all end
 * in AppendStringValue, which keeps the separators and the last frame index. MotionData instead
 * takes whole value lists, read from a CPicFrame or passed in, and files them under the object or
 * under a filter. Untweened frames get records of their own, made on request and owned by the
 * MotionData.
 */
#include "SWFExport/MotionData.h"

#include <cstdio>

#include "ObjectStore/PicFrame.h"
#include "SWFExport/ScriptExporter.h"

PropertyTypeToScriptMap::~PropertyTypeToScriptMap() {
  // Destroying the base map would drop only the pointers; the records come from new in
  // AppendStringValue and are freed here.
  for (auto& entry : *this)
    delete entry.second;
  clear();
}

void PropertyTypeToScriptMap::AppendStringValue(const char16_t* name, const CString& value, const char16_t* filler,
                                                int frameIndex) {
  const CString key(name);
  PropertyData* record = nullptr;
  if (auto it = find(key); it != end()) {
    record = it->second;
    record->values += u", ";
  } else {
    record = new PropertyData();
    record->name = key;
    emplace(key, record);
  }
  // A new record starts with lastFrameIndex -1, so frames before the first literal are filled too.
  // With filler "1", a first value "5" at frame 2 gives "1, 1, 5"; without a filler the gap leaves
  // no trace in the text.
  if (filler && record->lastFrameIndex + 1 < frameIndex) {
    const CString fill = CString(filler) + CString(u", ");
    for (int i = record->lastFrameIndex + 1; i < frameIndex; ++i)
      record->values += fill;
  }
  record->lastFrameIndex = frameIndex;
  record->values += value;
}

void PropertyTypeToScriptMap::AppendDoubleValue(const char16_t* name, double value, const char16_t* filler,
                                                int frameIndex) {
  AppendStringValue(name, ScriptReal(value), filler, frameIndex);
}

void PropertyTypeToScriptMap::AppendFloatValue(const char16_t* name, float value, const char16_t* filler,
                                               int frameIndex) {
  AppendDoubleValue(name, static_cast<double>(value), filler, frameIndex);
}

void PropertyTypeToScriptMap::AppendIntValue(const char16_t* name, int value, const char16_t* filler,
                                             int frameIndex) {
  AppendStringValue(name, ScriptInt(value), filler, frameIndex);
}

void PropertyTypeToScriptMap::AppendColorValue(const char16_t* name, const SRGB* value, const char16_t* filler,
                                               int frameIndex) {
  CString text;
  // A null colour becomes black, 0x000000; red 255, green 128, blue 0 becomes 0xFF8000.
  const unsigned rgb = value ? (unsigned(value->rgb.red) << 16) | (unsigned(value->rgb.green) << 8) | value->rgb.blue : 0;
  text.Format(u"0x%06X", rgb);
  AppendStringValue(name, text, filler, frameIndex);
}

void PropertyTypeToScriptMap::AppendBooleanValue(const char16_t* name, bool value, const char16_t* filler,
                                                 int frameIndex) {
  AppendStringValue(name, CString(value ? u"true" : u"false"), filler, frameIndex);
}

void PropertyTypeToScriptMap::AppendBitmapFilterTypeValue(const char16_t* name, int value, const char16_t* filler,
                                                          int frameIndex) {
  const char16_t* text = value == 0 ? u"BitmapFilterType.INNER"
                         : value == 1 ? u"BitmapFilterType.OUTER"
                                      : u"BitmapFilterType.FULL";
  AppendStringValue(name, CString(text), filler, frameIndex);
}

StaticTransformData::StaticTransformData() {
  MatrixIdentity(&matrix);
  colorTransform.Clear();
  opaqueBackground.all = 0;
}

MotionData::MotionData() {
  MatrixIdentity(&initialMatrix);
  ClearData();
}

MotionData::~MotionData() { ClearData(); }

// Leaves initialMatrix untouched; the constructor sets that to identity itself.
void MotionData::ClearData() {
  staticTransforms.clear();
  tweenInstanceName = CString();
  properties.clear();
  filters.clear();
  startFrame = 0;
  frameCount = 0;
  kind = 0;
  zIndex = -1;
  colorsCombined = false;
  scriptedByName = false;
  transformPoint[0] = transformPoint[1] = transformPoint[2] = 0;
  initial3DPosition = SPOINT3D{0, 0, 0};
  sceneName = CString();
}

void MotionData::AddProperty(CPicFrame* span, const CString& propertyId, const CString& scriptName, int filterIndex,
                             std::vector<PropertyData>* target) {
  PropertyData record;
  record.name = scriptName;
  record.filterIndex = filterIndex;
  // A negative index files the record under the object and ignores target. A null span still adds
  // the record, with an empty value text.
  if (filterIndex < 0) {
    if (span)
      span->MotionGetPropertyValues(propertyId, record.values);
    properties.push_back(record);
    return;
  }
  if (!target)
    return;
  if (span)
    span->MotionGetFilterPropertyValues(filterIndex, propertyId, record.values);
  target->push_back(record);
}

// Here target alone decides where the record goes, and null means `properties`; filterIndex is
// merely stored.
void MotionData::AddProperty(const char16_t* name, const CString& values, int filterIndex,
                             std::vector<PropertyData>* target) {
  PropertyData record;
  record.name = CString(name);
  record.values = values;
  record.filterIndex = filterIndex;
  (target ? *target : properties).push_back(record);
}

StaticTransformData* MotionData::GetStaticTransformData(int frame, bool create) {
  if (auto it = staticTransforms.find(frame); it != staticTransforms.end())
    return it->second.get();
  if (!create)
    return nullptr;
  auto made = std::make_unique<StaticTransformData>();
  // The pointer is taken before the move empties `made`. It stays valid as the map grows, because
  // the map holds the record through a unique_ptr.
  StaticTransformData* result = made.get();
  staticTransforms.emplace(frame, std::move(made));
  return result;
}
