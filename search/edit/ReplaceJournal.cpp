#include "search/edit/ReplaceJournal.h"
