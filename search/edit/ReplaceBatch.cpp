#include "search/edit/ReplaceBatch.h"
