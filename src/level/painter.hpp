#pragma once
// Records of the level designers' painting tool. The game never reads them; they are kept so that
// templates and the tool's settings carry them. Plain data: no behaviour, no file form yet.
#include <map>
#include <string>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/resources.hpp"

namespace Ravelio::Tools::LevelEditor {

/// On a template: how the painting tool places it.
class LevelObjectAttributes : public engine::Component {
  ENGINE_COMPONENT(LevelObjectAttributes)
 public:
  LevelObjectAttributes() = default;
  LevelObjectAttributes(const LevelObjectAttributes&) = default;

  bool selectable = false;  ///< the tool offers the template
  engine::Vec2 Tile;        ///< footprint on the painting grid, in world units (x, z)
  float Height = 0;         ///< height of the template, in world units
};

/// The painting tool's settings asset.
class TemplatePainterSetting : public engine::Asset {
 public:
  std::map<std::string, std::string> Folders;  ///< label -> resource folder; empty at creation
  std::string templateFolder;                  ///< the resource folder of the templates
};

}  // namespace Ravelio::Tools::LevelEditor
