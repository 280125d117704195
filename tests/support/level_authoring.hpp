#pragma once
// Writing level files in tests from the registered templates, and finding the level files the game
// ships with.
//
// LevelAuthor makes the records that the level saving tool would write for a copy of a template left
// as the template made it: the template's path, active, the given parameters, the placement given,
// and as ChildTransfrom the placement of the template's own first child. The loader applies
// ChildTransfrom to the copy's first child, so a record written by hand with an identity
// ChildTransfrom would move an obstacle's bar or a gate's panel to the copy's origin; records made here
// leave the template's parts where they were authored.
//
// Header only: it needs the level library and the engine, nothing of the game's content.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "level/level_data.hpp"
#include "platform/object.hpp"
#include "platform/resources.hpp"

namespace testing_support {

/// The assets folder of the source tree (level files, remote-configuration defaults). Tests read it,
/// never write it.
inline std::filesystem::path repo_assets_dir() {
  // This header sits in <repo>/tests/support/.
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

class LevelAuthor {
 public:
  using LevelObject = Ravelio::Tools::LevelEditor::LevelObject;
  using TransformInfo = Ravelio::Tools::LevelEditor::TransformInfo;

  /// Records refer to templates of `resources`, which must outlive the author.
  explicit LevelAuthor(const engine::Resources& resources) : resources_(resources) {}

  /// Appends a record of the template at `path` placed at local `position` under the level parent,
  /// with the parameter text `parameters` ("" keeps the template's). Throws std::invalid_argument for a
  /// template that is not registered. The returned record may be changed until the next add().
  LevelObject& add(std::string path, engine::Vec3 position, std::string parameters = {}) {
    const engine::Object* t = resources_.load_template(path);
    if (!t) throw std::invalid_argument("LevelAuthor: no template registered under \"" + path + "\"");
    LevelObject r;
    r.Object = std::move(path);
    r.ParametersJSON = std::move(parameters);
    r.RootTransfrom.LocalPosition = position;
    if (t->child_count() > 0) r.ChildTransfrom = TransformInfo::of(t->child(0));
    data_.levelObjects.push_back(std::move(r));
    return data_.levelObjects.back();
  }

  [[nodiscard]] const Ravelio::Tools::LevelEditor::LevelData& data() const { return data_; }
  /// The level file's text, as the saving tool writes it.
  [[nodiscard]] std::string text() const { return Ravelio::Tools::LevelEditor::write_level_data(data_); }
  /// Writes "<assets>/Levels/<name>.json" and returns its path.
  std::filesystem::path write(const std::filesystem::path& assets, const std::string& name) const {
    const auto file = assets / "Levels" / (name + ".json");
    Ravelio::Tools::LevelEditor::save_level_data_file(data_, file);
    return file;
  }

 private:
  const engine::Resources& resources_;
  Ravelio::Tools::LevelEditor::LevelData data_;
};

/// The whole text of `file` ("" when it cannot be read).
inline std::string read_file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
