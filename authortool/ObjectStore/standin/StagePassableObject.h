// Stand-in for the live stage's base of the objects that can be handed to
// the live stage and found there by identifier. The live stage replaces
// this header's content; callers keep including it.
#pragma once

class StagePassableObject
{
public:
    StagePassableObject() = default;
    StagePassableObject(const StagePassableObject&) = delete;
    StagePassableObject& operator=(const StagePassableObject&) = delete;
    virtual ~StagePassableObject() = default;
};
