// Stand-in for the engine of the Find and Replace panel until the panel
// exists: the process-wide pointer its constructor sets and its destructor
// clears, and the Find Next the stage view's menu command runs. The find
// subsystem replaces this header's content; callers keep including it.
#pragma once

class FindReplaceManager
{
public:
    FindReplaceManager() { sInstance = this; }
    FindReplaceManager(const FindReplaceManager&) = delete;
    FindReplaceManager& operator=(const FindReplaceManager&) = delete;
    virtual ~FindReplaceManager()
    {
        if (sInstance == this)
            sInstance = nullptr;
    }

    // Finds the next match of the search the panel holds.
    virtual void DoFindNext() {}

    static inline FindReplaceManager* sInstance = nullptr;
};
