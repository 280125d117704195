#include "platform/navigation.hpp"

// The agent is state only; this file keeps one source per facility.
