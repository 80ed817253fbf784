# Writes a C++ source holding the bytes of the two icon files.
# Called as: cmake -DICON16=... -DICON32=... -DOUTPUT=... -P EmbedIcons.cmake
function(embed name file out_var)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out_var} "const unsigned char ${name}[] = {${bytes}};\nconst size_t ${name}Size = ${size};\n" PARENT_SCOPE)
endfunction()
embed(kAppIcon16 "${ICON16}" part16)
embed(kAppIcon32 "${ICON32}" part32)
file(WRITE "${OUTPUT}" "// Generated from app/icons/ at build time.\n#include \"app/AppIcons.h\"\n\n${part16}${part32}")
