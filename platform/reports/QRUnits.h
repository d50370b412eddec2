#pragma once

/// Length units of the report engine. The design geometry of report
/// components is pixels at 96 dpi; prepared pages are in points (1/72 inch);
/// paper sizes and margins are kept in millimetres.
namespace QRUnits {

constexpr double PixelsPerInch = 96.0;
constexpr double PointsPerInch = 72.0;
constexpr double MillimetresPerInch = 25.4;
constexpr double PointsPerPixel = PointsPerInch / PixelsPerInch;

constexpr double PixelsToPoints(double pixels)
{
    return pixels * PointsPerPixel;
}
constexpr double PointsToPixels(double points)
{
    return points / PointsPerPixel;
}
constexpr double MMToPoints(double mm)
{
    return mm * PointsPerInch / MillimetresPerInch;
}
constexpr double PointsToMM(double points)
{
    return points * MillimetresPerInch / PointsPerInch;
}
constexpr double MMToPixels(double mm)
{
    return mm * PixelsPerInch / MillimetresPerInch;
}
constexpr double PixelsToMM(double pixels)
{
    return pixels * MillimetresPerInch / PixelsPerInch;
}

} // namespace QRUnits
