#pragma once
// Text forms of numbers and booleans, with the system's own conventions, in one place:
//   - fixed(v, n): n decimals, rounding half away from zero on the exact value the double holds
//     (format "0": 2.5 -> "3", -2.5 -> "-3", 0.5 -> "1"; 0.25 with 1 decimal -> "0.3" since 0.25 is exact,
//     2.675 with 2 decimals -> "2.67" since the double is 2.67499999...). A result that rounds to zero has
//     no minus sign: -0.04 with 1 decimal -> "0.0", -0.0 -> "0".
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
// Not supported: digit grouping, currency, parsing text back into numbers.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine::text {

/// `value` with exactly `decimals` (0..100) decimals, rounded half away from zero.
std::string fixed(double value, int decimals);
/// A float's default text form (7 significant digits at most).
std::string float_text(float value);
/// A double's default text form (15 significant digits at most).
std::string double_text(double value);
/// "True" or "False".
std::string bool_text(bool value);
/// Plain decimal integer.
std::string int_text(long long value);

/// Sets the decimal separator used by fixed, float_text and double_text (default '.').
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
