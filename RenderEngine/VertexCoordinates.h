#pragma once

// One vertex handed to the GLU tessellator: x, y, z. Each filled polygon gets
// a temporary array of these, one per point, that lives until it is drawn;
// the tessellator gets each one as both its location and its vertex data.
struct VertexCoordinates
{
    double Coordinates[3] = {0.0, 0.0, 0.0};
};

// One vertex as drawn: position and, for textured fills, the texture
// coordinate.
struct DrawVertex
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double U = 0.0;
    double T = 0.0;

    // The vertex without a texture coordinate.
    static DrawVertex Plain(const VertexCoordinates& vertex)
    {
        return {vertex.Coordinates[0], vertex.Coordinates[1], vertex.Coordinates[2], 0.0, 0.0};
    }
    // The vertex with a texture laid over a box one texel per page unit from
    // the box's top-left corner (left, top): its first row is the box's top.
    static DrawVertex InBox(const VertexCoordinates& vertex, double left, double top, double textureWidth,
                            double textureHeight)
    {
        DrawVertex result = Plain(vertex);
        result.U = (result.X - left) / textureWidth;
        result.T = (top - result.Y) / textureHeight;
        return result;
    }
};
