#include "level/level_check.hpp"

#include <exception>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "level/level_data.hpp"
#include "level/level_object.hpp"
#include "level/level_object_check.hpp"
#include "platform/engine.hpp"
#include "platform/json_parse.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"

namespace Ravelio::Tools::LevelEditor {

namespace json = engine::json;
using engine::DataError;
using Json = nlohmann::json;

namespace {

/// Records checked between two frames of zero length.
constexpr std::size_t kRecordsPerFrame = 256;

/// Collects the faults of one file; each one gets the file, and the record when there is one.
struct Faults {
  const std::string& file;
  std::vector<DataError>& out;
  void add(const DataError& e) { out.push_back(e.in_file(file)); }
  void add(const DataError& e, std::size_t record) { out.push_back(e.in_file(file).in_record(record)); }
};

/// Member names of a record type, as its JSON writer gives them.
template <class R>
std::vector<std::string> member_names() {
  std::vector<std::string> names;
  std::apply([&](const auto&... f) { (names.emplace_back(f.name), ...); }, R::json_fields());
  return names;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names)
    if (n == name) return true;
  return false;
}

/// Reads each member of `object` into `record` on its own, so that every bad member is reported.
template <class R>
void read_each_member(R& record, const Json& object, std::size_t index, Faults& faults,
                      const std::string& prefix = {}) {
  static const std::vector<std::string> known = member_names<R>();
  for (const auto& [name, value] : object.items()) {
    if (!contains(known, name)) {
      DataError e("not a member of the record (its members: " + listed(known) + ")", name);
      faults.add(prefix.empty() ? e : e.in_field(prefix), index);
      continue;
    }
    try {
      json::read_value(record, Json{{name, value}});
    } catch (const DataError& e) {
      faults.add(prefix.empty() ? e : e.in_field(prefix), index);
    }
  }
}

/// True when every member of `object` is one of `known`.
bool all_known(const Json& object, const std::vector<std::string>& known) {
  for (const auto& [name, value] : object.items())
    if (!contains(known, name)) return false;
  return true;
}

/// Reads each member of a record on its own, naming every bad one.
void read_members(const Json& j, std::size_t index, LevelObject& record, Faults& faults) {
  for (const auto& [name, value] : j.items()) {
    if ((name == "RootTransfrom" || name == "ChildTransfrom") && value.is_object()) {
      TransformInfo& placement = name == "RootTransfrom" ? record.RootTransfrom : record.ChildTransfrom;
      read_each_member(placement, value, index, faults, name);
    } else {
      read_each_member(record, Json{{name, value}}, index, faults);
    }
  }
}

/// Reads one record of "levelObjects"; false when it cannot name a template.
bool read_record(const Json& j, std::size_t index, LevelObject& record, Faults& faults) {
  if (!j.is_object()) {
    faults.add(DataError(j.is_array() ? "expected a record (an object), got an array"
                                      : "expected a record (an object), got " + j.dump()),
               index);
    return false;
  }
  // A sound record is read in one go; only a faulty one is taken apart member by member, so that
  // every fault is named (copying each member costs more than the whole read).
  static const std::vector<std::string> known = member_names<LevelObject>();
  bool sound = all_known(j, known);
  for (const char* placement : {"RootTransfrom", "ChildTransfrom"}) {
    static const std::vector<std::string> placement_known = member_names<TransformInfo>();
    const auto it = j.find(placement);
    if (it != j.end() && it->is_object() && !all_known(*it, placement_known)) sound = false;
  }
  if (sound) {
    try {
      json::read_value(record, j);
    } catch (const DataError&) {
      sound = false;
      record = LevelObject{};
    }
  }
  if (!sound) read_members(j, index, record, faults);
  if (!j.contains("Object")) {
    faults.add(DataError("missing: a record must name its template", "Object"), index);
    return false;
  }
  return j["Object"].is_string();
}

/// The members each template's level object writes (its SaveParameters), which are the ones it has;
/// found once per template. Empty when the object gives no usable list: members are not judged then.
class KnownParameters {
 public:
  const std::vector<std::string>& of(const engine::Object& tmpl, const ILevelObject& target) {
    auto [it, added] = known_.try_emplace(&tmpl);
    if (!added) return it->second;
    try {
      const Json saved = json::parse(target.SaveParameters());
      if (saved.is_object())
        for (const auto& [name, value] : saved.items()) it->second.push_back(name);
    } catch (const std::exception&) {
      it->second.clear();
    }
    return it->second;
  }

