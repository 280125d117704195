#pragma once
// Level templates: a whole level as one template object, authored as a short JSON file under
// "<assets>/LevelTemplates/<name>.json" and registered under "LevelTemplates/<name>" (the level
// manager's TemplateFromFolder source finds them as "LevelTemplates/Level <i>"):
//     {
//         "pieces": [
//             {"Object": "Templates/StoneStack", "Position": [0.3, 0, 6], "Parameters": {"stoneType": 2}},
//             {"Object": "Templates/FinishArea", "Position": [0, 0, 120]}
//         ]
//     }
// A piece names a registered track template by its resource path; "Position" (world units, under
// the level's root), "Rotation" (Euler angles in degrees), "ActiveSelf" (default true) and
// "Parameters" (the members of the object's parameter record that differ from the template's) are
// optional. Unlike a level file a piece leaves the template's own parts (its first child) where the
// template made them.
//
// The template's root carries a LevelTemplate that builds the pieces when the template is copied into
// a scene: each piece is a copy of its track template under the root, named as the template, marked
// with its template path (so the level saving tool writes the level back as a level file), given its
// parameters after its creation step and before its first frame, then placed and (de)activated.
//
// Errors: a file that cannot be read, is not JSON, lacks "pieces", has a piece that is not an object,
// a member of the wrong type or an unknown template, is refused as a whole with a DataError naming the
// file, the piece (record) and the field; RegisterLevelTemplates logs it and registers the others.
// Parameters that the object rejects are logged when the copy is built, with the file, record and
// field "Parameters.<member>"; the good members are applied.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace Ravelio::Content {

inline constexpr const char* kLevelTemplateFolder = "LevelTemplates";

/// One piece of a level template.
struct LevelPiece {
  std::string Object;  ///< the track template's resource path
  engine::Vec3 Position = engine::Vec3::zero();
  engine::Vec3 Rotation = engine::Vec3::zero();  ///< Euler angles, degrees
  bool ActiveSelf = true;
  std::string Parameters;  ///< JSON object text; "" keeps the template's parameters
};

/// Builds the pieces of a level template under its own object when the template is copied into a
/// scene (see the top).
class LevelTemplate : public engine::Component {
  ENGINE_COMPONENT(LevelTemplate)
 public:
  std::string file;  ///< where the template was read from, for messages
  std::vector<LevelPiece> pieces;

  LevelTemplate() = default;
  LevelTemplate(const LevelTemplate&) = default;

  void on_create() override;
};

/// The pieces of a level template file. Throws DataError (file, record, field) as described above;
/// templates are looked up in `resources`.
[[nodiscard]] std::vector<LevelPiece> ReadLevelTemplate(const std::filesystem::path& file,
                                                        const engine::Resources& resources);

/// A template object named `name` whose LevelTemplate builds `pieces`.
[[nodiscard]] std::unique_ptr<engine::Object> MakeLevelTemplate(std::string name,
                                                                std::vector<LevelPiece> pieces,
                                                                std::string file = {});

/// Registers every "<assets>/LevelTemplates/*.json" as "LevelTemplates/<name>"; bad files are logged
/// and skipped. Needs the track templates registered first.
void RegisterLevelTemplates(engine::Resources& resources);

}  // namespace Ravelio::Content
