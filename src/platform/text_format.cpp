/*
 * Turns numbers into text and text into numbers without depending on the C locale. On the way out,
 * a finite floating-point value is expanded to its exact decimal digits, rounded as a digit
 * string, and then laid out with a fixed number of decimals or in the general form. On the way in,
 * text is trimmed and scanned by hand, and floats are rewritten as a JSON number for the JSON
 * parser to read. Splitting and placeholder replacement work on plain strings. The decimal
 * separator is shared state, read at each call, so setting it affects later calls only.
 */
#include "platform/text_format.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/assert.hpp"
#include "platform/json_parse.hpp"

namespace engine::text {
namespace {

char g_decimal_separator = '.';

// The exact decimal expansion of a finite double: its digits (integer part, then fraction) and how
// many of them belong to the integer part. A double is M * 2^(e-53) with M a 53-bit integer, so it has
// at most 53 - e fractional digits, and printf with that precision writes them all without rounding.
struct Exact {
  bool negative = false;
  std::string digits;
  // For 12.5 the digits start "125" and this is 2. The point itself is not stored, so a carry that
  // lengthens the digits must also raise this count.
  std::size_t int_digits = 0;
};

Exact exact_decimal(double value) {
  Exact exact;
  exact.negative = std::signbit(value);
  double magnitude = std::fabs(value);
  int exponent = 0;
  // frexp gives magnitude = m * 2^exponent with m in [0.5, 1). For 2.5 the exponent is 2, so 51
  // decimals are printed; the surplus zeros do no harm.
  std::frexp(magnitude, &exponent);
  int precision = magnitude == 0 ? 0 : std::max(0, 53 - exponent);
  // The largest double has 309 integer digits, so 320 extra characters leave room for them, the
  // point and the terminator.
  std::string text(static_cast<std::size_t>(precision) + 320, '\0');
  int length = std::snprintf(text.data(), text.size(), "%.*f", precision, magnitude);
  text.resize(static_cast<std::size_t>(length));
  // Whatever the C locale writes for the point, everything else is digits.
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      exact.digits += c;
    } else {
      // A point of several bytes sets this repeatedly to the same value, as no digit comes between
      // its bytes.
      exact.int_digits = exact.digits.size();
    }
  }
  // With no decimals printf writes no point, so the loop never set the count. This is the case for
  // zero and for magnitudes from 2^52 up.
  if (precision == 0) exact.int_digits = exact.digits.size();
  return exact;
}

