# Turns the two font files into a C++ source with their bytes (cmake -P, run at build time).
# Inputs: REGULAR, BOLD (font files), OUT (the source to write).
function(embed_array file symbol out_var)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out_var} "alignas(16) const unsigned char ${symbol}[${size}] = {${bytes}};\n" PARENT_SCOPE)
endfunction()

embed_array("${REGULAR}" kRegular regular)
embed_array("${BOLD}" kBold bold)
file(WRITE "${OUT}.tmp"
  "// Generated from the Inter font files at build time; do not edit.\n"
  "#include \"app/report/fonts.hpp\"\n\n"
  "namespace tinkerly::report {\nnamespace {\n${regular}${bold}}  // namespace\n\n"
  "std::span<const unsigned char> builtin_regular_font() { return kRegular; }\n"
  "std::span<const unsigned char> builtin_bold_font() { return kBold; }\n\n"
  "}  // namespace tinkerly::report\n")
file(RENAME "${OUT}.tmp" "${OUT}")
