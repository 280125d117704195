#pragma once
// The level editor's palette: every object a level file can place, with a fresh record of it, its
// footprint and its parameters, plus the track it stands on. As JSON (version 1):
//   {"version":1,"grid":0.5,
//    "track":{"width":7,"start":-30,"length":520,"handStart":0,"steer":[-3,3],"lanes":[-3,0,3]},
//    "items":[{"template":"Templates/RangeGate","label":"Range gate","group":"Gates","size":[w,d],
//              "record":{...a level-file record at x 0, z 0 with the default parameters...},
//              "parameters":[{"name":"Range","type":"float","default":0,"min":..,"max":..,
//                             "above":..,"notZero":true,"choices":[..],"when":"..","length":4}]}]}
// Groups: "Gates", "Stations", "Stacks", "Obstacles", "Track", "Money", "Finish", "Hand". A parameter's
// type is "int", "float", "bool", "enum" (its value is the index into "choices") or "list" (of
// "length" numbers, each within the limits); the limit members appear only where the object has that
// limit (level/level_object_limits.hpp). Everything is read from the registered templates and their
// objects: the record is what the level saving tool writes for a fresh copy, the size is the copy's
// drawn extent on the floor (x by z, world units), the defaults are its SaveParameters.
#include <string>
#include <vector>

namespace Ravelio::Editing {

class Workbench;

/// One palette entry: a template, and the parameters that make it a kind of its own (a stack's type).
struct PaletteEntry {
  const char* templatePath;
  const char* label;
  const char* group;
  const char* parameters = "";  ///< JSON object given to the fresh copy; "" keeps the template's
};

/// The palette's entries, in the order the editor shows them.
[[nodiscard]] const std::vector<PaletteEntry>& PaletteEntries();

/// Registered templates under "Templates/" that are parts of other objects (effects, a station's
/// boxes, the finish area's rows, the hand rig, ...) and never stand in a level on their own.
[[nodiscard]] bool IsPartTemplate(const std::string& templatePath);

/// The palette as JSON (see the top), read from the workbench's templates.
[[nodiscard]] std::string PaletteJson(Workbench& workbench);

}  // namespace Ravelio::Editing
