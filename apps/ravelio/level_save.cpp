/*
 * Turns a level template into a level file. The folder and target checks come first, so a bad path
 * is refused before an engine starts; then the template is loaded, copied into the scene and
 * handed to SaveLevelFile. Each failure prints its reason on `err` and settles the exit code.
 */
#include "ravelio/level_save.hpp"

#include <ostream>

#include "content/game_scene.hpp"
#include "content/level_templates.hpp"
#include "level/level_saver.hpp"
#include "platform/data_file.hpp"
#include "platform/engine.hpp"
#include "platform/error.hpp"
#include "platform/log.hpp"
#include "ravelio/folders.hpp"

namespace ravelio {

int RunLevelSave(const LevelSaveOptions& options, std::ostream& out, std::ostream& err) {
  const auto& assets = options.folders.assets_dir;
  if (auto problem = AssetsFolderProblem(assets); !problem.empty()) {
    err << "ravelio: assets folder '" << assets.string() << "': " << problem << " (use --assets-dir)\n";
    return kExitUsage;
  }
  // Only a level file is replaced: never what a link points to, a FIFO or a device under its name.
  if (auto kind = engine::not_a_regular_file(options.file); !kind.empty()) {
    err << "ravelio: " << options.file.string() << ": not a regular file (" << kind << "): not replaced\n";
    return kExitUsage;
  }
  // A scratch data folder: saving a level touches no player's progress.
  const auto scratch = MakeScratchFolder("ravelio-level-save-", err);
  if (!scratch) return kExitFailure;
  int code = kExitOk;
  {
    // The engine lives only in this block, so it is gone before `scratch`, the owner of its data
    // folder, is destroyed.
    engine::Engine e({scratch->path(), assets, 1});
    Ravelio::Content::RegisterGame(e);
    const engine::Object* level = e.resources().load_template(options.level_template);
    // A path can load and still be no level: an object without a LevelTemplate component is
    // refused like an unknown name.
    if (!level || !level->get_component<Ravelio::Content::LevelTemplate>()) {
      err << "ravelio: no level template \"" << options.level_template
          << "\" (level templates are the files of '"
          << (assets / Ravelio::Content::kLevelTemplateFolder).string() << "', named \""
          << Ravelio::Content::kLevelTemplateFolder << "/<file name without .json>\")\n";
      code = kExitUsage;
    } else {
      // The loaded template is const; the saver gets this copy instead.
      engine::Object& copy = e.instantiate(*level);
      try {
        Ravelio::Tools::LevelEditor::SaveLevelFile(copy, options.file);
        // Reached only when SaveLevelFile did not throw, so the line on `out` means the save
        // succeeded.
        out << options.file.string() << ": " << copy.child_count() << " objects from "
            << options.level_template << "\n";
      } catch (const engine::DataError& error) {
        err << "ravelio: " << error.what() << "\n";
        code = kExitFailure;
      }
    }
  }
  return code;
}

}  // namespace ravelio
