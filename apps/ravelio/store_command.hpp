#pragma once
// `ravelio store show` and `ravelio store reset`: the progress and settings kept in the data folder.
//   show: the store's file, then one line per key, sorted: "Money = 150" (int), "Fire Rate = 0.5f"
//         (float). A folder with no store yet shows as empty and is not created. A corrupt store file
//         takes the store's own path (reported, kept aside, empty) and returns kExitFailure.
//   reset: removes every key and writes the empty store; kExitFailure when it cannot be written.
#include <iosfwd>

#include "ravelio/options.hpp"

namespace ravelio {

int RunStoreShow(const StoreOptions& options, std::ostream& out, std::ostream& err);
int RunStoreReset(const StoreOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ravelio
