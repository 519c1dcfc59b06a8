/*
 * Keeps a private clone of an object's filter list and answers from it how many filters are
 * enabled, what they write and whether two lists would write the same. Writing and comparing both
 * start from one selection of the enabled filters in list order, so they agree on which filters
 * matter. Each filter writes itself, through a small adapter that forwards every operation to the
 * movie's recorder.
 */
#include "SWFExport/GraphicEffectSwf.h"

#include <vector>

#include "Geometry/GraphicEffectList.h"
#include "mivrel/Collections.h"

namespace {

// The SWF writer's operations through the recorder of the movie.
class RecorderFilterWriter : public SwfFilterRecorder {
 public:
  explicit RecorderFilterWriter(ScriptRecorder& r) : recorder(r) {}
  void PutByte(unsigned char value) override { recorder.PutByte(value); }
  void PutWord(unsigned short value) override { recorder.PutWord(value); }
  void PutDWord(unsigned int value) override { recorder.PutDWord(value); }
  void PutColor(SRGB color, signed char withAlpha) override { recorder.PutColor(color, withAlpha); }
  void InitBits() override { recorder.InitBits(); }
  void PutBits(int value, int count) override { recorder.PutBits(value, count); }
  void FlushBits() override { recorder.FlushBits(); }

 private:
  ScriptRecorder& recorder;
};

// The pointers are borrowed: the list still owns its filters and must outlive the result. A null
// list gives an empty result.
std::vector<CGraphicEffect*> EnabledFilters(const CObList* list) {
  std::vector<CGraphicEffect*> out;
  if (list)
    for (POSITION pos = list->GetHeadPosition(); pos;) {
      auto* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(list->GetNext(pos)));
      if (filter && filter->IsEnabled())
        out.push_back(filter);
    }
  return out;
}

}  // namespace

void GraphicEffectSwfList::ListDeleter::operator()(CObList* list) const { FreeGraphicEffectsList(list); }

GraphicEffectSwfList::GraphicEffectSwfList(const CObList* source) : filters(new CObList(10)) {
  CopyGraphicEffectList(filters.get(), source);
}

GraphicEffectSwfList::~GraphicEffectSwfList() = default;

int GraphicEffectSwfList::GetEnabledEffectSize() const { return ::GetEnabledEffectSize(filters.get()); }

void GraphicEffectSwfList::WriteEnabledFilters(ScriptRecorder& recorder) const {
  RecorderFilterWriter writer(recorder);
  for (CGraphicEffect* filter : EnabledFilters(filters.get()))
    filter->WriteSWF(&writer);
}

bool GraphicEffectSwfList::IsEqual(const SwfFilterList* other) const {
  const std::vector<CGraphicEffect*> mine = EnabledFilters(filters.get());
  // No list means no filters, so a list whose filters are all disabled equals null.
  if (!other)
    return mine.empty();
  const auto* list = dynamic_cast<const GraphicEffectSwfList*>(other);
  if (!list)
    return false;
  const std::vector<CGraphicEffect*> theirs = EnabledFilters(list->filters.get());
  // Equal sizes keep theirs[i] in range below. The comparison goes position by position, so order
  // counts as well as content.
  if (mine.size() != theirs.size())
    return false;
  for (size_t i = 0; i < mine.size(); ++i)
    if (!mine[i]->IsEffectEqual(theirs[i]))
      return false;
  return true;
}
