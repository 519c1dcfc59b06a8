#include "ObjectStore/ObjectStoreInit.h"

#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"

void ObjectStoreClassInit()
{
    AfxClassInit(RUNTIME_CLASS(CPicObj));
    AfxClassInit(RUNTIME_CLASS(CPicPage));
}
