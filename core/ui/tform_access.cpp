#include "core/ui/tform_access.h"
