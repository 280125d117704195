/*
 * Takes the two override bits out of the calling thread's effective capabilities on construction
 * and puts them back on destruction, each time reading the current sets, changing them and writing
 * them whole.
 */
#include "support/permissions.hpp"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {
namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

struct Caps {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

Caps current() {
  Caps c;
  if (::syscall(SYS_capget, &c.header, c.data) != 0) throw std::runtime_error("capget failed");
  return c;
}

void set(Caps& c) {
  if (::syscall(SYS_capset, &c.header, c.data) != 0) throw std::runtime_error("capset failed");
}

}  // namespace

PermissionsApply::PermissionsApply() {
  Caps c = current();
  if ((c.data[0].effective & kOverrides) == 0) return;
  // The permitted set is left alone, because only permitted bits can be made effective again
  // later.
  c.data[0].effective &= ~kOverrides;
  set(c);
  dropped_ = true;
}

PermissionsApply::~PermissionsApply() {
  if (!dropped_) return;
  Caps c = current();
  c.data[0].effective |= kOverrides & c.data[0].permitted;
  // A destructor that lets an exception out ends the program.
  try {
    set(c);
  } catch (...) {
  }
}

}  // namespace testing_support
