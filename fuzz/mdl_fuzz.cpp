// Model files: the parse under a pickable mesh name and under a path name, then the
// picking tree and the path built from whatever was accepted.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "world/paths.h"
#include "world/pick_tree.h"
#include "world/model_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ModelFileContents c;
    if (ParseModelFile("Models\\Common\\ButtonOk", data, size, &c) && c.hasMesh) {
        // The frames must lie inside the input.
        volatile uint8_t sink = 0;
        if (c.triangleCount) sink = sink + c.indices[c.triangleCount * 6 - 1];
        size_t vertexBytes = size_t(c.frameCount) * c.vertexCount * 32;
        if (vertexBytes) sink = sink + c.vertices[vertexBytes - 1];
        PickNode root{};
        BuildPickTree(c.triangleCount, &root, c.vertices, c.indices, c.vertexCount);
        Mat4 identity = MatIdentity();
        Vec3 normal;
        TestPickTrees(&root, &root, identity, identity, &normal);
        FreePickTree(&root);
    }
    if (ParseModelFile("Levels\\E1\\Path1", data, size, &c) && c.hasPath) {
        PathFileCount = 0;
        if (PathBuffer* path = StorePathFile(c.name, c.points, c.pointCount))
            for (float u : {-0.1f, 0.0f, 0.5f, 0.999f, 1.0f}) PathPointAt(*path, u);
    }
    return 0;
}
