#include "internal/platform/linux/manager/manager.h"
