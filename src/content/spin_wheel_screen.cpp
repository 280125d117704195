/*
 * Builds the spin wheel screen as a template, registers it, and copies it into a scene on request.
 * RegisterSpinWheel picks the slice names, from the data file or the built-in list, and
 * MakeSpinWheelTemplate checks them and lays out the wheel, pointer and buttons. BuildSpinWheel
 * instantiates the registered template, so registration has to come first. The SpinWheel component
 * on the root ties the parts together: it refers to the wheel, the pointer and two of the texts,
 * and receives both button presses.
 */
#include "content/spin_wheel_screen.hpp"

#include <stdexcept>

#include "content/ui_parts.hpp"
#include "platform/data_file.hpp"
#include "platform/error.hpp"
#include "platform/json_parse.hpp"
#include "platform/log.hpp"
#include "platform/physics2d.hpp"
#include "platform/ui.hpp"
#include "progression/handle.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;
using engine::Vec2;
using Tools::SpinWheel::Handle;
using Tools::SpinWheel::SpinWheel;

constexpr float kWheelSize = 800;
constexpr float kSliceRadius = 300;  // slice boxes sit at the rim...
constexpr Vec2 kSliceBox{160, 60};   // ...small enough that neighbours never touch
constexpr Vec2 kPointerBox{16, 60};

engine::Text& label(Object& parent, const char* name, Vec2 at, std::string text, float font_size = 48) {
  return AddLabel(parent, name, {500, 90}, at, std::move(text), font_size);
}
}  // namespace

std::vector<std::string> DefaultWheelSlices() { return {"x2", "x3", "x1.5", "x4", "x2", "x5", "x1.5", "x3"}; }

std::unique_ptr<Object> MakeSpinWheelTemplate(const std::vector<std::string>& slices) {
  if (slices.size() < 2) throw engine::DataError("a wheel needs at least 2 slices", "slices");
  // All names are checked before any object is made. Repeated names are accepted, and the default
  // list has them; a name without a usable multiplier is refused with its index in the field, such
  // as slices[3].
  for (std::size_t i = 0; i < slices.size(); ++i)
    if (!Handle::SliceMultiplier(slices[i]))
      throw engine::DataError("the slice name \"" + slices[i] + "\" gives no multiplier above 0")
          .in_record_named(slices[i])
          .in_field("slices[" + std::to_string(i) + "]");

  auto root = Object::make_template("Spin Wheel");
  root->add_component<engine::RectTransform>(Vec2{1080, 1920});
  auto& spin = root->add_component<SpinWheel>();

  Object& wheel = PlaceUi(*root, "Wheel", {kWheelSize, kWheelSize}, {0, 200});
  wheel.add_component<engine::Image>("wheel");
  spin.wheel = wheel.get_component<engine::RectTransform>();
  // Slice k is centred at 90° − (k + ½) × the slice angle: clockwise from the top, the first one just
  // past the pointer on the side from which the turning wheel brings it.
  const float step = 360.0f / static_cast<float>(slices.size());
  for (std::size_t k = 0; k < slices.size(); ++k) {
    // With eight slices the step is 45: slice 0 sits at 67.5 degrees, about (115, 277) from the
    // wheel's centre, and slice 1 at 22.5.
    float angle = 90.0f - (static_cast<float>(k) + 0.5f) * step;
    float radians = angle * engine::kDeg2Rad;
    Object& slice = PlaceUi(wheel, slices[k].c_str(), kSliceBox,
                            {kSliceRadius * std::cos(radians), kSliceRadius * std::sin(radians)});
    // A slice at 90 degrees would stay upright, so the turn is the angle less 90. Slice 0 of eight
    // turns by -22.5, which lays its long side along the rim.
    slice.set_local_rotation(engine::Quat::angle_axis(angle - 90.0f, engine::Vec3::forward()));
    slice.add_component<engine::BoxCollider2D>(kSliceBox);
    label(slice, "Label", {0, 0}, slices[k], 40);
  }

  // The pointer hangs on the root, not on the wheel, so turning the wheel leaves it in place. Its
  // y of 500 is the wheel's 200 plus the slice radius, which puts it on the circle the slice
  // centres travel.
  Object& pointer = PlaceUi(*root, "Handle", kPointerBox, {0, 200 + kSliceRadius});
  pointer.add_component<engine::Image>("wheel_pointer");
  pointer.add_component<engine::BoxCollider2D>(kPointerBox);
  spin.handle = &pointer.add_component<Handle>();

  spin.moneyText = &label(*root, "Bonus", {0, -330}, "+0", 64);
  Object& claim = PlaceUi(*root, "ClaimButton", {500, 130}, {0, -480});
  claim.add_component<engine::Image>("claim_button");
  claim.add_component<engine::Button>().on_click.add(spin, &SpinWheel::ButtonHandler);
  spin.infoText = &label(claim, "ClaimLabel", {0, 0}, "Claim 1x");
  Object& refuse = PlaceUi(*root, "RefuseButton", {400, 100}, {0, -640});
  refuse.add_component<engine::Button>().on_click.add(spin, &SpinWheel::RefuseOffer);
  label(refuse, "RefuseLabel", {0, 0}, "No, thanks", 40);
  return root;
}

std::vector<std::string> ReadWheelSlices(const std::filesystem::path& file) {
  try {
    const nlohmann::json j = engine::json::parse(engine::read_data_file(file));
    const auto it = j.is_object() ? j.find("slices") : j.end();
    if (it == j.end() || !it->is_array()) throw engine::DataError("expected a list of slice names", "slices");
    std::vector<std::string> slices;
    for (std::size_t i = 0; i < it->size(); ++i) {
      if (!(*it)[i].is_string())
        throw engine::DataError("expected a slice name, got " + (*it)[i].dump(), "slices[" + std::to_string(i) + "]");
      slices.push_back((*it)[i].get<std::string>());
    }
    return slices;
  } catch (const engine::DataError& e) {
    throw e.in_file(file.string());
  }
}

void RegisterSpinWheel(engine::Resources& resources) {
  const std::filesystem::path file = resources.assets_dir() / kWheelSlicesFile;
  std::error_code ec;
  // With an error code, exists returns false instead of throwing, so a file whose state cannot be
  // read is treated as absent.
  if (std::filesystem::exists(file, ec)) {
    try {
      // The template is finished before add_template runs, so a bad file registers nothing and
      // control falls through to the defaults.
      resources.add_template(kSpinWheelTemplate, MakeSpinWheelTemplate(ReadWheelSlices(file)));
      return;
    } catch (const engine::DataError& e) {
      // Errors from MakeSpinWheelTemplate know the slice but not the file, so the file is added
      // here.
      engine::log::error(std::string(e.in_file(file.string()).what()) + " (the built-in wheel is used)");
    }
  }
  resources.add_template(kSpinWheelTemplate, MakeSpinWheelTemplate(DefaultWheelSlices()));
}

SpinWheel& BuildSpinWheel(Object& parent) {
  engine::Engine* e = parent.engine();
  if (!e) throw std::invalid_argument("BuildSpinWheel: the parent must be a scene object");
  const Object* screen = e->resources().load_template(kSpinWheelTemplate);
  if (!screen) throw std::logic_error("BuildSpinWheel: RegisterSpinWheel was not called");
  Object& copy = e->instantiate(*screen, &parent);
  copy.set_name("Spin Wheel");
  return *copy.get_component<SpinWheel>();
}

}  // namespace Ravelio::Content
