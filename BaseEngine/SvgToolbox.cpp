#include "BaseEngine/SvgToolbox.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace
{
const double pi = 3.14159265358979323846;
const int curveParts = 18;
const int parameterCount = 7;
using Parameters = std::array<double, parameterCount>;

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whitespace-separated tokens of a path string.
class Tokenizer
{
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    bool Next(std::string_view& token)
    {
        while (position_ < text_.size() && isSeparator(text_[position_]))
            ++position_;
        if (position_ >= text_.size())
            return false;
        const std::size_t start = position_;
        while (position_ < text_.size() && !isSeparator(text_[position_]))
            ++position_;
        token = text_.substr(start, position_ - start);
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// The decimal number at the start of a token (optional sign, digits, decimal
// point, exponent), whatever follows it; 0 when the token starts with none.
// Always read in the C locale.
double readNumber(std::string_view token)
{
    const char* begin = token.data();
    const char* end = begin + token.size();
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-'))
    {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '.'))
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

char toLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Parameters taken by a command letter (lower case); -1 for letters that are
// not commands. The connection-side markers are known only to marked paths.
int parametersOf(char command, bool withMarkers)
{
    switch (command)
    {
    case 'a':
        return 7;
    case 'c':
        return 6;
    case 'h':
    case 'v':
        return 1;
    case 'l':
    case 'm':
    case 't':
        return 2;
    case 'q':
    case 's':
        return 4;
    case 'z':
        return 0;
    case 'u':
    case 'i':
    case 'o':
    case 'p':
        return withMarkers ? 0 : -1;
    default:
        return -1;
    }
}

// Walks the commands of a path with absolute coordinates, curves and arcs
// sampled, and reports to the visitor:
//   Move(x, y)                      for a move at the start of the path,
//   Step(fromX, fromY, toX, toY)    for every line step and sampled point,
//   Marker(letter)                  for a connection-side marker,
//   Close()                         at the end of a closed path.
template <typename Visitor>
void walkPath(std::string_view path, bool withMarkers, Visitor& visitor)
{
    Tokenizer tokens(path);
    double currentX = 0.0;
    double currentY = 0.0;
    double controlX = 0.0; // the previous curve's last control point
    double controlY = 0.0;
    char previousCommand = 0;

    auto stepTo = [&](double x, double y) {
        visitor.Step(currentX, currentY, x, y);
        currentX = x;
        currentY = y;
    };

    std::string_view token;
    while (tokens.Next(token))
    {
        const char letter = token[0];
        char command = toLower(letter);
        const int count = parametersOf(command, withMarkers);
        if (count < 0)
            continue; // not a command: skipped
        const bool relative = letter == command;

        Parameters p{};
        bool complete = true;
        for (int i = 0; i < count; ++i)
        {
            std::string_view parameter;
            if (i == 0 && token.size() > 1)
                parameter = token.substr(1);
            else if (!tokens.Next(parameter))
            {
                complete = false;
                break;
            }
            p[i] = readNumber(parameter);
        }
        if (!complete)
            break; // the path ends inside a command: it is left out

        if (command == 'u' || command == 'i' || command == 'o' || command == 'p')
        {
            // Markers only mark a place on the outline: they leave the drawing state alone.
            visitor.Marker(command);
            continue;
        }

        if (relative)
        {
            if (command == 'v')
                p[0] += currentY;
            else if (command == 'a')
            {
                p[5] += currentX;
                p[6] += currentY;
            }
            else
            {
                p[0] += currentX;
                p[2] += currentX;
                p[4] += currentX;
                p[1] += currentY;
                p[3] += currentY;
                p[5] += currentY;
            }
        }

        if (command == 's' || command == 't')
        {
            const char reflectedFrom = command == 's' ? 'c' : 'q';
            double x1 = currentX;
            double y1 = currentY;
            if (previousCommand == reflectedFrom)
            {
                x1 = 2.0 * currentX - controlX;
                y1 = 2.0 * currentY - controlY;
            }
            p = Parameters{x1, y1, p[0], p[1], p[2], p[3], 0.0};
            command = reflectedFrom;
        }

        switch (command)
        {
        case 'm':
            currentX = p[0];
            currentY = p[1];
            visitor.Move(currentX, currentY);
            break;
        case 'l':
            stepTo(p[0], p[1]);
            break;
        case 'h':
            stepTo(p[0], currentY);
            break;
        case 'v':
            stepTo(currentX, p[0]);
            break;
        case 'c': {
            const double x0 = currentX;
            const double y0 = currentY;
            for (int i = 1; i <= curveParts; ++i)
            {
                const double t = static_cast<double>(i) / curveParts;
                const double s = 1.0 - t;
                const double a = s * s * s;
                const double b = 3.0 * s * s * t;
                const double c = 3.0 * s * t * t;
                const double d = t * t * t;
                stepTo(a * x0 + b * p[0] + c * p[2] + d * p[4], a * y0 + b * p[1] + c * p[3] + d * p[5]);
            }
            controlX = p[2];
            controlY = p[3];
            break;
        }
        case 'q': {
            const double x0 = currentX;
            const double y0 = currentY;
            for (int i = 1; i <= curveParts; ++i)
            {
                const double t = static_cast<double>(i) / curveParts;
                const double s = 1.0 - t;
                const double a = s * s;
                const double b = 2.0 * s * t;
                const double c = t * t;
                stepTo(a * x0 + b * p[0] + c * p[2], a * y0 + b * p[1] + c * p[3]);
            }
            controlX = p[0];
            controlY = p[1];
            break;
        }
        case 'a': {
            // Endpoint to centre parameterisation (SVG 1.1, implementation notes F.6.5, F.6.6).
            const double x1 = currentX;
            const double y1 = currentY;
            const double x2 = p[5];
            const double y2 = p[6];
            if (x1 == x2 && y1 == y2)
                break; // an arc ending where it starts is omitted
            double rx = std::fabs(p[0]);
            double ry = std::fabs(p[1]);
            if (rx == 0.0 || ry == 0.0)
            {
                stepTo(x2, y2);
                break;
            }
            const double phi = p[2] * pi / 180.0;
            const bool largeArc = p[3] != 0.0;
            const bool sweep = p[4] != 0.0;
            const double cosPhi = std::cos(phi);
            const double sinPhi = std::sin(phi);
            const double dx = (x1 - x2) / 2.0;
            const double dy = (y1 - y2) / 2.0;
            const double x1p = cosPhi * dx + sinPhi * dy;
            const double y1p = -sinPhi * dx + cosPhi * dy;

            const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
            if (lambda > 1.0)
            {
                const double scale = std::sqrt(lambda);
                rx *= scale;
                ry *= scale;
            }
            const double numerator = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
            const double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
            // After the radius correction the radicand may be a rounding error below 0.
            double root = denominator > 0.0 ? std::sqrt(std::fmax(0.0, numerator / denominator)) : 0.0;
            if (largeArc == sweep)
                root = -root;
            const double cxp = root * rx * y1p / ry;
            const double cyp = -root * ry * x1p / rx;
            const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2.0;
            const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2.0;

            const double ux = (x1p - cxp) / rx;
            const double uy = (y1p - cyp) / ry;
            const double vx = (-x1p - cxp) / rx;
            const double vy = (-y1p - cyp) / ry;
            const double theta1 = vectorAngle(1.0, 0.0, ux, uy);
            double deltaTheta = std::fmod(vectorAngle(ux, uy, vx, vy), 2.0 * pi);
            if (!sweep && deltaTheta > 0.0)
                deltaTheta -= 2.0 * pi;
            else if (sweep && deltaTheta < 0.0)
                deltaTheta += 2.0 * pi;

            // One point per 2.5 degrees of the parameter angle, at least three;
            // the small allowance keeps a whole quarter turn from losing a point to rounding.
            const double steps = 72.0 * std::fabs(deltaTheta) / pi + 1e-9;
            int n = 3;
            if (steps > 3.0) // at most 144 (NaN from unusable numbers stays at 3)
                n = static_cast<int>(steps);
            for (int i = 1; i <= n; ++i)
            {
                const double theta = theta1 + deltaTheta * i / n;
                const double cosTheta = std::cos(theta);
                const double sinTheta = std::sin(theta);
                stepTo(cosPhi * rx * cosTheta - sinPhi * ry * sinTheta + cx,
                       sinPhi * rx * cosTheta + cosPhi * ry * sinTheta + cy);
            }
            break;
        }
        case 'z':
            visitor.Close();
            return;
        default:
            break;
        }
        previousCommand = command;
    }
}

class PolygonBuilder
{
public:
    void Move(double x, double y) { append(x, y); }
    void Step(double, double, double x, double y) { append(x, y); }
    void Marker(char) {}
    void Close() {}

    Polygon Points;

private:
    void append(double x, double y)
    {
        Points.push_back(x);
        Points.push_back(y);
    }
};

class OutlineMeasure
{
public:
    void Move(double x, double y)
    {
        beginX_ = x;
        beginY_ = y;
        lastX_ = x;
        lastY_ = y;
    }
    void Step(double fromX, double fromY, double x, double y)
    {
        Length += GeometryToolbox::PointPointDistance(fromX, fromY, x, y);
        lastX_ = x;
        lastY_ = y;
    }
    void Marker(char marker)
    {
        switch (marker)
        {
        case 'u':
            LeftStart = Length;
            break;
        case 'i':
            TopStart = Length;
            break;
        case 'o':
            RightStart = Length;
            break;
        case 'p':
            BottomStart = Length;
            break;
        default:
            break;
        }
    }
    void Close() { Length += GeometryToolbox::PointPointDistance(lastX_, lastY_, beginX_, beginY_); }

    double Length = 0.0;
    double LeftStart = 0.0;
    double TopStart = 0.0;
    double RightStart = 0.0;
    double BottomStart = 0.0;

private:
    double beginX_ = 0.0;
    double beginY_ = 0.0;
    double lastX_ = 0.0;
    double lastY_ = 0.0;
};

// Moves both ends of a range inward: the start by a fifth of the range, then
// the end by a fifth of what remains. A range whose end is not after its
// start wraps through the outline's beginning.
void shrinkRange(double& start, double& end)
{
    const double margin = 0.2;
    if (end > start)
    {
        start += (end - start) * margin;
        end -= (end - start) * margin;
        return;
    }
    start += (1.0 + end - start) * margin;
    end -= (1.0 + end - start) * margin;
    if (start >= 1.0)
        start -= 1.0;
    if (end < 0.0)
        end += 1.0;
}
} // namespace

Polygon SvgToolbox::ConvertSvgPathToPolygon(const std::string& path)
{
    PolygonBuilder builder;
    walkPath(path, false, builder);
    return std::move(builder.Points);
}

std::vector<double> SvgToolbox::GetAugmentedSvgPathPercents(const std::string& markedPath)
{
    OutlineMeasure measure;
    walkPath(markedPath, true, measure);

    double starts[4] = {measure.LeftStart, measure.TopStart, measure.RightStart, measure.BottomStart};
    for (double& start : starts)
        start = measure.Length > 0.0 ? start / measure.Length : 0.0;

    std::vector<double> percents(8);
    for (int side = 0; side < 4; ++side)
    {
        double start = starts[side];
        double end = starts[(side + 1) % 4];
        shrinkRange(start, end);
        percents[2 * side] = start;
        percents[2 * side + 1] = end;
    }
    return percents;
}
