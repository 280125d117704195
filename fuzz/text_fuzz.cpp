// Number and text parsing: the readers of remote and authored texts, the splitter, and the text forms
// of numbers, with both decimal separators.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_support.hpp"
#include "platform/text_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace text = engine::text;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The separator outlasts the call that sets it, so it is set before parsing in each pass and put
  // back to '.' for the format call further down.
  for (char separator : {'.', ','}) {
    text::set_decimal_separator(separator);
    if (auto i = text::parse_int(input)) {
      if (text::parse_int(text::int_text(*i)) != i) fuzz::fail("an int does not read back from its text");
      (void)text::fixed(*i, 2);
    }
    if (auto f = text::parse_float(input)) {
      if (!std::isfinite(*f)) fuzz::fail("parse_float gave a non-finite value");
      const std::string shown = text::float_text(*f);
      // The shown text only has to read as a float again; equality with the first value is not
      // asked for, unlike the int above.
      if (!text::parse_float(shown)) fuzz::fail("a float's text does not read as a float: " + shown);
      (void)text::fixed(*f, static_cast<int>(size % 8));
      (void)text::double_text(static_cast<double>(*f));
    }
  }
  text::set_decimal_separator('.');
  std::string joined;
  const auto pieces = text::split(input, '*');
  // Joining n pieces puts back n - 1 separators, so empty pieces must survive the split: "a**b"
  // has to give "a", "" and "b".
  for (std::size_t i = 0; i < pieces.size(); ++i) joined += (i ? "*" : "") + pieces[i];
  if (joined != input) fuzz::fail("split pieces do not join back to the text");
  try {
    (void)text::format(input, 1, 2.5f, "x", true);
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
