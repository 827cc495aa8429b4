// The configuration protocol's table lives with the driver that serves it.
#include <driver/NvmDimmConfig.h>
