// The filter list of a placed object as the display-list tags write it: a
// copy of the object's filters taken when the placement is collected, so
// that the movie keeps what the document showed then.
#pragma once

#include <memory>

#include "SWFExport/SRECORD.h"

class CObList;

class GraphicEffectSwfList : public SwfFilterList {
 public:
  // Clones the filters of `filters` (null: none).
  explicit GraphicEffectSwfList(const CObList* filters);
  ~GraphicEffectSwfList() override;

  int GetEnabledEffectSize() const override;
  void WriteEnabledFilters(ScriptRecorder& recorder) const override;
  // Equal when both write the same enabled filters (a disabled filter
  // writes nothing, so it is not compared).
  bool IsEqual(const SwfFilterList* other) const override;

 private:
  struct ListDeleter {
    void operator()(CObList* list) const;
  };
  std::unique_ptr<CObList, ListDeleter> filters;
};
