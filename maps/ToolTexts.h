#pragma once

// The tool's fixed messages, shared by the answers given with and without Qt.
namespace ToolTexts {

inline constexpr char usage[] = "usage: vesk-maps nearby <query> <lat> <lon> | eta <from> <to> [drive|walk|transit]";
inline constexpr char latitudeRange[] = "latitude must be between -90 and 90";
inline constexpr char longitudeRange[] = "longitude must be between -180 and 180";
inline constexpr char notFound[] = "couldn't find ";
inline constexpr char offTheMap[] = "no route to a point off the map";

}  // namespace ToolTexts
