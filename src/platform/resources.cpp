/*
 * Serves templates from a path map and data assets from a cache for each kind. Template calls
 * first run the deferred makers whose folder touches the request, then read the map. Asset loads
 * try the cache before the kind's loader and its file, while listings merge cached paths with a
 * walk of the assets folder.
 */
#include "platform/resources.hpp"

#include <algorithm>
#include <set>

#include "platform/log.hpp"
#include "platform/object.hpp"

namespace engine {

Resources::Resources(std::filesystem::path assets_dir) : assets_dir_(std::move(assets_dir)) {}
// Defined here because destroying the templates needs the complete Object type, which the header
// only forward declares.
Resources::~Resources() = default;

std::string Resources::leaf(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The match is strict and stops at element borders: "Levels/A" is under "Levels", but "Levels"
// itself and "LevelsX/A" are not.
bool Resources::under(std::string_view path, std::string_view folder) {
  if (folder.empty()) return true;
  if (folder.back() == '/') folder.remove_suffix(1);
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

Object& Resources::add_template(std::string path, std::unique_ptr<Object> root) {
  // Makers covering this path run before the store, so a later look-up cannot run one that
  // replaces this template.
  if (!deferred_.empty()) make_deferred([&](std::string_view folder) { return under(path, folder); });
  Object& ref = *root;
  templates_[std::move(path)] = std::move(root);
  return ref;
}

Object* Resources::load_template(std::string_view path) const {
  if (!deferred_.empty()) make_deferred([&](std::string_view folder) { return under(path, folder); });
  auto it = templates_.find(path);
  return it == templates_.end() ? nullptr : it->second.get();
}

std::vector<Object*> Resources::load_all_templates(std::string_view folder) const {
  std::vector<Object*> out;
  // template_paths has already run the makers and returns keys of the map, so find cannot miss.
  for (const std::string& path : template_paths(folder)) out.push_back(templates_.find(path)->second.get());
  return out;
}

std::vector<std::string> Resources::template_paths(std::string_view folder) const {
  // A deferred folder inside the one listed, the same one, or one holding it.
  if (!deferred_.empty())
    make_deferred([&](std::string_view deferred) {
      // Listing "Levels" selects a deferred "Levels/Ice" by the first test; the added slash lets a
      // deferred "Levels" match too. Listing "Levels/Ice" selects a deferred "Levels" by the
      // second.
      return under(std::string(deferred) + "/", folder) || under(folder, deferred);
    });
  std::vector<std::string> out;
  for (auto& [path, root] : templates_)
    if (under(path, folder)) out.push_back(path);
  return out;
}

void Resources::defer_templates(std::string folder, std::function<void(Resources&)> make) {
  deferred_.push_back({std::move(folder), std::move(make)});
}

void Resources::make_deferred(const std::function<bool(std::string_view folder)>& wanted) const {
  for (std::size_t i = 0; i < deferred_.size();) {
    if (!wanted(deferred_[i].folder)) {
      ++i;
      continue;
    }
    // Taken out before the call, since the maker's own add_template comes back here and would
    // otherwise start it again.
    auto make = std::move(deferred_[i].make);
    deferred_.erase(deferred_.begin() + static_cast<std::ptrdiff_t>(i));
    // Resources are only ever const through the accessors above: the object itself is not.
    make(const_cast<Resources&>(*this));
    i = 0;  // the maker may have looked up (and so made) others
  }
}

std::filesystem::path Resources::file(std::string_view path, std::string_view extension) const {
  return assets_dir_ / (std::string(path) + std::string(extension));
}

// Null results are not cached, so a file that appears later is found by the next call.
std::shared_ptr<Asset> Resources::load_any(std::type_index kind, std::string_view path) {
  auto& cache = assets_[kind];
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  auto loader = loaders_.find(kind);
  if (loader == loaders_.end() || assets_dir_.empty()) return nullptr;
  auto file_path = file(path, loader->second.extension);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_path, ec)) return nullptr;
  auto asset = loader->second.load(file_path);
  if (!asset) return nullptr;
  asset->name = leaf(path);
  cache.emplace(std::string(path), asset);
  return asset;
}

std::vector<std::string> Resources::list(std::type_index kind, std::string_view folder) const {
  // The set sorts the paths and drops duplicates, as a loaded file is both cached and on disk.
  std::set<std::string> paths;
  if (auto a = assets_.find(kind); a != assets_.end())
    for (auto& [path, asset] : a->second)
      if (under(path, folder)) paths.insert(path);
  auto loader = loaders_.find(kind);
  if (loader != loaders_.end() && !assets_dir_.empty()) {
    std::error_code ec;
    auto base = assets_dir_ / std::string(folder);
    if (std::filesystem::is_directory(base, ec)) {
      for (auto it = std::filesystem::recursive_directory_iterator(base, ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // A separate code lets an entry that cannot be examined be skipped without ending the
        // walk.
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec) || it->path().extension() != loader->second.extension) continue;
        auto rel = it->path().lexically_relative(assets_dir_).generic_string();
        // With extension ".json", "Levels/Level 3.json" becomes "Levels/Level 3", the form
        // load_any takes.
        rel.resize(rel.size() - loader->second.extension.size());
        paths.insert(rel);
      }
      // An unreadable folder would otherwise look empty: the level count would silently be 0.
      if (ec) log::error("resources: cannot list " + base.string() + ": " + ec.message());
    }
  }
  return {paths.begin(), paths.end()};
}

}  // namespace engine