// Keeps the first `keep` digits, rounding half away from zero on the digit after them. Returns true
// when a carry made the kept digits one longer ("999" -> "1000").
bool round_digits(std::string& digits, std::size_t keep) {
  // One digit decides because the digits are exact: a tie is a 5 followed by zeros, and it goes up
  // like anything above it.
  bool up = keep < digits.size() && digits[keep] >= '5';
  // Also pads with zeros when `keep` is beyond the end; `up` is false then.
  digits.resize(keep, '0');
  if (!up) return false;
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

std::string non_finite_text(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

// The default text form with at most `significant` significant digits (see the header).
std::string general_text(double value, int significant) {
  if (!std::isfinite(value)) return non_finite_text(value);
  // Zero has no leading nonzero digit for the search below to find. Returning here also drops the
  // sign of -0.0.
  if (value == 0) return "0";
  Exact exact = exact_decimal(value);
  std::size_t first = exact.digits.find_first_not_of('0');
  // Power of ten of the first nonzero digit: 1234.5 gives 4 - 1 - 0 = 3, and 0.00123 (digits
  // "000123...") gives 1 - 1 - 3 = -3.
  int exponent = static_cast<int>(exact.int_digits) - 1 - static_cast<int>(first);
  std::string digits = exact.digits.substr(first);
  // A carry adds a digit, so the exponent rises and the surplus last zero goes. 0.9999999999999999
  // at 15 digits becomes "1" with exponent 0. The choice of form below needs this rounded
  // exponent.
  if (round_digits(digits, static_cast<std::size_t>(significant))) {
    ++exponent;
    digits.pop_back();
  }
  digits.erase(digits.find_last_not_of('0') + 1);

  std::string text = exact.negative ? "-" : "";
  if (exponent >= significant || exponent < -4) {
    text += digits[0];
    if (digits.size() > 1) text += g_decimal_separator + digits.substr(1);
    char exponent_text[16];
    std::snprintf(exponent_text, sizeof exponent_text, "E%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return text + exponent_text;
  }
  if (exponent < 0) {
    return text + '0' + g_decimal_separator + std::string(static_cast<std::size_t>(-exponent - 1), '0') +
           digits;
  }
  auto int_length = static_cast<std::size_t>(exponent) + 1;
  // Puts back zeros stripped above or never kept: 1200 has digits "12" and exponent 3, so two
  // zeros are added.
  if (digits.size() <= int_length) return text + digits + std::string(int_length - digits.size(), '0');
  return text + digits.substr(0, int_length) + g_decimal_separator + digits.substr(int_length);
}

// `exact` with `decimals` decimals, rounded half away from zero on its digits.
std::string fixed_text(Exact exact, int decimals) {
  auto keep = exact.int_digits + static_cast<std::size_t>(decimals);
  // The carry belongs to the integer part: 9.96 with one decimal goes from "99" to "100", read as
  // "10.0".
  if (round_digits(exact.digits, keep)) ++exact.int_digits;

  // Tested after rounding, so a small negative value that rounds to zero loses its minus sign.
  bool zero = exact.digits.find_first_not_of('0') == std::string::npos;
  std::string text = exact.negative && !zero ? "-" : "";
  text.append(exact.digits, 0, exact.int_digits);
  if (decimals > 0) {
    text += g_decimal_separator;
    text.append(exact.digits, exact.int_digits, std::string::npos);
  }
  return text;
}

}  // namespace

std::string fixed(double value, int decimals) {
  ENGINE_ASSERT(decimals >= 0 && decimals <= 100, "fixed: decimals must be 0..100");
  if (!std::isfinite(value)) return non_finite_text(value);
  return fixed_text(exact_decimal(value), decimals);
}

std::string fixed(float value, int decimals) {
  ENGINE_ASSERT(decimals >= 0 && decimals <= 100, "fixed: decimals must be 0..100");
  if (!std::isfinite(value)) return non_finite_text(value);
  // A float is first cut to its 7 significant digits, then rounded to the decimals asked for.
  Exact exact = exact_decimal(value);
  std::size_t first = exact.digits.find_first_not_of('0');
  // Leading zeros are not significant, so the cut counts from `first`. 0.35f has digits
  // "03499999940...", becomes "03500000", and one decimal then gives "0.4". For large floats the
  // cut may fall inside the integer part; fixed_text pads it again, so 123456792 shows as
  // "123456800".
  if (first != std::string::npos && round_digits(exact.digits, first + 7)) ++exact.int_digits;
  return fixed_text(std::move(exact), decimals);
}

std::string float_text(float value) { return general_text(value, 7); }

std::string double_text(double value) { return general_text(value, 15); }

std::string bool_text(bool value) { return value ? "True" : "False"; }

std::string int_text(long long value) { return std::to_string(value); }

namespace {
bool white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The result is a view into the caller's characters; text of white space only gives an empty view.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && white(s.front())) s.remove_prefix(1);
  while (!s.empty() && white(s.back())) s.remove_suffix(1);
  return s;
}
}  // namespace

std::optional<int> parse_int(std::string_view text) {
  std::string_view s = trimmed(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long long v = 0;
  for (char c : s) {
    if (!digit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
    // Checking after each digit keeps `v` from overflowing. 2147483648 passes here because it is
    // valid with a minus sign; the check after negation refuses it when positive.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<float> parse_float(std::string_view text) { return parse_float(text, g_decimal_separator); }

std::optional<float> parse_float(std::string_view text, char separator) {
  std::string_view s = trimmed(text);
  // Checked here and rewritten as a JSON number, whose reading does not depend on the C locale.
  // The sign is applied after reading: "-0" read as a JSON number is the integer 0, which has none.
  std::string number;
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  std::string whole, fraction;
  while (i < s.size() && digit(s[i])) whole += s[i++];
  if (i < s.size() && s[i] == separator) {
    ++i;
    while (i < s.size() && digit(s[i])) fraction += s[i++];
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // JSON allows no leading zeros: "007" becomes "7". When there is no other digit,
  // find_first_not_of gives npos, min turns that into the full length, and the emptied part is
  // written as "0".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  number += whole.empty() ? "0" : whole;
  // JSON needs a digit after the point, so "5." is passed on as "5".
  if (!fraction.empty()) number += "." + fraction;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    number += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    std::size_t exponent_digits = 0;
    while (i < s.size() && digit(s[i])) number += s[i++], ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  // Whatever the scan did not consume, such as a second number or a unit, makes the whole text
  // invalid.
  if (i != s.size()) return std::nullopt;
  std::string error;
  const std::optional<nlohmann::json> j = json::try_parse(number, error);
  if (!j || !j->is_number()) return std::nullopt;
  const double value = negative ? -j->get<double>() : j->get<double>();
  // The range is checked on the double because converting one beyond float range is undefined.
  if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) return std::nullopt;
  return static_cast<float>(value);
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t begin = 0;
  for (;;) {
    // After a trailing separator `begin` equals the text's size; the search then finds nothing and
    // an empty last piece is added, so "1*" gives "1" and "".
    std::size_t end = text.find(separator, begin);
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(begin));
      return pieces;
    }
    pieces.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
}

void set_decimal_separator(char separator) { g_decimal_separator = separator; }

char decimal_separator() { return g_decimal_separator; }

namespace detail {

std::string format_texts(std::string_view pattern, const std::string* args, std::size_t count) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '}') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
        text += '}';
        ++i;
        continue;
      }
      throw std::invalid_argument("format: a lone '}' in \"" + std::string(pattern) + "\"");
    }
    if (c != '{') {
      text += c;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
      text += '{';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t index = 0;
    // At most nine digits are read, so the index cannot overflow; a tenth is refused below as a
    // bad placeholder.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && j - i <= 9) {
      index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
      ++j;
    }
    // Refuses "{}", an unclosed "{0" and anything but digits between the braces, such as "{0:x}".
    if (j == i + 1 || j >= pattern.size() || pattern[j] != '}') {
      throw std::invalid_argument("format: a bad placeholder in \"" + std::string(pattern) + "\"");
    }
    if (index >= count) {
      throw std::invalid_argument("format: placeholder {" + std::to_string(index) +
                                  "} has no argument in \"" + std::string(pattern) + "\"");
    }
    // Inserted text is not scanned again, so braces inside an argument stay as they are.
    text += args[index];
    // Now at the closing brace; the loop's increment steps past it.
    i = j;
  }
  return text;
}

}  // namespace detail
}  // namespace engine::text
