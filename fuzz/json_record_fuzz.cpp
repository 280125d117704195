// JSON records into parameter structs: reading any text either fails with a DataError or gives a
// record whose written text reads back to the same text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "level/level_data.hpp"
#include "platform/json_math.hpp"
#include "platform/json_record.hpp"

namespace {

enum class Kind : int { A = 0, B = 1 };

struct Inner {
  float x = 0;
  std::vector<int> list;
  ENGINE_JSON_FIELDS(Inner, x, list)
};

// Every field kind a parameter record may have.
struct Every {
  bool flag = false;
  std::int8_t small = 0;
  std::uint16_t count = 0;
  int level = 0;
  std::uint64_t big = 0;
  float rate = 0;
  double exact = 0;
  Kind kind = Kind::A;
  std::string name;
  std::vector<float> values;
  std::array<int, 3> triple{};
  engine::Vec3 position = engine::Vec3::zero();
  engine::Quat rotation = engine::Quat::identity();
  engine::Color color{};
  Inner inner;
  std::vector<Inner> inners;
  ENGINE_JSON_FIELDS(Every, flag, small, count, level, big, rate, exact, kind, name, values, triple, position,
                     rotation, color, inner, inners)
};

template <class R>
void round_trip(std::string_view text) {
  R record;
  try {
    engine::json::read(record, text);
  } catch (const engine::DataError&) {
    // Good members were applied; the record must still write and read back.
  }
  const std::string written = engine::json::write(record);
  R back;
  try {
    engine::json::read(back, written);
  } catch (const engine::DataError& e) {
    fuzz::fail(std::string("the writer's own text does not read: ") + e.what());
  }
  if (engine::json::write(back) != written) fuzz::fail("a record does not read back to the same text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  round_trip<Every>(text);
  round_trip<Ravelio::Tools::LevelEditor::TransformInfo>(text);
  auto level = Ravelio::Tools::LevelEditor::read_level_data(text, "fuzz.json");
  const std::string written = Ravelio::Tools::LevelEditor::write_level_data(*level);
  auto back = Ravelio::Tools::LevelEditor::read_level_data(written);
  if (back->error || Ravelio::Tools::LevelEditor::write_level_data(*back) != written)
    fuzz::fail("a level file does not read back to the same text");
  return 0;
}
