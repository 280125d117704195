#pragma once
// Text forms of numbers and booleans, with the system's own conventions, in one place:
//   - fixed(v, n) of a double: n decimals, rounding half away from zero on the exact value the double holds
//     (format "0": 2.5 -> "3", -2.5 -> "-3", 0.5 -> "1"; 0.25 with 1 decimal -> "0.3" since 0.25 is exact,
//     2.675 with 2 decimals -> "2.67" since the double is 2.67499999...). A result that rounds to zero has
//     no minus sign: -0.04 with 1 decimal -> "0.0", -0.0 -> "0".
//   - fixed(f, n) of a float (how the game's numbers are shown, "0" and "0.0"): the float is first cut to
//     7 significant digits (half away from zero), then rounded to n decimals as above: 0.35f (held as
//     0.3499999940...) with 1 decimal -> "0.4", 2.4999999f -> "3", 14.9f -> "15", 16.7f -> "17".
//     Integers: fixed(7, 1) -> "7.0", exactly.
//   - float_text(f): a float's default text: 7 significant digits at most (rounded half away from zero),
//     no trailing zeros: 2 -> "2", 1.5 -> "1.5", 0.1f + 0.2f -> "0.3", 1234567 -> "1234567". Exponent form
//     "d.ddddddE+XX" (at least two exponent digits) when the decimal exponent after rounding is 7 or more
//     or below -4, that is |f| >= 9999999.5 or nonzero |f| < 0.0001 (roughly): 12345678 -> "1.234568E+07",
//     0.00001 -> "1E-05", 0.0001 -> "0.0001". Negative zero -> "0"; NaN -> "NaN"; "Infinity", "-Infinity".
//   - double_text(d): the same rules with 15 significant digits (exponent form from exponent 15 on).
//   - bool_text: "True" / "False"; int_text: plain decimal, "-" for negatives.
//   - format("Level {0}", 3) -> "Level 3": {N} takes argument N's text form (strings as they are, integers
//     with int_text, float with float_text, double with double_text, bool with bool_text, char as itself);
//     "{{" and "}}" are literal braces. No alignment or format specifiers.
// The decimal separator (default '.') is one setting for fixed, float_text and double_text; it stands for
// the current locale's number format. Not thread-safe: texts are made on the frame thread.
//   - parse_int / parse_float: the reading that the number forms of remote and authored texts get
//     ("100*250*500" split at '*', a slice name's "1.5"): surrounding white space (space, \t \n \v \f \r)
//     and one leading sign allowed; an int is decimal digits within 32 bits; a float is digits with at most
//     one decimal separator (at least one digit: "5.", ".5" read), then an optional exponent ("1e3",
//     "2.5E-2"), within float range (a tiny value reads as 0). Anything else gives nothing: "", "abc",
//     "1,5" (with '.'), "0x10", "1 2", "NaN", "Infinity", digit grouping, an out-of-range value.
//   - split(text, sep): the pieces between separators, empty ones kept: "1**2" -> "1", "", "2"; "" -> "".
// Not supported: digit grouping, currency, other number styles when parsing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine::text {

/// `value` with exactly `decimals` (0..100) decimals, rounded half away from zero.
std::string fixed(double value, int decimals);
/// A float with exactly `decimals` decimals, from its 7 significant digits (see above).
std::string fixed(float value, int decimals);
/// An integer with exactly `decimals` decimals ("7", "7.0").
template <class I, class = std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>>
std::string fixed(I value, int decimals) {
  return fixed(static_cast<double>(value), decimals);
}
/// A float's default text form (7 significant digits at most).
std::string float_text(float value);
/// A double's default text form (15 significant digits at most).
std::string double_text(double value);
/// "True" or "False".
std::string bool_text(bool value);
/// Plain decimal integer.
std::string int_text(long long value);

/// A 32-bit integer read from text (see above), or nothing.
std::optional<int> parse_int(std::string_view text);
/// A float read from text with the current decimal separator (see above), or nothing.
std::optional<float> parse_float(std::string_view text);
/// The same with a fixed decimal separator, whatever the current one: data that has one number form
/// everywhere (remote lists, authored names) is read with '.'.
std::optional<float> parse_float(std::string_view text, char decimal_separator);
/// The pieces of `text` between the separators, empty pieces kept.
std::vector<std::string> split(std::string_view text, char separator);

/// Sets the decimal separator used by fixed, float_text, double_text and parse_float (default '.').
void set_decimal_separator(char separator);
/// The current decimal separator.
char decimal_separator();

namespace detail {
/// Replaces the placeholders of `pattern` with `args[N]`; throws std::invalid_argument on a bad pattern.
std::string format_texts(std::string_view pattern, const std::string* args, std::size_t count);

template <class T>
std::string arg_text(const T& value) {
  if constexpr (std::is_same_v<T, bool>)
    return bool_text(value);
  else if constexpr (std::is_same_v<T, char>)
    return std::string(1, value);
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
    return int_text(value);
  else if constexpr (std::is_integral_v<T>)
    return std::to_string(static_cast<unsigned long long>(value));
  else if constexpr (std::is_same_v<T, float>)
    return float_text(value);
  else if constexpr (std::is_same_v<T, double>)
    return double_text(value);
  else if constexpr (std::is_convertible_v<const T&, std::string_view>)
    return std::string(std::string_view(value));
  else
    static_assert(!sizeof(T*), "engine::text::format: no text form for this argument type");
}
}  // namespace detail

/// `pattern` with "{0}", "{1}", ... replaced by the arguments' text forms and "{{" / "}}" by braces.
/// Throws std::invalid_argument for a placeholder without an argument or a stray brace.
template <class... Args>
std::string format(std::string_view pattern, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return detail::format_texts(pattern, nullptr, 0);
  } else {
    const std::string texts[] = {detail::arg_text(args)...};
    return detail::format_texts(pattern, texts, sizeof...(Args));
  }
}

}  // namespace engine::text
