#pragma once
// The program's icons (PNG data, 16 and 32 pixels), built in from app/icons/.

#include <cstddef>

extern const unsigned char kAppIcon16[];
extern const size_t kAppIcon16Size;
extern const unsigned char kAppIcon32[];
extern const size_t kAppIcon32Size;
