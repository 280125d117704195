#pragma once
// engine::DataError: the exception for bad data (a level file, a designer table, a parameter record).
// It carries a message and optional context: the file, the record (an index or a name) and the field
// (a dotted path such as "levelObjects[3].RootTransfrom.LocalScale"). what() is one readable line:
//   assets/Levels/Level 3.json: record 4: field "RootTransfrom.LocalScale": expected an array of 3 numbers
// Context is added while the error travels up: a reader throws with the field, a loader catches it and
// rethrows it with the file and the record, e.g.
//   try { json::read(record, text); } catch (const DataError& e) { throw e.in_file(path).in_record(i); }
// The error is immutable: each in_...() returns a new error. Programmer errors use ENGINE_ASSERT instead.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class DataError : public std::runtime_error {
 public:
  /// An error with a message and, optionally, the field it concerns (a dotted path, may be empty).
  explicit DataError(std::string message, std::string field = {})
      : DataError(std::move(message), {}, {}, false, std::move(field)) {}

  /// The message alone, without the context ("expected an array of 3 numbers").
  [[nodiscard]] const std::string& message() const noexcept { return message_; }
  /// The file, empty when unknown.
  [[nodiscard]] const std::string& file() const noexcept { return file_; }
  /// The record as text: its index ("4") or its name ("Gate"); empty when unknown.
  [[nodiscard]] const std::string& record() const noexcept { return record_; }
  /// The field path, empty when unknown ("RootTransfrom.LocalScale", "levelObjects[3]").
  [[nodiscard]] const std::string& field() const noexcept { return field_; }

  /// The same error in `file`; a file already set is kept (the innermost context is the precise one).
  [[nodiscard]] DataError in_file(std::string file) const {
    return file_.empty() ? DataError(message_, std::move(file), record_, record_named_, field_) : *this;
  }
  /// The same error in the record at `index` (0-based); a record already set is kept.
  [[nodiscard]] DataError in_record(std::size_t index) const {
    return record_.empty() ? DataError(message_, file_, std::to_string(index), false, field_) : *this;
  }
  /// The same error in the record called `name`; a record already set is kept.
  [[nodiscard]] DataError in_record_named(std::string name) const {
    return record_.empty() ? DataError(message_, file_, std::move(name), true, field_) : *this;
  }
  /// The same error one level up: `parent` is put before the field path ("a" + "b[2]" -> "a.b[2]").
  [[nodiscard]] DataError in_field(std::string_view parent) const {
    std::string path(parent);
    if (!field_.empty()) {
      if (field_.front() != '[') path += '.';
      path += field_;
    }
    return DataError(message_, file_, record_, record_named_, std::move(path));
  }
  /// The same error inside the array element `index` ("x" -> "[2].x", "" -> "[2]").
  [[nodiscard]] DataError in_index(std::size_t index) const {
    return in_field("[" + std::to_string(index) + "]");
  }

 private:
  DataError(std::string message, std::string file, std::string record, bool record_named, std::string field)
      : std::runtime_error(compose(message, file, record, record_named, field)),
        message_(std::move(message)),
        file_(std::move(file)),
        record_(std::move(record)),
        field_(std::move(field)),
        record_named_(record_named) {}

  static std::string compose(const std::string& message, const std::string& file, const std::string& record,
                             bool record_named, const std::string& field) {
    std::string text;
    if (!file.empty()) text += file + ": ";
    if (!record.empty()) text += record_named ? "record \"" + record + "\": " : "record " + record + ": ";
    if (!field.empty()) text += "field \"" + field + "\": ";
    return text + message;
  }

  std::string message_;
  std::string file_;
  std::string record_;
  std::string field_;
  bool record_named_ = false;
};

}  // namespace engine
