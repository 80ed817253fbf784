#include "search/edit/Replacement.h"
