#include "SWFExport/MObject.h"

#include <algorithm>
#include <utility>

bool MObject::s_RanOutOfStack = false;
bool MObject::s_depthOverflow = false;

MObject* MObject::FirstInChain() {
  MObject* first = this;
  while (first->prevInTime)
    first = first->prevInTime;
  return first;
}

uint16_t MObject::GetAdjustedDepth(const std::vector<uint16_t>& table, bool raw) const {
  if ((character && character->kind == MCharacter::kSharedScriptClip) || raw || table.empty() || depth == 0)
    return depth;
  const size_t r = depth;
  const int adjusted = static_cast<int>(r) + (r < table.size() ? table[r - 1] : table.back());
  return static_cast<uint16_t>(std::min(adjusted, kMaxDepth));
}

void MObject::SetMinDepth(int d) {
  s_RanOutOfStack = false;
  s_depthOverflow = false;
  // Each entry asks for a placement's chain to reach a depth. Entries are
  // taken last in, first out, in the order the nested form would take them,
  // so the result is the same lowest assignment.
  std::vector<std::pair<MObject*, int>> pending;
  pending.emplace_back(this, d);
  while (!pending.empty()) {
    auto [q, depthWanted] = pending.back();
    pending.pop_back();
    if (q->depth >= depthWanted)
      continue;
    if (depthWanted > kMaxDepth) {
      s_depthOverflow = true;
      return;
    }
    const int step = q->character ? q->character->depthCount : 1;
    const size_t mark = pending.size();
    for (MObject* member = q->FirstInChain(); member; member = member->nextInTime) {
      member->depth = static_cast<uint16_t>(depthWanted);
      if (member->next)
        pending.emplace_back(member->next, depthWanted + step);
    }
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
  }
}
