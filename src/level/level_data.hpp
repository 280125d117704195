#pragma once
// Level data: the records of a level and the level files that hold them.
//
// Sections: records | reading and writing files. (Vectors and rotations: platform/json_math.hpp.)
//
// A level file is a JSON file under the assets folder, one per level ("assets/Levels/Level 0.json",
// loaded as resources.load<LevelData>("Levels/Level 0") once register_level_data_loader ran):
//     {
//         "levelObjects": [
//             {
//                 "Object": "Templates/MultiplierGate",
//                 "ActiveSelf": true,
//                 "ParametersJSON": "{\n    \"Type\": 1,\n    \"FireRate\": 2\n}",
//                 "RootTransfrom": {
//                     "LocalPosition": [0, 0, 20],
//                     "LocalRotation": [0, 0, 0, 1],
//                     "LocalScale": [1, 1, 1]
//                 },
//                 "ChildTransfrom": { ... the same three members ... }
//             }
//         ]
//     }
// Members appear in the records' field order. `Object` names the template by its resource path
// (Resources::load_template). `ParametersJSON` is a JSON string holding exactly the text that the
// object's SaveParameters returned, so that it round-trips byte for byte. Vectors are arrays [x, y, z],
// rotations are quaternions [x, y, z, w].
//
// Reading is lenient, so that a bad file still builds the part of the level before the fault: the
// records before the first bad one are kept, and the error (file, record index from 0, field) is kept in
// LevelData::error for the loader to report when it gets there. Errors: text that is not valid JSON, no
// "levelObjects" array, a record that is not an object, lacks "Object" or has a member of the wrong type.
// Members a record lacks, other than "Object", take the defaults below; unknown members are ignored.
// Not checked here: whether the template exists (the loader checks it when it builds the record).
//
// Writing gives the indented form (4 spaces, the JSON record writer's number forms) plus a final
// newline; reading that text and writing it again gives the same text.
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.hpp"
#include "platform/json_math.hpp"
#include "platform/json_record.hpp"
#include "platform/math.hpp"
#include "platform/resources.hpp"

namespace engine {
class Object;
}

namespace Ravelio::Tools::LevelEditor {

// ---- Records --------------------------------------------------------------------------------------

/// A placement relative to the parent. Defaults: the identity placement.
struct TransformInfo {
  engine::Vec3 LocalPosition = engine::Vec3::zero();
  engine::Quat LocalRotation = engine::Quat::identity();  ///< unit quaternion (x, y, z, w)
  engine::Vec3 LocalScale = engine::Vec3::one();

  ENGINE_JSON_FIELDS(TransformInfo, LocalPosition, LocalRotation, LocalScale)

  /// The local placement of `object`.
  [[nodiscard]] static TransformInfo of(const engine::Object& object);
  /// Sets the local position, rotation and scale of `object`.
  void apply_to(engine::Object& object) const;

  bool operator==(const TransformInfo&) const = default;
};

/// One object of a level. Defaults for members a file leaves out: active, no parameters, identity
/// placements; `Object` has no default (a record must name its template).
struct LevelObject {
  std::string Object;          ///< resource path of the template ("Templates/MultiplierGate")
  bool ActiveSelf = true;      ///< whether the copy is active after loading
  std::string ParametersJSON;  ///< JSON text of the copy's parameter record; "" keeps the template's
  TransformInfo RootTransfrom;   ///< local placement of the copy under the level parent
  TransformInfo ChildTransfrom;  ///< local placement of the copy's first child, if it has one

  ENGINE_JSON_FIELDS(LevelObject, Object, ActiveSelf, ParametersJSON, RootTransfrom, ChildTransfrom)

  bool operator==(const LevelObject&) const = default;
};

/// A level: its objects in load order. An asset (see platform/resources.hpp).
class LevelData : public engine::Asset {
 public:
  std::vector<LevelObject> levelObjects;

  static constexpr auto json_fields() {
    return std::make_tuple(engine::json::field("levelObjects", &LevelData::levelObjects));
  }

  // Where the data came from and what was wrong with it; not part of the file.
  std::string file;  ///< the file it was read from, "" for data made in code
  /// The first fault of the file, with file, record and field; it stands for the record that follows
  /// the kept ones (index levelObjects.size()), or for the whole file when it has no record index.
  std::optional<engine::DataError> error;

  /// The name used in messages: the file, else the asset's name, else "level data".
  [[nodiscard]] std::string source() const;
};

// ---- Reading and writing files ----------------------------------------------------------------------

/// Level data from the text of a level file; `file` names it in errors. Never throws for bad content:
/// the records before the first fault are kept and the fault is kept in `error` (see the top).
[[nodiscard]] std::shared_ptr<LevelData> read_level_data(std::string_view text, std::string file = {});

/// The text of a level file for `data` (indented, final newline). `data.error` is not written.
[[nodiscard]] std::string write_level_data(const LevelData& data);

/// Reads a level file. Throws DataError (naming the file) only when it cannot be read at all.
[[nodiscard]] std::shared_ptr<LevelData> load_level_data_file(const std::filesystem::path& file);

/// Writes `data` to `file`, creating its folder; the old file is replaced only once the new text is
/// complete, and only when it is a regular file (engine::write_data_file: a temporary file of its own
/// beside it, never written through a link, then renamed). Throws DataError naming the file on failure.
void save_level_data_file(const LevelData& data, const std::filesystem::path& file);

/// Lets resources.load<LevelData>("Levels/Level 3") read "<assets>/Levels/Level 3.json" and
/// resources.list<LevelData>(folder) find level files. The game calls it once at start-up.
void register_level_data_loader(engine::Resources& resources);

}  // namespace Ravelio::Tools::LevelEditor
