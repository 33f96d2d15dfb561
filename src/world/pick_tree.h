// Triangle trees for pointing: a box tree over a model's triangles, built once at load,
// and the test whether one mesh placed into another's space touches it. Contacts with
// triangles that face up or down do not count.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct PickNode {
    PickNode* left;      // owned; null in a leaf
    PickNode* right;     // owned; null in a leaf
    float boxMin[3];
    float boxMax[3];
    int triangleCount;   // 0 in an inner node, 1 or 2 in a leaf
    float* triangles;    // leaf only, owned: triangleCount * 9 floats, model space
};

// Meshes above this (more than 16-bit index lists can address) get no tree, so the tree
// stays shallow enough to walk by recursion.
constexpr uint32_t MaxPickTriangles = 21845;

// Builds the tree of a mesh into root (which must be empty). vertices holds vertexCount
// vertices of 32 bytes whose first 12 are the position; indices holds three 16-bit
// indices per triangle; either may be unaligned. Triangles with an index outside the
// vertices are left out. Only the first animation frame is passed.
void BuildPickTree(uint32_t triangleCount, PickNode* root, const void* vertices,
                   const void* indices, uint32_t vertexCount);

// True when tree A, mapped into B's model space by aToB (worldA * inverse(worldB)),
// touches tree B on a triangle whose world normal (by bWorld) is not within about 16
// degrees of vertical. outNormal receives the model-space normal of the last B
// triangle that was hit (not normalised).
bool TestPickTrees(const PickNode* a, const PickNode* b, const Mat4& aToB, const Mat4& bWorld,
                   Vec3* outNormal);

// Frees the node's triangles and its subtrees; the node itself (embedded in its model)
// is left empty.
void FreePickTree(PickNode* node);

// Exact triangle-triangle intersection: three vertices each; coplanar pairs do not count.
bool TrianglesIntersect(const Vec3 a[3], const Vec3 b[3]);
