// The weak link to a document object: it forgets the object when the object
// is destroyed, registers once however often it is set, and leaves the
// object's broadcaster when it goes away first.
#include <gtest/gtest.h>

#include <memory>

#include "MFCInfrastructure/ObserverLink.h"

namespace {

TEST(ObserverLink, ForgetsTheObjectWhenItIsDestroyed)
{
    CObserverLink link;
    EXPECT_EQ(link.Get(), nullptr);
    auto* object = new CPicObj(false);
    link.Set(object);
    link.Set(object);
    EXPECT_EQ(link.Get(), object);
    EXPECT_EQ(object->GetUnlinkBroadcaster().GetListenerCount(), 1u);
    // Another object's end does not touch the link.
    {
        CPicObj other(false);
    }
    EXPECT_EQ(link.Get(), object);
    delete object;
    EXPECT_EQ(link.Get(), nullptr);
    link.Unlink();
    link.Set(nullptr);
    EXPECT_EQ(link.Get(), nullptr);
}

TEST(ObserverLink, MovesBetweenObjectsAndLeavesOnDestruction)
{
    CPicObj first(false), second(false);
    {
        CObserverLink link;
        link.Set(&first);
        link.Set(&second);
        EXPECT_EQ(first.GetUnlinkBroadcaster().GetListenerCount(), 0u);
        EXPECT_EQ(second.GetUnlinkBroadcaster().GetListenerCount(), 1u);
        // Two links on one object are independent.
        auto other = std::make_unique<CObserverLink>();
        other->Set(&second);
        EXPECT_EQ(second.GetUnlinkBroadcaster().GetListenerCount(), 2u);
        other.reset();
        EXPECT_EQ(second.GetUnlinkBroadcaster().GetListenerCount(), 1u);
        EXPECT_EQ(link.Get(), &second);
    }
    EXPECT_EQ(second.GetUnlinkBroadcaster().GetListenerCount(), 0u);
}

} // namespace
