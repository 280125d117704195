#pragma once
// LevelEditor: the level loader. It turns a LevelData into copies of templates under a level parent,
// each given its parameters before its own first frame. The level manager sets `levelData` and calls
// LoadData() in its before-first-frame step; the level designers' tools call it as well.
//
// Names. The class has the name of its namespace, Ravelio::Tools::LevelEditor, which C++ allows: write
// Ravelio::Tools::LevelEditor::LevelEditor (or LevelEditor::LevelEditor from inside Ravelio::Tools).
// Do not pull both Ravelio::Tools and Ravelio::Tools::LevelEditor in with using-directives in one
// scope: the bare name LevelEditor would then be ambiguous.
//
// LoadData(), for each record in order:
//   1 copy the template (engine.instantiate under levelParent: the template's local placement is kept
//     for now, and the copy's creation step runs at once unless a scene build is in progress);
//   2 name the copy exactly as the template;
//   3 give the first ILevelObject of the copy (get_component_in_children: depth first, inactive objects
//     skipped) the record's ParametersJSON; an empty text keeps the template's parameters;
//   4 set the copy active or inactive from ActiveSelf;
//   5 set the copy's local placement from RootTransfrom;
//   6 if the copy has children, set the first child's local placement from ChildTransfrom.
// So the copy's creation step sees the template's parameters and its before-first-frame step (in the
// engine's next before-first-frame phase, the same frame when LoadData runs inside that phase) sees the
// loaded ones. Inside a scene build the engine holds creation steps until the build ends; they then see
// the loaded parameters too.
// The copy also gets a LevelObjectSource with the template's path, so that the saving tool can write
// the level back (see level_saver.hpp).
//
// Errors, logged with engine::log::error as "<file>: record <i>: field "<field>": <problem>":
//   - a record without a template or with an unknown one, or a fault that reading the file found: loading
//     stops at that record, the copies made before it stay, LoadData returns normally;
//   - parameters that LoadParameters rejects (a member of the wrong type, text that is not JSON): the
//     field is "ParametersJSON.<member>", the object's name follows; the good members are applied and
//     loading goes on with step 4 and the next records.
// A LevelEditor without levelParent is a scene error: LoadData and Clear throw std::logic_error (which
// ends the calling hook with a logged error); with no levelData, LoadData does nothing at all.
//
// Not supported: loading spread over frames; keeping objects under the level parent across a load.
#include <memory>
#include <string>

#include "level/level_data.hpp"
#include "level/level_object.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace engine {
class Object;
}

namespace Ravelio::Tools::LevelEditor {

/// Put by the loader on the root of every copy it makes: the resource path of the copy's template.
/// Copies of a copy keep it, so a designer's duplicate of a placed object saves like the original.
class LevelObjectSource : public engine::Component {
  ENGINE_COMPONENT(LevelObjectSource)
 public:
  LevelObjectSource() = default;
  explicit LevelObjectSource(std::string path) : templatePath(std::move(path)) {}
  LevelObjectSource(const LevelObjectSource&) = default;

  std::string templatePath;  ///< e.g. "Templates/MultiplierGate"
};

class LevelEditor : public engine::Component {
  ENGINE_COMPONENT(LevelEditor)

  bool SaveSure = false;   // a save was asked for and waits for confirmation
  bool ClearSure = false;  // a clear was asked for and waits for confirmation

 public:
  LevelEditor() = default;
  LevelEditor(const LevelEditor&) = default;

  /// The level to load; the level manager sets it. Shared with the resources' cache.
  std::shared_ptr<::Ravelio::Tools::LevelEditor::LevelData> levelData;
  /// The parent of the level's objects (set in the scene).
  engine::Ref<engine::Object> levelParent;

  /// The property LevelData: reads and writes `levelData`.
  [[nodiscard]] const std::shared_ptr<::Ravelio::Tools::LevelEditor::LevelData>& LevelData() const {
    return levelData;
  }
  void LevelData(std::shared_ptr<::Ravelio::Tools::LevelEditor::LevelData> value) { levelData = std::move(value); }

  /// Builds the level from `levelData` under `levelParent` (see the top). Frame thread only.
  void LoadData();
  /// ClearSure <- false, then destroys every child of `levelParent` at once (destroy_immediate).
  void Clear();

  // Confirmation steps of the editor's buttons.
  void SaveDataSure() { SaveSure = true; ClearSure = false; }
  void NotSure() { SaveSure = false; }
  /// Ends the save confirmation; the saving itself is the editor tool SaveLevel (level_saver.hpp).
  void SaveData() { SaveSure = false; }
  void ClearQuestion() { SaveSure = false; ClearSure = true; }
  void ClearNot() { ClearSure = false; }
  /// The confirmation flags, for the editor's buttons.
  [[nodiscard]] bool IsSaveSure() const { return SaveSure; }
  [[nodiscard]] bool IsClearSure() const { return ClearSure; }

  void visit_refs(engine::RefVisitor& v) override { v.all(levelParent); }

 private:
  engine::Object& parent_or_throw(const char* operation) const;
};

}  // namespace Ravelio::Tools::LevelEditor