 private:
  std::unordered_map<const engine::Object*, std::vector<std::string>> known_;
};

/// Gives the copy's level object the record's parameters. Sound parameters are loaded in one go, as
/// the loader does; when that fails, each member is loaded on its own so that every bad one is named.
void check_parameters(ILevelObject& target, const std::string& text, const std::vector<std::string>& known,
                      std::size_t index, Faults& faults) {
  Json params;
  try {
    params = json::parse(text);
  } catch (const DataError& e) {
    faults.add(e.in_field("ParametersJSON"), index);
    return;
  }
  if (!params.is_object()) {
    faults.add(DataError("expected a JSON object of parameters", "ParametersJSON"), index);
    return;
  }
  auto unknown = [&](const std::string& name) {
    if (known.empty() || contains(known, name)) return false;
    faults.add(DataError("not a parameter of this object (its parameters: " + listed(known) + ")",
                         "ParametersJSON." + name),
               index);
    return true;
  };
  bool loaded = true;
  std::optional<DataError> whole;
  try {
    target.LoadParameters(text);
  } catch (const DataError& e) {
    loaded = false;
    whole = e.in_field("ParametersJSON");
  } catch (const std::exception&) {
    loaded = false;
  }
  // Members in the order of their names, each fault where its member stands.
  const std::size_t before = faults.out.size();
  for (const auto& [name, value] : params.items()) {
    if (unknown(name) || loaded) continue;
    try {
      target.LoadParameters(Json{{name, value}}.dump());
    } catch (const DataError& e) {
      faults.add(e.in_field("ParametersJSON"), index);
    } catch (const std::exception& e) {
      faults.add(DataError(std::string("LoadParameters failed: ") + e.what(), "ParametersJSON." + name),
                 index);
    }
  }
  // An object may keep a refused value (a stack keeps an out-of-range lock count), so that loading
  // that member again finds nothing new: the fault of the whole text then still stands.
  if (whole) {
    bool named = false;
    for (std::size_t i = before; i < faults.out.size(); ++i) named = named || faults.out[i].field() == whole->field();
    if (!named) faults.add(*whole, index);
  }
}

/// Makes a copy of the template, gives it the parameters, and destroys it.
void check_copy(engine::Object& parent, const engine::Object& tmpl, const LevelObject& record,
                std::size_t index, KnownParameters& known, Faults& faults) {
  engine::Engine& engine = *parent.engine();
  engine::log::Capture log;
  engine::Object& copy = engine.instantiate(tmpl, &parent);
  engine::Ref<engine::Object> alive(copy);
  if (ILevelObject* target = copy.get_component_in_children<ILevelObject>()) {
    if (!record.ParametersJSON.empty())
      check_parameters(*target, record.ParametersJSON, known.of(tmpl, *target), index, faults);
    if (const auto* limits = dynamic_cast<const ILevelObjectCheck*>(target)) {
      std::vector<DataError> found;
      limits->CheckParameters(found);
      for (const auto& e : found) faults.add(e.in_field("ParametersJSON"), index);
    }
  }
  for (const auto& entry : log.entries())
    if (entry.level == engine::log::Level::Error)
      faults.add(DataError("while making a copy of \"" + record.Object + "\": " + entry.text), index);
  if (alive) engine.destroy_immediate(copy);
}

}  // namespace

std::vector<DataError> CheckLevelText(engine::Object& parent, std::string_view text,
                                      const std::string& file) {
  if (!parent.engine()) throw std::logic_error("CheckLevelText: the parent is not a scene object");
  std::vector<DataError> out;
  Faults faults{file, out};
  Json root;
  try {
    root = json::parse(text);
  } catch (const DataError& e) {
    faults.add(e);
    return out;
  }
  if (!root.is_object()) {
    faults.add(DataError("expected a JSON object with \"levelObjects\""));
    return out;
  }
  auto list = root.find("levelObjects");
  if (list == root.end()) {
    faults.add(DataError("missing", "levelObjects"));
    return out;
  }
  if (!list->is_array()) {
    faults.add(DataError("expected an array of records", "levelObjects"));
    return out;
  }
  if (list->empty()) faults.add(DataError("empty: a level needs at least one object", "levelObjects"));
  engine::Engine& engine = *parent.engine();
  KnownParameters known;
  for (std::size_t i = 0; i < list->size(); ++i) {
    // The destroyed copies' memory and their tweens are let go at the end of a frame.
    if (i > 0 && i % kRecordsPerFrame == 0 && !engine.ticking()) engine.tick(0);
    LevelObject record;
    if (!read_record((*list)[i], i, record, faults)) continue;
    if (record.Object.empty()) {
      faults.add(DataError("no template given", "Object"), i);
      continue;
    }
    const engine::Object* tmpl = engine.resources().load_template(record.Object);
    if (!tmpl) {
      faults.add(DataError("unknown template \"" + record.Object + "\"", "Object"), i);
      continue;
    }
    check_copy(parent, *tmpl, record, i, known, faults);
  }
  return out;
}

}  // namespace Ravelio::Tools::LevelEditor
