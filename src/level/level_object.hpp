#pragma once
// ILevelObject: the interface of track objects whose parameters a level file sets per placement.
//
// A tunable component derives from engine::Component and from ILevelObject, keeps its parameters in a
// public record `Data` (a JSON record, see platform/json_record.hpp) and implements the pair the same
// way as every other level object:
//     std::string SaveParameters() const override { return engine::json::write(Data); }
//     void LoadParameters(std::string_view json) override { engine::json::read(Data, json); }
// The loader (LevelEditor::LoadData) finds the first ILevelObject of a copy with
// Object::get_component_in_children<ILevelObject>(): depth first, the copy first, children in order,
// inactive objects skipped. It calls LoadParameters after the copy's creation step and before its
// before-first-frame step.
//
// Errors: LoadParameters throws engine::DataError for text that is not a JSON object or for a member
// of the wrong type (naming the member); it then keeps the previous value of that member and applies
// the good ones, which is what json::read does. The loader reports the error with the level file and
// the record and goes on.
#include <string>
#include <string_view>

namespace Ravelio::Tools::LevelEditor {

class ILevelObject {
 public:
  virtual ~ILevelObject() = default;

  /// The JSON text of the parameter record, indented (the engine's JSON record writer).
  [[nodiscard]] virtual std::string SaveParameters() const = 0;
  /// Overwrites the members of the parameter record present in `json`; absent ones keep their value.
  virtual void LoadParameters(std::string_view json) = 0;

 protected:
  ILevelObject() = default;
  ILevelObject(const ILevelObject&) = default;
  ILevelObject& operator=(const ILevelObject&) = default;
};

}  // namespace Ravelio::Tools::LevelEditor
