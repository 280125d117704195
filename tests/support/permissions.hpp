#pragma once
// Test helper: file permissions that hold for root too. As root the process reads and writes past
// permission bits (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH); while a PermissionsApply lives those two
// leave the effective capability set, so an unreadable or unwritable folder is one, and they come
// back when it ends. For other users it changes nothing.
namespace testing_support {

class PermissionsApply {
 public:
  PermissionsApply();
  ~PermissionsApply();
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;

 private:
  bool dropped_ = false;
};

}  // namespace testing_support
