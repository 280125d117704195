// The store file read back: any bytes in store.json start the store (kept aside when corrupt), and
// whatever the store then writes reads back to the same file.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const fs::path dir = fuzz::scratch() / "store";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fuzz::write_file(dir / "store.json", {reinterpret_cast<const char*>(data), size});
  engine::log::Capture log;
  std::string first;
  {
    engine::KeyValueStore store(dir);
    const bool kept_aside = fs::exists(dir / "store.json.corrupt-1");
    if (kept_aside != !log.entries().empty())
      fuzz::fail("a corrupt file must be reported once and kept aside");
    (void)store.get_int("Money", 0);
    (void)store.get_float("Fire Rate", 1);
    store.set_int("fuzz", 1);
    store.delete_key("fuzz");
    store.flush();
    if (store.dirty()) fuzz::fail("the write failed");
    first = fuzz::read_file(dir / "store.json");
  }
  {
    engine::KeyValueStore again(dir);
    if (fs::exists(dir / "store.json.corrupt-2") ||
        fs::exists(dir / "store.json.corrupt-1") != !log.entries().empty())
      fuzz::fail("the store could not read its own file");
    again.set_int("fuzz", 1);
    again.delete_key("fuzz");
    again.flush();
  }
  if (fuzz::read_file(dir / "store.json") != first) fuzz::fail("the file changed on a second write");
  return 0;
}
