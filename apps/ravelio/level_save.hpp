#pragma once
// `ravelio level save TEMPLATE FILE`: copies the level template registered under TEMPLATE (for example
// "LevelTemplates/Level 0", read from <assets>/LevelTemplates/Level 0.json) into a scene and writes its
// objects with the level saving tool as the level file FILE, which the level loader turns into the
// same objects with the same parameters. Prints "<FILE>: <n> objects from <TEMPLATE>".
// An unknown template or a level that cannot be written is reported on `err` with kExitUsage (the
// template, bad data) or kExitFailure (the file); an old FILE stays as it was. FILE is replaced only
// when it is a regular file: a symbolic link, a FIFO, a device or a folder under its name is refused
// with kExitUsage, naming it, and left as it is (see engine::write_data_file).
#include <iosfwd>

#include "ravelio/options.hpp"

namespace ravelio {

int RunLevelSave(const LevelSaveOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ravelio
