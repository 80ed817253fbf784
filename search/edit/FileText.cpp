#include "search/edit/FileText.h"
