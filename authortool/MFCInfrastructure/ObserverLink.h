// A weak link to a document object: it reads the object until the object is
// destroyed, then null. Views and tools keep their pointers to the page,
// the group being edited or the text being typed in through such links.
#pragma once

#include "ObjectStore/PicObj.h"
#include "orrin/Messaging.h"

class CObserverLink : private orrin::messaging::Listener<const CPicObj::UnlinkPicObjMessage&>
{
public:
    CObserverLink() = default;
    // Leaves the linked object's broadcaster.
    virtual ~CObserverLink();
    CObserverLink(const CObserverLink&) = delete;
    CObserverLink& operator=(const CObserverLink&) = delete;

    // Unlinks, then links `object` (null leaves the link empty).
    virtual void Set(CPicObj* object);
    virtual void Unlink();

    CPicObj* Get() const { return m_object; }

protected:
    // The linked object is being destroyed: unlink.
    void ListenToMessage(const CPicObj::UnlinkPicObjMessage& message) override;

private:
    CPicObj* m_object = nullptr;
};
