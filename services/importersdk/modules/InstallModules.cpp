/*
 * Initialises two runtime classes and the shape classes, then walks a table that pairs each
 * module's name with its object and stores the object in the descriptor found under that name.
 */
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

void InstallModules()
{
    AfxClassInit(RUNTIME_CLASS(ZNXModuleList));
    AfxClassInit(RUNTIME_CLASS(ZNXLibraryItemId));
    RegisterShapeClasses();
    const struct {
        const char* name;
        const void* module;
    } modules[] = {
        {"ZNXShapeModule", ShapeModule()}, {"ZNXFrameModule", FrameModule()},   {"ZNXLayerModule", LayerModule()},
        {"ZNXMovieModule", MovieModule()}, {"ZNXMathModule", MathModule()},     {"ZNXLibraryModule", LibraryModule()},
        {"ZNXSceneModule", SceneModule()}, {"ZNXGraphicsModule", GraphicsModule()},
        {"ZNXItemInstanceModule", ItemInstanceModule()}, {"ZNXDialogModule", DialogModule()},
        {"ZNXUtilsModule", UtilsModule()}, {"ZNXBitmapModule", BitmapModule()}, {"ZNXTextModule", TextModule()},
    };
    // A name without a descriptor is passed over, and the rest of the table is still installed.
    for (const auto& entry : modules)
        if (ZNXModuleInfoDescriptor* descriptor = ZNXFindDescriptor_v6_0(entry.name))
            descriptor->module = entry.module;
}

} // namespace importersdk
