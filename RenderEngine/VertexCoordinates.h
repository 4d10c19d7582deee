#pragma once

// One vertex handed to the GLU tessellator: x, y, z. Each filled polygon gets
// a temporary array of these, one per point, that lives until it is drawn;
// the tessellator gets each one as both its location and its vertex data.
struct VertexCoordinates
{
    double Coordinates[3] = {0.0, 0.0, 0.0};
};
