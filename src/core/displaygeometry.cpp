#include "displaygeometry.h"
