#pragma once
// Resource loading by path: templates registered under paths such as "Levels/Level 3", data assets
// (any class derived from Asset) registered or loaded from files under the assets folder, and
// listing all resources of a kind under a folder. Paths use '/' and have no extension.
//
// File-backed assets: a loader registered for a kind turns "<assets_dir>/<path><extension>" into
// an asset on first use; the result is cached. Loaders report bad files by throwing DataError.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Object;

/// Base of data assets (level data, tables, ...).
class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;  ///< the last element of its path
};

class Resources {
 public:
  explicit Resources(std::filesystem::path assets_dir = {});
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  [[nodiscard]] const std::filesystem::path& assets_dir() const { return assets_dir_; }
  void set_assets_dir(std::filesystem::path dir) { assets_dir_ = std::move(dir); }

  // --- templates --------------------------------------------------------------------------
  /// Takes ownership of a template tree (see Object::make_template) under `path`; replaces any.
  Object& add_template(std::string path, std::unique_ptr<Object> root);
  /// The template at `path`, or null.
  [[nodiscard]] Object* load_template(std::string_view path) const;
  /// Every template whose path lies under `folder` ("" for all), in path order.
  [[nodiscard]] std::vector<Object*> load_all_templates(std::string_view folder) const;
  /// The paths of those templates, in the same order.
  [[nodiscard]] std::vector<std::string> template_paths(std::string_view folder) const;
  /// Templates under `folder` that `make` registers (with add_template) when first needed: the
  /// first look-up, listing or addition of a template there, or a listing of a folder that holds
  /// it, runs `make` once, before it answers. A start then pays only for the templates it uses.
  void defer_templates(std::string folder, std::function<void(Resources&)> make);

  // --- data assets ------------------------------------------------------------------------
  /// Registers an in-memory asset of kind T under `path`.
  template <class T>
  void add_asset(std::string path, std::shared_ptr<T> asset) {
    asset->name = leaf(path);
    assets_[typeid(T)][std::move(path)] = std::move(asset);
  }
  /// Registers how assets of kind T are read from files ending in `extension` (e.g. ".json").
  template <class T>
  void set_loader(std::string extension, std::function<std::shared_ptr<T>(const std::filesystem::path&)> load) {
    loaders_[typeid(T)] = {std::move(extension), [load](const std::filesystem::path& p) -> std::shared_ptr<Asset> {
                             return load(p);
                           }};
  }
  /// The asset of kind T at `path`: registered, or read by T's loader (cached); null when absent.
  /// A file that exists but cannot be read throws the loader's DataError.
  template <class T>
  std::shared_ptr<T> load(std::string_view path) {
    return std::static_pointer_cast<T>(load_any(typeid(T), path));
  }
  /// Every asset of kind T under `folder` ("" for all): registered ones and files, in path order.
  template <class T>
  std::vector<std::shared_ptr<T>> load_all(std::string_view folder) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& p : list(typeid(T), folder)) out.push_back(load<T>(p));
    return out;
  }
  /// Paths of every asset of kind T under `folder`, in path order.
  template <class T>
  [[nodiscard]] std::vector<std::string> list(std::string_view folder) const { return list(typeid(T), folder); }

  /// The file for `path` + `extension` under the assets folder (not checked for existence).
  [[nodiscard]] std::filesystem::path file(std::string_view path, std::string_view extension) const;

  static std::string leaf(std::string_view path);
  static bool under(std::string_view path, std::string_view folder);

 private:
  struct Loader {
    std::string extension;
    std::function<std::shared_ptr<Asset>(const std::filesystem::path&)> load;
  };
  std::shared_ptr<Asset> load_any(std::type_index kind, std::string_view path);
  [[nodiscard]] std::vector<std::string> list(std::type_index kind, std::string_view folder) const;

  std::filesystem::path assets_dir_;
  /// Runs the deferred makers whose templates `wanted` selects; a maker is taken out before it runs.
  void make_deferred(const std::function<bool(std::string_view folder)>& wanted) const;

  std::map<std::string, std::unique_ptr<Object>, std::less<>> templates_;
  struct Deferred {
    std::string folder;
    std::function<void(Resources&)> make;
  };
  // Looking a template up is const to callers; making a deferred folder's templates is not.
  mutable std::vector<Deferred> deferred_;
  std::map<std::type_index, std::map<std::string, std::shared_ptr<Asset>, std::less<>>> assets_;
  std::map<std::type_index, Loader> loaders_;
};

}  // namespace engine
