/*
 * Turns JSON level files into templates in two stages. At registration ReadLevelTemplate checks a
 * file and reduces it to LevelPiece records, which MakeLevelTemplate stores in a LevelTemplate
 * component. When that template is copied into a scene, on_create looks up each piece's template
 * again and builds the real objects. Errors in the first stage reject the whole file; in the
 * second they are logged and the building goes on.
 */
#include "content/level_templates.hpp"

#include <algorithm>

#include "level/level_editor.hpp"
#include "level/level_object.hpp"
#include "platform/data_file.hpp"
#include "platform/error.hpp"
#include "platform/json_math.hpp"
#include "platform/json_parse.hpp"
#include "platform/json_record.hpp"
#include "platform/log.hpp"

namespace Ravelio::Content {

namespace {
using Tools::LevelEditor::ILevelObject;

// The typed members of a piece; "Parameters" is kept as its JSON text.
struct PieceRecord {
  std::string Object;
  engine::Vec3 Position = engine::Vec3::zero();
  engine::Vec3 Rotation = engine::Vec3::zero();
  bool ActiveSelf = true;
  // The member names are also the keys in the level files, so renaming one changes the file
  // format.
  ENGINE_JSON_FIELDS(PieceRecord, Object, Position, Rotation, ActiveSelf)
};

}  // namespace

std::vector<LevelPiece> ReadLevelTemplate(const std::filesystem::path& file,
                                          const engine::Resources& resources) {
  // Location is added to an error on its way out: the field where it is thrown, the record in the
  // inner catch, the file in the outer one.
  try {
    const nlohmann::json root = engine::json::parse(engine::read_data_file(file));
    if (!root.is_object()) throw engine::DataError("the top level must be an object");
    const auto pieces = root.find("pieces");
    if (pieces == root.end()) throw engine::DataError("is missing").in_field("pieces");
    if (!pieces->is_array()) throw engine::DataError("expected an array of pieces").in_field("pieces");
    std::vector<LevelPiece> out;
    for (std::size_t i = 0; i < pieces->size(); ++i) {
      try {
        const nlohmann::json& j = (*pieces)[i];
        if (!j.is_object()) throw engine::DataError("expected an object");
        // The other members may be absent and keep the defaults of PieceRecord, but a piece
        // without a template path cannot be built.
        if (!j.contains("Object")) throw engine::DataError("is missing").in_field("Object");
        PieceRecord record;
        engine::json::read_value(record, j);  // an object, checked above
        if (!resources.load_template(record.Object))
          throw engine::DataError("no template \"" + record.Object + "\"").in_field("Object");
        LevelPiece piece{record.Object, record.Position, record.Rotation, record.ActiveSelf, {}};
        // No "Parameters" leaves the text empty and on_create skips the loading step; an empty
        // object becomes "{}" and is still passed to LoadParameters.
        if (const auto p = j.find("Parameters"); p != j.end()) {
          if (!p->is_object()) throw engine::DataError("expected an object").in_field("Parameters");
          piece.Parameters = p->dump(4);
        }
        out.push_back(std::move(piece));
      } catch (const engine::DataError& e) {
        throw e.in_record(i);
      }
    }
    return out;
  } catch (const engine::DataError& e) {
    throw e.in_file(file.string());
  }
}

// The root gets no children here. The component's copy constructor carries `pieces` and `file`
// into each scene copy, where on_create does the building.
std::unique_ptr<engine::Object> MakeLevelTemplate(std::string name, std::vector<LevelPiece> pieces,
                                                  std::string file) {
  auto root = engine::Object::make_template(std::move(name));
  auto& level = root->add_component<LevelTemplate>();
  level.pieces = std::move(pieces);
  level.file = std::move(file);
  return root;
}

void LevelTemplate::on_create() {
  engine::Engine& e = *engine();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const LevelPiece& piece = pieces[i];
    const engine::Object* original = e.resources().load_template(piece.Object);
    // Pieces given straight to MakeLevelTemplate have not been through ReadLevelTemplate's check,
    // so the lookup can fail here; only that piece is dropped.
    if (!original) {
      engine::log::error(file + ": record " + std::to_string(i) + ": field \"Object\": no template \"" +
                         piece.Object + "\"");
      continue;
    }
    engine::Object& copy = e.instantiate(*original, &object());
    copy.set_name(original->name());
    copy.add_component<Tools::LevelEditor::LevelObjectSource>(piece.Object);
    if (!piece.Parameters.empty())
      if (auto* tunable = copy.get_component_in_children<ILevelObject>()) {
        // Catching here keeps the piece: it is still activated and placed below, and the later
        // pieces are still built.
        try {
          tunable->LoadParameters(piece.Parameters);
        } catch (const engine::DataError& error) {
          engine::log::error(error.in_field("Parameters").in_record(i).in_file(file).what() +
                             std::string(" (") + copy.name() + ")");
        }
      }
    copy.set_active(piece.ActiveSelf);
    copy.set_local_position(piece.Position);
    copy.set_local_rotation(engine::Quat::euler(piece.Rotation));
  }
}

void RegisterLevelTemplates(engine::Resources& resources) {
  const std::filesystem::path folder = resources.assets_dir() / kLevelTemplateFolder;
  std::error_code ec;
  // A game without this folder is valid, so nothing is logged.
  if (!std::filesystem::is_directory(folder, ec)) return;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified, so sorting makes registration repeatable. The order is by
  // text, with "Level 10" before "Level 2", and a piece can name another level template only if
  // that one is already registered.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    try {
      // The file is read before add_template is entered, so a file that throws leaves nothing
      // registered under its name.
      resources.add_template(std::string(kLevelTemplateFolder) + "/" + name,
                             MakeLevelTemplate(name, ReadLevelTemplate(file, resources), file.string()));
    } catch (const engine::DataError& error) {
      engine::log::error(std::string(error.what()) + " (the level template is left out)");
    }
  }
}

}  // namespace Ravelio::Content
