#include "guides/CustomSlots.h"
