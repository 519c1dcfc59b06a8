// TVectorOfPicObj: object pointers in order, without duplicates when filled
// through Add. The vector owns nothing.
#pragma once

#include <algorithm>
#include <vector>

class CPicObj;

class TVectorOfPicObj : public std::vector<CPicObj*>
{
public:
    // Appends the object unless it is null or already present.
    void Add(CPicObj* object)
    {
        if (object && !Contains(object))
            push_back(object);
    }
    // Appends any non-null object without the duplicate test.
    void AddFast(CPicObj* object)
    {
        if (object)
            push_back(object);
    }
    bool Contains(const CPicObj* object) const
    {
        return std::find(begin(), end(), object) != end();
    }
    // Erases the first occurrence, keeping the order of the rest.
    void Remove(const CPicObj* object)
    {
        if (!object)
            return;
        auto it = std::find(begin(), end(), object);
        if (it != end())
            erase(it);
    }
};
