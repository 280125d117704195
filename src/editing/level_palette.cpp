/*
 * Builds the palette by making a real copy of each entry inside the workbench, then measuring,
 * saving and describing it, so the JSON follows the templates. PaletteJson runs Track and then
 * Item for each entry; Item calls Footprint for the size and ParametersOf for the parameter list,
 * where TypeOf picks each type. The copies share one parent, and each is destroyed before the next
 * is made.
 */
#include "editing/level_palette.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "content/battery_stations.hpp"
#include "content/crowd_template.hpp"
#include "content/finish_area.hpp"
#include "content/hand_evolve_gate.hpp"
#include "content/hand_rig.hpp"
#include "content/movement_template.hpp"
#include "content/multiplier_gates.hpp"
#include "content/obstacle_templates.hpp"
#include "content/stone_stack.hpp"
#include "editing/workbench.hpp"
#include "level/level_data.hpp"
#include "level/level_editor.hpp"
#include "level/level_object.hpp"
#include "level/level_object_limits.hpp"
#include "level/level_saver.hpp"
#include "platform/json_parse.hpp"
#include "platform/log.hpp"
#include "platform/render.hpp"
#include "player/player_controller_sm.hpp"

namespace Ravelio::Editing {

namespace {
using Json = nlohmann::ordered_json;
using Tools::LevelEditor::ILevelObject;
using Tools::LevelEditor::ILevelObjectLimits;
using Tools::LevelEditor::ParameterLimit;

constexpr int kVersion = 1;
constexpr double kGrid = 0.5;  // world units the editor snaps to
// The hand steers a lane (a third of the screen's width) per 1.5 world units.
constexpr double kLaneWidth = 1.5;

/// Rounds to 4 decimals, so that float extents read as the authored numbers (0.35, not 0.3499999).
double Tidy(double v) { return std::round(v * 1e4) / 1e4; }

/// The drawn extent of `root` and its children on the floor: [width along x, depth along z].
Json Footprint(const engine::Object& root) {
  bool any = false;
  engine::Bounds box{};
  for (const engine::Renderer* r : root.get_components_in_children<engine::Renderer>(false)) {
    // The first box is taken whole: growing the zeroed one would stretch the extent to the world
    // origin.
    if (!any) box = r->bounds(), any = true;
    else box.encapsulate(r->bounds());
  }
  // Nothing drawn gives a size of [0, 0], not a missing member.
  if (!any) return Json::array({0, 0});
  const engine::Vec3 size = box.size();
  return Json::array({Tidy(size.x), Tidy(size.z)});
}

/// A parameter's editor type: an enum's where it has choices, else its member's kind when the object
/// tells it, else what its default value shows.
std::string TypeOf(const Json& value, const ParameterLimit* limit, const std::string& kind) {
  // Choices are tested first because an enum is stored as an index and would otherwise pass for an
  // int. The kind comes before the guesses for a like reason: a float whose default is written as
  // 0 parses as an integer.
  if (limit && !limit->choices.empty()) return "enum";
  if (!kind.empty()) return kind;
  if (value.is_boolean()) return "bool";
  if (value.is_number_integer()) return "int";
  if (value.is_array()) return "list";
  return "float";
}

// Lists the members of the object's own SaveParameters, joined by name with its limits and types.
// No object, text that does not parse, or JSON that is not an object gives an empty list, so the
// item itself still appears.
Json ParametersOf(const ILevelObject* object) {
  Json out = Json::array();
  if (!object) return out;
  Json saved;
  try {
    saved = engine::json::parse(object->SaveParameters());
  } catch (const engine::DataError&) {
    return out;
  }
  if (!saved.is_object()) return out;
  std::vector<ParameterLimit> limits;
  std::vector<Tools::LevelEditor::ParameterType> types;
  // An optional second interface on the same object. Without it both lists stay empty, and the
  // types are guessed from the defaults.
  if (const auto* l = dynamic_cast<const ILevelObjectLimits*>(object)) {
    limits = l->ParameterLimits();
    types = l->ParameterTypes();
  }
  for (const auto& [name, value] : saved.items()) {
    // The init-capture gives the lambda a plain variable; capturing a structured binding directly
    // is not allowed before C++20.
    const auto it = std::find_if(limits.begin(), limits.end(), [&name = name](const auto& l) { return l.name == name; });
    const ParameterLimit* limit = it == limits.end() ? nullptr : &*it;
    const auto kind = std::find_if(types.begin(), types.end(), [&name = name](const auto& t) { return t.name == name; });
    Json p;
    p["name"] = name;
    p["type"] = TypeOf(value, limit, kind == types.end() ? std::string() : kind->type);
    p["default"] = value;
    if (value.is_array()) p["length"] = value.size();
    if (limit) {
      // Tests whether a limit is set, not its value, so a minimum of 0 is still written.
      if (limit->min) p["min"] = *limit->min;
      if (limit->max) p["max"] = *limit->max;
      if (limit->above) p["above"] = *limit->above;
      if (limit->notZero) p["notZero"] = true;
      if (!limit->choices.empty()) p["choices"] = limit->choices;
      if (!limit->when.empty()) p["when"] = limit->when;
    }
    out.push_back(std::move(p));
  }
  return out;
}

/// The entry as a palette item: a fresh copy under `parent`, given the entry's parameters, placed at
/// x 0, z 0 (its template's height kept), written by the level saving tool, then taken away.
Json Item(engine::Engine& e, engine::Object& parent, const PaletteEntry& entry) {
  // A template that cannot be found gives null, which PaletteJson leaves out of the items.
  const engine::Object* tmpl = e.resources().load_template(entry.templatePath);
  if (!tmpl) return nullptr;
  engine::Object& copy = e.instantiate(*tmpl, &parent);
  copy.set_name(tmpl->name());
  copy.add_component<Tools::LevelEditor::LevelObjectSource>(entry.templatePath);
  ILevelObject* object = copy.get_component_in_children<ILevelObject>();
  // Tests the first character: the default "" skips loading and keeps the template's own values.
  if (object && *entry.parameters) object->LoadParameters(entry.parameters);
  const engine::Vec3 at = copy.local_position();
  copy.set_local_position({0, at.y, 0});

  Json item;
  item["template"] = entry.templatePath;
  item["label"] = entry.label;
  item["group"] = entry.group;
  item["size"] = Footprint(copy);
  // Saves what stands under the parent; the copy was added last, so its record is read from the
  // back of the list.
  Tools::LevelEditor::LevelData data = Tools::LevelEditor::SaveLevel(parent);
  item["record"] = engine::json::to_json_value(data.levelObjects.back());
  item["parameters"] = ParametersOf(object);
  // Must follow ParametersOf, as object points into the copy.
  e.destroy_immediate(copy);
  return item;
}

/// The road the hand rig lays and the hand's start and steering range, read from the scene's rig.
Json Track() {
  // Stays null when the scene has no hand; with a hand but no drawn road under its rig, only the
  // hand's members are written.
  Json track;
  const auto* hand = PlayerController::PlayerControllerSM::instance.get();
  const engine::Object* rig = hand ? hand->object().parent() : nullptr;
  const engine::Object* road = rig ? rig->find("Road/Asphalt") : nullptr;
  if (const auto* look = road ? road->get_component<engine::Renderer>() : nullptr) {
    const engine::Bounds b = look->bounds();
    track["width"] = Tidy(b.size().x);
    track["start"] = Tidy(b.min().z);
    track["length"] = Tidy(b.size().z);
  }
  if (hand) {
    track["handStart"] = Tidy(hand->object().position().z);
    const double lo = hand->minSwipeClamp, hi = hand->maxSwipeClamp;
    track["steer"] = Json::array({lo, hi});
    Json lanes = Json::array();
    // Steps up from the lower limit: a range of -3 to 3 gives -3, -1.5, 0, 1.5 and 3. The 1e-6
    // keeps the last lane when the sum lands a hair above hi.
    for (double x = lo; x <= hi + 1e-6; x += kLaneWidth) lanes.push_back(Tidy(x));
    track["lanes"] = std::move(lanes);
  }
  return track;
}

}  // namespace

const std::vector<PaletteEntry>& PaletteEntries() {
  using namespace Content;
  // Built once, on first use. Entries without a fourth value get "" for parameters; the stone
  // stack appears five times, told apart by stoneType 0 to 4.
  static const std::vector<PaletteEntry> entries = {
      {kFireRateGatePath, "Fire-rate gate", "Gates"},
      {kRangeGatePath, "Range gate", "Gates"},
      {kMultiDamageGatePath, "Multi-damage gate", "Gates"},
      {kBatteryStationPath, "Battery station", "Stations"},
      {kStoneStackPath, "Stone stack, very low", "Stacks", R"({"stoneType": 0})"},
      {kStoneStackPath, "Stone stack, low", "Stacks", R"({"stoneType": 1})"},
      {kStoneStackPath, "Stone stack, mid", "Stacks", R"({"stoneType": 2})"},
      {kStoneStackPath, "Stone stack, high", "Stacks", R"({"stoneType": 3})"},
      {kStoneStackPath, "Stone stack, very high", "Stacks", R"({"stoneType": 4})"},
      {kHandEvolveGatePath, "Hand-evolve gate", "Hand"},
      {kCylinderObstaclePath, "Cylinder obstacle", "Obstacles"},
      {kSawObstaclePath, "Saw obstacle", "Obstacles"},
      {kSawLineObstaclePath, "Saw-line obstacle", "Obstacles"},
      {kThornObstaclePath, "Thorn obstacle", "Obstacles"},
      {kSpeedModifierPath, "Speed strip", "Track"},
      {kPillarsPath, "Pillars", "Track"},
      {kPillarPath, "Pillar", "Track"},
      {kMoneyPath, "Money", "Money"},
      {kFinishLinePath, "Finish line", "Finish"},
      {kFinishAreaPath, "Finish area", "Finish"},
  };
  return entries;
}

bool IsPartTemplate(const std::string& path) {
  using namespace Content;
  // rfind with position 0 can match only at the start, so this is a prefix test.
  for (const char* prefix : {"Templates/Effects/", "Templates/Battery/"})
    if (path.rfind(prefix, 0) == 0) return true;
  for (const char* part : {kFinishRowPath, kHandRigPath, kCrowdTemplate, kCrowdMemberTemplate, kMovementTemplate})
    if (path == part) return true;
  return false;
}

std::string PaletteJson(Workbench& workbench) {
  return workbench.Use([](engine::Engine& e, engine::Object& parent) {
    engine::log::Capture quiet;  // the copies' own messages are no part of the palette
    Json palette;
    palette["version"] = kVersion;
    palette["grid"] = kGrid;
    palette["track"] = Track();
    Json items = Json::array();
    for (const PaletteEntry& entry : PaletteEntries())
      if (Json item = Item(e, parent, entry); !item.is_null()) items.push_back(std::move(item));
    palette["items"] = std::move(items);
    return palette.dump();
  });
}

}  // namespace Ravelio::Editing
