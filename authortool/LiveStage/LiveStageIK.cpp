/*
 * Looks up the armature objects as properties of the root and turns each name table into bound
 * methods, which callers then invoke by table position.
 */
#include "LiveStage/LiveStageIK.h"

#include "LiveStage/LiveStage.h"

namespace {

template <std::size_t N>
void Bind(CStagePlayer* player, std::int64_t object, const std::array<const char*, N>& names,
          std::array<std::int64_t, N>& out)
{
    // Every slot is written, so initializing again without a player or object clears old bindings
    // to 0.
    for (std::size_t i = 0; i < N; ++i)
        out[i] = player && object ? player->BindToMethod(object, names[i]) : 0;
}

} // namespace

void IKTreeCollection::Initialize(CStagePlayer* p, std::int64_t root)
{
    player = p;
    structure = p && root ? p->GetProperty(root, "ikStructure") : 0;
    Bind(p, structure, kMethods, methods);
}

void IKShape::Initialize(CStagePlayer* p, std::int64_t root)
{
    player = p;
    shape = p && root ? p->GetProperty(root, "ikShape") : 0;
    Bind(p, shape, kMethods, methods);
}
